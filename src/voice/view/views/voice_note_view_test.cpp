/*
 * Drives the recording page and its player bar with mouse and key events and checks what the
 * widgets then show. Most tests fill the fixture's actions, call open for a page with made-up
 * data, and act on its child widgets; the actions have to be set before open, because the page
 * takes a copy. Dialogs are found among the top-level widgets by title, since they open from
 * coroutines that hand nothing back to the test. One test plays a generated tone through ffmpeg
 * and a private PulseAudio server, and is skipped where those are not installed.
 */
#include "voice/view/views/voice_note_view.h"

#include "testing/voice/pulse_server.h"
#include "testing/voice/voice_page_rig.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/menu_view.h"
#include "kit/views/small_icon_button.h"
#include "voice/ffmpeg_process.h"
#include "voice/view/views/speaker_chip.h"
#include "voice/view/views/transcript_list.h"
#include "voice/view/views/transcript_search_bar.h"
#include "voice/view/views/voice_player_bar.h"
#include "voice/view/views/voice_section_bar.h"
#include "voice/view/views/voice_status_message_view.h"
#include "voice/view/views/waveform_scrubber.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "account/account_form_resets.h"
#include "testing/run_events_until.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// The hash is also the key the player reports for what it has loaded, so two recordings in one
// test need different hashes.
Attachment recordingOf(VoiceAttachment v, const QString &hash = QStringLiteral("rec")) {
  return Attachment(0, hash, {}, QStringLiteral("audio/mp4"), 10, std::nullopt, std::move(v));
}

// Three segments, each with the word "plan" once, which gives the search its three matches. The
// tests expect the third segment in row 1, so the three make two paragraphs. The 151000 ms show as
// 2:31. A speakers list shorter than three falls back to speaker 0.
VoiceAttachment meeting(bool withSummary, QList<qint64> speakers = {0, 1, 0}) {
  VoiceAttachment v;
  v.durationMs = 151000;
  v.peaks = QByteArray(100, '\0');
  // Spreads the peaks over the byte range instead of leaving them flat: index 10 gives 370 % 256 =
  // 114.
  for (int i = 0; i < 100; ++i) (*v.peaks)[i] = char((i * 37) % 256);
  Transcript t;
  t.lang = QStringLiteral("en-US");
  t.segments = {{0, 2000, u"We plan the launch for spring."_qs, speakers.value(0)},
                {2500, 6000, u"The budget plan looks fine to me."_qs, speakers.value(1)},
                {9000, 12000, u"Then the hiring plan comes next."_qs, speakers.value(2)}};
  v.transcript = t;
  if (withSummary) {
    v.summary = VoiceSummary{u"e"_qs, 0, u"Spring launch"_qs,
                             {u"The launch is planned for spring."_qs, u"Nothing about cats."_qs}, false};
  }
  return v;
}

// Lets a test hold a drag over several calls, which a plain click can't. buttons is the set still
// held after the event, so a release passes NoButton. The event is delivered before the call
// returns.
void sendMouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class VoicePageViewTest : public ::testing::Test {
protected:
  // The window is larger than the 620 by 640 page that open places in it, so no part of the page
  // is cut off.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(700, 720);
  }

  // The page is a child of the window and is freed with it, unless the test deletes it earlier.
  // Events are run once so that layout and visibility are settled before the test looks at them.
  VoiceNoteView *open(VoiceAttachment v, VoiceChipState state = VoiceChipState::done) {
    VoiceServices services;
    services.player = rig.player.get();
    auto *view = new VoiceNoteView(recordingOf(std::move(v)), state, services,
                                   QDateTime(QDate(2026, 2, 3), QTime(9, 5)), actions, &window);
    view->setGeometry(0, 0, 620, 640);
    window.show();
    QCoreApplication::processEvents();
    return view;
  }

  // Declared before the window so that it is destroyed after it: the pages in the window refer to
  // the rig's player.
  testing::VoicePageRig rig;
  VoiceNoteActions actions;
  QWidget window;
};

// The speed belongs to the player, so a click on one bar has to change the label of both. Three
// clicks go from 1× through 1.5× and 2× back to 1×.
TEST_F(VoicePageViewTest, SpeedCyclesAndIsSharedByEveryBar) {
  VoicePlayerBar one(recordingOf(meeting(false)), *rig.player, nullptr);
  VoicePlayerBar two(recordingOf(meeting(false), u"other"_qs), *rig.player, nullptr);
  for (const auto *want : {"1.5×", "2×", "1×"}) {
    QTest::mouseClick(one.speedButton(), Qt::LeftButton);
    EXPECT_EQ(one.speedButton()->text(), QString::fromUtf8(want));
    EXPECT_EQ(two.speedButton()->text(), QString::fromUtf8(want));
  }
  EXPECT_EQ(two.positionLabel()->text(), u"0:00 / 2:31"_qs);
  // Nothing is loaded, so there is no played part to show, and the length comes from the
  // attachment. No noise service was passed, hence no noise row.
  EXPECT_FALSE(two.scrubber()->fraction());
  EXPECT_EQ(one.noiseRow(), nullptr);
}

TEST_F(VoicePageViewTest, DraggingARecordingNotHeldIsSilentUntilRelease) {
  VoiceAttachment v = meeting(false);
  // A length of one minute makes the middle of the scrubber 0:30.
  v.durationMs = 60000;
  VoicePlayerBar bar(recordingOf(v), *rig.player, nullptr);
  bar.resize(600, 52);
  bar.show();
  QCoreApplication::processEvents();
  WaveformScrubber *s = bar.scrubber();
  const int mid = s->width() / 2;
  sendMouse(s, QEvent::MouseButtonPress, {4, 10}, Qt::LeftButton);
  sendMouse(s, QEvent::MouseMove, {mid, 10}, Qt::LeftButton);
  // The drag has moved the label and the scrubber, but the player must not have loaded anything
  // yet; loading and playing start with the release.
  EXPECT_FALSE(rig.player->loadedKey());
  EXPECT_EQ(bar.positionLabel()->text(), u"0:30 / 1:00"_qs);
  EXPECT_NEAR(*s->fraction(), 0.5, 0.01);
  sendMouse(s, QEvent::MouseButtonRelease, {mid, 10}, Qt::NoButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.player->loadedKey(), u"rec"_qs);
  EXPECT_TRUE(rig.player->playing());
  // The scrubber is at most 600 pixels wide for 60000 ms, so one pixel is worth at least 100 ms;
  // the tolerance allows for that.
  EXPECT_NEAR(double(rig.player->position()), 30000, 200);
}

TEST_F(VoicePageViewTest, ATapOnAPausedHeldRecordingStaysPaused) {
  VoicePlayerBar bar(recordingOf(meeting(false)), *rig.player, nullptr);
  bar.resize(600, 52);
  bar.show();
  // Playing once and pausing leaves the recording loaded but silent, the state this test is about.
  // A tap then moves the position without starting the sound.
  bar.togglePlay();
  QCoreApplication::processEvents();
  ASSERT_TRUE(rig.player->playing());
  EXPECT_EQ(bar.playButton()->toolTip(), u"Pause"_qs);
  bar.togglePlay();
  EXPECT_FALSE(rig.player->playing());
  WaveformScrubber *s = bar.scrubber();
  QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() / 4, 10));
  EXPECT_FALSE(rig.player->playing());
  // The attachment says 151 s, but once the file is held its own length counts: a quarter of 64 s
  // is 16 s, where the attachment's length would give 37.75 s.
  EXPECT_NEAR(double(rig.player->position()), 16000, 300);  // a quarter of the file's 64 s
  EXPECT_EQ(bar.playButton()->toolTip(), u"Play"_qs);
}

TEST_F(VoicePageViewTest, CancelWhileLoadingThenAnotherRecordingPlays) {
  VoicePlayerBar one(recordingOf(meeting(false)), *rig.player, nullptr);
  VoicePlayerBar two(recordingOf(meeting(false), u"other"_qs), *rig.player, nullptr);
  // Keeps the first recording in its loading state, where the button offers Cancel instead of
  // Pause.
  rig.holdOpening = true;
  QTest::mouseClick(one.playButton(), Qt::LeftButton);
  EXPECT_EQ(one.playButton()->toolTip(), u"Cancel"_qs);
  QTest::mouseClick(one.playButton(), Qt::LeftButton);
  EXPECT_EQ(one.playButton()->toolTip(), u"Play"_qs);
  rig.holdOpening = false;
  // The opening that was cancelled now completes, and this late result must not start the sound.
  // The second recording then has to play as if the first had not been tried.
  rig.releaseOpening();
  EXPECT_FALSE(rig.player->playing());
  QTest::mouseClick(two.playButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.player->loadedKey(), u"other"_qs);
  EXPECT_TRUE(rig.player->playing());
  EXPECT_EQ(two.playButton()->toolTip(), u"Pause"_qs);
  EXPECT_EQ(one.playButton()->toolTip(), u"Play"_qs);
}

TEST_F(VoicePageViewTest, FindBarCountsStepsAndCloses) {
  VoiceNoteView *view = open(meeting(false));
  // The header line is built with today's date, so just the part after the day is compared.
  EXPECT_EQ(view->headerLineLabel()->text().endsWith(u" · 9:05 · 2:31"_qs), true);
  EXPECT_EQ(view->titleLabel()->toolTip(), u"Voice note"_qs);
  ASSERT_TRUE(view->sectionBar()->searchButton()->isVisible());
  QTest::mouseClick(view->sectionBar()->searchButton(), Qt::LeftButton);
  TranscriptSearchBar *bar = view->searchBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_FALSE(view->sectionBar()->searchButton()->isVisible());
  QTest::keyClicks(bar->field(), u"plan"_qs);
  EXPECT_EQ(bar->counter()->text(), u"1 of 3"_qs);
  // Return in the field steps to the next match.
  QTest::keyClick(bar->field(), Qt::Key_Return);
  EXPECT_EQ(bar->counter()->text(), u"2 of 3"_qs);
  // Two steps back from match 2 go to 1 and then wrap round to 3.
  QTest::mouseClick(bar->previousButton(), Qt::LeftButton);
  QTest::mouseClick(bar->previousButton(), Qt::LeftButton);
  EXPECT_EQ(bar->counter()->text(), u"3 of 3"_qs);
  // The current match is the strong highlight, in the third paragraph's row.
  EXPECT_TRUE(view->transcriptList()->rows()[1]->textLabel()->text().contains(u"0.55"_qs));
  bar->field()->setText(u"zebra"_qs);
  EXPECT_EQ(bar->counter()->text(), u"No matches"_qs);
  EXPECT_FALSE(bar->nextButton()->isEnabled());
  // Spaces alone are no query, so the counter disappears, whereas a word that isn't found says "No
  // matches".
  bar->field()->setText(u"   "_qs);
  EXPECT_FALSE(bar->counter()->isVisible());
  // Escape in the field closes the search.
  QTest::keyClick(bar->field(), Qt::Key_Escape);
  EXPECT_FALSE(view->controller().searchOpen());
  EXPECT_FALSE(view->searchBar()->isVisible());
}

// A recording with a summary opens on the summary, where neither the search button nor the
// speakers row is offered.
TEST_F(VoicePageViewTest, SwitchingToSummaryClosesTheSearch) {
  VoiceNoteView *view = open(meeting(true));
  EXPECT_TRUE(view->summaryView()->isVisible());
  EXPECT_FALSE(view->sectionBar()->searchButton()->isVisible());
  EXPECT_EQ(view->speakersRow(), nullptr);  // never a strip with the summary shown
  QTest::mouseClick(view->sectionBar()->transcriptChoice(), Qt::LeftButton);
  ASSERT_NE(view->speakersRow(), nullptr);
  QTest::mouseClick(view->sectionBar()->searchButton(), Qt::LeftButton);
  QTest::keyClicks(view->searchBar()->field(), u"plan"_qs);
  // Leaves the transcript with a search still open. Coming back has to start clean: no bar, no
  // text, and the button offered again.
  QTest::mouseClick(view->sectionBar()->summaryChoice(), Qt::LeftButton);
  EXPECT_FALSE(view->controller().searchOpen());
  QTest::mouseClick(view->sectionBar()->transcriptChoice(), Qt::LeftButton);
  EXPECT_FALSE(view->searchBar()->isVisible());
  EXPECT_TRUE(view->sectionBar()->searchButton()->isVisible());
  EXPECT_TRUE(view->controller().searchText().isEmpty());
}

// There are two chip colours, so the third speaker gets the first one again. Speaker numbers count
// from 0 in the data and from 1 in the label, which makes speaker 2 "Speaker 3".
TEST_F(VoicePageViewTest, SpeakerChipsAlternateColoursAndOfferRenamingOnlyWithSave) {
  VoiceNoteView *plain = open(meeting(false, {0, 1, 2}));
  ASSERT_NE(plain->speakersRow(), nullptr);
  const auto chips = plain->speakersRow()->chips();
  ASSERT_EQ(chips.size(), 3);
  const UiTheme &theme = currentUiTheme();
  EXPECT_EQ(chips[0]->colour(), theme.tagColour(TagColour::teal).toQColor());
  EXPECT_EQ(chips[1]->colour(), theme.tagColour(TagColour::mustard).toQColor());
  EXPECT_EQ(chips[2]->colour(), theme.tagColour(TagColour::teal).toQColor());
  EXPECT_EQ(chips[2]->text(), u"Speaker 3"_qs);
  EXPECT_FALSE(chips[0]->renames());
  EXPECT_EQ(plain->findChild<QLabel *>(u"voice-speakers-hint"_qs), nullptr);
  // Removed before the second page is opened, as both would lie at the same place in the window.
  delete plain;

  // Without a way to save, a new name would be lost, so renaming and its hint depend on this
  // action. The page opened above had already copied the actions, which is why a second one is
  // needed.
  actions.saveRecording = [](const Attachment &) {};
  VoiceNoteView *editable = open(meeting(false, {0, 1, 2}));
  EXPECT_TRUE(editable->speakersRow()->chips()[0]->renames());
  EXPECT_NE(editable->findChild<QLabel *>(u"voice-speakers-hint"_qs), nullptr);
  // In the paragraphs the chip shows where the speaker changes.
  EXPECT_NE(editable->transcriptList()->rows()[0]->speakerChip(), nullptr);
}

// An empty transcript still counts as one: the page shows its footer with the language instead of
// a status message, but has no rows and nothing to search.
TEST_F(VoicePageViewTest, ATranscriptWithoutSegmentsShowsOnlyTheFooter) {
  VoiceAttachment v;
  v.transcript = Transcript{};
  v.transcript->lang = QStringLiteral("sv-SE");
  VoiceNoteView *view = open(v);
  EXPECT_TRUE(view->transcriptList()->rows().isEmpty());
  EXPECT_EQ(view->transcriptList()->footer()->text(), u"Transcribed · sv-SE"_qs);
  EXPECT_FALSE(view->sectionBar()->searchButton()->isVisible());
  EXPECT_FALSE(view->sectionBar()->insertChip()->isEnabled());
}

// The main line stays the page's own sentence even when a failure text is given. The click has to
// run retry exactly once, and the transcript stays hidden behind the message.
TEST_F(VoicePageViewTest, StatusMessageStandsInWithItsButton) {
  int retried = 0;
  actions.retry = [&] { ++retried; };
  actions.failureText = u"The service refused the file."_qs;
  VoiceNoteView *view = open(VoiceAttachment{}, VoiceChipState::failed);
  ASSERT_NE(view->statusView(), nullptr);
  EXPECT_EQ(view->statusView()->textLabel()->text(), u"Couldn't transcribe this recording."_qs);
  QTest::mouseClick(view->statusView()->actionButton(), Qt::LeftButton);
  EXPECT_EQ(retried, 1);
  EXPECT_FALSE(view->transcriptList()->isVisible());
}

TEST_F(VoicePageViewTest, PlayingFollowsTheCurrentParagraph) {
  VoiceNoteView *view = open(meeting(false));
  // 9500 ms lies in the third segment, from 9000 to 12000, which belongs to paragraph 1.
  view->controller().playFrom(9500);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->controller().currentParagraph(), 1);
  EXPECT_EQ(view->transcriptList()->rows()[1]->look(), TranscriptRow::Look::current);
  EXPECT_EQ(view->transcriptList()->rows()[0]->look(), TranscriptRow::Look::plain);
}

// Saves two pictures per theme in the working directory, four in all, for example
// voice_page_dark_summary.png. They are for looking at: the test checks just that the summary
// picture is not null and compares no pixels.
TEST_F(VoicePageViewTest, ScreenshotsLightAndDark) {
  for (const bool dark : {false, true}) {
    // The palette has to be in place before the page is built, because the page reads its colours
    // while it is constructed.
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    actions.saveRecording = [](const Attachment &) {};
    actions.setSummaryInstruction = [](const std::optional<QString> &) {};
    VoiceNoteView *view = open(meeting(true));
    view->controller().playFrom(3000);
    QCoreApplication::processEvents();
    const QString name = dark ? u"voice_page_dark"_qs : u"voice_page_light"_qs;
    const QImage summary = view->grab().toImage();
    EXPECT_FALSE(summary.isNull());
    summary.save(QDir::current().filePath(name + u"_summary.png"_qs));
    QTest::mouseClick(view->sectionBar()->transcriptChoice(), Qt::LeftButton);
    QTest::mouseClick(view->sectionBar()->searchButton(), Qt::LeftButton);
    QTest::keyClicks(view->searchBar()->field(), u"plan"_qs);
    view->grab().toImage().save(QDir::current().filePath(name + u"_transcript.png"_qs));
    delete view;
  }
}

// The visibility check matters: a finished dialog waits for deleteLater and may still be listed
// under the same title when the next one opens.
QDialog *shownDialog(const QString &title) {
  for (QWidget *w : QApplication::topLevelWidgets()) {
    auto *d = qobject_cast<QDialog *>(w);
    if (d && d->isVisible() && d->windowTitle() == title) return d;
  }
  return nullptr;
}

// Clicks the first button with this label. If none matches, nothing is pressed and the checks
// after the call fail.
void pressDialogButton(QDialog *dialog, const QString &label) {
  for (auto *b : dialog->findChildren<QPushButton *>()) {
    if (b->text() == label) {
      QTest::mouseClick(b, Qt::LeftButton);
      break;
    }
  }
  // The click resumes a coroutine that may save and then open another dialog, so events are run
  // several times before the caller looks for the result.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Follows a name from the dialog to the speakers row and the paragraphs, then takes it away again.
TEST_F(VoicePageViewTest, SpeakerNameDialogCutsAndClears) {
  QList<Attachment> saved;
  actions.saveRecording = [&](const Attachment &a) { saved.append(a); };
  VoiceNoteView *view = open(meeting(false, {0, 1, 1}));
  QTest::mouseClick(view->speakersRow()->chips()[1], Qt::LeftButton);
  QDialog *dialog = shownDialog(u"Who is this?"_qs);
  ASSERT_NE(dialog, nullptr);
  auto *field = dialog->findChild<QLineEdit *>();
  EXPECT_EQ(field->placeholderText(), u"Speaker 2"_qs);
  // Fifty letters are typed and the field keeps 40, its limit. That shortened name is what both
  // chips have to show.
  QTest::keyClicks(field, QString(50, u'n'));
  pressDialogButton(dialog, u"Save"_qs);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(view->speakersRow()->chips()[1]->text(), QString(40, u'n'));
  // Paragraph 1 starts with speaker 1 (the second speaker) and shows the new name at once.
  ASSERT_NE(view->transcriptList()->rows()[1]->speakerChip(), nullptr);
  EXPECT_EQ(view->transcriptList()->rows()[1]->speakerChip()->text(), QString(40, u'n'));
  // The chip is fetched again because the speakers row was rebuilt for the new name, and the old
  // chip is gone.
  QTest::mouseClick(view->speakersRow()->chips()[1], Qt::LeftButton);
  dialog = shownDialog(u"Who is this?"_qs);
  ASSERT_NE(dialog, nullptr);
  pressDialogButton(dialog, u"Clear"_qs);
  // Clearing brings back the numbered label rather than an empty chip.
  EXPECT_EQ(view->speakersRow()->chips()[1]->text(), u"Speaker 2"_qs);
}

TEST_F(VoicePageViewTest, InstructionsFlowAsksToRegenerate) {
  // A start value that is neither empty nor a real instruction, so that the test can tell whether
  // the action was called.
  std::optional<QString> stored = u"unset"_qs;
  int regenerated = 0;
  actions.setSummaryInstruction = [&](const std::optional<QString> &t) { stored = t; };
  actions.regenerateSummary = [&] { ++regenerated; };
  VoiceNoteView *view = open(meeting(true));
  QSignalSpy closes(view, &VoiceNoteView::closeRequested);
  auto *button = view->summaryView()->findChild<QPushButton *>(u"voice-instructions"_qs);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  QDialog *editor = shownDialog(u"Summary instructions"_qs);
  ASSERT_NE(editor, nullptr);
  auto *field = editor->findChild<QPlainTextEdit *>();
  // Without an instruction of the user's own, the editor holds the default text itself and not
  // just a placeholder.
  EXPECT_EQ(field->toPlainText(), defaultSummaryInstruction());
  field->setPlainText(u"  Three points only.  "_qs);
  pressDialogButton(editor, u"Save"_qs);
  // The dialog returns the text as typed; the spaces at both ends are gone by the time it is
  // stored.
  EXPECT_EQ(stored, u"Three points only."_qs);
  QDialog *question = shownDialog(u"Regenerate this summary?"_qs);
  ASSERT_NE(question, nullptr);
  pressDialogButton(question, u"Later"_qs);
  // Later keeps the instruction, leaves the summary alone and leaves the page open.
  EXPECT_EQ(regenerated, 0);
  EXPECT_EQ(closes.count(), 0);

  // The same button can be used again: storing an instruction changes neither the points nor their
  // moments, so the summary view is not rebuilt.
  QTest::mouseClick(button, Qt::LeftButton);
  editor = shownDialog(u"Summary instructions"_qs);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->findChild<QPlainTextEdit *>()->toPlainText(), u"Three points only."_qs);
  // Saving the unchanged text still leads to the question about the summary. Answering Regenerate
  // runs the action and also asks for the page to close.
  pressDialogButton(editor, u"Save"_qs);
  question = shownDialog(u"Regenerate this summary?"_qs);
  ASSERT_NE(question, nullptr);
  pressDialogButton(question, u"Regenerate"_qs);
  EXPECT_EQ(regenerated, 1);
  EXPECT_EQ(closes.count(), 1);
}

TEST_F(VoicePageViewTest, MoreMenuRowsAndKeys) {
  // The rows that need an action appear because these are set; leaving one out would change the
  // list compared below.
  actions.saveRecording = [](const Attachment &) {};
  actions.removeVoiceNote = [] {};
  actions.transcribeAgain = [] {};
  actions.regenerateSummary = [] {};
  VoiceNoteView *view = open(meeting(true));
  view->showMoreMenu();
  MenuView *menu = nullptr;
  // The menu may be held by any top-level widget, so they are all searched.
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (auto *found = w->findChild<MenuView *>()) menu = found;
  }
  ASSERT_NE(menu, nullptr);
  QStringList keys;
  for (const MenuEntry &e : menu->navigator().entries()) {
    // Entries that are not actions, such as what stands between groups, are left out, so the
    // comparison covers the rows and their order.
    if (e.kind == MenuEntry::Kind::action) keys.append(e.key);
  }
  EXPECT_EQ(keys, (QStringList{u"voice-more-rename"_qs, u"voice-more-copy-summary"_qs, u"voice-more-copy-transcript"_qs,
                               u"voice-more-audio"_qs, u"voice-more-skip"_qs, u"voice-more-again"_qs,
                               u"voice-more-regenerate"_qs, u"voice-more-delete"_qs}));
  menu->dismiss();
}

// A recording played by the real player into a private PulseAudio null sink: the current
// paragraph follows, and the list is asked to scroll only while it plays with the transcript shown.
TEST_F(VoicePageViewTest, PlaysThroughThePlayerAndFollowsTheTranscript) {
  if (!testing::hasProgram(u"ffmpeg"_qs) || !testing::hasProgram(u"parec"_qs)) {
    GTEST_SKIP() << "ffmpeg or pulseaudio-utils not installed";
  }
  testing::PulseServer pulse{QStringLiteral(TUVO_PULSE_RIG)};
  if (!pulse.running()) GTEST_SKIP() << "pulseaudio not installed or did not start";
  const QString file = pulse.path(u"note.m4a"_qs);
  // Makes a four-second 440 Hz tone as an AAC file, so no sound file has to be kept with the
  // tests.
  const auto made = testing::runTool(u"ffmpeg"_qs, {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                                   "sine=frequency=440:sample_rate=16000:duration=4", "-c:a", "aac",
                                                   "-f", "ipod", "-y", file});
  ASSERT_EQ(made.exitCode, 0);
  QProcess monitor;
  // Records what the null sink receives as signed 16-bit little-endian mono at 16000 Hz, which is
  // 32000 bytes for a second.
  monitor.start(u"parec"_qs, {"-d", "testsink.monitor", "--raw", "--format=s16le", "--rate=16000", "--channels=1"});
  ASSERT_TRUE(monitor.waitForStarted());
  QByteArray heard;
  QObject::connect(&monitor, &QProcess::readyReadStandardOutput, &monitor,
                   [&] { heard += monitor.readAllStandardOutput(); });
  // Runs events until the condition holds or the time is up. A condition that stays false makes it
  // a plain wait that keeps events going, which the recorder needs to deliver its data.
  auto runFor = [](int ms, const std::function<bool()> &done) { runEventsUntil(done, ms); };
  runFor(2500, [] { return false; });  // an idle null sink's monitor starts late

  QProcessFfmpegRunner runner;
  // The opener ignores the key and hands out the generated file, so the recording's hash doesn't
  // matter here.
  VoicePlayer player([file](QString) -> QCoro::Task<std::optional<QString>> { co_return QString(file); },
                     std::make_unique<PlaybackPipeline>(runner, QtScheduler::instance()), QtScheduler::instance());
  VoiceAttachment v;
  v.durationMs = 4000;
  v.transcript = Transcript{};
  v.transcript->lang = u"en"_qs;
  v.transcript->segments = {{0, 1000, u"A tone begins."_qs, std::nullopt},
                            {1100, 1500, u"It goes on."_qs, std::nullopt},
                            {3100, 3900, u"And it ends."_qs, std::nullopt}};
  VoiceServices services;
  services.player = &player;
  auto *view = new VoiceNoteView(recordingOf(v), VoiceChipState::done, services, std::nullopt, actions, &window);
  view->setGeometry(0, 0, 620, 640);
  window.show();
  QSignalSpy reveals(&view->controller(), &VoiceNoteController::revealRequested);
  QTest::mouseClick(view->playerBar()->playButton(), Qt::LeftButton);
  runFor(10000, [&] { return view->controller().currentParagraph() == 1; });
  EXPECT_EQ(view->controller().currentParagraph(), 1);
  EXPECT_EQ(view->transcriptList()->rows()[1]->look(), TranscriptRow::Look::current);
  EXPECT_GE(reveals.count(), 1);
  // Waits for the player to report the end, with 10 seconds of room for a file of four.
  runFor(10000, [&] { return player.ended(); });
  EXPECT_TRUE(player.ended());
  // Paused: a seek moves the tint without scrolling.
  const auto before = reveals.count();
  // Playback has ended, so the seek has to move the current paragraph back to 0 without asking the
  // list to scroll. The checks follow directly, with no events run in between.
  view->controller().playFrom(200);
  EXPECT_EQ(view->controller().currentParagraph(), 0);
  EXPECT_EQ(reveals.count(), before);
  // Gives the recorder a second to deliver what is still on its way before it is stopped.
  runFor(1000, [] { return false; });
  monitor.kill();
  monitor.waitForFinished();
  qint64 loud = 0;
  // Joins two bytes into a sample, low byte first: 0x18 and 0xFC make 0xFC18, which is -1000 as a
  // signed value. The bound i + 1 drops a single byte left at the end.
  for (qsizetype i = 0; i + 1 < heard.size(); i += 2) {
    if (std::abs(int(qint16(quint16(quint8(heard[i]) | (quint8(heard[i + 1]) << 8))))) > 1000) ++loud;
  }
  // At 16000 samples a second the limit stands for one second's worth of loud samples out of a
  // tone of four, so a late start of the recording does not fail the test.
  EXPECT_GT(loud, 16000) << "bytes heard: " << heard.size();  // well over a second of the tone
  // The page would otherwise live until the fixture's window goes, which is after the local player
  // it refers to.
  delete view;
}

}  // namespace
}  // namespace tuvo
