/*
 * Drives the voice recorder through starting, metering, pausing, finishing, recovery and sweeping,
 * and checks the peak and block-level maths on plain data. Most cases run on a fake capture and a
 * fake scheduler, so half an hour of recording passes without waiting, while the files are real
 * ones in a temporary folder. Finished recordings come back through the delivery callback into a
 * list, and flushes into a counter, and the cases compare both with what is left on disk. The
 * recovery cases plant markers and recordings by hand before asking the recorder to recover or
 * sweep. The last test repeats the path with real ffmpeg and PulseAudio, and is skipped where they
 * are missing.
 */
#include "voice/recorder/voice_recorder.h"

#include "core/json/json.h"
#include "voice/m4a_file.h"
#include "voice/microphone_capture.h"

#include "testing/fake_clock.h"
#include "testing/voice/adts_frames.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/voice/pulse_server.h"
#include "testing/run_events_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Writes `frames` ADTS frames (64 ms each) into the target as an M4A when finished.
class FakeRecorderCapture final : public RecorderCapture {
public:
  QCoro::Task<bool> findMicrophone() override { co_return microphone; }
  QCoro::Task<void> start(QString target) override {
    // Counted before the possible throw, so a failed start counts as well.
    ++starts;
    // The first audio, metered before the start completes, as the microphone's does.
    for (int i = 0; i < levelsWhileStarting; ++i) Q_EMIT level(-9);
    // The levels above have already gone out by now, so a failing start also leaves the recorder
    // with levels it must forget.
    if (failStart) throw std::runtime_error("no capture");
    m_target = target;
    co_return;
  }
  QCoro::Task<void> pause() override { co_return; }
  QCoro::Task<void> resume() override { co_return; }
  QCoro::Task<std::optional<QString>> finish() override {
    ++finishes;
    // With a gate set, finishing stays suspended until the test finishes the promise, which gives
    // it time to make a second call meanwhile. Without one, nothing here suspends.
    if (gate) {
      const QFuture<void> wait = gate->future();
      co_await wait;
    }
    // Takes the target out, so a second finish without a new start answers nullopt and writes no
    // file.
    const std::optional<QString> target = std::exchange(m_target, std::nullopt);
    // With zero frames the path is still returned but no file exists, as the interface allows.
    if (target && frames > 0) {
      const auto m4a = writeM4a(testing::adtsFrames(frames));
      testing::writeBytes(*target, *m4a);
    }
    co_return target;
  }
  QCoro::Task<void> dispose() override { co_return; }
  void sendLevel(double dbfs) { Q_EMIT level(dbfs); }

  bool microphone = true;
  bool failStart = false;
  int levelsWhileStarting = 0;
  int frames = 32;  // 1.984 s: the first frame is the encoder's priming
  int starts = 0;
  int finishes = 0;
  std::shared_ptr<QPromise<void>> gate;

private:
  std::optional<QString> m_target;
};

bool waitUntil(const std::function<bool()> &done, int ms = 5000) {
  return runEventsUntil(done, ms);
}

struct Delivery {
  FinishedRecording recording;
  QString noteId;
};

// The recording and note id are taken by value so that they live in the coroutine's own frame. The
// list is only pointed to and must outlive the task.
QCoro::Task<void> noteDelivery(QList<Delivery> *into, FinishedRecording recording, QString noteId) {
  Delivery delivery;
  delivery.recording = std::move(recording);
  delivery.noteId = std::move(noteId);
  into->append(delivery);
  co_return;
}

QCoro::Task<void> countFlush(int *count) {
  ++*count;
  co_return;
}

// Gives the recorder a delivery callback to hold in a test that does not look at deliveries.
QCoro::Task<void> ignoreDelivery() {
  co_return;
}

class RecorderTest : public ::testing::Test {
public:  // the cases of the edge-case table reach in
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The null decoder means that recovered recordings get zero peaks, so the recovery cases can
    // check only the size of their waveform.
    m_recorder = std::make_unique<VoiceRecorder>(m_capture, VoiceRecorderOptions{m_dir.path(), &m_scheduler, nullptr});
    m_recorder->setOnFinished([this](FinishedRecording recording, QString noteId) {
      return noteDelivery(&m_delivered, std::move(recording), std::move(noteId));
    });
    m_recorder->setOnFlush([this] { return countFlush(&m_flushes); });
  }
  bool start(const QString &note = u"n1"_s) { return testing::awaitTask(m_recorder->start(note)); }
  void levels(double dbfs, int count) {
    for (int i = 0; i < count; ++i) m_capture.sendLevel(dbfs);
  }
  // Lists markers as well as recordings, sorted by name so that the result can be compared with a
  // literal list.
  QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }
  // Moves the fake time forward, which fires the recorder's ticker and lengthens its elapsed time.
  void run(std::chrono::milliseconds by) { m_scheduler.advance(by); }

  QTemporaryDir m_dir;
  testing::FakeClock m_clock;
  testing::FakeScheduler m_scheduler{m_clock};
  FakeRecorderCapture m_capture;
  // Declared after the scheduler and the capture, so it is destroyed before both. The recorder
  // keeps a pointer to one and a reference to the other.
  std::unique_ptr<VoiceRecorder> m_recorder;
  QList<Delivery> m_delivered;
  int m_flushes = 0;
};

TEST_F(RecorderTest, StartWritesMarkerAndAStartFailureLeavesNothing) {
  ASSERT_TRUE(start(u"note-7"_s));
  ASSERT_TRUE(m_recorder->state());
  EXPECT_FALSE(m_recorder->state()->starting);
  const QStringList marker = QDir(m_dir.path()).entryList({u"voice-*.json"_s}, QDir::Files);
  ASSERT_EQ(marker.size(), 1);
  EXPECT_EQ(json::parseUtf8(testing::readBytes(m_dir.filePath(marker[0]))).toObject().value(u"noteId").toString(),
            u"note-7"_s);
  // Cancelling has to remove the marker too, or the next recovery would take the dropped recording
  // for one cut off by a crash.
  testing::awaitTask(m_recorder->cancel());
  EXPECT_TRUE(files().isEmpty());
  EXPECT_FALSE(m_recorder->state());

  m_capture.failStart = true;
  // The capture's exception must end inside the recorder: the caller gets false, and neither a
  // state nor a marker stays behind.
  EXPECT_FALSE(start());
  EXPECT_FALSE(m_recorder->state());
  EXPECT_TRUE(files().isEmpty());
}

// The edge cases of one recording, each on a fresh recorder.
TEST_F(RecorderTest, EdgeCases) {
  struct Case {
    const char *name;
    std::function<void(RecorderTest &)> body;
  };
  const Case cases[] = {
      {"start twice answers false and changes nothing",
       [](RecorderTest &t) {
         ASSERT_TRUE(t.start(u"a"_s));
         // The whole state is compared, so a second start that only swapped the note id would show
         // up as well.
         const RecorderState before = *t.m_recorder->state();
         EXPECT_FALSE(t.start(u"b"_s));
         EXPECT_EQ(*t.m_recorder->state(), before);
         EXPECT_EQ(t.m_capture.starts, 1);
       }},
      {"0.8 s is deleted and nothing delivered",
       [](RecorderTest &t) {
         // The first frame does not count towards the duration: 11 x 64 ms = 704 ms, which is
         // under a second, like the 800 ms on the clock.
         t.m_capture.frames = 12;  // 704 ms
         ASSERT_TRUE(t.start());
         t.run(800ms);
         EXPECT_FALSE(testing::awaitTask(t.m_recorder->finishPending()));
         EXPECT_TRUE(t.m_delivered.isEmpty());
         EXPECT_TRUE(t.files().isEmpty()) << t.files().join(u',').toStdString();
         // The flush is expected once even though nothing was delivered.
         EXPECT_EQ(t.m_flushes, 1);
       }},
      {"discard silent drops the recording; without any level it is not silent",
       [](RecorderTest &t) {
         ASSERT_TRUE(t.start());
         // -100 dBFS is below the -80 limit, so levels have been measured but none counts as
         // heard.
         t.levels(-100, 30);
         EXPECT_TRUE(t.m_recorder->noAudioHeard());
         EXPECT_TRUE(testing::awaitTask(t.m_recorder->finishPending(true)));
         EXPECT_TRUE(t.m_delivered.isEmpty());
         EXPECT_TRUE(t.files().isEmpty());
         ASSERT_TRUE(t.start());
         // This second recording got no level at all, which is not the same as silence. Discarding
         // silent recordings must therefore still deliver it.
         EXPECT_FALSE(t.m_recorder->noAudioHeard());
         EXPECT_FALSE(testing::awaitTask(t.m_recorder->finishPending(true)));
         ASSERT_EQ(t.m_delivered.size(), 1);
         // The clock never moved in this case, so the duration can only come from the file: 31
         // counted frames x 64 ms = 1984 ms.
         EXPECT_EQ(t.m_delivered[0].recording.duration, 1984ms);
       }},
      {"levels of the audio that ends the start are metered and drawn",
       [](RecorderTest &t) {
         t.m_capture.levelsWhileStarting = 3;
         t.m_capture.failStart = true;
         EXPECT_FALSE(t.start());
         EXPECT_FALSE(t.m_recorder->state());
         t.m_capture.failStart = false;
         ASSERT_TRUE(t.start());
         // Three and not six: the failed start also sent three levels, and these must not carry
         // over into the next recording.
         EXPECT_EQ(t.m_recorder->state()->levelTick, 3);
         EXPECT_FALSE(t.m_recorder->noAudioHeard());
         t.levels(-9, 1);
         EXPECT_EQ(t.m_recorder->state()->levelTick, 4);
         EXPECT_FALSE(testing::awaitTask(t.m_recorder->finishPending(true)));
         ASSERT_EQ(t.m_delivered.size(), 1);
         // Each of the four levels is -9 dBFS, drawn as 0.8 x 255 = 204, so a zero byte would mean
         // a bucket that was left undrawn.
         EXPECT_EQ(t.m_delivered[0].recording.peaks.count(char(0)), 0);
       }},
      {"-79 dBFS clears the silent warning in the same update",
       [](RecorderTest &t) {
         ASSERT_TRUE(t.start());
         t.levels(-100, 30);
         t.run(3s);
         ASSERT_TRUE(t.m_recorder->state()->silent);
         // -79 dBFS lies between two limits: above -80 it counts as heard, but below -45 the meter
         // still shows 0. The warning must clear although the meter does not move.
         t.levels(-79, 1);
         EXPECT_FALSE(t.m_recorder->state()->silent);
         EXPECT_EQ(t.m_recorder->state()->levelTick, 31);
         EXPECT_DOUBLE_EQ(t.m_recorder->state()->level, 0.0);
         t.levels(-9, 1);
         // (45 - 9) / 45 = 0.8.
         EXPECT_DOUBLE_EQ(t.m_recorder->state()->level, 0.8);
       }},
      {"the ticker finishes at 1800 s and not earlier",
       [](RecorderTest &t) {
         ASSERT_TRUE(t.start());
         t.run(1799s);
         ASSERT_TRUE(t.m_recorder->state());
         EXPECT_EQ(t.m_recorder->state()->elapsed, 1799s);
         t.run(1s);
         // The ticker starts this finish by itself and the test holds no task to await, so it runs
         // events until the delivery arrives.
         EXPECT_TRUE(waitUntil([&t] { return !t.m_delivered.isEmpty(); }));
         EXPECT_FALSE(t.m_recorder->state());
       }},
      {"finishPending twice delivers once, both get the same answer",
       [](RecorderTest &t) {
         ASSERT_TRUE(t.start());
         t.levels(-100, 30);
         t.m_capture.gate = std::make_shared<QPromise<void>>();
         // The promise has to be started before it is finished, or the future would not be
         // completed in the normal way.
         t.m_capture.gate->start();
         auto first = t.m_recorder->finishPending(true);
         auto second = t.m_recorder->finishPending(false);
         // The state is gone as soon as finishing begins, while the capture is still held at the
         // gate.
         EXPECT_TRUE(t.m_recorder->state() == std::nullopt);
         t.m_capture.gate->finish();
         EXPECT_TRUE(testing::awaitTask(std::move(first)));
         // The second call asked to keep silent recordings, yet it answers true, because it joined
         // the first call's delivery and that one's choice stands.
         EXPECT_TRUE(testing::awaitTask(std::move(second)));
         EXPECT_EQ(t.m_capture.finishes, 1);
         EXPECT_TRUE(t.m_delivered.isEmpty());
         EXPECT_EQ(t.m_flushes, 1);
         EXPECT_FALSE(testing::awaitTask(t.m_recorder->finishPending()));  // nothing records now
       }},
      {"pause stops the clock, an interruption too",
       [](RecorderTest &t) {
         ASSERT_TRUE(t.start());
         t.run(2s);
         testing::awaitTask(t.m_recorder->pause());
         t.run(5s);
         testing::awaitTask(t.m_recorder->resume());
         t.run(1s);
         // 2 s before the pause plus 1 s after it; the 5 s between them do not count.
         EXPECT_EQ(t.m_recorder->state()->elapsed, 3s);
         Q_EMIT t.m_capture.interruption(true);
         EXPECT_TRUE(t.m_recorder->state()->interrupted);
         t.run(4s);
         Q_EMIT t.m_capture.interruption(false);
         t.run(1s);
         // The 4 s of the interruption are left out too, so only one second is added to the 3 s.
         EXPECT_EQ(t.m_recorder->state()->elapsed, 4s);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    // The fixture is shared by the whole table, so counters, switches and gate go back to their
    // defaults before each case.
    m_delivered.clear();
    m_flushes = 0;
    m_capture.frames = 32;
    m_capture.levelsWhileStarting = 0;
    m_capture.failStart = false;
    m_capture.gate.reset();
    m_capture.starts = 0;
    m_capture.finishes = 0;
    // Destroyed before SetUp builds the next one. Assigning over it would construct the new
    // recorder first, and for a moment two would be attached to the same capture.
    m_recorder.reset();
    SetUp();
    c.body(*this);
    if (m_recorder->state()) testing::awaitTask(m_recorder->cancel());
    // The folder is shared as well, and a leftover file would break the next case that expects it
    // to be empty.
    for (const QString &f : files()) QFile::remove(m_dir.filePath(f));
  }
}

TEST(RecordingPeaks, Buckets) {
  struct Case {
    const char *name;
    QList<double> levels;
    QList<std::pair<int, int>> expected;  // bucket, value
  };
  QList<double> ramp;
  // Two levels fall into each bucket, so the step at index 100 lies exactly between buckets 49 and
  // 50. -22.5 dBFS is half the meter: 127.5 becomes 128.
  for (int i = 0; i < 200; ++i) ramp.append(i < 100 ? -45.0 : -22.5);
  QList<double> few{-160, 0, -50};
  const Case cases[] = {
      {"no levels", {}, {{0, 0}, {50, 0}, {99, 0}}},
      {"one level fills every bucket", {0}, {{0, 255}, {99, 255}}},
      {"half way rounds half away from zero", ramp, {{49, 0}, {50, 128}, {99, 128}}},
      {"fewer levels than buckets repeat", few, {{0, 0}, {33, 0}, {34, 255}, {66, 255}, {67, 0}, {99, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray peaks = recordingPeaks(c.levels);
    ASSERT_EQ(peaks.size(), 100);
    // Read as unsigned, because char may be signed and 255 would then compare as -1.
    for (const auto &[bucket, value] : c.expected) EXPECT_EQ(quint8(peaks[bucket]), value) << bucket;
  }
  // 1600 samples a block; the last block may be shorter; silence is -160.
  QByteArray pcm(3200 * 2 + 10, '\0');
  // Byte 3200 starts the second block of 1600 two-byte samples. Low byte first, the pair is
  // 0x4000, half of full scale. The 10 bytes at the end make a third block of five samples.
  pcm[3200] = char(0x00);
  pcm[3201] = char(0x40);  // 16384: -6.02 dBFS
  const QList<double> blocks = blockLevels(pcm);
  ASSERT_EQ(blocks.size(), 3);
  EXPECT_EQ(blocks[0], -160.0);
  EXPECT_NEAR(blocks[1], -6.0206, 1e-3);
  EXPECT_EQ(blocks[2], -160.0);
}

// ---------------------------------------------------------------------------------------------

class RecoveryTest : public RecorderTest {
protected:
  QString path(const QString &name) const { return m_dir.filePath(name); }
  // A marker belongs to the recording with the same base name. A failed assertion in these helpers
  // ends only the helper, not the test that called it.
  void marker(const QString &base, const QByteArray &json) { ASSERT_TRUE(testing::writeBytes(path(base + u".json"_s), json)); }
  void m4a(const QString &base, int frames) {
    ASSERT_TRUE(testing::writeBytes(path(base + u".m4a"_s), *writeM4a(testing::adtsFrames(frames))));
  }
  // The age is counted back from the fake clock, not from the real time. The file has to be open
  // for its time to be set.
  void setAge(const QString &name, std::chrono::minutes age) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime at = QDateTime::fromMSecsSinceEpoch((m_clock.now() - age).toMillis());
    ASSERT_TRUE(file.setFileTime(at, QFileDevice::FileModificationTime));
  }
};

TEST_F(RecoveryTest, MarkersAndTheirRecordings) {
  // A complete recording.
  marker(u"voice-1-1"_s, R"({"noteId":"note-a"})");
  m4a(u"voice-1-1"_s, 32);
  // A note id that is not a text.
  marker(u"voice-2-2"_s, R"({"noteId":42})");
  // The marker is dropped and nothing is delivered, since there is no note to deliver to, but the
  // recording itself stays.
  m4a(u"voice-2-2"_s, 32);
  // An older raw AAC recording.
  marker(u"voice-3-3"_s, R"({"noteId":"note-c"})");
  // Delivered as an M4A that replaces the .aac file, with 19 x 64 ms = 1216 ms.
  ASSERT_TRUE(testing::writeBytes(path(u"voice-3-3.aac"_s), testing::adtsFrames(20)));
  // A recording cut off mid-frame: its stream is salvaged.
  marker(u"voice-4-4"_s, R"({"noteId":"note-d"})");
  // Losing 5 bytes spoils the 40th frame. Of the 39 whole ones the first is not counted, which
  // leaves 38 x 64 ms.
  ASSERT_TRUE(testing::writeBytes(path(u"voice-4-4.aac"_s), testing::adtsFrames(40).chopped(5)));
  // A recording without a readable header and no stream: left for the sweep.
  marker(u"voice-5-5"_s, R"({"noteId":"note-e"})");
  ASSERT_TRUE(testing::writeBytes(path(u"voice-5-5.m4a"_s), QByteArray(4000, 'x')));
  // Shorter than a second.
  marker(u"voice-6-6"_s, R"({"noteId":"note-f"})");
  // 9 x 64 ms = 576 ms, so this recording is deleted with its marker and is missing from the list
  // of files below.
  m4a(u"voice-6-6"_s, 10);
  // A marker that is not JSON.
  marker(u"voice-7-7"_s, "{not json");

  testing::awaitTask(m_recorder->recoverUnfinished());
  ASSERT_EQ(m_delivered.size(), 3);
  EXPECT_EQ(m_delivered[0].noteId, u"note-a"_s);
  EXPECT_EQ(m_delivered[0].recording.file.toStdString(), path(u"voice-1-1.m4a"_s).toStdString());
  EXPECT_EQ(m_delivered[0].recording.duration, 1984ms);
  EXPECT_EQ(m_delivered[0].recording.peaks.size(), 100);
  EXPECT_EQ(m_delivered[1].noteId, u"note-c"_s);
  EXPECT_EQ(m_delivered[1].recording.duration, 1216ms);
  EXPECT_EQ(m_delivered[2].noteId, u"note-d"_s);
  EXPECT_EQ(m_delivered[2].recording.duration, 38 * 64ms);
  // One flush serves the whole recovery, not one for each delivery.
  EXPECT_EQ(m_flushes, 1);
  // Every marker is gone; the undelivered recordings stay where the sweep will find them.
  EXPECT_EQ(files(), (QStringList{u"voice-1-1.m4a"_s, u"voice-2-2.m4a"_s, u"voice-3-3.m4a"_s, u"voice-4-4.m4a"_s,
                                  u"voice-5-5.m4a"_s}));

  m_delivered.clear();
  // The markers are what recovery goes by. With them gone, a second run must not deliver the same
  // recordings again.
  testing::awaitTask(m_recorder->recoverUnfinished());
  EXPECT_TRUE(m_delivered.isEmpty());
}

TEST_F(RecoveryTest, SweepTakesOnlyOldUnmarkedRecordingsAfterRecovery) {
  // The first number in each name is the file's age in minutes, on either side of the one-hour
  // limit.
  m4a(u"voice-59-1"_s, 32);
  setAge(u"voice-59-1.m4a"_s, 59min);
  ASSERT_TRUE(testing::writeBytes(path(u"voice-61-2.aac"_s), testing::adtsFrames(3)));
  setAge(u"voice-61-2.aac"_s, 61min);
  m4a(u"voice-61-3"_s, 32);
  setAge(u"voice-61-3.m4a"_s, 61min);
  // Old enough to go, but without the voice- prefix it is not the recorder's to delete.
  ASSERT_TRUE(testing::writeBytes(path(u"other-61.m4a"_s), "x"));
  setAge(u"other-61.m4a"_s, 61min);

  // Before recovery has looked at them, nothing goes.
  testing::awaitTask(m_recorder->sweepStrayRecordings());
  EXPECT_EQ(files().size(), 4);

  m_recorder->setOnFinished({});
  testing::awaitTask(m_recorder->sweepStrayRecordings());
  EXPECT_EQ(files().size(), 4);
  m_recorder->setOnFinished([](const FinishedRecording &, const QString &) { return ignoreDelivery(); });
  // There is no marker to recover here; the call matters because the sweep holds back until
  // recovery has run.
  testing::awaitTask(m_recorder->recoverUnfinished());
  // A marker written after recovery keeps its recording at any age.
  marker(u"voice-61-3"_s, R"({"noteId":"n"})");
  testing::awaitTask(m_recorder->sweepStrayRecordings());
  EXPECT_EQ(files(), (QStringList{u"other-61.m4a"_s, u"voice-59-1.m4a"_s, u"voice-61-3.json"_s, u"voice-61-3.m4a"_s}));
}

// ---------------------------------------------------------------------------------------------

// The real capture on a private PulseAudio with a FIFO-fed microphone.
TEST(RecorderOnPulse, ThreeSecondsAreDelivered) {
  if (!testing::hasProgram(u"ffmpeg"_s) || !testing::hasProgram(u"pactl"_s)) GTEST_SKIP() << "ffmpeg or pulse missing";
  testing::PulseServer pulse(QStringLiteral(TUVO_PULSE_RIG));
  if (!pulse.running()) GTEST_SKIP() << "pulseaudio did not start";
  ASSERT_TRUE(pulse.addMicrophone());
  QTemporaryDir dir;
  QProcessFfmpegRunner runner;
  MicrophoneRecorderCapture capture(std::make_unique<MicrophoneCapture>(runner));
  // The null scheduler selects the Qt one, so this recording runs in real time.
  VoiceRecorder recorder(capture, VoiceRecorderOptions{dir.path(), nullptr, nullptr});
  QList<Delivery> deliveries;
  recorder.setOnFinished([&deliveries](FinishedRecording recording, QString noteId) {
    return noteDelivery(&deliveries, std::move(recording), std::move(noteId));
  });
  int levels = 0;
  QObject::connect(&capture, &RecorderCapture::level, &capture, [&levels] { ++levels; });
  // Not awaited yet: the start completes only once audio arrives, and the audio is written further
  // down. Awaiting it here would leave nobody to feed the microphone.
  auto starting = recorder.start(u"note-p"_s);
  QElapsedTimer timer;
  timer.start();
  // Waits until something records from the server, so that the beginning of the sine is not played
  // to nobody.
  while (pulse.sourceOutputs() < 1 && timer.elapsed() < 8000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(50);
  }
  const int fifo = ::open(QFile::encodeName(pulse.fifo()).constData(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const QByteArray pcm = testing::sinePcm(48000, 330);
  // Written in pieces with events handled in between, so that the capture can take in its audio
  // while the pipe is being filled. A write may be short, hence the advance by n.
  for (qsizetype done = 0; done < pcm.size();) {
    const auto n = ::write(fifo, pcm.constData() + done, size_t(std::min<qsizetype>(pcm.size() - done, 4096)));
    if (n <= 0) break;
    done += n;
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(testing::awaitTask(std::move(starting)));
  timer.restart();
  // The pipe source hands on whole blocks only: a little silence pushes the last one out.
  const QByteArray silence(640, '\0');
  // 48000 samples make 30 blocks of 1600, so the thirtieth level shows that the whole sine has
  // come through.
  while (levels < 30 && timer.elapsed() < 8000) {
    if (::write(fifo, silence.constData(), size_t(silence.size())) <= 0) break;
    waitUntil([&levels] { return levels >= 30; }, 20);
  }
  EXPECT_FALSE(testing::awaitTask(recorder.finishPending()));
  ::close(fifo);
  ASSERT_EQ(deliveries.size(), 1);
  const Delivery *delivered = &deliveries[0];
  EXPECT_EQ(delivered->noteId, u"note-p"_s);
  // The encoder's priming frame is edited out; its last frame is padded to 64 ms.
  EXPECT_GE(delivered->recording.duration, 2900ms);
  // 3 s fill 46.9 frames of 64 ms, padded to 47, or 3008 ms. The margin leaves room for the
  // silence added above.
  EXPECT_LE(delivered->recording.duration, 3100ms);
  EXPECT_EQ(delivered->recording.duration.count(), readM4aDuration(testing::readBytes(delivered->recording.file)));
  EXPECT_EQ(delivered->recording.peaks.size(), 100);
  EXPECT_GT(quint8(delivered->recording.peaks[50]), 200);  // the sine is loud
  // Once delivered, the recording must have lost its marker, or the next start would deliver it
  // again.
  EXPECT_FALSE(QFileInfo::exists(VoiceRecorder::markerPathFor(delivered->recording.file)));
}

}  // namespace
}  // namespace tuvo
