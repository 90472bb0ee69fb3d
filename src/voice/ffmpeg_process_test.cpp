/*
 * Checks the child process layer on two levels. The search path, error text and kill rules are
 * tested with plain files and a scripted child, which needs no ffmpeg. The RealFfmpeg tests run
 * the installed program through pipes and are skipped where it is absent.
 */
#include "voice/ffmpeg_process.h"

#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/voice/fake_ffmpeg.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(FindFfmpeg, SearchPathTable) {
  QTemporaryDir a, b;
  ASSERT_TRUE(testing::writeBytes(b.filePath(QStringLiteral("ffmpeg")), "not even executable"));
  struct Case {
    const char *name;
    QString path;
    bool found;
  };
  const Case cases[] = {
      {"empty", QString(), false},
      {"only empty entries", QStringLiteral("::"), false},
      {"not in the folder", a.path(), false},
      {"empty entry skipped", a.path() + QStringLiteral("::") + b.path(), true},
      {"non-executable counts", b.path(), true},
      {"missing folder", QStringLiteral("/no/such/folder"), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findFfmpegOn(c.path), c.found);
  }
}

TEST(FfmpegProcessText, ErrorTextJoinsSplitCharactersAndReplacesBadBytes) {
  testing::FakeFfmpegProcess child({});
  // The euro sign is three bytes in UTF-8. One byte goes into the first chunk and two into the
  // second, and the lone 0xFF, which is not valid UTF-8, must become U+FFFD.
  const QByteArray euro = "\xE2\x82\xAC";
  child.emitStderr("  price " + euro.left(1));
  child.emitStderr(euro.mid(1) + " \xFF end \n");
  child.exit(1);
  EXPECT_EQ(child.errorText(), QStringLiteral("price \u20AC \uFFFD end"));
  EXPECT_EQ(testing::awaitTask(readErrorText(&child)), child.errorText());
}

TEST(FfmpegProcessText, KillOnlyAChildThatRuns) {
  testing::FakeFfmpegProcess child({});
  EXPECT_TRUE(killNow(child));
  // SIGKILL is signal 9, reported negated as -9.
  EXPECT_EQ(testing::awaitTask(waitForExit(&child)), -9);
  EXPECT_FALSE(killNow(child));
  EXPECT_EQ(child.kills, 1);
}

class RealFfmpeg : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testing::hasProgram(QStringLiteral("ffmpeg"))) GTEST_SKIP() << "ffmpeg not installed";
  }
  QProcessFfmpegRunner m_runner;
};

TEST_F(RealFfmpeg, ChildGivesOutputExitCodeAndErrorText) {
  auto child = m_runner.start({"-f", "s16le", "-ar", "16000", "-ac", "1", "-i", "pipe:0", "-f", "s16le", "pipe:1"});
  QByteArray out;
  QObject::connect(child.get(), &FfmpegProcess::stdoutData, child.get(), [&](const QByteArray &b) { out += b; });
  child->write(testing::sinePcm(16000));
  // ffmpeg reads until its input ends, so without this the wait below would not finish.
  child->closeStdin();
  EXPECT_EQ(testing::awaitTask(waitForExit(child.get())), 0);
  // Input and output share one format, so 16000 samples come back as 32000 bytes.
  EXPECT_EQ(out.size(), 32000);
  EXPECT_EQ(child->errorText(), QString());

  auto failing = m_runner.start({"-i", "/no/such/input.m4a", "-f", "null", "-"});
  EXPECT_EQ(testing::awaitTask(readErrorText(failing.get())).contains(QStringLiteral("No such file")), true);
  EXPECT_NE(failing->exitCode(), 0);
}

TEST_F(RealFfmpeg, KilledChildReportsTheSignalAndIgnoresLaterWrites) {
  // The input pipe stays open, so the child waits for data and is still running when it is killed.
  auto child = m_runner.start({"-f", "s16le", "-ar", "16000", "-ac", "1", "-i", "pipe:0", "-f", "null", "-"});
  EXPECT_TRUE(killNow(*child));
  EXPECT_EQ(testing::awaitTask(waitForExit(child.get())), -9);
  child->write("late bytes");  // a broken pipe must not reach the caller
  EXPECT_FALSE(killNow(*child));
}

TEST_F(RealFfmpeg, MissingProgramIsAStartError) {
  const QByteArray saved = qgetenv("PATH");
  QTemporaryDir empty;
  // PATH belongs to the whole test process and must be restored below. EXPECT checks do not leave
  // the test when they fail, so the restoring line is still reached.
  qputenv("PATH", empty.path().toUtf8());
  EXPECT_FALSE(m_runner.findFfmpeg());
  EXPECT_THROW((void)m_runner.start({"-version"}), ProcessStartError);
  EXPECT_THROW(testing::awaitTask(m_runner.runToEnd({"-version"})), ProcessStartError);
  qputenv("PATH", saved);
  EXPECT_TRUE(m_runner.findFfmpeg());
  EXPECT_TRUE(testing::awaitTask(m_runner.runToEnd({"-hide_banner", "-version"})).startsWith("ffmpeg version"));
}

}  // namespace
}  // namespace tuvo
