/*
 * Runs post writing against a scripted summariser, a fake clock and a save action that appends to
 * a list. The first tests go through the controller's createPost and removePost, later ones
 * through the panel model on top of it, and they compare the page's working copy with what reached
 * the save action. The controller takes its services and actions by value, so a test changes the
 * fixture's members before it calls open. Holding the writer keeps a post in flight, which lets a
 * test look at the state between a request and its result.
 */
#include "voice/view/voice_ai_panel_model.h"

#include "attachments/voice_helpers.h"
#include "voice/view/voice_note_controller.h"
#include "voice/view/testdata/silent_page_dialogs.h"

#include "testing/fake_clock.h"
#include "testing/voice/await_task.h"
#include "testing/voice/scripted_summariser.h"
#include "testing/wait_for.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// The time in milliseconds and the kind are what tell posts apart here; the engine is a fixed
// filler and there is no instruction.
WrittenPost post(VoiceTakeKind kind, qint64 at, QString text = u"text"_qs) {
  return WrittenPost{kind, std::move(text), u"e"_qs, at, std::nullopt};
}

// The summary and the transcript name different engines, so a test can tell which of the two a
// written post was credited to.
VoiceAttachment recordingWith(bool summary, QList<WrittenPost> takes = {}) {
  VoiceAttachment v;
  v.durationMs = 30000;
  Transcript t;
  t.lang = u"en"_qs;
  t.engine = u"stand-in/speech"_qs;
  t.jobId = u"job-7"_qs;
  t.segments = {{0, 2000, u"We plan the launch."_qs, std::nullopt}, {2500, 5000, u"Budget is fine."_qs, std::nullopt}};
  v.transcript = t;
  if (summary) v.summary = VoiceSummary{u"stand-in/summary"_qs, 0, u"Launch"_qs, {u"Launch planned"_qs}, false};
  v.takes = std::move(takes);
  return v;
}

// The pages keep pointers and a reference to these members, so each page must go before the
// fixture does; the tests hold them in local variables for that reason.
class VoicePosts : public ::testing::Test {
protected:
  void SetUp() override {
    m_services.summary = &m_writer;
    m_services.clock = &m_clock;
    // Every save is appended, so the last entry is the latest stored state and an empty list
    // proves that nothing was saved.
    m_actions.saveRecording = [this](const Attachment &a) { m_saved.append(a); };
  }
  std::unique_ptr<VoiceNoteController> open(VoiceAttachment v) {
    Attachment a(0, u"rec"_qs, {}, u"audio/mp4"_qs, 10, std::nullopt, std::move(v));
    return std::make_unique<VoiceNoteController>(a, VoiceChipState::done, m_services, std::nullopt, m_actions,
                                                 m_dialogs);
  }
  // An empty result can mean no save at all or a save without posts; check m_saved itself where
  // the difference matters.
  QList<WrittenPost> savedTakes() const { return m_saved.isEmpty() ? QList<WrittenPost>{} : m_saved.last().voice()->takes; }

  testing::ScriptedSummariser m_writer;
  // The start time ends in 123 ms, so a post time cut to whole seconds would fail the comparison
  // below.
  testing::FakeClock m_clock{Instant::fromMillis(1'800'000'000'123)};
  VoiceServices m_services;
  VoiceNoteActions m_actions;
  testing::SilentPageDialogs m_dialogs;
  QList<Attachment> m_saved;
};

TEST_F(VoicePosts, APostIsWrittenFromThePlainTranscriptAndKeptWithTheRecording) {
  auto page = open(recordingWith(true));
  // A kind other than custom drops the instruction it is given, so the prompt must equal the one
  // built without any and the stored post must have none.
  const WrittenPost x = testing::awaitTask(page->createPost(VoiceTakeKind::x, u"ignored"_qs));
  ASSERT_EQ(m_writer.calls.size(), 1);
  EXPECT_EQ(m_writer.calls[0].instruction, postPrompt(VoiceTakeKind::x, std::nullopt));
  EXPECT_EQ(m_writer.calls[0].jobId, u"job-7"_qs);
  EXPECT_EQ(m_writer.calls[0].language, u"en"_qs);
  EXPECT_EQ(m_writer.calls[0].text, transcriptPlainText(*page->voice().transcript));
  EXPECT_EQ(x.engine, u"stand-in/summary"_qs) << "the summary's engine when there is one";
  EXPECT_EQ(x.at, 1'800'000'000'123);
  EXPECT_FALSE(x.instruction);
  EXPECT_EQ(savedTakes(), QList<WrittenPost>{x});
  EXPECT_EQ(page->voice().takes.last().text, x.text);

  // Own words: trimmed for the writer and the record; the transcript's engine without a summary.
  auto plain = open(recordingWith(false));
  const WrittenPost own = testing::awaitTask(plain->createPost(VoiceTakeKind::custom, u"  A haiku \n"_qs));
  EXPECT_EQ(m_writer.calls.last().instruction, u"A haiku"_qs);
  EXPECT_EQ(own.instruction, u"A haiku"_qs);
  EXPECT_EQ(own.engine, u"stand-in/speech"_qs);
  EXPECT_EQ(voiceTakeTitle(own.kind, own.instruction), u"A haiku"_qs);
  EXPECT_EQ(voiceTakeTitle(VoiceTakeKind::custom, std::nullopt), u"Your own words"_qs);
}

TEST_F(VoicePosts, TheSeventhPostDropsTheOldestAndASameTimeSameKindPostReplacesTheEarlier) {
  QList<WrittenPost> six;
  // Six posts, p0 at 1000 to p5 at 1005, fill the list; the seventh pushes out p0, which leaves p1
  // in front.
  for (int i = 0; i < 6; ++i) six.append(post(VoiceTakeKind::linkedin, 1000 + i, u"p%1"_qs.arg(i)));
  auto page = open(recordingWith(false, six));
  testing::awaitTask(page->createPost(VoiceTakeKind::x, std::nullopt));
  ASSERT_EQ(page->voice().takes.size(), 6);
  EXPECT_EQ(page->voice().takes.first().text, u"p1"_qs);
  EXPECT_EQ(page->voice().takes.last().kind, VoiceTakeKind::x);

  // The clock has not moved, so this post has the time and kind of the one before it: it takes
  // that one's place and the size stays at six.
  auto again = testing::awaitTask(page->createPost(VoiceTakeKind::x, std::nullopt));  // same fake time
  EXPECT_EQ(page->voice().takes.size(), 6);
  EXPECT_EQ(page->voice().takes.count(again), 1);

  // The Earlier list: newest first, previews on one line.
  page->removePost(again);
  // Of the six, p1 to p5 remain, and the shorter list must have been saved too.
  EXPECT_EQ(page->voice().takes.size(), 5);
  EXPECT_EQ(savedTakes().size(), 5);
  // The input is oldest first, at 5 and then 9, so the expected order is reversed. Runs of spaces
  // and line breaks in the preview become one space.
  const QList<EarlierItem> items = earlierItems(recordingWith(false, {post(VoiceTakeKind::x, 5, u"  old\n\n text "_qs),
                                                                      post(VoiceTakeKind::linkedin, 9)}));
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].title, u"Create LinkedIn post"_qs);
  EXPECT_EQ(items[1].preview, u"old text"_qs);
}

TEST_F(VoicePosts, WithoutASaveActionAPostLivesInTheWorkingCopyAndCannotBeRemoved) {
  // Cleared before open, because the page works with its own copy of the actions.
  m_actions.saveRecording = nullptr;
  auto page = open(recordingWith(false));
  const WrittenPost x = testing::awaitTask(page->createPost(VoiceTakeKind::x, std::nullopt));
  EXPECT_EQ(page->voice().takes.size(), 1);
  EXPECT_FALSE(page->canRemovePost());
  // The page refuses the removal without a save action, so the post written above must still be
  // there.
  page->removePost(x);
  EXPECT_EQ(page->voice().takes.size(), 1);

  // A page that closed while writing stores nothing.
  m_actions.saveRecording = [this](const Attachment &a) { m_saved.append(a); };
  // With the writer on hold, createPost stops at its wait, and the page can be closed in the
  // middle of the writing.
  m_writer.hold = true;
  auto closing = open(recordingWith(false));
  auto task = closing->createPost(VoiceTakeKind::x, std::nullopt);
  closing->close();
  m_writer.release(u"late"_qs);
  // The caller still gets the finished text; closing the page skips only the storing.
  EXPECT_EQ(testing::awaitTask(std::move(task)).text, u"late"_qs);
  EXPECT_TRUE(closing->voice().takes.isEmpty());
  EXPECT_TRUE(m_saved.isEmpty());
}

TEST(VoiceTakeTexts, EarlierTimesAndWriteErrors) {
  // The rows cover the same day, an earlier day of the same year and another year. The second is
  // only about 18 hours before now, yet gets a date, because the calendar day decides and not the
  // elapsed time.
  const QDateTime now(QDate(2026, 2, 3), QTime(18, 0));
  struct Case {
    QDateTime at;
    QString label;
  } cases[] = {
      {QDateTime(QDate(2026, 2, 3), QTime(9, 5)), u"9:05"_qs},
      {QDateTime(QDate(2026, 2, 2), QTime(23, 59)), u"Mon 2 Feb"_qs},
      {QDateTime(QDate(2025, 12, 31), QTime(8, 0)), u"Wed 31 Dec 2025"_qs},
  };
  for (const Case &c : cases) EXPECT_EQ(earlierTimeLabel(c.at, now), c.label);

  // This exception type carries a message meant for the person, which is shown as it is; the text
  // of the runtime_error below must not come through.
  const auto unavailable =
      std::make_exception_ptr(SummariserUnavailable(SummarizerReadiness::unsupported, u"The model came back with nothing."_qs));
  EXPECT_EQ(postWriteErrorText(unavailable, {}), u"The model came back with nothing."_qs);
  const auto other = std::make_exception_ptr(std::runtime_error("boom"));
  EXPECT_EQ(postWriteErrorText(other, {}), u"That did not work. Try again in a moment."_qs);
  // A reader that recognises a failure changes the result: the same exception now gives the
  // transcription text for an unreachable server.
  SpeechFailureReader offline = [](const std::exception_ptr &) {
    SpeechFailure f;
    f.kind = SpeechFailure::Kind::unreachable;
    return std::optional<SpeechFailure>(f);
  };
  EXPECT_EQ(postWriteErrorText(other, offline), transcriptionErrorText(u"server-unreachable"_qs));
}

// No assistant is set in the actions, so text from the field becomes a custom post instead of a
// question.
TEST_F(VoicePosts, WithTheAssistantOffThePanelWritesOwnWordsAndShowsTheCardStates) {
  auto page = open(recordingWith(false));
  ASSERT_TRUE(VoiceAiPanelModel::wanted(*page));
  VoiceAiPanelModel panel(*page);
  QSignalSpy cleared(&panel, &VoiceAiPanelModel::clearFieldRequested);
  EXPECT_EQ(panel.hint(), u"What should it create?"_qs);
  EXPECT_TRUE(panel.fieldEnabled());
  EXPECT_FALSE(panel.sendEnabled(u"   "_qs));
  QStringList labels;
  for (const VoiceStarterChip &chip : panel.starterChips()) labels.append(chip.label);
  EXPECT_EQ(labels, (QStringList{u"Create X post"_qs, u"Create LinkedIn post"_qs}));
  EXPECT_FALSE(panel.drawerShown());

  panel.send(u"  \n"_qs);
  EXPECT_TRUE(m_writer.calls.isEmpty()) << "an empty field sends nothing";

  m_writer.hold = true;
  panel.send(u"  A limerick  "_qs);
  EXPECT_EQ(cleared.size(), 1);
  EXPECT_TRUE(panel.writing());
  EXPECT_TRUE(panel.drawerShown());
  ASSERT_TRUE(panel.pendingRequest());
  EXPECT_EQ(panel.pendingRequest()->kind, VoiceTakeKind::custom);
  EXPECT_FALSE(panel.sendEnabled(u"more"_qs)) << "one post at a time";
  for (const VoiceStarterChip &chip : panel.starterChips()) EXPECT_FALSE(chip.enabled);
  // A second start while one post is being written must return without reaching the writer, so the
  // call count stays at one.
  panel.startPost(VoiceTakeKind::x, std::nullopt);
  EXPECT_EQ(m_writer.calls.size(), 1);

  m_writer.fail(std::make_exception_ptr(std::runtime_error("down")));
  waitUntil([&] { return !panel.writing(); });
  EXPECT_EQ(panel.writeError(), u"That did not work. Try again in a moment."_qs);
  // The failed request is kept, since tryAgain has no stored post to repeat at this point.
  ASSERT_TRUE(panel.pendingRequest());
  EXPECT_TRUE(page->voice().takes.isEmpty()) << "a failure stores nothing";

  panel.tryAgain();
  EXPECT_EQ(m_writer.calls.last().instruction, u"A limerick"_qs);
  m_writer.release(u"There once was a launch"_qs);
  waitUntil([&] { return !panel.writing(); });
  ASSERT_TRUE(panel.selectedPost());
  EXPECT_EQ(panel.selectedPost()->text, u"There once was a launch"_qs);
  EXPECT_EQ(panel.selectedPost()->instruction, u"A limerick"_qs);
  EXPECT_FALSE(panel.pendingRequest());

  // "Try again" on a shown post writes another; both are listed, newest first.
  m_clock.advance(std::chrono::seconds(5));
  // The clock has moved on by five seconds; with an unchanged time the second custom post would
  // replace the first, and the list would hold one entry instead of two.
  panel.tryAgain();
  m_writer.release(u"Second"_qs);
  waitUntil([&] { return !panel.writing(); });
  ASSERT_EQ(panel.earlier().size(), 2);
  EXPECT_EQ(panel.earlier()[0].preview, u"Second"_qs);
  EXPECT_EQ(panel.earlier()[0].title, u"A limerick"_qs);

  panel.showEarlier();
  EXPECT_TRUE(panel.earlierShown());
  // Index 1 is the older post, as the list is newest first; opening it swaps the list for the post
  // card.
  panel.openPost(panel.earlier()[1].post);
  EXPECT_FALSE(panel.earlierShown());
  EXPECT_EQ(panel.selectedPost()->text, u"There once was a launch"_qs);
  // Removing the shown post closes the drawer, while the other post stays in both the page and the
  // saved recording.
  panel.removeSelectedPost();
  EXPECT_FALSE(panel.drawerOpen());
  EXPECT_EQ(page->voice().takes.size(), 1);
  EXPECT_EQ(savedTakes().size(), 1);
}

// With the assistant off, writing posts is all the panel could offer, and that needs both a writer
// and a transcript.
TEST_F(VoicePosts, NoPanelWithoutAWriterOrATranscript) {
  m_services.summary = nullptr;
  EXPECT_FALSE(VoiceAiPanelModel::wanted(*open(recordingWith(false))));
  m_services.summary = &m_writer;
  VoiceAttachment empty;
  EXPECT_FALSE(VoiceAiPanelModel::wanted(*open(empty)));
}

}  // namespace
}  // namespace tuvo
