// Recording into a note end to end: the real microphone capture on a private PulseAudio,
// the recorder, the workspace's start and stop, the bar, and the delivery into the note.
#include "attachments/attachment_store.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "ui/home/views/recording_bar.h"
#include "ui/home/voice_capture.h"
#include "ui/home/voice_delivery.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/ffmpeg_process.h"
#include "voice/microphone_capture.h"
#include "voice/recorder/voice_recorder.h"
#include "voice/transcription/transcription_queue.h"
#include "voice/voice_settings.h"

#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/voice/pulse_server.h"
#include "testing/wait_for.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

bool pulseRunUntil(const std::function<bool()> &done, int ms = 10000) {
  return runEventsUntil(done, ms);
}

// Updates and failures go into one shared log, so a test sees them in the order they came; a
// dismissal leaves no trace. The log must outlive the toast.
class NullToast final : public ProgressToast {
public:
  explicit NullToast(QStringList *log) : m_log(log) {}
  void update(const QString &text) override { m_log->append(text); }
  void fail(const QString &text) override { m_log->append(text); }
  void dismiss() override {}

private:
  QStringList *m_log;
};

// The recording and the id are parameters by value, so they live in the coroutine's frame across
// the suspension. The two pointers must stay valid until the task ends. What the delivery returns
// is appended only once it has finished.
QCoro::Task<void> pulseDeliver(VoiceDelivery *delivery, QStringList *into, FinishedRecording recording, QString noteId) {
  QCoro::Task<QString> delivering = delivery->attachRecording(std::move(recording), std::move(noteId));
  into->append(co_await std::move(delivering));
}

// Calls record() three times on one note: refused without a microphone, then starting, then
// stopping. Each leaves one toast, and the last also delivers the recording.
TEST(VoiceCaptureOnPulse, RecordTwoSecondsIntoANote) {
  if (!testing::hasProgram(u"ffmpeg"_s) || !testing::hasProgram(u"ffprobe"_s)) GTEST_SKIP() << "ffmpeg not installed";
  testing::PulseServer pulse{QStringLiteral(TUVO_PULSE_RIG)};
  if (!pulse.running()) GTEST_SKIP() << "pulseaudio not installed or did not start";
  installToolkitTheme(*qApp, toToolkitTheme(ThemePalettes::riverbankLight()));

  // Declared ahead of the stores and the recorder: locals are destroyed in reverse, so the folder
  // is removed after the objects that use it. The same order keeps the services alive for those
  // that hold pointers to them.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  waitFor(file.load());
  JsonFileStore queueFile(u"attachments-queue.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  waitFor(queueFile.load());
  VoiceSettings settings(file);
  settings.load();
  NoteStore notes(file);
  waitFor(notes.load());
  AttachmentStore store(dir.path());
  TranscriptionQueueServices qs;
  qs.file = &queueFile;
  qs.notes = &notes;
  qs.settings = &settings;
  TranscriptionQueue queue(qs);
  const Note note = notes.createNote(u"Standup\n"_s);

  QProcessFfmpegRunner runner;
  MicrophoneRecorderCapture capture(std::make_unique<MicrophoneCapture>(runner));
  QDir().mkpath(dir.filePath(u"voice"_s));
  VoiceRecorder recorder(capture, VoiceRecorderOptions{dir.filePath(u"voice"_s), nullptr, nullptr});
  VoiceDeliveryServices ds;
  ds.notes = &notes;
  ds.store = &store;
  ds.queue = &queue;
  VoiceDelivery delivery(ds);
  QStringList delivered;
  // The task is handed back to the recorder, so that the delivery can be awaited as part of
  // stopping.
  recorder.setOnFinished([&delivery, &delivered](FinishedRecording recording, QString noteId) {
    return pulseDeliver(&delivery, &delivered, std::move(recording), std::move(noteId));
  });
  QStringList toasts;
  VoiceCaptureHost host;
  // Knows a note only while the store does; an unknown id gives no note.
  host.note = [&notes](const QString &id) -> std::optional<HomeNote> {
    if (!notes.findNote(id)) return std::nullopt;
    return HomeNote{.id = id};
  };
  host.isEditable = [](const QString &) { return true; };
  // Each toast writes to the same list, so indexes 0, 1 and 2 below match the three record()
  // calls.
  host.progressToast = [&toasts](const QString &) -> std::unique_ptr<ProgressToast> {
    return std::make_unique<NullToast>(&toasts);
  };
  VoiceCapture voice(recorder, host);
  RecordingBar bar(recorder, {}, [] { return 1.0; });
  bar.resize(600, 48);

  // Only the null sink's monitor: no microphone.
  testing::awaitTask(voice.record(note->id));
  // value() gives an empty string when the index is out of range, so a missing toast fails the
  // comparison instead of crashing.
  EXPECT_EQ(toasts.value(0), u"No microphone found"_s);
  ASSERT_TRUE(pulse.addMicrophone());

  // The capture starts once audio flows: the tone is fed while the start waits.
  QCoro::Task<void> starting = voice.record(note->id);
  // A source output is a client recording from the server. Waiting for one means that the tone
  // isn't sent before anybody listens.
  ASSERT_TRUE(pulseRunUntil([&pulse] { return pulse.sourceOutputs() >= 1; }));
  const int fifo = ::open(QFile::encodeName(pulse.fifo()).constData(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  // 2.048 s at 16 kHz: the pipe source passes its FIFO on in 4096-byte blocks and holds a
  // shorter tail back, so the tone is whole blocks.
  const QByteArray pcm = testing::sinePcm(32768, 330);
  // A write may take fewer bytes than offered, so the position moves on by what was really
  // written. Events run between the blocks so that the waiting start can go on.
  for (qsizetype done = 0; done < pcm.size();) {
    const auto n = ::write(fifo, pcm.constData() + done, size_t(std::min<qsizetype>(pcm.size() - done, 4096)));
    if (n <= 0) break;
    done += n;
    QCoreApplication::processEvents();
  }
  testing::awaitTask(std::move(starting));
  EXPECT_EQ(toasts.value(1), u"Recording started"_s);
  ASSERT_TRUE(recorder.state());
  EXPECT_FALSE(bar.isHidden());
  // The fed audio is captured before the stop: a level per 0.1 s of it, the first ones
  // metered while the start still waits.
  pulseRunUntil([&] { return recorder.state() && recorder.state()->levelTick >= 20; }, 20000);
  ASSERT_TRUE(recorder.state());
  EXPECT_EQ(recorder.state()->levelTick, 20);
  EXPECT_EQ(bar.statusLabel()->text(), u"Recording"_s);

  // The same call stops the recording, as one is running. The FIFO is closed only afterwards, so
  // the source keeps its writer until the capture has ended.
  testing::awaitTask(voice.record(note->id));
  ::close(fifo);
  EXPECT_EQ(toasts.value(2), u"Recording stopped"_s);
  // Checked without further waiting: awaiting the stop has covered the delivery too.
  ASSERT_EQ(delivered, QStringList{note->id});
  EXPECT_TRUE(bar.isHidden());
  // Read again from the store, since `note` was taken before the attachment was added.
  const Note after = *notes.findNote(note->id);
  ASSERT_EQ(after->attachments.size(), 1);
  const Attachment &block = after->attachments.first();
  ASSERT_TRUE(block.voice());
  const std::optional<QString> stored = testing::awaitTask(store.fileFor(block.hash()));
  ASSERT_TRUE(stored);
  // The length is checked twice, in the stored file and in the note's own record; each may be from
  // 1.948 to 2.148 s.
  EXPECT_NEAR(testing::probeSeconds(*stored), 2.048, 0.1);
  EXPECT_NEAR(double(block.voice()->durationMs) / 1000, 2.048, 0.1);
  const QList<TranscriptionJob> jobs = queue.jobs();
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs.first().noteId, note->id);
  // The job names the audio by the same hash as the note's attachment, which ties the two
  // together.
  EXPECT_EQ(jobs.first().hash, block.hash());
}

}  // namespace
}  // namespace tuvo
