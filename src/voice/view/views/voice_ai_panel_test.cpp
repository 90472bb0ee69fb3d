/*
 * Drives a whole voice note page through its ask panel and checks what is shown, saved, copied and
 * sent. The fixture's open() builds the page over a scripted writer, whose hold, release and
 * failure switches decide how a request ends. The tests find widgets by object name, press them
 * and then read the visible labels. Two callbacks record what the page hands out, so saved and
 * inserted hold the results the tests compare.
 */
#include "voice/view/views/voice_ai_panel.h"

#include "voice/view/views/voice_note_view.h"

#include "testing/voice/scripted_summariser.h"
#include "testing/voice/voice_page_rig.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// A 64-second recording whose transcript has two segments, with a half-second gap from 3000 to
// 3500 ms. The transcript is filled in up front, so the page opens with words to ask about.
VoiceAttachment standup() {
  VoiceAttachment v;
  v.durationMs = 64000;
  Transcript t;
  t.lang = u"en"_qs;
  t.engine = u"stand-in/speech"_qs;
  t.jobId = u"job-1"_qs;
  t.segments = {{0, 3000, u"We ship the beta on Friday."_qs, std::nullopt},
                {3500, 7000, u"Docs are the last open item."_qs, std::nullopt}};
  v.transcript = t;
  return v;
}

// Runs the event loop a few rounds, so that work queued by one event, and the work that queues in
// turn, gets done. It doesn't wait for timers or threads; a result that may come later needs
// waitUntil.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Owns what the page borrows: the player in rig, the writer and the window. The window is declared
// last and so destroyed first, taking a view left behind by a failed assertion with it while the
// player and the writer still exist.
class VoiceAiPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(700, 720);
    // Keeps a copy of every attachment the page saves, so saved.last() is the newest state and an
    // empty list means that nothing was saved.
    actions.saveRecording = [this](const Attachment &a) { saved.append(a); };
    actions.insertText = [this](const QString &text) { inserted.append(text); };
  }
  // Builds the page from the current contents of actions, so a test that changes the callbacks
  // must do so before this call. A null writer leaves the page without a summariser. The caller
  // deletes the view before the test ends.
  VoiceNoteView *open(VoiceAttachment v, Summariser *writer) {
    VoiceServices services;
    services.player = rig.player.get();
    services.summary = writer;
    auto *view = new VoiceNoteView(Attachment(0, u"rec"_qs, {}, u"audio/mp4"_qs, 10, std::nullopt, std::move(v)),
                                   VoiceChipState::done, services, QDateTime(QDate(2026, 2, 3), QTime(9, 5)), actions,
                                   &window);
    view->setGeometry(0, 0, 620, 640);
    view->show();
    // isVisible() is true only when the ancestors are visible too, so without this line shown()
    // would find nothing.
    window.show();
    settle();
    return view;
  }
  // Returns the first visible widget with this object name, or null. Hidden matches are passed
  // over, so null means that the user can't see such a widget, whether or not it exists.
  template <typename T = QWidget>
  T *shown(VoiceNoteView *view, const QString &key) {
    for (T *w : view->findChildren<T *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Presses the middle of the widget with a real mouse event, then lets the page react.
  void click(VoiceNoteView *view, const QString &key) {
    QWidget *w = shown(view, key);
    // Ends this helper alone: the test body goes on after a missing widget, with the key in the
    // message to tell which press failed.
    ASSERT_TRUE(w) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    settle();
  }
  // An empty string stands for a closed drawer as well as for an empty title.
  QString drawerTitle(VoiceNoteView *view) {
    auto *label = shown<QLabel>(view, u"voice-ask-drawer-title"_qs);
    return label ? label->text() : QString();
  }

  testing::VoicePageRig rig;
  testing::ScriptedSummariser writer;
  VoiceNoteActions actions;
  QList<Attachment> saved;
  QStringList inserted;
  QWidget window;
};

TEST_F(VoiceAiPanelTest, AChipWritesAPostThatTheCardShowsCopiesAndRemoves) {
  VoiceNoteView *view = open(standup(), &writer);
  ASSERT_TRUE(view->aiPanel());
  QLineEdit *field = view->aiPanel()->field();
  EXPECT_EQ(field->placeholderText(), u"What should it create?"_qs);
  EXPECT_TRUE(shown(view, u"voice-ask-starters"_qs));
  EXPECT_FALSE(shown(view, u"voice-ask-earlier"_qs)) << "nothing written yet";
  EXPECT_FALSE(shown(view, u"voice-ask-drawer"_qs));

  // Must be set before the press: the request then stays open, and the writing state can be
  // checked before release() supplies the text.
  writer.hold = true;
  click(view, u"voice-ask-create-x"_qs);
  EXPECT_TRUE(shown(view, u"voice-ask-drawer"_qs));
  EXPECT_TRUE(shown(view, u"voice-ask-writing"_qs));
  EXPECT_EQ(drawerTitle(view), u"Create X post"_qs);
  EXPECT_FALSE(shown(view, u"voice-ask-starters"_qs)) << "the starter row hides under an open drawer";
  writer.release(u"Beta ships Friday."_qs);
  waitUntil([&] { return shown(view, u"voice-ask-post-text"_qs) != nullptr; });
  EXPECT_EQ(shown<QLabel>(view, u"voice-ask-post-text"_qs)->text(), u"Beta ships Friday."_qs);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved.last().voice()->takes.size(), 1);

  click(view, u"voice-ask-copy"_qs);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Beta ships Friday."_qs);

  click(view, u"voice-ask-fold"_qs);
  EXPECT_FALSE(shown(view, u"voice-ask-drawer"_qs));
  click(view, u"voice-ask-earlier"_qs);
  // The row's name ends in the take's own time stamp, so it is built from the take that was saved.
  const QString row = u"voice-ask-earlier-take-%1"_qs.arg(saved.last().voice()->takes[0].at);
  EXPECT_EQ(drawerTitle(view), u"Earlier"_qs);
  // Opening the row brings back the same post under its first title, and Remove then acts on that
  // post.
  click(view, row);
  EXPECT_EQ(drawerTitle(view), u"Create X post"_qs);
  click(view, u"voice-ask-remove"_qs);
  EXPECT_FALSE(shown(view, u"voice-ask-drawer"_qs));
  EXPECT_TRUE(saved.last().voice()->takes.isEmpty());
  delete view;
}

TEST_F(VoiceAiPanelTest, OwnWordsAreSentWithEnterAndAFailureOffersTryAgain) {
  VoiceNoteView *view = open(standup(), &writer);
  QLineEdit *field = view->aiPanel()->field();
  // Three blanks count as nothing to send: the button stays disabled, and Enter must not reach the
  // writer either.
  QTest::keyClicks(field, u"   "_qs);
  EXPECT_FALSE(shown(view, u"voice-ask-send"_qs)->isEnabled());
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(writer.calls.isEmpty());

  field->clear();
  // insert() goes through the field's length limit, so one character of the 2001 is dropped.
  field->insert(QString(2001, u'a'));
  EXPECT_EQ(field->text().size(), 2000) << "a long paste keeps 2000 characters";
  field->clear();

  // Set before sending, so the next request ends with this error, whose message the panel shows
  // word for word.
  writer.failure = std::make_exception_ptr(SummariserUnavailable(SummarizerReadiness::needsAccount,
                                                                 u"Sign in to have summaries written for you."_qs));
  QTest::keyClicks(field, u"  A haiku about Friday "_qs);
  EXPECT_TRUE(shown(view, u"voice-ask-send"_qs)->isEnabled());
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_TRUE(field->text().isEmpty());
  // The blanks around the typed words are gone: two before and one after. The trimmed text is both
  // the instruction and the drawer's title.
  EXPECT_EQ(writer.calls.last().instruction, u"A haiku about Friday"_qs);
  EXPECT_EQ(drawerTitle(view), u"A haiku about Friday"_qs);
  auto *error = shown<QLabel>(view, u"voice-ask-error"_qs);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), u"Sign in to have summaries written for you."_qs);
  EXPECT_TRUE(saved.isEmpty());

  // With the failure cleared, Try again sends the kept instruction; the field is already empty and
  // isn't typed in again.
  writer.failure = nullptr;
  click(view, u"voice-ask-retry"_qs);
  waitUntil([&] { return shown(view, u"voice-ask-post-text"_qs) != nullptr; });
  EXPECT_EQ(saved.last().voice()->takes.last().instruction, u"A haiku about Friday"_qs);

  // Insert puts the post's text in the note and closes the page.
  QSignalSpy closing(view, &VoiceNoteView::closeRequested);
  click(view, u"voice-ask-insert"_qs);
  EXPECT_EQ(inserted, QStringList{saved.last().voice()->takes.last().text});
  EXPECT_EQ(closing.size(), 1);
  delete view;
}

TEST_F(VoiceAiPanelTest, WithoutAWriterOrWithoutSaveThePageOffersLess) {
  VoiceNoteView *plain = open(standup(), nullptr);
  EXPECT_EQ(plain->aiPanel(), nullptr);
  delete plain;

  // An empty callback takes its button away: no Remove without saving, no Insert without a place
  // to put the text. Writing again stays possible.
  actions.saveRecording = nullptr;
  actions.insertText = nullptr;
  VoiceNoteView *view = open(standup(), &writer);
  click(view, u"voice-ask-create-linkedin"_qs);
  waitUntil([&] { return shown(view, u"voice-ask-post-text"_qs) != nullptr; });
  EXPECT_FALSE(shown(view, u"voice-ask-insert"_qs));
  EXPECT_FALSE(shown(view, u"voice-ask-remove"_qs));
  EXPECT_TRUE(shown(view, u"voice-ask-again"_qs));
  EXPECT_EQ(view->controller().voice().takes.size(), 1) << "kept in the working copy";
  delete view;
}

TEST_F(VoiceAiPanelTest, ScreenshotsLightAndDark) {
  for (const bool dark : {false, true}) {
    // The palette goes in before the page is built, because widgets pick up theme colours while
    // they are constructed.
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    VoiceNoteView *view = open(standup(), &writer);
    const QString name = dark ? u"voice_panel_dark"_qs : u"voice_panel_light"_qs;
    // Taken before the press, so this picture shows the starter row and the later one shows the
    // finished post.
    view->grab().toImage().save(QDir::current().filePath(name + u"_row.png"_qs));
    click(view, u"voice-ask-create-linkedin"_qs);
    waitUntil([&] { return shown(view, u"voice-ask-post-text"_qs) != nullptr; });
    const QImage card = view->grab().toImage();
    EXPECT_FALSE(card.isNull());
    card.save(QDir::current().filePath(name + u"_post.png"_qs));
    delete view;
  }
}

}  // namespace
}  // namespace tuvo
