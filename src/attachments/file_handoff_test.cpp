/*
 * Runs openAttachment and saveAttachmentCopy against a real store and real folders in temporary
 * directories, and checks the outcome together with what is left on disk. The fixture fills a
 * FileHandoff with a fake clock, its own opened-files folder and a URL opener that only records,
 * so no application starts. A test first puts an attachment into the store, then opens or saves
 * it, and swaps in its own fetch, saveFileAs or copyFile to force a certain path. The last test
 * needs no store and calls the toast and menu functions directly.
 */
#include "attachments/file_handoff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/voice/await_task.h"

#include <stdexcept>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tuvo::testing::awaitTask;

namespace tuvo {
namespace {

// A file that cannot be opened reads as empty, so comparing with non-empty content also fails when
// the file is missing.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this helper, not the test that called it. The bytes are on disk
// on return, because the QFile closes as it goes out of scope.
void writeAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The order of the members matters: the store is built from m_support and clock, and handoff
// points at both store and clock, so each is declared after what it uses and destroyed before it.
class FileHandoffTest : public ::testing::Test {
protected:
  void SetUp() override {
    handoff.store = &store;
    handoff.clock = &clock;
    handoff.openedFiles = [this] { return opened(); };
    handoff.openUrl = [this](const QUrl &url) {
      openedUrls.append(url);
      return true;
    };
  }
  QString opened() const { return m_temp.path() + u"/tuvo-files"_s; }
  // The hash is the one the store returned, so the attachment finds its bytes there without a
  // fetch.
  Attachment stored(const QByteArray &bytes, const QString &name) {
    const QString hash = awaitTask(store.saveBytes(bytes, fileNameExtension(name)));
    return Attachment(0, hash, QByteArray(32, 'k'), u"application/pdf"_s, bytes.size(), std::nullopt,
                      FileAttachment{name});
  }
  // Where a copy is expected: a folder named by the first 16 characters of the hash, then the
  // file's name. This holds only for names short enough to be kept whole.
  QString copyPath(const Attachment &a) const { return opened() + u'/' + a.hash().left(16) + u'/' + a.file()->name; }

  QTemporaryDir m_support;
  QTemporaryDir m_temp;
  // Starts at the real time, so this clock agrees with the times the file system gives to new
  // files until a test advances it.
  tuvo::testing::FakeClock clock{Instant::fromDateTime(QDateTime::currentDateTimeUtc())};
  AttachmentStore store{m_support.path(), clock};
  FileHandoff handoff;
  QList<QUrl> openedUrls;
};

TEST_F(FileHandoffTest, OpeningCopiesOnceIntoAPrivateFolderAndReusesOnlyAnIdenticalCopy) {
  const Attachment a = stored("report bytes", u"report.pdf"_s);
  EXPECT_EQ(awaitTask(openAttachment(a, handoff)), FileHandoffOutcome::done);
  ASSERT_EQ(openedUrls.size(), 1);
  EXPECT_EQ(openedUrls[0].toLocalFile(), copyPath(a));
  EXPECT_EQ(readAll(copyPath(a)), "report bytes");
  struct stat st {};
  // lstat looks at the entry itself, so a link in this place would not pass with the mode of its
  // target.
  ASSERT_EQ(::lstat(QFile::encodeName(opened()).constData(), &st), 0);
  // The mask drops the file type bits; 0700 leaves access to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Same length, other content: a planted or damaged copy is written anew.
  writeAll(copyPath(a), "REPORT BYTES");
  const QDateTime before = QFileInfo(copyPath(a)).lastModified();
  EXPECT_EQ(awaitTask(openAttachment(a, handoff)), FileHandoffOutcome::done);
  EXPECT_EQ(readAll(copyPath(a)), "report bytes");
  // An identical copy is left as it is.
  int copies = 0;
  // Set only now, after the open above has restored the right bytes, so the counter sees nothing
  // but the third open.
  handoff.copyFile = [&copies](const QString &from, const QString &to) {
    ++copies;
    QFile::copy(from, to);
  };
  EXPECT_EQ(awaitTask(openAttachment(a, handoff)), FileHandoffOutcome::done);
  EXPECT_EQ(copies, 0);
  Q_UNUSED(before);
}

TEST_F(FileHandoffTest, PlantedLinksAreNeverFollowed) {
  const Attachment a = stored("the real file", u"doc.txt"_s);
  QTemporaryDir elsewhere;
  writeAll(elsewhere.filePath(u"doc.txt"_s), "planted bytes");
  // A link in place of the attachment's folder is replaced by a folder of our own.
  QDir().mkpath(opened());
  ::chmod(QFile::encodeName(opened()).constData(), 0700);
  // The outer folder already exists with mode 0700, so the open gets past it and meets the link
  // inside.
  ASSERT_TRUE(QFile::link(elsewhere.path(), opened() + u'/' + a.hash().left(16)));
  EXPECT_EQ(awaitTask(openAttachment(a, handoff)), FileHandoffOutcome::done);
  EXPECT_EQ(readAll(copyPath(a)), "the real file");
  EXPECT_FALSE(QFileInfo(opened() + u'/' + a.hash().left(16)).isSymLink());
  // Replacing the link must remove the link alone; what it pointed to keeps its content.
  EXPECT_EQ(readAll(elsewhere.filePath(u"doc.txt"_s)), "planted bytes");

  // A link in place of the opened-files folder itself: nothing is opened or written there.
  QDir(opened()).removeRecursively();
  ASSERT_TRUE(QFile::link(elsewhere.path(), opened()));
  // The first open recorded a URL, which would hide whether the second one handed out another.
  openedUrls.clear();
  EXPECT_EQ(awaitTask(openAttachment(a, handoff)), FileHandoffOutcome::failed);
  EXPECT_TRUE(openedUrls.isEmpty());
  // The whole listing is compared, so a copy written through the link under another name would
  // show too.
  EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"doc.txt"_s});
}

TEST_F(FileHandoffTest, OldCopiesOfOtherAttachmentsAreTidiedAway) {
  const Attachment a = stored("aaa", u"a.txt"_s);
  const Attachment b = stored("bbb", u"b.txt"_s);
  EXPECT_EQ(awaitTask(openAttachment(a, handoff)), FileHandoffOutcome::done);
  EXPECT_EQ(awaitTask(openAttachment(b, handoff)), FileHandoffOutcome::done);
  // Both copies age by the same 25 hours, yet only b's disappears, because a is the one being
  // opened.
  clock.advance(25h);
  EXPECT_EQ(awaitTask(openAttachment(a, handoff)), FileHandoffOutcome::done);
  EXPECT_TRUE(QFileInfo::exists(copyPath(a)));  // the one being opened stays
  EXPECT_FALSE(QFileInfo::exists(copyPath(b)));
}

TEST_F(FileHandoffTest, ProgramsMissingBytesAndNamesEndInTheRightOutcome) {
  // The capitals show that the check for programs ignores case. The bytes are in the store, so the
  // blocked outcome cannot come from a failed download.
  const Attachment program = stored("MZ", u"installer.EXE"_s);
  int fetches = 0;
  handoff.fetch = [&fetches](QString) -> QCoro::Task<std::optional<QByteArray>> {
    ++fetches;
    co_return std::nullopt;
  };
  EXPECT_EQ(awaitTask(openAttachment(program, handoff)), FileHandoffOutcome::blocked);
  EXPECT_EQ(fetches, 0);
  EXPECT_TRUE(openedUrls.isEmpty());

  // The store never received this hash, so the bytes can only come from fetch.
  const Attachment elsewhere(0, QString(64, u'e'), QByteArray(32, 'k'), u"text/plain"_s, 3, u"id"_s,
                             FileAttachment{u"far.txt"_s});
  EXPECT_EQ(awaitTask(openAttachment(elsewhere, handoff)), FileHandoffOutcome::notDownloaded);
  EXPECT_EQ(fetches, 1);
  // These bytes do not hash to 64 times "e", so they count as not downloaded, and the index check
  // below shows that they were not kept.
  handoff.fetch = [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArray("not it"); };
  EXPECT_EQ(awaitTask(openAttachment(elsewhere, handoff)), FileHandoffOutcome::notDownloaded);
  EXPECT_EQ(awaitTask(store.index()).contains(elsewhere.hash()), false);

  // 200 CJK characters: far more than a file name may hold in bytes.
  const Attachment wide = stored("wide", QString(196, QChar(0x6587)) + u".txt"_s);
  // Each of the 196 characters takes three bytes in UTF-8, which with ".txt" makes 592 bytes,
  // while common Linux file systems allow 255 for a name.
  EXPECT_EQ(awaitTask(openAttachment(wide, handoff)), FileHandoffOutcome::done);
  ASSERT_EQ(openedUrls.size(), 1);
  // Read through the recorded URL, since copyPath would build the name at its full length.
  EXPECT_EQ(readAll(openedUrls[0].toLocalFile()), "wide");
}

TEST_F(FileHandoffTest, SavingWritesBesideTheTargetAndNeverLosesWhatWasThere) {
  const Attachment a = stored("new content", u"report.pdf"_s);
  const QString target = m_temp.filePath(u"chosen.pdf"_s);
  writeAll(target, "the person's old file");
  // Empty at first, which is a closed dialog. The lambda below holds a reference, so assigning a
  // path later changes its answer.
  std::optional<QString> chosen;
  // A copy: the task would move from a named value it is handed.
  handoff.saveFileAs = [&chosen](QString) -> QCoro::Task<std::optional<QString>> {
    co_return std::optional<QString>(chosen);
  };
  EXPECT_EQ(awaitTask(saveAttachmentCopy(a, handoff)), FileHandoffOutcome::cancelled);

  chosen = target;
  // Leaves a partial file behind before it throws, so the checks below cover both the untouched
  // target and the removal of the ".part" file.
  handoff.copyFile = [](const QString &, const QString &to) {
    writeAll(to, "half");
    throw std::runtime_error("disk full");
  };
  EXPECT_EQ(awaitTask(saveAttachmentCopy(a, handoff)), FileHandoffOutcome::failed);
  EXPECT_EQ(readAll(target), "the person's old file");
  EXPECT_FALSE(QFileInfo::exists(target + u".part"_s));

  // An empty function selects the built-in whole-file copy, and the save now has to replace a
  // target that exists.
  handoff.copyFile = nullptr;
  EXPECT_EQ(awaitTask(saveAttachmentCopy(a, handoff)), FileHandoffOutcome::done);
  EXPECT_EQ(readAll(target), "new content");
}

TEST(FileHandoff, ToastsAndMenuFollowTheOutcome) {
  struct Case {
    FileHandoffOutcome outcome;
    bool hasFetch, isSave;
    std::optional<QString> text;
  } cases[] = {
      {FileHandoffOutcome::done, true, false, std::nullopt},
      {FileHandoffOutcome::cancelled, true, true, std::nullopt},
      {FileHandoffOutcome::notDownloaded, false, false, u"This file is on another device. Sign in to get it here"_s},
      {FileHandoffOutcome::notDownloaded, true, false, u"Couldn't download a.pdf. Try again when online"_s},
      {FileHandoffOutcome::blocked, true, false, u"Tuvo Notes doesn't open programs. Save a copy to run it"_s},
      {FileHandoffOutcome::failed, true, true, u"Couldn't save a.pdf"_s},
      {FileHandoffOutcome::failed, true, false, u"Couldn't open a.pdf"_s},
  };
  for (const Case &c : cases) {
    const auto toast = fileHandoffToast(c.outcome, c.hasFetch, c.isSave, u"a.pdf"_s);
    // Only the text is compared; an outcome without a toast has to match a case without text.
    EXPECT_EQ(toast ? std::optional<QString>(toast->text) : std::nullopt, c.text);
  }
  const auto ids = [](const QList<FileMenuEntry> &entries) {
    QStringList out;
    for (const FileMenuEntry &e : entries) out.append(e.id);
    return out;
  };
  // A program loses "open" but keeps "save", and "up" is absent because canMoveUp is false.
  EXPECT_EQ(ids(fileAttachmentMenuEntries(FileAttachment{u"installer.EXE"_s}, false, true, true)),
            (QStringList{u"save"_s, u"down"_s, u"remove"_s}));
  EXPECT_EQ(ids(fileAttachmentMenuEntries(FileAttachment{u"a.pdf"_s}, true, false, false)),
            (QStringList{u"open"_s, u"save"_s, u"up"_s}));
}

}  // namespace
}  // namespace tuvo
