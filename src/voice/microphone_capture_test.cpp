/*
 * Tests MicrophoneCapture in three layers: its reading of a source listing, its control of
 * scripted children, and real ffmpeg children on a private PulseAudio server. With the fakes, a
 * start makes the encoder first and the capture second, so tests find a child by its place in the
 * runner's list, and audio is either sent by a timer or pushed in through `feed`. The real tests
 * write sine samples into the FIFO behind the microphone, but only after the capture's stream
 * shows up on the server. Progress there is counted in level signals, one per 1600 samples, which
 * is 100 ms at 16 kHz.
 */
#include "voice/microphone_capture.h"

#include "voice/m4a_file.h"

#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/voice/fake_ffmpeg.h"
#include "testing/voice/pulse_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

namespace tuvo {
namespace {

using testing::FakeFfmpegProcess;
using testing::FakeFfmpegRunner;

TEST(MicrophoneListing, Table) {
  const QString head = QStringLiteral("Auto-detected sources for pulse:\n");
  struct Case {
    const char *name;
    QString listing;
    bool microphone;
  };
  // The answer is false only when the listing names nothing but monitors or says the sources
  // cannot be listed. A listing without the pulse heading, or with nothing under it, proves
  // nothing and still gives true.
  const Case cases[] = {
      {"monitor only", head + "* testsink.monitor [Monitor of Null Output] (none)\n", false},
      {"monitor and mic", head + "  testsink.monitor [Monitor] (none)\n* testmic [Mic] (none)\n", true},
      {"no pulse sources line", QStringLiteral("something else\n"), true},
      {"cannot list", head + "Cannot list sources: Generic error in an external library\n", false},
      {"no source lines", head, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MicrophoneCapture::microphoneInListing(c.listing), c.microphone);
  }
  // With no ffmpeg to ask, the check cannot rule a microphone out, so it answers true and leaves
  // the failure to the start.
  FakeFfmpegRunner missing;
  missing.present = false;
  MicrophoneCapture capture(missing);
  EXPECT_TRUE(testing::awaitTask(capture.findMicrophone()));
}

// Packs values as signed 16-bit little-endian samples, the s16le layout the capture child
// delivers: -32768 becomes the bytes 00 80.
QByteArray samples(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
  }
  return out;
}

// The capture side of a scripted recording: the encoder is child 0, the capture child 1.
class CaptureWithFakes : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_target = m_dir.filePath(QStringLiteral("voice-1.m4a"));
    // Runs for each child the runner starts. Only the capture has "pulse" among its arguments,
    // which tells the two apart.
    m_runner.onStart = [this](FakeFfmpegProcess &child) {
      if (child.arguments.contains(QStringLiteral("pulse"))) {
        // 3200 bytes are 1600 samples, exactly one level. The zero timer sends them on a later
        // turn of the event loop, and having the child as context drops the call if the child is
        // deleted first.
        if (m_captureStarts) QTimer::singleShot(0, &child, [&child] { child.emitStdout(QByteArray(3200, '\0')); });
      } else {
        // The encoder ends as a real one does, by itself after its input closes, so `finish` has
        // an exit to wait for.
        child.onStdinClosed = [](FakeFfmpegProcess &c) { QTimer::singleShot(0, &c, [&c] { c.exit(0); }); };
      }
    };
  }
  // Child 0 is the encoder of the first recording only. The pointer reads null once that child is
  // deleted.
  FakeFfmpegProcess *encoder() const { return m_runner.started.at(0).data(); }

  QTemporaryDir m_dir;
  QString m_target;
  FakeFfmpegRunner m_runner;
  // Set to false, the capture starts but stays silent, which drives a start into its time limit.
  bool m_captureStarts = true;
};

TEST_F(CaptureWithFakes, CarryAndLevelMeter) {
  MicrophoneCapture capture(m_runner);
  testing::awaitTask(capture.start(m_target));
  QSignalSpy levels(&capture, &MicrophoneCapture::level);
  FakeFfmpegProcess *enc = encoder();
  ASSERT_NE(enc, nullptr);
  // A reference into the fake, so it follows later writes as long as that child lives. Clearing it
  // drops what the start wrote, and the sizes below count from zero.
  QByteArray &written = enc->written;
  written.clear();

  // 3201 bytes are 1600 whole samples and one odd byte. The encoder must get whole samples only,
  // so 3200 bytes go out and the last waits for its other half.
  capture.feed(QByteArray(3201, '\x01'));
  EXPECT_EQ(written.size(), 3200);
  capture.feed(QByteArray(1, '\x02'));
  EXPECT_EQ(written.size(), 3202);
  // The held byte goes out ahead of the new one; the wrong order would swap the halves of every
  // sample that follows.
  EXPECT_EQ(written.right(2), QByteArray("\x01\x02"));
  capture.feed(QByteArray(1, '\x03'));  // carried, nothing written
  EXPECT_EQ(written.size(), 3202);
  capture.feed(QByteArray(1, '\x00'));
  // The start's 3200 zero bytes made one level (-160) before the spy; 3201 + 1 bytes make the next.
  ASSERT_EQ(levels.size(), 1);
  // Every full sample in that block is 0x0101, or 257 of 32768, which gives about -42.1 dBFS. The
  // two samples completed afterwards belong to the next level.
  EXPECT_NEAR(levels.at(0).at(0).toDouble(), 20 * std::log10(0x0101 / 32768.0), 1e-9);

  levels.clear();
  // 3196 bytes are 1598 samples; with the two already counted they reach 1600 and give one more
  // level.
  capture.feed(QByteArray(1600 * 2 - 4, '\0'));  // the two samples above are already counted
  EXPECT_EQ(levels.size(), 1);
  // The most negative sample has the magnitude 32768, one more than a 16-bit integer can hold as a
  // positive number. It must read as exactly 0 dBFS, even with 1599 silent samples beside it in
  // the block.
  capture.feed(samples({-32768}) + QByteArray(1599 * 2, '\0'));
  ASSERT_EQ(levels.size(), 2);
  EXPECT_DOUBLE_EQ(levels.at(1).at(0).toDouble(), 0.0);
  EXPECT_TRUE(testing::awaitTask(capture.finish()) == m_target);
}

TEST_F(CaptureWithFakes, ArgumentsAndStartFailures) {
  // A silent capture is given up after 200 ms here, not the default 5 seconds, so the test stays
  // quick.
  MicrophoneCapture capture(m_runner,
                            MicrophoneCapture::Timing{std::chrono::milliseconds(200), std::chrono::seconds(5)});
  m_captureStarts = false;
  EXPECT_THROW(testing::awaitTask(capture.start(m_target)), ProcessError);
  ASSERT_EQ(m_runner.started.size(), 2u);
  // The fragment size equals one level: 3200 bytes are 1600 samples of two bytes, or 100 ms at
  // 16000 samples a second.
  EXPECT_EQ(m_runner.startedArguments.at(1),
            (QStringList{"-f", "pulse", "-name", "Tuvo Notes", "-stream_name", "Voice note", "-sample_rate", "16000",
                         "-channels", "1", "-fragment_size", "3200", "-i", "default", "-c:a", "copy", "-f", "s16le",
                         "pipe:1"}));
  EXPECT_EQ(m_runner.startedArguments.at(0).last(), MicrophoneCapture::streamPathFor(m_target));
  // Leaves out the first four arguments and compares the eight that describe the input, which must
  // match the format the capture writes.
  EXPECT_EQ(m_runner.startedArguments.at(0).mid(4, 8),
            (QStringList{"-f", "s16le", "-ar", "16000", "-ac", "1", "-i", "pipe:0"}));
  // Objects released through deleteLater go only when their deferred delete event is handled.
  // Sending those events now lets the guarded pointers below read null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(m_runner.started.at(0).isNull() && m_runner.started.at(1).isNull());  // both ended and released
  EXPECT_FALSE(QFileInfo::exists(m_target));

  // A capture that exits before any audio fails the start with its exit code.
  m_runner.onStart = [](FakeFfmpegProcess &child) {
    // This script replaces the one from SetUp, so `m_captureStarts` no longer has a say.
    if (child.arguments.contains(QStringLiteral("pulse"))) {
      QTimer::singleShot(0, &child, [&child] {
        child.emitStderr("default: No such device");
        child.exit(1);
      });
    } else {
      // Here the encoder exits while its input is being closed, not a turn later, so the code
      // under test must cope with an exit that arrives inside its own call.
      child.onStdinClosed = [](FakeFfmpegProcess &c) { c.exit(0); };
    }
  };
  try {
    testing::awaitTask(capture.start(m_target));
    FAIL() << "start succeeded";
  } catch (const ProcessError &error) {
    // The exit code and the stderr text both reach the caller; without them a missing device would
    // look like a plain timeout.
    EXPECT_EQ(error.errorCode(), 1);
    EXPECT_EQ(error.message(), QStringLiteral("the microphone stopped (ffmpeg exited 1): default: No such device"));
  }
  // A child that cannot be started at all gives its own error type. The failed start must leave
  // the object idle, which is why `finish` then has no target to return.
  m_runner.failStart = true;
  EXPECT_THROW(testing::awaitTask(capture.start(m_target)), ProcessStartError);
  EXPECT_EQ(testing::awaitTask(capture.finish()), std::nullopt);
}

TEST_F(CaptureWithFakes, EncoderDeathInterruptsAndResumeReportsIt) {
  MicrophoneCapture capture(m_runner);
  QSignalSpy interruptions(&capture, &MicrophoneCapture::interruption);
  testing::awaitTask(capture.start(m_target));
  FakeFfmpegProcess *captureChild = m_runner.started.at(1).data();
  // Without an encoder the captured audio has nowhere to go, so its death must also kill the
  // capture, once, and be reported once.
  encoder()->exit(1);
  EXPECT_EQ(interruptions.size(), 1);
  EXPECT_EQ(captureChild->kills, 1);
  // The recording cannot go on without its encoder, so resuming starts nothing and reports the
  // interruption again. The second signal is looked for only after a pass through the event loop.
  testing::awaitTask(capture.resume());
  EXPECT_EQ(m_runner.started.size(), 2u);  // no new capture
  QCoreApplication::processEvents();
  EXPECT_EQ(interruptions.size(), 2);
  // The target is still returned after the encoder's death, since the recording was never finished
  // until now.
  EXPECT_EQ(testing::awaitTask(capture.finish()), m_target);

  // Pause then finish: the encoder input closes at once and no capture runs.
  testing::awaitTask(capture.start(m_target));
  testing::awaitTask(capture.pause());
  // The second recording added an encoder and a capture, so the list holds four children and its
  // encoder is at index 2, which is `before - 2`. Resuming adds just one child, a new capture for
  // the same encoder.
  const std::size_t before = m_runner.started.size();
  testing::awaitTask(capture.resume());
  EXPECT_EQ(m_runner.started.size(), before + 1);
  testing::awaitTask(capture.pause());
  QPointer<FakeFfmpegProcess> enc = m_runner.started.at(before - 2);
  bool closed = false;
  if (FakeFfmpegProcess *e = enc.data()) {
    // Notes at the moment of exit whether the input was already closed. Looking after `finish`
    // would be too late, as the child may be deleted by then.
    QObject::connect(e, &FfmpegProcess::exited, e, [&closed, e] { closed = e->stdinClosed; });
  }
  EXPECT_EQ(testing::awaitTask(capture.finish()), m_target);
  EXPECT_TRUE(closed);
}

// Real children on a private PulseAudio with a FIFO-fed microphone.
class CaptureOnPulse : public ::testing::Test {
protected:
  void SetUp() override {
    // A machine without the programs skips these tests. TearDown still runs after a skip, so it
    // has to accept a null server and an unopened FIFO.
    if (!testing::hasProgram(QStringLiteral("ffmpeg")) || !testing::hasProgram(QStringLiteral("ffprobe"))) {
      GTEST_SKIP() << "ffmpeg not installed";
    }
    m_pulse = std::make_unique<testing::PulseServer>(QStringLiteral(TUVO_PULSE_RIG));
    if (!m_pulse->running()) GTEST_SKIP() << "pulseaudio not installed or did not start";
  }
  void TearDown() override {
    if (m_fifo >= 0) ::close(m_fifo);
    m_pulse.reset();
  }

  // Opens the FIFO once the capture's stream is connected, so no byte is read unrecorded.
  bool waitForStream(int count = 1) {
    QElapsedTimer timer;
    timer.start();
    // Turns the event loop while polling, because the coroutine that starts the capture moves on
    // only through it.
    while (m_pulse->sourceOutputs() < count) {
      if (timer.elapsed() > 8000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(50);
    }
    // Opening a FIFO for writing blocks until a reader has it open. It stays open across pause and
    // resume and is opened once per test.
    if (m_fifo < 0) m_fifo = ::open(QFile::encodeName(m_pulse->fifo()).constData(), O_WRONLY);
    return m_fifo >= 0;
  }
  void feed(qint64 sampleCount) {
    const QByteArray pcm = testing::sinePcm(sampleCount, 330);
    qsizetype done = 0;
    while (done < pcm.size()) {
      // Writes at most 4096 bytes at a time, and a write may take fewer, so `done` moves by what
      // was taken. Events run between the pieces to let the capture drain what has been fed.
      const auto n = ::write(m_fifo, pcm.constData() + done, size_t(std::min<qsizetype>(pcm.size() - done, 4096)));
      if (n <= 0) break;
      done += n;
      QCoreApplication::processEvents();
    }
  }
  // The pipe source hands on whole blocks only: a little silence pushes the last one out.
  bool topUp(const QSignalSpy &levels, int count) {
    QElapsedTimer timer;
    timer.start();
    // 640 bytes are 320 samples, or 20 ms, the same as the pause between writes. Silence thus goes
    // in at about real speed and stops soon after the wanted level.
    const QByteArray silence(640, '\0');
    while (levels.size() < count && timer.elapsed() < 8000) {
      if (::write(m_fifo, silence.constData(), size_t(silence.size())) <= 0) return false;
      runUntil([&] { return levels.size() >= count; }, 20);
    }
    return levels.size() >= count;
  }
  static bool runUntil(const std::function<bool()> &done, int ms = 8000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asks once more after the loop, so a condition met by the last batch of events still counts
    // at the time limit.
    return done();
  }
  // Runs `task` while feeding the microphone once its stream is up.
  void startFeeding(MicrophoneCapture &capture, const QString &target, qint64 sampleCount, bool resume = false) {
    // The task runs up to its first wait as soon as it is created. It must not be awaited before
    // the feed: it completes only when audio flows, and the audio comes from here.
    auto task = resume ? capture.resume() : capture.start(target);
    ASSERT_TRUE(waitForStream());
    feed(sampleCount);
    testing::awaitTask(std::move(task));
  }

  std::unique_ptr<testing::PulseServer> m_pulse;
  QProcessFfmpegRunner m_runner;
  int m_fifo = -1;
};

TEST_F(CaptureOnPulse, MicrophoneDetection) {
  MicrophoneCapture capture(m_runner);
  EXPECT_FALSE(testing::awaitTask(capture.findMicrophone()));  // null sink monitor only
  ASSERT_TRUE(m_pulse->addMicrophone());
  EXPECT_TRUE(testing::awaitTask(capture.findMicrophone()));
  const QByteArray saved = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
  // The child inherits the environment, so it looks for a server that does not exist and the
  // listing fails. These checks are EXPECTs, so a mismatch still reaches the lines that restore
  // the variables.
  EXPECT_FALSE(testing::awaitTask(capture.findMicrophone()));
  qputenv("PULSE_SERVER", saved);
  const QByteArray savedPath = qgetenv("PATH");
  QTemporaryDir noPrograms;
  qputenv("PATH", noPrograms.path().toUtf8());
  EXPECT_TRUE(testing::awaitTask(capture.findMicrophone()));  // ffmpeg cannot start: not this check's call
  qputenv("PATH", savedPath);
}

TEST_F(CaptureOnPulse, ThreeSecondsBecomeOneM4a) {
  ASSERT_TRUE(m_pulse->addMicrophone());
  MicrophoneCapture capture(m_runner);
  QSignalSpy levels(&capture, &MicrophoneCapture::level);
  const QString target = m_pulse->path(QStringLiteral("voice-3s.m4a"));
  startFeeding(capture, target, 48000);
  ASSERT_TRUE(topUp(levels, 30)) << levels.size();
  EXPECT_EQ(testing::awaitTask(capture.finish()), target);
  // Exactly 30: the silence from `topUp` is too short to fill another block of 1600 samples.
  EXPECT_EQ(levels.size(), 30);  // 48000 / 1600
  // The encoder's priming frame is edited out; its last frame is padded to 64 ms, and the
  // pipe source may pass a little of the silence that pushed out its last block.
  const auto ms = readM4aDuration(testing::readBytes(target));
  ASSERT_TRUE(ms);
  EXPECT_GE(*ms, 2900);
  EXPECT_LE(*ms, 3100);
  EXPECT_NEAR(testing::probeSeconds(target), double(*ms) / 1000, 0.002);
  // The ADTS stream is only a working file and must be gone once its frames are in the M4A.
  EXPECT_FALSE(QFileInfo::exists(MicrophoneCapture::streamPathFor(target)));
}

TEST_F(CaptureOnPulse, PauseResumeGivesOneFileAndAKilledEncoderStillFinishes) {
  ASSERT_TRUE(m_pulse->addMicrophone());
  MicrophoneCapture capture(m_runner);
  QSignalSpy levels(&capture, &MicrophoneCapture::level);
  QSignalSpy interruptions(&capture, &MicrophoneCapture::interruption);
  const QString target = m_pulse->path(QStringLiteral("voice-paused.m4a"));
  startFeeding(capture, target, 16000);
  ASSERT_TRUE(topUp(levels, 10));
  testing::awaitTask(capture.pause());
  // The old stream must have left the server first, or the wait for the resumed one would count it
  // and feed too early.
  ASSERT_TRUE(runUntil([&] { return m_pulse->sourceOutputs() == 0; }));
  startFeeding(capture, target, 16000, true);
  // The spy is never cleared, so the counts add up over the recordings: 10, 20, then 30.
  ASSERT_TRUE(topUp(levels, 20));
  EXPECT_EQ(testing::awaitTask(capture.finish()), target);
  const auto ms = readM4aDuration(testing::readBytes(target));
  ASSERT_TRUE(ms);
  EXPECT_GE(*ms, 2000);
  EXPECT_LE(*ms, 2200);

  // Now kill the encoder from outside: the recording is interrupted, finish still answers,
  // and the frames written so far survive.
  const QString second = m_pulse->path(QStringLiteral("voice-killed.m4a"));
  startFeeding(capture, second, 16000);
  ASSERT_TRUE(topUp(levels, 30));
  // Frames on the disk are what a kill must not lose; wait until some are there.
  ASSERT_TRUE(runUntil([&] { return QFileInfo(MicrophoneCapture::streamPathFor(second)).size() > 1000; }));
  const QByteArray stream = QFile::encodeName(MicrophoneCapture::streamPathFor(second));
  pid_t encoderPid = 0;
  for (QDirIterator it(QStringLiteral("/proc")); it.hasNext();) {
    const QString dir = it.next();
    // Only numeric names under /proc are processes; other names convert to 0 and are passed over.
    if (QFile::encodeName(QFileInfo(dir).fileName()).toInt() <= 0) continue;
    // The encoder has the stream path among its arguments, which singles it out from other ffmpeg
    // processes.
    if (testing::readBytes(dir + QStringLiteral("/cmdline")).contains(stream)) {
      encoderPid = pid_t(QFileInfo(dir).fileName().toInt());
    }
  }
  ASSERT_GT(encoderPid, 0);
  ::kill(encoderPid, SIGKILL);
  ASSERT_TRUE(runUntil([&] { return interruptions.size() >= 1; }));
  EXPECT_EQ(interruptions.at(0).at(0).toBool(), true);
  EXPECT_EQ(testing::awaitTask(capture.finish()), second);
  // A missing file and an unreadable one both give no duration, which becomes 0 and fails the
  // check.
  EXPECT_TRUE(readM4aDuration(testing::readBytes(second)).value_or(0) > 0);
}

}  // namespace
}  // namespace tuvo
