/*
 * Drives a real controller and a real player through the flows of the page, with the person's
 * answers, the save path, ffmpeg and the clock replaced by test doubles. A test fills in the
 * actions and answers, opens a page over a small made-up recording, runs a flow with awaitTask and
 * then looks at the page's state, the recorded notices or the signals. Actions and services are
 * copied into the page as it opens, so they must be set before open(); the dialogs are held by
 * reference, so their answers can change between steps. The recording's audio is a real file in a
 * temporary folder, which lets the export tests write a real copy.
 */
#include "voice/view/voice_note_controller.h"

#include "attachments/voice_helpers.h"

#include "voice/m4a_file.h"
#include "voice/playback_pipeline.h"
#include "voice/save_dialog.h"
#include "voice/voice_player.h"

#include "testing/fake_clock.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/voice/fake_ffmpeg.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "account/account_form_resets.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using Answer = VoiceNoteDialogs::SpeakerAnswer;

// Answers each question at once from a field and keeps what it was told, so a test sets the field
// before it starts the flow. The defaults act as a person who cancels or refuses: no title, a
// cancelled speaker answer, false for regenerate and delete.
class ScriptedDialogs final : public VoiceNoteDialogs {
public:
  std::optional<QString> title;
  Answer speaker;
  std::optional<QString> instructions;
  bool regenerate = false;
  bool remove = false;
  QStringList notices;
  QStringList copied;
  QString askedInstruction;
  QString askedHint;

  // The answer is copied explicitly, here and in the two questions below, so the field still holds
  // it when the same question is asked again.
  QCoro::Task<std::optional<QString>> askRecordingTitle(QString) override { co_return std::optional<QString>(title); }
  QCoro::Task<Answer> askSpeakerName(QString, QString hint) override {
    askedHint = hint;
    co_return Answer(speaker);
  }
  QCoro::Task<std::optional<QString>> askInstructions(QString current, QString) override {
    askedInstruction = current;
    co_return std::optional<QString>(instructions);
  }
  QCoro::Task<bool> askRegenerate() override { co_return regenerate; }
  QCoro::Task<bool> askDelete() override { co_return remove; }
  void copyToClipboard(const QString &text) override { copied.append(text); }
  void showNotice(const QString &text) override { notices.append(text); }
};

// Stands in for the file dialog: an empty path is a cancelled dialog, and the suggested name and
// file types are ignored.
class FixedSaveDialog final : public SaveDialog {
public:
  std::optional<QString> path;
  QCoro::Task<std::optional<QString>> askSavePath(QString, QList<FileTypeGroup>) override {
    co_return std::optional<QString>(path);  // GCC 12 moves from a co_returned member
  }
};

// Builds a recording of equal 11-byte frames: four fixed bytes, three appended one by one and four
// zeros. The frame's own length is split over two of those bytes: 11 >> 3 gives 1, and 11 & 7
// gives 3, which shifted by five and joined with 0x1F makes 0x7F. A change to the number of zeros
// must therefore change both 11s. If writeM4a gives nothing, the result is an empty array and no
// failure is reported here.
QByteArray silentRecording(int frames) {
  QByteArray adts;
  for (int i = 0; i < frames; ++i) {
    adts += QByteArray("\xFF\xF1\x60\x40", 4);
    adts.append(char((11 >> 3) & 0xFF));
    adts.append(char(((11 & 7) << 5) | 0x1F));
    adts.append(char(0xFC));
    adts.append(4, '\0');
  }
  return writeM4a(adts).value_or(QByteArray());
}

// The text "rec" matters: the playback test expects it as the key the player has loaded.
Attachment voiceAttachment(VoiceAttachment v) {
  return Attachment(0, QStringLiteral("rec"), {}, QStringLiteral("audio/mp4"), 10, std::nullopt, std::move(v));
}

// The times and words are chosen for the tests. The first two segments are 500 ms apart and form
// one paragraph although their speakers differ; the third comes 12 seconds later and starts the
// second. "Plan" occurs twice in the first paragraph and once in the second, which gives the
// search its three matches.
VoiceAttachment spokenRecording(bool withSummary) {
  VoiceAttachment v;
  v.durationMs = 60000;
  Transcript t;
  t.lang = QStringLiteral("en");
  t.segments = {{0, 2000, u"We plan the launch"_qs, 0},
                {2500, 8000, u"The budget plan is fine"_qs, 1},
                {20000, 22000, u"Plan B for hiring"_qs, 0}};
  v.transcript = t;
  // The point repeats words of the second segment, so its moment is the start of the first
  // paragraph, 0, and not the 2500 of the segment itself.
  if (withSummary) v.summary = VoiceSummary{u"e"_qs, 0, u"Launch"_qs, {u"Budget plan is fine"_qs}, false};
  return v;
}

class VoicePage : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("rec.m4a"));
    // ASSERT only leaves SetUp, but a fatal failure there also keeps the test body from running,
    // so no test goes on without its file.
    ASSERT_TRUE(testing::writeBytes(m_file, silentRecording(1001)));
    m_player = std::make_unique<VoicePlayer>(
        [this](QString) -> QCoro::Task<std::optional<QString>> { co_return QString(m_file); },
        std::make_unique<PlaybackPipeline>(m_runner, m_scheduler), m_scheduler);
    m_services.player = m_player.get();
    m_services.saveDialog = &m_save;
    // The flag is read at each call, so a test can go offline and back with the page open. The
    // player's own loader above doesn't look at it.
    m_services.recordingFile = [this](QString) -> QCoro::Task<std::optional<QString>> {
      if (m_offline) co_return std::nullopt;
      co_return QString(m_file);  // a copy: GCC 12 moves from a co_returned member
    };
  }
  // Passes m_services and m_actions by value: what a test changes in them afterwards doesn't reach
  // a page that is already open.
  std::unique_ptr<VoiceNoteController> open(VoiceAttachment v, VoiceChipState state = VoiceChipState::done) {
    return std::make_unique<VoiceNoteController>(voiceAttachment(std::move(v)), state, m_services, std::nullopt,
                                                 m_actions, m_dialogs);
  }

  QTemporaryDir m_dir;
  QString m_file;
  bool m_offline = false;
  testing::FakeFfmpegRunner m_runner;
  testing::FakeClock m_clock;
  // Takes m_clock, so it has to be declared after it.
  testing::FakeScheduler m_scheduler{m_clock};
  // Declared after the runner and the scheduler it is built on, so it is destroyed before them.
  // The pages are locals of the test bodies and go earlier still.
  std::unique_ptr<VoicePlayer> m_player;
  FixedSaveDialog m_save;
  VoiceServices m_services;
  VoiceNoteActions m_actions;
  ScriptedDialogs m_dialogs;
  QList<Attachment> m_saved;
};

TEST_F(VoicePage, OpensOnSummaryWhenThereIsOneAndKeepsTheMessageOfOpening) {
  EXPECT_TRUE(open(spokenRecording(true))->showingSummary());
  auto page = open(spokenRecording(false));
  EXPECT_FALSE(page->showingSummary());
  EXPECT_EQ(page->paragraphs().size(), 2);

  // The state given at opening goes on deciding the message: a transcript that arrives through
  // updateRecording doesn't end "Transcribing…". The two speakers it brings don't make the top
  // strip appear either.
  auto busy = open(VoiceAttachment{}, VoiceChipState::transcribing);
  ASSERT_TRUE(busy->statusMessage());
  EXPECT_EQ(busy->statusMessage()->text, u"Transcribing…"_qs);
  busy->updateRecording(voiceAttachment(spokenRecording(false)));
  ASSERT_TRUE(busy->statusMessage());
  EXPECT_TRUE(busy->statusMessage()->busy);
  EXPECT_FALSE(busy->hasTopStrip());
}

TEST_F(VoicePage, SearchStepsWrapsAndClosesWhenSummaryIsChosen) {
  auto page = open(spokenRecording(true));
  page->setShowingSummary(false);
  EXPECT_TRUE(page->canOpenSearch());
  QSignalSpy reveals(page.get(), &VoiceNoteController::revealRequested);
  page->openSearch();
  EXPECT_FALSE(page->canOpenSearch());
  // The blanks and capitals check that the query is trimmed and matched without regard to case.
  // The search itself reveals the first match, hence the one signal.
  page->search(u" PLAN "_qs);
  ASSERT_EQ(page->matches().size(), 3);
  EXPECT_EQ(reveals.count(), 1);
  // Back from match 0 wraps to the last, 2, which lies in paragraph 1; the step forward then wraps
  // to 0.
  page->stepMatch(-1);
  EXPECT_EQ(page->currentMatch(), 2);
  EXPECT_EQ(reveals.last().at(0).toInt(), 1);
  page->stepMatch(1);
  EXPECT_EQ(page->currentMatch(), 0);
  // Choosing the summary must also empty the query, or the old highlights would return with the
  // transcript.
  page->setShowingSummary(true);
  EXPECT_FALSE(page->searchOpen());
  EXPECT_TRUE(page->searchText().isEmpty());
  EXPECT_EQ(page->queryLength(), 0);
  EXPECT_FALSE(page->hasTopStrip());
  page->setShowingSummary(false);
  EXPECT_TRUE(page->hasTopStrip());  // two speakers: the speakers row
}

TEST_F(VoicePage, SpeakerNamesAreCutClearedAndSaved) {
  m_actions.saveRecording = [this](const Attachment &a) { m_saved.append(a); };
  auto page = open(spokenRecording(false));
  // 50 characters go in and 40 are kept.
  m_dialogs.speaker = {Answer::Kind::save, QString(50, u'n')};
  testing::awaitTask(page->renameSpeaker(1));
  // Speakers are numbered from 0 but shown from 1, so number 1 is "Speaker 2".
  EXPECT_EQ(m_dialogs.askedHint, u"Speaker 2"_qs);
  EXPECT_EQ(page->voice().transcript->speakers.value(1), QString(40, u'n'));
  ASSERT_EQ(m_saved.size(), 1);
  m_dialogs.speaker = {Answer::Kind::clear, {}};
  testing::awaitTask(page->renameSpeaker(1));
  EXPECT_EQ(speakerDisplayName(*page->voice().transcript, 1), u"Speaker 2"_qs);
  // A cancelled answer is ignored even when it carries text: the count stays at two, one save for
  // the name and one for clearing it.
  m_dialogs.speaker = {Answer::Kind::cancel, u"Ann"_qs};
  testing::awaitTask(page->renameSpeaker(1));
  EXPECT_EQ(m_saved.size(), 2);
}

TEST_F(VoicePage, WithoutSaveNothingIsRenamed) {
  auto page = open(spokenRecording(true));
  EXPECT_FALSE(page->canRenameSpeakers());
  // The dialog has an answer ready, so a title that stays the same shows that the missing save
  // action stopped the rename.
  m_dialogs.title = u"New"_qs;
  testing::awaitTask(page->renameRecording());
  EXPECT_EQ(page->title(), u"Launch"_qs);
}

TEST_F(VoicePage, RenameKeepsTheTitleWhenUnchangedOrBlank) {
  m_actions.saveRecording = [this](const Attachment &a) { m_saved.append(a); };
  auto page = open(spokenRecording(true));
  // The first answer equals the present title and the second is blank once trimmed; neither may
  // reach the save action.
  for (const auto &same : {u"Launch"_qs, u"   "_qs}) {
    m_dialogs.title = same;
    testing::awaitTask(page->renameRecording());
  }
  EXPECT_TRUE(m_saved.isEmpty());
  m_dialogs.title = u"  Launch plan "_qs;
  testing::awaitTask(page->renameRecording());
  EXPECT_EQ(page->title(), u"Launch plan"_qs);
  EXPECT_TRUE(page->voice().summary->named);
}

// Three rounds over one page: cancelled, stored but regenerated later, and reset to the default
// with regeneration at once. Only the last closes the page.
TEST_F(VoicePage, InstructionsFlowAsksToRegenerate) {
  std::vector<std::optional<QString>> stored;
  int regenerated = 0;
  m_actions.setSummaryInstruction = [&](const std::optional<QString> &t) { stored.push_back(t); };
  m_actions.regenerateSummary = [&] { ++regenerated; };
  auto page = open(spokenRecording(true));
  QSignalSpy closes(page.get(), &VoiceNoteController::closeRequested);

  m_dialogs.instructions = std::nullopt;  // cancelled
  testing::awaitTask(page->editInstructions());
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(m_dialogs.askedInstruction, defaultSummaryInstruction());

  m_dialogs.instructions = u"  Short  "_qs;
  m_dialogs.regenerate = false;  // "Later"
  testing::awaitTask(page->editInstructions());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], u"Short"_qs);
  EXPECT_EQ(closes.count(), 0);

  // A blank instruction is stored as no value, meaning the default, and not as an empty text.
  m_dialogs.instructions = u"   "_qs;
  m_dialogs.regenerate = true;
  testing::awaitTask(page->editInstructions());
  EXPECT_EQ(stored.back(), std::nullopt);
  EXPECT_EQ(regenerated, 1);
  EXPECT_EQ(closes.count(), 1);
  EXPECT_TRUE(page->closed());
}

TEST_F(VoicePage, DeleteAndInsertClose) {
  int removed = 0;
  QStringList inserted;
  m_actions.removeVoiceNote = [&] { ++removed; };
  m_actions.insertText = [&](const QString &t) { inserted.append(t); };
  auto page = open(spokenRecording(true));
  EXPECT_EQ(page->sectionText(true), u"• Budget plan is fine"_qs);
  // The scripted answer is still a refusal here, so nothing may be removed and the page stays
  // open.
  testing::awaitTask(page->deleteVoiceNote());
  EXPECT_EQ(removed, 0);
  m_dialogs.remove = true;
  testing::awaitTask(page->deleteVoiceNote());
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(page->closed());

  auto again = open(spokenRecording(false));
  again->insertText(*again->sectionText(false));
  EXPECT_EQ(inserted, QStringList{u"We plan the launch The budget plan is fine\nPlan B for hiring"_qs});
  EXPECT_TRUE(again->closed());
}

// A cancelled dialog and a successful export are both silent; a missing recording and a failed
// write each have their own notice.
TEST_F(VoicePage, SaveAudioOutcomesAndCopy) {
  auto page = open(spokenRecording(true));
  m_save.path = std::nullopt;
  testing::awaitTask(page->saveAudio());
  EXPECT_TRUE(m_dialogs.notices.isEmpty());

  m_save.path = m_dir.filePath(QStringLiteral("out.m4a"));
  testing::awaitTask(page->saveAudio());
  EXPECT_TRUE(m_dialogs.notices.isEmpty());
  EXPECT_TRUE(QFile::exists(*m_save.path));

  m_offline = true;
  testing::awaitTask(page->saveAudio());
  EXPECT_EQ(m_dialogs.notices, QStringList{u"The audio isn't on this device yet. Try again once you're online."_qs});
  m_offline = false;

  // The folder doesn't exist, so the file can't be written although the recording itself is there.
  m_save.path = m_dir.filePath(QStringLiteral("no/such/folder/out.m4a"));
  testing::awaitTask(page->saveAudio());
  EXPECT_EQ(m_dialogs.notices.last(), u"Couldn't save the audio. Try again."_qs);

  page->chooseMoreRow(u"copy-summary"_qs);
  EXPECT_EQ(m_dialogs.copied, QStringList{u"• Budget plan is fine"_qs});
  EXPECT_EQ(m_dialogs.notices.last(), u"Copied"_qs);
}

TEST_F(VoicePage, SkipPausesIsThePlayersFlag) {
  auto page = open(spokenRecording(false));
  page->chooseMoreRow(u"skip"_qs);
  EXPECT_TRUE(m_player->skipPauses());
  // Without a summary or a save action the rows are copy transcript, save audio and skip pauses,
  // so skip pauses is at index 2.
  EXPECT_TRUE(page->moreRows()[2].checked);
}

TEST_F(VoicePage, CurrentParagraphFollowsThePlayerAndScrollsOnlyWhilePlaying) {
  auto page = open(spokenRecording(true));
  QSignalSpy reveals(page.get(), &VoiceNoteController::revealRequested);
  EXPECT_FALSE(page->currentParagraph());
  // The paragraphs start at 0 and 20000, so 21000 falls in paragraph 1 and 1000 in paragraph 0.
  page->playFrom(21000);
  ASSERT_EQ(m_player->loadedKey(), u"rec"_qs);
  EXPECT_EQ(page->currentParagraph(), 1);
  EXPECT_EQ(reveals.count(), 0);  // the summary is shown
  page->setShowingSummary(false);
  page->playFrom(1000);  // held: a seek
  EXPECT_EQ(page->currentParagraph(), 0);
  // The expected count follows the player's state after the seek, since a reveal is due only if it
  // is playing.
  EXPECT_EQ(reveals.count(), m_player->playing() ? 1 : 0);
  m_player->pause();
  const auto before = reveals.count();
  page->playFrom(21000);
  EXPECT_EQ(page->currentParagraph(), 1);
  EXPECT_EQ(reveals.count(), before);  // paused: the tint moves, nothing scrolls
}

TEST_F(VoicePage, MomentsSwitchToTheTranscriptAndRevealTheEarliest) {
  auto page = open(spokenRecording(true));
  EXPECT_EQ(page->pointMoments(), (QList<std::optional<qint64>>{0}));
  QSignalSpy reveals(page.get(), &VoiceNoteController::revealRequested);
  // The later moment is given first, to show that the reveal goes by time and not by the order of
  // the list.
  page->highlightMoments({20000, 0});
  EXPECT_FALSE(page->showingSummary());
  EXPECT_EQ(page->momentParagraphs(), (QSet<int>{0, 1}));
  EXPECT_EQ(reveals.last().at(0).toInt(), 0);
  page->highlightMoments({});
  EXPECT_TRUE(page->momentParagraphs().isEmpty());
}

}  // namespace
}  // namespace tuvo
