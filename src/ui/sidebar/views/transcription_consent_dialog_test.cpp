/*
 * Checks the consent dialog's answers, texts and width limit on real widgets. The first test opens
 * the dialog through askTranscriptionConsent and closes it in four ways, comparing the callback's
 * value each time. The second builds the dialog directly and inspects its child widgets without
 * showing it. Both reach the widgets by object name or type, so renaming them in the constructor
 * breaks these tests.
 */
#include "ui/sidebar/views/transcription_consent_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(TranscriptionConsentDialog, TextsAndEveryWayToClose) {
  struct Case {
    const char *name;
    std::function<void(TranscriptionConsentDialog &)> close;
    bool expected;
  };
  const Case cases[] = {
      {"Turn on", [](TranscriptionConsentDialog &d) {
         d.findChild<QPushButton *>(u"transcription-consent-turn-on"_s)->click();
       }, true},
      {"Not now", [](TranscriptionConsentDialog &d) {
         d.findChild<QPushButton *>(u"transcription-consent-not-now"_s)->click();
       }, false},
      {"Escape", [](TranscriptionConsentDialog &d) {
         // Sent straight to the dialog, so the result does not depend on which window has the
         // focus.
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &escape);
       }, false},
      {"window closed", [](TranscriptionConsentDialog &d) { d.close(); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Empty until the callback runs, so a missing call differs from an answer of false. Declared
    // before parent, it also outlives the dialog whose callback refers to it.
    std::optional<bool> answer;
    QWidget parent;
    askTranscriptionConsent(&parent, [&answer](bool yes) { answer = yes; });
    auto *dialog = parent.findChild<TranscriptionConsentDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Turn on transcription?"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"transcription-consent-point-3"_s)->text(),
              u"Turn this off anytime in Settings › Voice & AI."_s);
    c.close(*dialog);
    QApplication::processEvents();
    EXPECT_EQ(answer, c.expected);
  }
}

TEST(TranscriptionConsentDialog, AllItsTextsInOrderWithinTheWidth) {
  TranscriptionConsentDialog dialog;
  QStringList texts;
  for (QLabel *label : dialog.findChildren<QLabel *>()) {
    // Drops the bullets; what remains is the intro and the points in the order the constructor
    // made them.
    if (label->text() != u"•  "_s) texts << label->text();
  }
  const QStringList expected = {
      u"To turn a recording into text, Tuvo Notes sends the audio to Tuvo cloud, where an AI service turns it into "
      u"text. It is sent only for that, and Tuvo does not keep it."_s,
      u"A cloud summary sends the transcript to an AI service too. It is not kept, and it is never used to train AI."_s,
      u"Your other notes stay private."_s,
      u"Recordings you already have stay as voice memos until you choose to transcribe them."_s,
      u"Turn this off anytime in Settings › Voice & AI."_s,
  };
  EXPECT_EQ(texts, expected);
  // Nine labels in all, less five texts, leaves four bullets.
  EXPECT_EQ(dialog.findChildren<QLabel *>().size() - texts.size(), 4) << "one bullet per point";
  for (QLabel *label : dialog.findChildren<QLabel *>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
  auto *content = dialog.findChild<QLabel *>(u"transcription-consent-point-0"_s)->parentWidget();
  // The limit is checked, not the current width, as the dialog is never shown here.
  EXPECT_LE(content->maximumWidth(), TranscriptionConsentDialog::kMaxContentWidth);
  EXPECT_NE(dialog.findChild<QScrollArea *>(), nullptr) << "a long text scrolls";
  EXPECT_TRUE(dialog.findChild<QPushButton *>(u"transcription-consent-not-now"_s)->isFlat());
  EXPECT_TRUE(dialog.findChild<QPushButton *>(u"transcription-consent-turn-on"_s)->isDefault());
}

}  // namespace
}  // namespace tuvo
