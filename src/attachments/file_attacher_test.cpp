/*
 * Runs the attacher against a real store and real files kept in temporary folders that go away
 * with the fixture. The fixture writes the picks, awaitTask runs the coroutine to its end, and the
 * tests look at both the returned lists and the store's folder. The other tests call the name and
 * folder helpers directly and need no store.
 */
#include "attachments/file_attacher.h"

#include "attachments/attachment_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "testing/voice/await_task.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;

namespace tuvo {
namespace {

class FileAttacherTest : public ::testing::Test {
protected:
  // Writes a file of the given size filled with one character. The QFile closes on return, so the
  // content is on disk before the path is used; equal size and fill give equal content.
  QString make(const QString &name, qsizetype size, char fill = 'f') {
    const QString path = m_picked.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, fill));
    return path;
  }
  QTemporaryDir m_support;
  QTemporaryDir m_picked;
  // Declared after m_support because it is built from that folder's path, and destroyed before the
  // folder is removed.
  AttachmentStore store{m_support.path()};
};

TEST_F(FileAttacherTest, ABatchTakesTenFilesAndSaysWhyEachOtherWasRefused) {
  // Leaves 959 bytes for content once the 41 of sealing are taken off, so exact.bin just fits and
  // over.bin, with 960, does not.
  const qint64 max = 1000;
  QDir(m_picked.path()).mkdir(u"folder"_s);
  // The first ten picks include three refusals, which leaves seven attachments. notes.PDF carries
  // a type without a slash, so its extension has to decide, and memo.md exists as bytes alone, its
  // path leading nowhere.
  QList<PickedFile> picked = {
      {make(u"a.txt"_s, 10, 'a'), std::nullopt, std::nullopt, std::nullopt},
      {m_picked.filePath(u"folder"_s), std::nullopt, std::nullopt, std::nullopt},
      {make(u"empty.bin"_s, 0), std::nullopt, std::nullopt, std::nullopt},
      {make(u"exact.bin"_s, max - 41, 'e'), u"application/x-thing"_s, std::nullopt, std::nullopt},
      {make(u"over.bin"_s, max - 40, 'o'), std::nullopt, std::nullopt, std::nullopt},
      {make(u"notes.PDF"_s, 5, 'p'), u"pdf"_s, std::nullopt, std::nullopt},
      {make(u"archive.tar.gz"_s, 5, 'z'), std::nullopt, std::nullopt, std::nullopt},
      {make(u"same1.txt"_s, 7, 's'), std::nullopt, std::nullopt, std::nullopt},
      {make(u"same2.txt"_s, 7, 's'), std::nullopt, std::nullopt, std::nullopt},
      {u"/nowhere/memo.md"_s, std::nullopt, std::nullopt, QByteArray("# memo")},
      {make(u"eleventh.txt"_s, 3), std::nullopt, std::nullopt, std::nullopt},
      {make(u"twelfth.txt"_s, 3), std::nullopt, std::nullopt, std::nullopt},
  };
  const AddedFiles added = awaitTask(FileAttacher::addFiles(picked, max, store));

  // The size is filled in for tooLarge and stays 0 for the other reasons.
  const QList<FileRefusal> refusals = {
      {0, u"folder"_s, FileRejection::directory},      {0, u"empty.bin"_s, FileRejection::empty},
      {max - 40, u"over.bin"_s, FileRejection::tooLarge}, {0, u"eleventh.txt"_s, FileRejection::tooMany},
      {0, u"twelfth.txt"_s, FileRejection::tooMany},
  };
  EXPECT_EQ(added.refusals, refusals);
  struct Expected {
    QString name, mime;
    qint64 bytes;
  } expected[] = {
      {u"a.txt"_s, u"text/plain"_s, 10},
      {u"exact.bin"_s, u"application/x-thing"_s, max - 41},
      {u"notes.PDF"_s, u"application/pdf"_s, 5},
      {u"archive.tar.gz"_s, u"application/octet-stream"_s, 5},
      {u"same1.txt"_s, u"text/plain"_s, 7},
      {u"same2.txt"_s, u"text/plain"_s, 7},
      {u"memo.md"_s, u"text/markdown"_s, 6},
  };
  // Stops the test on a wrong count, since the loop indexes expected by the position in
  // attachments.
  ASSERT_EQ(added.attachments.size(), qsizetype(std::size(expected)));
  for (qsizetype i = 0; i < added.attachments.size(); ++i) {
    const Attachment &a = added.attachments[i];
    EXPECT_EQ(a.file()->name, expected[i].name);
    EXPECT_EQ(a.mime(), expected[i].mime) << expected[i].name.toStdString();
    EXPECT_EQ(a.bytes(), expected[i].bytes);
    EXPECT_EQ(a.key().size(), 32);
    EXPECT_FALSE(a.attachmentId());
    EXPECT_TRUE(awaitTask(store.fileFor(a.hash())));
  }
  // The two same files hold equal bytes: one hash in the store, but a separate key for each
  // attachment.
  EXPECT_EQ(added.attachments[4].hash(), added.attachments[5].hash());
  EXPECT_NE(added.attachments[4].key(), added.attachments[5].key());
  // Nothing is left half-copied in the store folder.
  EXPECT_TRUE(QDir(store.folder()).entryList({u"incoming-*"_s}, QDir::Files).isEmpty());
}

TEST_F(FileAttacherTest, AnUnreadableFileLeavesNoTemporaryCopy) {
  // Announced with a length, gone when it is read.
  const QString gone = m_picked.filePath(u"gone.txt"_s);
  // The announced 10 bytes pass the size checks without touching the disk, so the failure comes
  // from the worker's open. Without that length the pick would be refused as empty.
  const AddedFiles added = awaitTask(FileAttacher::addFiles({{gone, {}, qint64(10), {}}}, 1000, store));
  EXPECT_EQ(added.refusals, (QList<FileRefusal>{{0, u"gone.txt"_s, FileRejection::unreadable}}));
  // The temporary file is created before the source is opened, so an empty result shows that
  // copyIn cleaned up.
  EXPECT_TRUE(QDir(store.folder()).entryList({u"incoming-*"_s}, QDir::Files).isEmpty());
}

TEST(FileAttacher, ProgramsAreKnownByTheirEnding) {
  // Covers upper case, an ending with a hyphen, and .json, which begins like the blocked .js.
  struct Case {
    QString name;
    bool program;
  } cases[] = {{u"Setup.EXE"_s, true},    {u"tool.appref-ms"_s, true}, {u"run.sh"_s, true},
               {u"script.json"_s, false}, {u"photo.heic"_s, false},    {u"installer.EXE"_s, true}};
  for (const Case &c : cases) EXPECT_EQ(isExecutable(FileAttachment{c.name}), c.program) << c.name.toStdString();
}

TEST(FileAttacher, NamesBecomeFileNamesOfAt255BytesWithRoomForAnEnding) {
  const QString cjk = QString(196, QChar(0x6587)) + u".pdf"_s;  // 200 characters, about 600 bytes
  const QString cut = fileSystemName(cjk);
  EXPECT_LE(cut.toUtf8().size() + QByteArray(".partial").size(), 255);
  EXPECT_TRUE(cut.endsWith(u".pdf"_s));
  EXPECT_EQ(fileSystemName(u"short.txt"_s), u"short.txt"_s);
  // Each emoji is two UTF-16 units and four UTF-8 bytes, 400 bytes in all. As 247 is not a
  // multiple of four, the cut has to stop at 61 of them, 244 bytes, rather than inside one.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84").repeated(100);
  EXPECT_FALSE(fileSystemName(emoji).back().isHighSurrogate());
  // 247 is 255 less the default reserve of 8.
  EXPECT_LE(fileSystemName(emoji).toUtf8().size(), 247);
}

TEST(FileAttacher, PasteFoldersAreNewAndPrivate) {
  const QString a = makePasteFolder();
  const QString b = makePasteFolder();
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith(u"tuvo-paste"_s));
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(a).constData(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: full access for the owner and
  // none for others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // makePasteFolder leaves removal to its caller.
  QDir(a).removeRecursively();
  QDir(b).removeRecursively();
}

}  // namespace
}  // namespace tuvo
