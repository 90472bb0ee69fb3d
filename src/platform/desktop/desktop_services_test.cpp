/*
 * Checks memory parsing with small files in the format of "/proc/meminfo", and follows spell-check
 * futures through replacement, timeout and disposal.
 */
#include "platform/desktop/desktop_services.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace tuvo;

namespace {

// In the third case the first MemTotal line has no digits, and the valid second line must not
// rescue it. The 23-digit number does not fit in a qint64, so it gives nothing rather than a
// wrapped size.
TEST(DeviceMemoryTest, MemTotalTable) {
  QTemporaryDir dir;
  const struct {
    QByteArray text;
    std::optional<qint64> bytes;
  } cases[] = {
      {"MemTotal:       16318412 kB\nMemFree: 1 kB\n", 16318412LL * 1024},
      {"MemFree: 5 kB\nMemTotal: 2048 kB\n", 2048LL * 1024},
      {"MemTotal: kB\nMemTotal: 2048 kB\n", std::nullopt},
      {"MemFree: 5 kB\n", std::nullopt},
      {"MemTotal: 99999999999999999999999 kB\n", std::nullopt},
  };
  int i = 0;
  for (const auto &c : cases) {
    const QString path = dir.filePath(QString::number(i++));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.text);
    file.close();
    // A fresh DeviceMemory per file keeps a remembered total from leaking into the next case.
    EXPECT_EQ(DeviceMemory(path).totalBytes(), c.bytes) << c.text.constData();
  }
  EXPECT_EQ(DeviceMemory(dir.filePath(QStringLiteral("missing"))).totalBytes(), std::nullopt);
}

TEST(DesktopSpellCheckTest, OnlyTheLatestRequestGetsTheEmptyList) {
  DesktopSpellCheckService spell;
  QFuture<DesktopSpellCheckService::Answer> first = spell.fetchSuggestions(QStringLiteral("en"), QStringLiteral("a"));
  QFuture<DesktopSpellCheckService::Answer> second = spell.fetchSuggestions(QStringLiteral("en"), QStringLiteral("ab"));
  // The second request settles the first one directly, before any timer fires, while the second
  // itself has to wait for the timer.
  ASSERT_TRUE(first.isFinished());
  EXPECT_EQ(first.result(), std::nullopt);
  EXPECT_FALSE(second.isFinished());
  waitFor(second);
  ASSERT_TRUE(second.result().has_value());
  EXPECT_TRUE(second.result()->isEmpty());

  QFuture<DesktopSpellCheckService::Answer> open = spell.fetchSuggestions(QStringLiteral("en"), QStringLiteral("x"));
  spell.dispose();
  ASSERT_TRUE(open.isFinished());
  EXPECT_EQ(open.result(), std::nullopt);
  // After dispose() the future is ready at once, so result() does not block.
  EXPECT_EQ(spell.fetchSuggestions(QStringLiteral("en"), QStringLiteral("y")).result(), std::nullopt);
}

}  // namespace
