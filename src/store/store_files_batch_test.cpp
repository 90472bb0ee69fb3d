#include "store/store_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <vector>

namespace tuvo {
namespace {

QByteArray readAllOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Below and above the size from which a batch is flushed together: every file gets its new
// bytes, a file that cannot be written reports why and leaves the others alone, a linked
// file is written through, and no temporary file is left.
TEST(StoreFilesBatchTest, EveryFileWrittenOrItsErrorGiven) {
  for (const int count : {3, 24}) {
    SCOPED_TRACE(count);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/docs");
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<AtomicFileWrite> files;
    for (int i = 0; i < count; ++i) {
      const QString path = folder + QStringLiteral("/n%1.json").arg(i);
      if (i % 2 == 0) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
      }
      files.push_back({path, QByteArray::number(i).repeated(100)});
    }
    // A folder that cannot be made: its parent is a file.
    QFile blocker(dir.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const qsizetype bad = files.size() / 2;
    files.insert(files.begin() + bad, {dir.path() + QStringLiteral("/plain/x.json"), "never"});
    // A link is written through to its target.
    const QString target = dir.path() + QStringLiteral("/target.json");
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/linked.json")));
    files.push_back({folder + QStringLiteral("/linked.json"), "through"});

    const QStringList errors = writeFilesAtomically(files);
    ASSERT_EQ(errors.size(), qsizetype(files.size()));
    for (qsizetype i = 0; i < errors.size(); ++i) {
      if (i == bad) {
        EXPECT_FALSE(errors[i].isEmpty());
        continue;
      }
      EXPECT_TRUE(errors[i].isEmpty()) << errors[i].toStdString();
      EXPECT_EQ(readAllOf(files[size_t(i)].path), files[size_t(i)].bytes) << i;
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/linked.json")).isSymLink());
    EXPECT_EQ(readAllOf(target), QByteArray("through"));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
  }
}

// A writer process killed at random moments while it rewrites a batch of files leaves each
// file whole: the bytes of one round, never older than what was seen before.
TEST(StoreFilesBatchTest, KilledWriterLeavesEachFileOldOrNew) {
  constexpr int kLanes = 3;
  constexpr int kRounds = 30;
  constexpr int kFiles = 24;
  QRandomGenerator random(20261218);
  std::array<QTemporaryDir, kLanes> folders;
  std::array<std::array<qint64, kFiles>, kLanes> lastRound{};
  int checked = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::array<QProcess, kLanes> writers;
    for (int lane = 0; lane < kLanes; ++lane)
      writers[lane].start(QStringLiteral(TUVO_STORE_WRITER), {folders[lane].path(), QStringLiteral("batch")});
    for (QProcess &writer : writers) ASSERT_TRUE(writer.waitForReadyRead(30000));
    for (QProcess &writer : writers) {
      QThread::usleep(random.bounded(0, 20000));
      ::kill(pid_t(writer.processId()), SIGKILL);
    }
    for (int lane = 0; lane < kLanes; ++lane) {
      writers[lane].waitForFinished();
      for (int i = 0; i < kFiles; ++i) {
        QFile file(folders[lane].filePath(QStringLiteral("f%1.txt").arg(i)));
        if (!file.open(QIODevice::ReadOnly)) {
          ASSERT_EQ(lastRound[lane][i], 0) << "round " << round << " file " << i;  // never written yet
          continue;
        }
        const QByteArray bytes = file.readAll();
        const qsizetype space = bytes.indexOf(' ');
        ASSERT_GT(space, 0) << "round " << round << " file " << i;
        bool ok = false;
        const qint64 written = bytes.left(space).toLongLong(&ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(bytes.mid(space + 1), QByteArray::number(written).repeated(int(200 + (written + i) % 3000)))
            << "round " << round << " file " << i;
        ASSERT_GE(written, lastRound[lane][i]);
        lastRound[lane][i] = written;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, kLanes * kFiles * kRounds / 2);
}

}  // namespace
}  // namespace tuvo
