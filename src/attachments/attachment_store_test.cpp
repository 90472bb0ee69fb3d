/*
 * Runs AttachmentStore against a real temporary folder, with a fake clock for the sweep's grace
 * period, and checks both what its calls return and which files are left on disk. Blobs enter
 * through saveBytes, adoptFile or a recording download, are looked up through fileFor and index,
 * and leave through sweep. awaitTask turns a coroutine into a plain value or a thrown exception,
 * so the steps of a test run in order; the test of overlapping saves drives its own coroutine
 * instead.
 */
#include "attachments/attachment_store.h"

#include "attachments/attachment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/voice/await_task.h"

#include <atomic>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tuvo::testing::awaitTask;

namespace tuvo {
namespace {

class AttachmentStoreTest : public ::testing::Test {
protected:
  QString support() const { return m_dir.path(); }
  // Hidden files and subfolders are included so that a leftover temporary file shows up too;
  // sorting makes the list independent of the order the disk gives.
  QStringList storedFiles() const {
    QStringList out;
    QDirIterator it(support() + u"/images"_s, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out.append(QDir(support() + u"/images"_s).relativeFilePath(it.next()));
    out.sort();
    return out;
  }
  // The parent folder must already exist. The file is closed when `f` goes out of scope, so the
  // bytes are written out before the caller uses the path.
  QString writeFile(const QString &name, const QByteArray &bytes) const {
    const QString path = support() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Sets the modification time relative to the fake clock, the same one the store is given.
  // ReadWrite opens the file without truncating it, so its size still counts in the sweep's total.
  void age(const QString &path, std::chrono::minutes by) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime((clock.now() - by).toDateTime(), QFileDevice::FileModificationTime));
  }

  // Members are built in this order: the folder and the clock must exist before `store`, which
  // takes the path and keeps a reference to the clock.
  QTemporaryDir m_dir;
  testing::FakeClock clock;
  AttachmentStore store{support(), clock};
};

TEST_F(AttachmentStoreTest, SameBytesAreStoredOnceUnderTheirHashWhateverTheirSize) {
  // 5 bytes stay below kWorkerBytes and 32775 lie above it, so both the direct and the worker path
  // are taken.
  for (const qsizetype size : {qsizetype(5), AttachmentStore::kWorkerBytes + 7}) {
    const QByteArray bytes(size, 'x');
    const QString hash = sha256Hex(bytes);
    EXPECT_EQ(awaitTask(store.saveBytes(bytes, u".png"_s)), hash);
    EXPECT_EQ(awaitTask(store.saveBytes(bytes)), hash);  // the second extension is ignored
    const QString path = support() + u"/images/"_s + hash.left(2) + u'/' + hash + u".png"_s;
    EXPECT_EQ(awaitTask(store.fileFor(hash)), std::optional<QString>(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
  }
  EXPECT_EQ(storedFiles().size(), 2);
}

TEST_F(AttachmentStoreTest, AFileDeletedByHandIsForgottenAndWrittenAgain) {
  const QByteArray bytes("voice");
  const QString hash = awaitTask(store.saveBytes(bytes, u".m4a"_s));
  const std::optional<QString> path = awaitTask(store.fileFor(hash));
  ASSERT_TRUE(path);
  ASSERT_TRUE(QFile::remove(*path));
  // The lookup must notice that the indexed file is gone and drop the entry; with a stale entry
  // the save below could take the content as held and write nothing.
  EXPECT_EQ(awaitTask(store.fileFor(hash)), std::nullopt);
  EXPECT_FALSE(awaitTask(store.index()).contains(hash));
  awaitTask(store.saveBytes(bytes, u".m4a"_s));
  EXPECT_TRUE(QFileInfo::exists(*path));
}

TEST_F(AttachmentStoreTest, TheIndexIsReadFromDiskSkippingUnfinishedFiles) {
  const QString hash = sha256Hex("a");
  QDir().mkpath(support() + u"/images/"_s + hash.left(2));
  writeFile(u"images/"_s + hash.left(2) + u'/' + hash + u".jpg"_s, "a");
  // ".tmp" would pass isBlobExtension, and the name is a valid hash, so only a rule about
  // unfinished files keeps this one out of the index.
  writeFile(u"images/"_s + hash.left(2) + u'/' + sha256Hex("b") + u".tmp"_s, "b");
  // A new store has no index in memory yet, so it has to read the folder written above.
  AttachmentStore fresh(support(), clock);
  const AttachmentStore::Index index = awaitTask(fresh.index());
  EXPECT_EQ(index, (AttachmentStore::Index{{hash, hash + u".jpg"_s}}));
}

TEST_F(AttachmentStoreTest, OnlyHashesAndPlainExtensionsBecomePaths) {
  const QString good = sha256Hex("x");
  struct Case {
    QString text;
    bool hash;
  } cases[] = {
      {good, true},           {good.toUpper(), false}, {good.left(63), false}, {good + u'0', false},
      {u"../x"_s, false},     {QString(), false},      {good.left(62) + u"/."_s, false},
  };
  // The last case is 64 characters long and fails only on its characters, while the 63 and 65
  // character ones fail only on length. A bad hash gives no file rather than an exception.
  for (const Case &c : cases) {
    EXPECT_EQ(isAttachmentHash(c.text), c.hash) << c.text.toStdString();
    if (!c.hash) {
      EXPECT_EQ(awaitTask(store.fileFor(c.text)), std::nullopt);
    }
  }
  // The longest accepted ending has 16 letters after the dot; the one refused below has 17.
  for (const QString &ext : {u".m4a"_s, u""_s, u".abcdefghijklmnop"_s}) EXPECT_TRUE(isBlobExtension(ext));
  for (const QString &ext : {u"m4a"_s, u"."_s, u".PNG"_s, u"./../x"_s, u".abcdefghijklmnopq"_s}) {
    EXPECT_FALSE(isBlobExtension(ext));
    EXPECT_THROW(awaitTask(store.saveBytes("x", ext)), std::invalid_argument);
  }
}

TEST_F(AttachmentStoreTest, SweepKeepsWhatIsUsedOrYoungAndCountsWhatItFrees) {
  const QString used = awaitTask(store.saveBytes("used", u".png"_s));
  const QString thumb = awaitTask(store.saveBytes("thumb"));
  const QString fresh = awaitTask(store.saveBytes("fresh"));
  const QString stale = awaitTask(store.saveBytes("stale-blob", u".pdf"_s));
  const QString shard = store.shardDirectory(used);
  // Written straight into "images", which exists only because the saves above created it.
  const QString youngTmp = writeFile(u"images/young.tmp"_s, "12345");
  const QString oldTmp = writeFile(u"images/old.tmp"_s, "1234567");
  // Dereferences the lookup, so it may be used only for hashes the store still holds; `fresh` and
  // `stale` are checked after the sweep through fileFor itself.
  const auto fileOf = [&](const QString &hash) { return *awaitTask(store.fileFor(hash)); };
  // With a grace of 10 minutes, the blobs of 60 minutes survive only by being in use, `fresh`
  // survives by its 5 minutes, and the two files of 11 minutes go.
  age(fileOf(used), 60min);
  age(fileOf(thumb), 60min);
  age(fileOf(fresh), 5min);
  age(fileOf(stale), 11min);
  age(youngTmp, 9min);
  age(oldTmp, 11min);

  // The image's own hash and its thumbHash are both in use.
  const qint64 freed = awaitTask(store.sweep({used, thumb}));

  // 10 bytes of "stale-blob" and 7 of old.tmp make 17: unfinished files count as freed space too.
  EXPECT_EQ(freed, qint64(QByteArray("stale-blob").size() + 7));
  EXPECT_TRUE(QFileInfo::exists(fileOf(used)));
  EXPECT_TRUE(QFileInfo::exists(fileOf(thumb)));
  EXPECT_TRUE(awaitTask(store.fileFor(fresh)));
  EXPECT_TRUE(QFileInfo::exists(youngTmp));
  EXPECT_FALSE(QFileInfo::exists(oldTmp));
  EXPECT_FALSE(awaitTask(store.index()).contains(stale));
  EXPECT_EQ(awaitTask(store.fileFor(stale)), std::nullopt);
  Q_UNUSED(shard);
}

TEST_F(AttachmentStoreTest, SweepOfAMissingFolderFreesNothing) {
  EXPECT_EQ(awaitTask(store.sweep({})), 0);
}

// The source file is gone in both cases: moved in the first time, deleted the second time because
// its content is already held.
TEST_F(AttachmentStoreTest, AdoptedFilesMoveInOrAreDroppedWhenTheContentIsHeld) {
  const QString first = writeFile(u"rec1.m4a"_s, "recording");
  const QString hash = awaitTask(store.adoptFile(first, u".m4a"_s));
  EXPECT_EQ(hash, sha256Hex("recording"));
  EXPECT_FALSE(QFileInfo::exists(first));
  const QString again = writeFile(u"rec2.m4a"_s, "recording");
  EXPECT_EQ(awaitTask(store.adoptFile(again, u".m4a"_s)), hash);
  EXPECT_FALSE(QFileInfo::exists(again));
  EXPECT_EQ(storedFiles(), QStringList{hash.left(2) + u'/' + hash + u".m4a"_s});
}

// A rename behind a busy journal can take longer than a frame: it is never made on the
// thread that adopts the file.
TEST_F(AttachmentStoreTest, AdoptingMovesTheFileInBesideTheCallingThread) {
  QThread *caller = QThread::currentThread();
  // Atomic because the rename callback runs on another thread than the checks below.
  std::atomic<int> renamedHere = 0, renamed = 0;
  AttachmentStore::FileOps ops;
  ops.rename = [&](const QString &from, const QString &to) {
    ++renamed;
    if (QThread::currentThread() == caller) ++renamedHere;
    return QFile::rename(from, to);
  };
  ops.copy = [](const QString &from, const QString &to) { ASSERT_TRUE(QFile::copy(from, to)); };
  store.setFileOps(ops);
  const QString hash = awaitTask(store.adoptFile(writeFile(u"rec.m4a"_s, "moved in"), u".m4a"_s));
  EXPECT_EQ(renamed, 1);
  EXPECT_EQ(renamedHere, 0);
  EXPECT_TRUE(awaitTask(store.fileFor(hash)));
}

TEST_F(AttachmentStoreTest, AdoptingAcrossFileSystemsCopiesUnderATemporaryName) {
  AttachmentStore::FileOps ops;
  ops.rename = [](const QString &, const QString &) { return false; };  // as across devices
  ops.copy = [](const QString &from, const QString &to) {
    QFile in(from);
    in.open(QIODevice::ReadOnly);
    QFile out(to);
    out.open(QIODevice::WriteOnly);
    // Leaves 2048 of the 4096 bytes at the target before throwing, as a copy cut short would.
    out.write(in.read(in.size() / 2));
    throw std::runtime_error("copy killed");
  };
  store.setFileOps(ops);
  const QByteArray bytes(4096, 'v');
  const QString source = writeFile(u"big.mp4"_s, bytes);
  EXPECT_THROW(awaitTask(store.adoptFile(source, u".mp4"_s)), std::runtime_error);
  // A copy cut short must never stand under the blob's name.
  EXPECT_EQ(awaitTask(store.fileFor(sha256Hex(bytes))), std::nullopt);
  // The partial copy must be cleaned up as well, while the source stays so that the adoption can
  // be tried again.
  EXPECT_TRUE(storedFiles().isEmpty()) << storedFiles().join(u' ').toStdString();
  EXPECT_TRUE(QFileInfo::exists(source));

  ops.copy = [](const QString &from, const QString &to) { ASSERT_TRUE(QFile::copy(from, to)); };
  // Renaming still fails here, so success has to come from the copy, after which the store itself
  // removes the source.
  store.setFileOps(ops);
  const QString hash = awaitTask(store.adoptFile(source, u".mp4"_s));
  EXPECT_FALSE(QFileInfo::exists(source));
  QFile f(*awaitTask(store.fileFor(hash)));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(AttachmentStoreTest, ConcurrentSavesOfNewContentLeaveOneWholeBlob) {
  const QByteArray bytes(3 * AttachmentStore::kWorkerBytes, 'c');
  QString a, b;
  // The values come in as parameters, which the coroutine's frame holds; captures would live only
  // in the lambda object.
  QCoro::waitFor([](AttachmentStore &s, QByteArray content, QString &x, QString &y) -> QCoro::Task<void> {
    auto first = s.saveBytes(content);
    // QCoro tasks start at once, so this save begins before the first one has been awaited.
    auto second = s.saveBytes(content, u".bin"_s);
    x = co_await std::move(first);
    y = co_await std::move(second);
  }(store, bytes, a, b));
  EXPECT_EQ(a, b);
  // Only the count is checked, because the two saves name different extensions.
  EXPECT_EQ(storedFiles().size(), 1);
}

TEST_F(AttachmentStoreTest, RecordingFilesAreFetchedOnlyWithAnAccountAndOnlyWhenTheyMatch) {
  const QByteArray voice("voice bytes");
  const QString hash = sha256Hex(voice);
  EXPECT_EQ(awaitTask(recordingFileFor(hash, store, nullptr)), std::nullopt);

  int fetches = 0;
  const auto source = [&](QByteArray answer) -> CachedBytesSource {
    // The body reads its captures without suspending first; an await before them would make it
    // depend on the closure still being alive.
    return [&fetches, answer](QString) -> QCoro::Task<std::optional<QByteArray>> {
      ++fetches;
      co_return answer;
    };
  };
  EXPECT_EQ(awaitTask(recordingFileFor(hash, store, source("other bytes"))), std::nullopt);
  EXPECT_TRUE(storedFiles().isEmpty());
  const std::optional<QString> file = awaitTask(recordingFileFor(hash, store, source(voice)));
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->endsWith(hash + u".m4a"_s));
  EXPECT_EQ(awaitTask(recordingFileFor(hash, store, source(voice))), file);
  // The mismatching answer and the matching one were fetched; the last call found the stored file
  // and the first had no source to ask.
  EXPECT_EQ(fetches, 2);
}

}  // namespace
}  // namespace tuvo
