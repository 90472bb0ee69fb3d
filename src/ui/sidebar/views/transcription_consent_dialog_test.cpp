#include "ui/sidebar/views/transcription_consent_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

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
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &escape);
       }, false},
      {"window closed", [](TranscriptionConsentDialog &d) { d.close(); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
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

}  // namespace
}  // namespace tuvo
