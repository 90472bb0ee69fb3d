/*
 * Tests the opening of recordings against real note, settings and queue objects, backed by JSON
 * files in a temporary directory. Callbacks that would reach the user interface record their calls
 * in fixture members instead. Each test prepares its notes and jobs, calls makeOpening, and then
 * looks at the recorded sheets, Settings sections and offers.
 */
#include "ui/home/voice_note_opening.h"

#include "account/account_form_resets.h"

#include "model/note_store.h"
#include "store/json_file_store.h"
#include "voice/transcription/transcription_queue.h"
#include "voice/voice_settings.h"

#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A fixed two-second recording of 10 bytes. Tests vary the hash, which ties it to a job, and the
// transcript and summary, which decide the actions.
Attachment openingVoice(const QString &hash, std::optional<Transcript> transcript = std::nullopt,
                        std::optional<VoiceSummary> summary = std::nullopt) {
  VoiceAttachment voice;
  voice.durationMs = 2000;
  voice.transcript = std::move(transcript);
  voice.summary = std::move(summary);
  return Attachment(0, hash, randomBytes32(), u"audio/mp4"_s, 10, std::nullopt, voice);
}

class VoiceNoteOpeningFlow : public ::testing::Test {
protected:
  // Order matters: both files are loaded before the objects that read them, and notes and settings
  // exist before the queue takes their pointers. The queue itself is not loaded here, so a test
  // can first write jobs to its file.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{m_dir.path(), nullptr, nullptr, {}});
    waitFor(m_file->load());
    m_queueFile = std::make_unique<JsonFileStore>(u"attachments-queue.json"_s,
                                                  JsonFileStoreOptions{m_dir.path(), nullptr, nullptr, {}});
    waitFor(m_queueFile->load());
    m_settings = std::make_unique<VoiceSettings>(*m_file);
    m_settings->load();
    m_notes = std::make_unique<NoteStore>(*m_file);
    waitFor(m_notes->load());
    TranscriptionQueueServices qs;
    qs.file = m_queueFile.get();
    qs.notes = m_notes.get();
    qs.settings = m_settings.get();
    m_queue = std::make_unique<TranscriptionQueue>(qs);
  }
  void makeOpening() {
    VoiceNoteOpeningServices s;
    s.notes = m_notes.get();
    s.queue = m_queue.get();
    s.settings = m_settings.get();
    s.activeNoteId = [this] { return m_active; };
    // Follows the note store live, so trashing a note makes it read-only without further setup.
    s.isEditable = [this](const QString &id) {
      const std::optional<Note> note = m_notes->findNote(id);
      return note && !(*note)->trashedAt;
    };
    s.openSettings = [this](const QString &section) { m_settingsOpened.append(section); };
    // Does nothing, but must be set: an empty function would leave the sheet's action unset even
    // for an editable note.
    s.insertText = [](const QString &, const Attachment &, const QString &) {};
    s.removeRecording = [](const QString &, const Attachment &) {};
    s.offerTranscription = [this] { ++m_offers; };
    s.showSheet = [this](VoiceNoteSheet sheet) { m_sheets.append(std::move(sheet)); };
    m_opening = std::make_unique<VoiceNoteOpening>(s);
  }
  // A job of the recording that failed with the code.
  void failedJob(const QString &noteId, const QString &hash, const QString &code) {
    TranscriptionJob job;
    job.noteId = noteId;
    job.hash = hash;
    job.requestId = u"r1"_s;
    job.lastError = code;
    // Written straight into the queue's file as an array of one job, then loaded, so the failure
    // exists without running a transcription.
    m_queueFile->put(QString::fromUtf16(TranscriptionQueue::kKey), json::Value(json::Array{json::Value(job.toJson())}));
    testing::awaitTask(m_queue->load());
  }

  QTemporaryDir m_dir;
  std::unique_ptr<JsonFileStore> m_file;
  std::unique_ptr<JsonFileStore> m_queueFile;
  std::unique_ptr<VoiceSettings> m_settings;
  std::unique_ptr<NoteStore> m_notes;
  std::unique_ptr<TranscriptionQueue> m_queue;
  std::unique_ptr<VoiceNoteOpening> m_opening;
  QString m_active;
  QStringList m_settingsOpened;
  QList<VoiceNoteSheet> m_sheets;
  int m_offers = 0;
};

TEST_F(VoiceNoteOpeningFlow, ConsentOrAccountFirstUnlessThereIsATranscript) {
  const Note note = m_notes->createNote(u"Memo\n"_s);
  m_active = note->id;
  const QString hash = QString(64, u'a');
  // This error code is what makes the queue report needsConsent for the hash.
  failedJob(note->id, hash, u"speech-consent-required"_s);
  makeOpening();
  EXPECT_EQ(m_opening->chipState(openingVoice(hash)), VoiceChipState::needsConsent);
  m_opening->open(openingVoice(hash));
  EXPECT_EQ(m_settingsOpened, QStringList{u"voice"_s});
  EXPECT_TRUE(m_sheets.isEmpty());

  // Same hash and same failed job, so only the transcript differs. An empty Transcript is enough,
  // because open asks whether there is one and not what it says.
  m_opening->open(openingVoice(hash, Transcript{}));
  ASSERT_EQ(m_sheets.size(), 1);
  const VoiceNoteSheet &sheet = m_sheets.first();
  EXPECT_TRUE(sheet.insertText && sheet.removeRecording && sheet.changeRecording);
  EXPECT_TRUE(sheet.transcribe && sheet.retry && sheet.summariseAgain && sheet.setInstruction);
  EXPECT_EQ(sheet.summaryInstruction, defaultSummaryInstruction());
  // The failed job's error reaches the page even though the transcript let it open.
  EXPECT_TRUE(sheet.errorText);
}

TEST_F(VoiceNoteOpeningFlow, RecentlyDeletedOffersNoChangesAndNoSummaryWithoutATranscript) {
  const Note note = m_notes->createNote(u"Old\n"_s);
  // Trashed but still the active note, so the sheet has a note id while isEditable says no.
  m_notes->trashNotes({note->id});
  m_active = note->id;
  makeOpening();
  m_opening->open(openingVoice(QString(64, u'b')));
  ASSERT_EQ(m_sheets.size(), 1);
  const VoiceNoteSheet &sheet = m_sheets.first();
  EXPECT_FALSE(sheet.insertText);
  EXPECT_FALSE(sheet.removeRecording);
  EXPECT_FALSE(sheet.changeRecording);
  EXPECT_FALSE(sheet.summariseAgain);
  // Transcribing hangs on the note id alone, and so stays available here.
  EXPECT_TRUE(sheet.transcribe);
  EXPECT_TRUE(sheet.openVoiceSettings);
}

TEST_F(VoiceNoteOpeningFlow, SummarisingAgainKeepsANamedTitle) {
  const QString hash = QString(64, u'c');
  VoiceSummary named;
  named.title = u"Budget call"_s;
  named.points = {u"We agreed."_s};
  named.named = true;
  const Note note = m_notes->createNote(u"Call\n"_s);
  // "Call\n" is 5 characters long, so the placeholder appended below stands at index 5, the offset
  // the attachment must carry.
  QList<Attachment> attachments{openingVoice(hash, Transcript{}, named).withOffset(5)};
  m_notes->updateContent(note->id, u"Call\n"_s + QChar(0xFFFC), {}, attachments, std::nullopt, false);
  m_active = note->id;
  makeOpening();
  testing::awaitTask(m_queue->load());
  m_opening->summariseAgain(note->id, hash);
  const QList<TranscriptionJob> jobs = m_queue->jobs();
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs.first().stage, TranscriptionStage::summarize);
  // The title lives on in the job, because the summary that held it is removed from the
  // attachment, as the next check shows.
  EXPECT_EQ(jobs.first().title, u"Budget call"_s);
  EXPECT_FALSE((*m_notes->findNote(note->id))->attachments.first().voice()->summary);
  // Asking for a summary makes exactly one offer.
  EXPECT_EQ(m_offers, 1);
}

}  // namespace
}  // namespace tuvo
