/*
 * Tests a voice note from the recording bar's texts and level window, through starting and
 * stopping, to its place in a note. The start and stop tests use a real VoiceRecorder over a
 * scripted microphone and write toasts, errors and busy changes into one log, so that their order
 * is checked too. The delivery tests skip the recorder: they make small files by hand and pass
 * them to VoiceDelivery over real stores in a temporary folder, then look at the saved note and at
 * what is left on disk.
 */
#include "ui/home/voice_capture.h"

#include "attachments/attachment_store.h"
#include "core/json/json.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "ui/home/recording_bar_state.h"
#include "ui/home/voice_delivery.h"
#include "voice/m4a_file.h"
#include "voice/recorder/voice_recorder.h"

#include "testing/fake_clock.h"
#include "testing/voice/adts_frames.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QTimeZone>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// ---- the recording bar's state

TEST(RecordingBarState, StatusTextFirstMatchWins) {
  struct Case {
    const char *name;
    RecorderState state;
    std::chrono::seconds elapsed;
    QString text;
  };
  // Starts from a default state and sets only the named flags, so each case shows just what
  // matters to it.
  const auto with = [](auto change) {
    RecorderState s;
    change(s);
    return s;
  };
  // Most cases set a weaker flag as well, to prove the order of the checks. The countdown covers
  // the last minute before 30 minutes: at 28:59 the text is still plain, at 29:00 it reads 1:00
  // and at 29:59 it reads 0:01.
  const QList<Case> cases{
      {"saving wins", with([](RecorderState &s) { s.saving = s.starting = s.paused = true; }), 0s,
       u"Saving voice note\u2026"_s},
      {"starting", with([](RecorderState &s) { s.starting = s.paused = true; }), 0s, u"Starting\u2026"_s},
      {"interrupted", with([](RecorderState &s) { s.interrupted = s.paused = true; }), 0s, u"Recording interrupted"_s},
      {"paused wins over silent", with([](RecorderState &s) { s.paused = s.silent = true; }), 0s,
       u"Recording paused"_s},
      {"silent", with([](RecorderState &s) { s.silent = true; }), 0s, u"Microphone is silent"_s},
      {"just before the countdown", RecorderState{}, 28min + 59s, u"Recording"_s},
      {"29:00 counts down", RecorderState{}, 29min, u"1:00 left"_s},
      {"29:59", RecorderState{}, 29min + 59s, u"0:01 left"_s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(recordingStatusText(c.state, c.elapsed), c.text) << c.name;
  }
  RecorderState live;
  EXPECT_TRUE(recordingIsLive(live));
  live.silent = true;
  // A silent microphone still counts as live; saving does not.
  EXPECT_TRUE(recordingIsLive(live));
  live.saving = true;
  EXPECT_FALSE(recordingIsLive(live));
}

TEST(RecordingBarState, LevelWindowStartsFlatClampsAndRestarts) {
  RecordingLevels levels;
  ASSERT_EQ(levels.levels().size(), 40);
  levels.update(u"n1"_s, 1, 1.7);
  levels.update(u"n1"_s, 1, 0.5);  // the same sample again: no new value
  levels.update(u"n1"_s, 2, -0.3);
  levels.update(u"n1"_s, 3, 0.25);
  // New values come in at the end of the 40. 1.7 is cut to 1.0, the repeated sample 1 is dropped,
  // -0.3 is raised to 0.0 and 0.25 stays as it is.
  EXPECT_EQ(levels.levels().mid(37), (QList<double>{1.0, 0.0, 0.25}));
  EXPECT_EQ(levels.levels().first(), 0.0);
  // Another recording starts at 40 zeros before its first value.
  levels.update(u"n2"_s, 1, 0.5);
  EXPECT_EQ(levels.levels().count(0.0), 39);
  EXPECT_EQ(levels.levels().last(), 0.5);
  // A count that went back is a new recording too.
  levels.update(u"n2"_s, 5, 0.5);
  levels.update(u"n2"_s, 2, 0.75);
  // Had the count of 2 after 5 not restarted the window, three values would be in it and only 37
  // zeros left.
  EXPECT_EQ(levels.levels().count(0.0), 39);
  // The compact bar is for widths below 440; 440 itself is still the full one.
  EXPECT_FALSE(recordingBarCompact(440));
  EXPECT_TRUE(recordingBarCompact(439));
}

// ---- starting and stopping

// Writes a little audio into the target when finished, unless told the microphone was silent.
class ScriptedCapture final : public RecorderCapture {
public:
  QCoro::Task<bool> findMicrophone() override {
    // With a gate set, the lookup hangs until the test finishes the promise, which holds
    // VoiceCapture in its busy state.
    if (lookupGate) {
      const QFuture<void> wait = lookupGate->future();
      co_await wait;
    }
    co_return microphone;
  }
  QCoro::Task<void> start(QString target) override {
    // Thrown inside a coroutine, so it comes out where the task is awaited, not at the call.
    if (failStart) throw std::runtime_error("no capture");
    m_target = target;
    co_return;
  }
  QCoro::Task<void> pause() override { co_return; }
  QCoro::Task<void> resume() override { co_return; }
  QCoro::Task<std::optional<QString>> finish() override {
    // Clears the target as it is read, so a second finish without a new start has no file to give.
    const std::optional<QString> target = std::exchange(m_target, std::nullopt);
    if (target) testing::writeBytes(*target, *writeM4a(testing::adtsFrames(32)));
    co_return target;
  }
  QCoro::Task<void> dispose() override { co_return; }
  void sendLevel(double dbfs) { Q_EMIT level(dbfs); }

  bool microphone = true;
  bool failStart = false;
  std::shared_ptr<QPromise<void>> lookupGate;

private:
  std::optional<QString> m_target;
};

// Writes into the fixture's log, which it doesn't own, so toast calls line up with the busy and
// error entries.
class LoggedToast final : public ProgressToast {
public:
  explicit LoggedToast(QStringList *log) : m_log(log) {}
  void update(const QString &text) override { m_log->append(u"update:"_s + text); }
  void fail(const QString &text) override { m_log->append(u"fail:"_s + text); }
  void dismiss() override { m_log->append(u"dismiss"_s); }

private:
  QStringList *m_log;
};

// A free function with its arguments by value: they are copied into the coroutine and live as long
// as it does, which the captures of a lambda coroutine would not. It removes the file, as the
// receiver of a finished recording has to deal with it.
QCoro::Task<void> keepDelivery(QStringList *into, FinishedRecording recording, QString noteId) {
  into->append(noteId);
  QFile::remove(recording.file);
  co_return;
}

class VoiceCaptureFlow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_recorder = std::make_unique<VoiceRecorder>(m_capture, VoiceRecorderOptions{m_dir.path(), &m_scheduler, nullptr});
    m_recorder->setOnFinished([this](FinishedRecording recording, QString noteId) {
      return keepDelivery(&m_delivered, std::move(recording), std::move(noteId));
    });
    m_notes[u"n1"_s] = HomeNote{.id = u"n1"_s};
    m_notes[u"n2"_s] = HomeNote{.id = u"n2"_s};
    m_notes[u"gone"_s] = HomeNote{.id = u"gone"_s, .trashed = true};
    m_notes[u"sketch"_s] = HomeNote{.id = u"sketch"_s, .drawing = true};
    VoiceCaptureHost host;
    host.note = [this](const QString &id) -> std::optional<HomeNote> {
      if (!m_notes.contains(id)) return std::nullopt;
      return m_notes.value(id);
    };
    // The note "gone" can be found but is trashed, so it is turned down here and not by the lookup
    // above.
    host.isEditable = [this](const QString &id) { return m_notes.contains(id) && !m_notes.value(id).trashed; };
    host.shown = [this] { return m_shown; };
    // Reads the flag back from the object, which works because setBusy changes it before making
    // this call.
    host.busyChanged = [this] { m_log.append(m_capture_->busy() ? u"busy"_s : u"idle"_s); };
    host.progressToast = [this](const QString &text) -> std::unique_ptr<ProgressToast> {
      m_log.append(u"show:"_s + text);
      return std::make_unique<LoggedToast>(&m_log);
    };
    host.errorToast = [this](const QString &text) { m_log.append(u"error:"_s + text); };
    m_capture_ = std::make_unique<VoiceCapture>(*m_recorder, std::move(host));
  }
  void record(const QString &noteId) { testing::awaitTask(m_capture_->record(noteId)); }
  void hearSomething() {
    // Five loud samples are enough for the recorder to treat the microphone as not silent; without
    // them the stop would save nothing.
    for (int i = 0; i < 5; ++i) m_capture.sendLevel(-20);
  }

  QTemporaryDir m_dir;
  testing::FakeClock m_clock;
  testing::FakeScheduler m_scheduler{m_clock};
  ScriptedCapture m_capture;
  // Members are destroyed in reverse order: first the VoiceCapture, then the recorder it refers
  // to, then the scripted capture and the scheduler below that.
  std::unique_ptr<VoiceRecorder> m_recorder;
  std::unique_ptr<VoiceCapture> m_capture_;
  QHash<QString, HomeNote> m_notes;
  QStringList m_log;
  QStringList m_delivered;
  bool m_shown = true;
};

TEST_F(VoiceCaptureFlow, StartsThenStopsWithOneToastPerStep) {
  record(u"n1"_s);
  ASSERT_TRUE(m_recorder->state());
  EXPECT_EQ(m_recorder->state()->noteId, u"n1"_s);
  // Busy comes before the toast and idle after its last text, so the panes are rebuilt once the
  // outcome is told.
  EXPECT_EQ(m_log, (QStringList{u"busy"_s, u"show:Starting recording\u2026"_s, u"update:Recording started"_s, u"idle"_s}));
  m_log.clear();
  hearSomething();
  // A press in another note stops the running recording rather than starting one there.
  record(u"n2"_s);
  EXPECT_FALSE(m_recorder->state());
  EXPECT_EQ(m_log, (QStringList{u"busy"_s, u"show:Saving voice note\u2026"_s, u"update:Recording stopped"_s, u"idle"_s}));
  // The recording goes to the note it was started in, not to the one where stop was pressed.
  EXPECT_EQ(m_delivered, QStringList{u"n1"_s});
}

TEST_F(VoiceCaptureFlow, RefusalsAndFailures) {
  record(u"gone"_s);
  record(u"missing"_s);
  record(QString());
  // A trashed note, an unknown one and no note are all refused before busy is set, so not even a
  // toast appears. Only the drawing gets a message.
  EXPECT_TRUE(m_log.isEmpty());
  record(u"sketch"_s);
  EXPECT_EQ(m_log, QStringList{u"error:Voice notes go in a written note, not a drawing"_s});
  EXPECT_FALSE(m_recorder->state());

  m_log.clear();
  m_capture.microphone = false;
  record(u"n1"_s);
  // The slice leaves out the "busy" entry at index 0.
  EXPECT_EQ(m_log.mid(1, 2), (QStringList{u"show:Starting recording\u2026"_s, u"fail:No microphone found"_s}));
  m_capture.microphone = true;

  m_log.clear();
  m_capture.failStart = true;
  record(u"n1"_s);
  // This text belongs to a start that returned false, not to the catch block: the recorder deals
  // with the capture's exception itself.
  EXPECT_EQ(m_log.value(2), u"fail:Could not open a microphone"_s);
  m_capture.failStart = false;

  // Nothing heard: the recorder drops the file and says so.
  m_log.clear();
  record(u"n1"_s);
  // The same number of samples as in hearSomething(), but at -120, which the recorder takes for
  // silence.
  for (int i = 0; i < 5; ++i) m_capture.sendLevel(-120);
  m_log.clear();
  record(u"n1"_s);
  EXPECT_EQ(m_log.value(2), u"fail:Nothing saved: the microphone was silent"_s);
  EXPECT_TRUE(m_delivered.isEmpty());
}

TEST_F(VoiceCaptureFlow, ASecondPressWhileBusyIsIgnoredAndAGoneViewDismisses) {
  m_capture.lookupGate = std::make_shared<QPromise<void>>();
  m_capture.lookupGate->start();
  // The task runs at once up to the closed gate, so busy is already set when record() returns.
  QCoro::Task<void> first = m_capture_->record(u"n1"_s);
  EXPECT_TRUE(m_capture_->busy());
  record(u"n2"_s);  // ignored: returns at once
  m_shown = false;
  m_capture.lookupGate->finish();
  testing::awaitTask(std::move(first));
  // No "idle" at the end: the workspace is off screen, so the flag is cleared without a call to
  // busyChanged.
  EXPECT_EQ(m_log, (QStringList{u"busy"_s, u"show:Starting recording\u2026"_s, u"dismiss"_s}));
  EXPECT_FALSE(m_capture_->busy());
  // Leaving the screen only drops the toast. The recording itself started and goes on, so the test
  // has to cancel it.
  ASSERT_TRUE(m_recorder->state());
  EXPECT_EQ(m_recorder->state()->noteId, u"n1"_s);
  testing::awaitTask(m_recorder->cancel());
}

// ---- putting a recording into its note

class VoiceDeliveryFlow : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{m_dir.path(), nullptr, nullptr, {}});
    tuvo::waitFor(m_file->load());
    m_notes = std::make_unique<NoteStore>(*m_file);
    tuvo::waitFor(m_notes->load());
    m_store = std::make_unique<AttachmentStore>(m_dir.path());
    VoiceDeliveryServices s;
    s.notes = m_notes.get();
    s.store = m_store.get();
    s.canEdit = [this](const Note &note) { return !m_readOnly.contains(note->id); };
    // Returning false tells the delivery that no editor has the note open, and it then writes to
    // the stored note itself.
    s.insertAtCaret = [this](const QString &noteId, const Attachment &a) {
      if (noteId != m_openInEditor) return false;
      m_insertedAtCaret.append(a);
      return true;
    };
    s.dailySeparators = [this] { return m_dividers; };
    s.now = [this] { return m_now; };
    s.inTimeZone = [](Instant at) { return at.toDateTime(); };
    s.offerTranscription = [this] { ++m_offers; };
    m_delivery = std::make_unique<VoiceDelivery>(s);
  }
  FinishedRecording recording(const QByteArray &bytes, std::chrono::milliseconds duration = 2001ms) {
    // The counter gives each recording its own file name, so two with equal bytes are still two
    // files.
    const QString path = m_dir.filePath(u"voice-%1.m4a"_s.arg(++m_files));
    EXPECT_TRUE(testing::writeBytes(path, bytes));
    return FinishedRecording{path, duration, QByteArray(100, char(7))};
  }
  QString attach(FinishedRecording r, const QString &noteId) {
    return testing::awaitTask(m_delivery->attachRecording(std::move(r), noteId));
  }

  QTemporaryDir m_dir;
  std::unique_ptr<JsonFileStore> m_file;
  std::unique_ptr<NoteStore> m_notes;
  std::unique_ptr<AttachmentStore> m_store;
  std::unique_ptr<VoiceDelivery> m_delivery;
  QSet<QString> m_readOnly;
  QString m_openInEditor;
  QList<Attachment> m_insertedAtCaret;
  bool m_dividers = false;
  Instant m_now = Instant::fromMillis(1760000000000);
  int m_offers = 0;
  int m_files = 0;
};

TEST_F(VoiceDeliveryFlow, TheAttachmentJsonIsExact) {
  const Note note = m_notes->createNote(u"Call notes\n"_s);
  const QByteArray audio(5000, 'x');
  FinishedRecording r = recording(audio, 2001ms);
  // Kept aside because the recording is moved away on the next line and the path is checked at the
  // end.
  const QString source = r.file;
  EXPECT_EQ(attach(std::move(r), note->id), note->id);
  const Note after = *m_notes->findNote(note->id);
  ASSERT_EQ(after->attachments.size(), 1);
  // U+FFFC is the object replacement character: it marks the attachment's place in the text.
  EXPECT_TRUE(after->body.startsWith(u"Call notes\n"_s + QChar(0xFFFC)));
  const Attachment &a = after->attachments.first();
  const json::Object o = a.toJson();
  // The lists are compared in order, so a key that moves, is added or goes missing fails the test.
  EXPECT_EQ(o.keys(), (QStringList{u"kind"_s, u"offset"_s, u"hash"_s, u"key"_s, u"mime"_s, u"bytes"_s,
                                   u"durationMs"_s, u"peaks"_s}))
      << json::encode(json::Value(o)).toStdString();
  EXPECT_EQ(a.hash(), sha256Hex(audio));
  EXPECT_EQ(a.hash(), a.hash().toLower());
  EXPECT_EQ(a.key().size(), 32);
  EXPECT_EQ(a.mime(), u"audio/mp4"_s);
  EXPECT_EQ(a.bytes(), 5000);
  EXPECT_EQ(a.voice()->durationMs, 2001);
  EXPECT_FALSE(a.attachmentId());
  // Once the audio is in the attachment store, the recorder's file must be gone.
  EXPECT_FALSE(QFile::exists(source));
  EXPECT_EQ(m_offers, 1);
}

TEST_F(VoiceDeliveryFlow, TheSameAudioTwiceIsStoredOnce) {
  const Note note = m_notes->createNote(u"Twice\n"_s);
  FinishedRecording one = recording(QByteArray(3000, 'y'));
  FinishedRecording two = recording(QByteArray(3000, 'y'));
  const QString second = two.file;
  attach(std::move(one), note->id);
  attach(std::move(two), note->id);
  EXPECT_FALSE(QFile::exists(second));
  const QString hash = sha256Hex(QByteArray(3000, 'y'));
  // Equal bytes give an equal hash and so one stored file, while the note still gets both
  // attachments. The second source file is removed even though nothing new was stored.
  EXPECT_EQ(QDir(m_store->shardDirectory(hash)).entryList(QDir::Files).size(), 1);
  EXPECT_EQ((*m_notes->findNote(note->id))->attachments.size(), 2);
}

TEST_F(VoiceDeliveryFlow, ANoteThatCannotTakeItGetsANewNote) {
  const Note drawing = m_notes->createNote(u"Sketch\n"_s, true);
  const Note trashed = m_notes->createNote(u"Old\n"_s);
  m_notes->trashNotes({trashed->id});
  const Note shared = m_notes->createNote(u"Theirs\n"_s);
  m_readOnly.insert(shared->id);
  struct Case {
    const char *name;
    QString noteId;
  };
  const QList<Case> cases{{"drawing", drawing->id}, {"gone", u"no-such-note"_s}, {"trashed", trashed->id},
                          {"read-only", shared->id}};
  for (const Case &c : cases) {
    // The fill byte is worked out before recording() raises the counter, so the cases get 'a',
    // 'b', 'c' and 'd'. Different bytes keep them from sharing one stored file.
    const QString into = attach(recording(QByteArray(2000, char('a' + m_files))), c.noteId);
    // The returned id is that of the note which really took the recording.
    EXPECT_NE(into, c.noteId) << c.name;
    const std::optional<Note> made = m_notes->findNote(into);
    ASSERT_TRUE(made) << c.name;
    EXPECT_TRUE((*made)->body.startsWith(u"New Note\n"_s + QChar(0xFFFC))) << c.name;
    EXPECT_EQ((*made)->attachments.size(), 1) << c.name;
  }
  // The refused notes must stay as they were, with nothing attached on the way to the new note.
  EXPECT_TRUE((*m_notes->findNote(drawing->id))->attachments.isEmpty());
  EXPECT_TRUE((*m_notes->findNote(shared->id))->attachments.isEmpty());
}

TEST_F(VoiceDeliveryFlow, AnOpenEditorTakesItAtTheCaretElseTheDividerRuleApplies) {
  const Note open = m_notes->createNote(u"Open\n"_s);
  m_openInEditor = open->id;
  attach(recording(QByteArray(1000, 'o')), open->id);
  ASSERT_EQ(m_insertedAtCaret.size(), 1);
  // The stored note is unchanged because the editor took the attachment, and this fake editor only
  // remembers it.
  EXPECT_TRUE((*m_notes->findNote(open->id))->attachments.isEmpty());

  // A note last changed yesterday gets the day divider before the recording.
  const Note closed = m_notes->createNote(u"Closed\n"_s);
  m_dividers = true;
  // Counted from the note's own change time, so the gap is a full day whenever the test runs.
  m_now = (*m_notes->findNote(closed->id))->updatedAt + 24h;
  attach(recording(QByteArray(1000, 'c')), closed->id);
  const QString body = (*m_notes->findNote(closed->id))->body;
  EXPECT_TRUE(body.startsWith(u"Closed\n"_s)) << body.toStdString();
  EXPECT_TRUE(body.contains(u"// \u2500"_s)) << body.toStdString();
  // The recording comes after the divider, as the last thing in the note apart from white space.
  EXPECT_EQ(body.trimmed().back(), QChar(0xFFFC));
}

}  // namespace
}  // namespace tuvo
