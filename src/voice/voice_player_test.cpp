/*
 * Checks voice playback against fake processes and a hand-moved clock, and then with real ffmpeg
 * playing into a PulseAudio null sink. With the fakes, a test drives the player and reads the
 * effect from the runner's recorded arguments, where a start adds a decoder and then its sink.
 * Time moves only through m_scheduler.advance, so waits are checked exactly and without real
 * delay. The last test records the sink's monitor and counts loud samples.
 */
#include "voice/voice_player.h"
#include "voice/m4a_file.h"
#include "voice/playback_pipeline.h"

#include "testing/fake_clock.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/voice/fake_ffmpeg.h"
#include "testing/voice/pulse_server.h"
#include "testing/run_events_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace std::chrono_literals;
using testing::FakeFfmpegProcess;
using testing::FakeFfmpegRunner;

// An M4A of `frames` empty 16 kHz AAC frames: only its header matters to the player.
QByteArray silentM4a(int frames) {
  QByteArray adts;
  for (int i = 0; i < frames; ++i) {
    // A 7-byte ADTS header and 4 zero bytes. The total, 11, is split over header bytes: 11 >> 3
    // gives 0x01, and (11 & 7) << 5 with the low bits set gives 0x7F. A wrong length would make a
    // reader miss the next frame.
    const int length = 7 + 4;
    adts += QByteArray("\xFF\xF1\x60\x40", 4);
    adts.append(char((length >> 3) & 0xFF));
    adts.append(char(((length & 7) << 5) | 0x1F));
    adts.append(char(0xFC));
    adts.append(4, '\0');
  }
  return writeM4a(adts).value_or(QByteArray());
}

QString argAfter(const QStringList &args, const QString &flag) {
  // The flag must be in the list: a missing one has index -1 and would yield the first argument.
  return args.value(args.indexOf(flag) + 1);
}

TEST(PlaybackPipelineArgs, DecoderAndSink) {
  // The position is in milliseconds and reaches ffmpeg as seconds with three decimals; a whole
  // speed keeps one decimal, as in 1.0.
  const auto args = PlaybackPipeline::decoderArguments(12500, QStringLiteral("/r/a.m4a"), 1.5);
  EXPECT_EQ(args, (QStringList{"-ss", "12.500", "-i", "/r/a.m4a", "-map", "0:a:0", "-af", "atempo=1.5", "-ac", "1",
                               "-ar", "48000", "-f", "s16le", "pipe:1"}));
  EXPECT_EQ(argAfter(PlaybackPipeline::decoderArguments(0, {}, 1.0), "-af"), "atempo=1.0");
  EXPECT_EQ(argAfter(PlaybackPipeline::decoderArguments(0, {}, 2.0), "-af"), "atempo=2.0");
  EXPECT_EQ(argAfter(PlaybackPipeline::decoderArguments(1, {}, 2.0), "-ss"), "0.001");
  EXPECT_EQ(PlaybackPipeline::sinkArguments().mid(8),
            (QStringList{"-f", "pulse", "-buffer_duration", "200", "-name", "Tuvo Notes", "Voice note"}));
}

class PlayerWithFakes : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_file = m_dir.filePath(QStringLiteral("a.m4a"));
    // 1000 frames of 1024 samples at 16 kHz last 64000 ms, the duration the tests below count on.
    ASSERT_TRUE(testing::writeBytes(m_file, silentM4a(1001)));  // 64 s after the priming frame
    auto pipeline = std::make_unique<PlaybackPipeline>(m_runner, m_scheduler);
    m_player = std::make_unique<VoicePlayer>(
        [this](QString key) -> QCoro::Task<std::optional<QString>> {
          ++m_resolves;
          // No path ends as notDownloaded, while a path with no file behind it ends as unreadable.
          if (key == QStringLiteral("gone")) co_return std::nullopt;
          if (key == QStringLiteral("bad")) co_return m_dir.filePath(QStringLiteral("missing.m4a"));
          co_return m_file;
        },
        std::move(pipeline), m_scheduler);
  }
  [[nodiscard]] int decoderStarts() const {
    int n = 0;
    for (const auto &args : m_runner.startedArguments) n += args.contains(QStringLiteral("pipe:1")) ? 1 : 0;
    return n;
  }
  [[nodiscard]] QString lastStart() const {
    // Walks backwards and passes over sinks, since a sink is started after its decoder. Empty when
    // no decoder has started.
    for (auto it = m_runner.startedArguments.crbegin(); it != m_runner.startedArguments.crend(); ++it) {
      if (it->contains(QStringLiteral("pipe:1"))) return argAfter(*it, "-ss");
    }
    return {};
  }

  QTemporaryDir m_dir;
  QString m_file;
  FakeFfmpegRunner m_runner;
  testing::FakeClock m_clock;
  testing::FakeScheduler m_scheduler{m_clock};
  // Declared after the runner and the scheduler it works with, so it is destroyed before them.
  std::unique_ptr<VoicePlayer> m_player;
  int m_resolves = 0;
};

TEST_F(PlayerWithFakes, BurstOfSeeksRestartsOnceAtTheLastPosition) {
  testing::awaitTask(m_player->play(QStringLiteral("k")));
  EXPECT_EQ(m_player->duration(), 64000);
  EXPECT_TRUE(m_player->playing());
  EXPECT_EQ(decoderStarts(), 1);
  m_player->seek(10000);
  m_scheduler.advance(40ms);
  m_player->seek(20000);
  m_scheduler.advance(40ms);
  m_player->seek(30000);
  // The last seek came at 80 ms and the restart waits 120 ms after it, so nothing may start at 199
  // ms and one decoder must at 200 ms. If the first seek kept its own wait, a restart would
  // already have come at 120 ms.
  m_scheduler.advance(119ms);
  EXPECT_EQ(decoderStarts(), 1);
  m_scheduler.advance(1ms);
  EXPECT_EQ(decoderStarts(), 2);
  EXPECT_EQ(lastStart(), QStringLiteral("30.000"));
  // The position moves at once, before any restart, and is held between 0 and the duration.
  m_player->seek(-5);
  EXPECT_EQ(m_player->position(), 0);
  m_player->seek(99999);
  EXPECT_EQ(m_player->position(), 64000);
}

TEST_F(PlayerWithFakes, SkipPausesJumpsOverAStretch) {
  m_player->setPauses(QStringLiteral("k"), {{10300, 14700}});
  m_player->setSkipPauses(true);
  testing::awaitTask(m_player->play(QStringLiteral("k")));
  // 11000 lies inside the pause, so the player jumps to its end. Reporting 14700 itself causes no
  // further jump, and the restart waits 120 ms as after a seek.
  Q_EMIT m_player->pipeline().position(11000);
  EXPECT_EQ(m_player->position(), 14700);
  Q_EMIT m_player->pipeline().position(14700);
  EXPECT_EQ(m_player->position(), 14700);
  m_scheduler.advance(120ms);
  EXPECT_EQ(lastStart(), QStringLiteral("14.700"));
  EXPECT_DOUBLE_EQ(m_player->progressOf(QStringLiteral("k")).value().value_or(-1), 14700.0 / 64000);
}

TEST_F(PlayerWithFakes, EndPauseIdleAndFailures) {
  testing::awaitTask(m_player->play(QStringLiteral("k"), 5000));
  EXPECT_EQ(lastStart(), QStringLiteral("5.000"));
  // The sink finishing normally ends the recording.
  FakeFfmpegProcess *decoder = m_runner.started.at(0).data();
  FakeFfmpegProcess *sink = m_runner.started.at(1).data();
  ASSERT_TRUE(decoder && sink);
  decoder->exit(0);
  EXPECT_TRUE(sink->stdinClosed);
  // At 48 kHz, mono, 2 bytes a sample, 38400 bytes are 0.4 s of sound, written before the sink's
  // input was closed.
  EXPECT_EQ(sink->written.size(), 38400);
  sink->exit(0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(m_player->ended());
  EXPECT_FALSE(m_player->playing());
  EXPECT_EQ(m_player->position(), 64000);
  testing::awaitTask(m_player->play(QStringLiteral("k")));
  EXPECT_EQ(m_player->position(), 0);
  EXPECT_EQ(lastStart(), QStringLiteral("0.000"));

  m_player->setSpeed(1.5);
  // A speed change restarts at once, without the wait of a seek. The decoder is next to last
  // because its sink follows it.
  EXPECT_EQ(argAfter(m_runner.startedArguments.at(m_runner.startedArguments.size() - 2), "-af"), "atempo=1.5");
  m_player->pause();
  // A paused recording stays loaded for 300 s. Until then its file is reused, so two plays
  // resolved the key once; after unloading, the next play resolves it again.
  m_scheduler.advance(299s);
  EXPECT_EQ(m_player->loadedKey(), QStringLiteral("k"));
  m_scheduler.advance(1s);
  EXPECT_FALSE(m_player->loadedKey());
  EXPECT_EQ(m_resolves, 1);
  testing::awaitTask(m_player->play(QStringLiteral("k")));
  EXPECT_EQ(m_resolves, 2);

  testing::awaitTask(m_player->play(QStringLiteral("gone")));
  EXPECT_EQ(m_player->failure(), VoicePlaybackFailure::notDownloaded);
  EXPECT_EQ(m_player->failedKey(), QStringLiteral("gone"));
  testing::awaitTask(m_player->play(QStringLiteral("bad")));
  EXPECT_EQ(m_player->failure(), VoicePlaybackFailure::unreadable);
  EXPECT_FALSE(m_player->loadedKey());
  // With present off in the runner, even the file that played before ends as unreadable.
  m_runner.present = false;
  testing::awaitTask(m_player->play(QStringLiteral("k")));
  EXPECT_EQ(m_player->failure(), VoicePlaybackFailure::unreadable);
}

TEST(PlayerOnPulse, PlaysIntoTheNullSink) {
  if (!testing::hasProgram(QStringLiteral("ffmpeg")) || !testing::hasProgram(QStringLiteral("parec"))) {
    GTEST_SKIP() << "ffmpeg or pulseaudio-utils not installed";
  }
  testing::PulseServer pulse{QStringLiteral(TUVO_PULSE_RIG)};
  if (!pulse.running()) GTEST_SKIP() << "pulseaudio not installed or did not start";
  const QString file = pulse.path(QStringLiteral("tone.m4a"));
  const auto made = testing::runTool(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                                                "sine=frequency=440:sample_rate=16000:duration=2",
                                                                "-c:a", "aac", "-f", "ipod", "-y", file});
  ASSERT_EQ(made.exitCode, 0);

  QProcess monitor;
  monitor.start(QStringLiteral("parec"),
                {"-d", "testsink.monitor", "--raw", "--format=s16le", "--rate=16000", "--channels=1"});
  ASSERT_TRUE(monitor.waitForStarted());
  QByteArray heard;
  QObject::connect(&monitor, &QProcess::readyReadStandardOutput, &monitor,
                   [&] { heard += monitor.readAllStandardOutput(); });
  auto runFor = [](int ms, const std::function<bool()> &done) { runEventsUntil(done, ms); };
  runFor(2500, [] { return false; });  // an idle null sink's monitor starts late

  QProcessFfmpegRunner runner;
  VoicePlayer player([file](QString) -> QCoro::Task<std::optional<QString>> { co_return file; },
                     std::make_unique<PlaybackPipeline>(runner, QtScheduler::instance()), QtScheduler::instance());
  testing::awaitTask(player.play(QStringLiteral("tone")));
  EXPECT_TRUE(player.playing());
  runFor(10000, [&] { return player.ended(); });
  EXPECT_TRUE(player.ended());
  // Sound still on its way through the sink and parec can arrive after the end, so recording goes
  // on for another second.
  runFor(1000, [] { return false; });
  monitor.kill();
  monitor.waitForFinished();

  qint64 loud = 0;
  // Samples are little-endian pairs. The quint8 casts keep a low byte above 0x7F from spreading
  // its sign into the high byte: 00 F0 gives 0xF000, which is -4096 and counts as loud.
  for (qsizetype i = 0; i + 1 < heard.size(); i += 2) {
    if (std::abs(int(qint16(quint16(quint8(heard[i]) | (quint8(heard[i + 1]) << 8))))) > 1000) ++loud;
  }
  EXPECT_GT(loud, 8000) << "bytes heard: " << heard.size();  // well over 0.5 s of the tone
}

}  // namespace
}  // namespace tuvo
