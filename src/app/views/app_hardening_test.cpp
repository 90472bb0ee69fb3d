// What the running application keeps on disk stays this user's alone.
#include "app/views/testdata/in_process_app.h"

#include "attachments/attachment_store.h"
#include "testing/voice/await_task.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

int modeOf(const QString &path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void writeWithMode(const QString &path, const QByteArray &bytes, int mode) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

const QString kBlob = u"images/ab/ab"_s + QString(62, u'0') + u".png"_s;

// A data folder as an earlier version left it: folders 0755, files 0644, and a link to a
// file outside that must be left as it is.
class AppPrivateFilesTest : public InProcessAppTest {
protected:
  void adjustOptions(AppEntryOptions &) override {
    support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    writeWithMode(support + u'/' + kBlob, "png", 0644);
    writeWithMode(support + u"/tuvo-docs/n1.json"_s, "{}", 0644);
    writeWithMode(support + u"/models/noise/model.onnx"_s, "onnx", 0664);
    writeWithMode(outside.filePath(u"shared.txt"_s), "shared", 0644);
    for (const QString &folder : {support, support + u"/images"_s, support + u"/images/ab"_s, support + u"/tuvo-docs"_s,
                                 support + u"/models"_s, support + u"/models/noise"_s})
      ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(outside.filePath(u"shared.txt"_s), support + u"/images/ab/link"_s));
  }
  QString support;
  QTemporaryDir outside;
};

TEST_F(AppPrivateFilesTest, EarlierFilesAreNarrowedAtStartAndNewBlobsArePrivate) {
  struct Row {
    QString path;
    int mode;
  };
  const Row rows[] = {{u""_s, 0700},           {u"images"_s, 0700},         {u"images/ab"_s, 0700},
                      {kBlob, 0600},           {u"tuvo-docs"_s, 0700},      {u"tuvo-docs/n1.json"_s, 0600},
                      {u"models/noise"_s, 0700}, {u"models/noise/model.onnx"_s, 0600}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path.toStdString());
    EXPECT_EQ(modeOf(support + u'/' + row.path), row.mode);
  }
  EXPECT_EQ(modeOf(outside.filePath(u"shared.txt"_s)), 0644);

  AttachmentStore store(support);
  QTemporaryDir elsewhere;
  writeWithMode(elsewhere.filePath(u"photo.jpg"_s), "a photo taken elsewhere", 0644);
  const QString adopted = testing::awaitTask(store.adoptFile(elsewhere.filePath(u"photo.jpg"_s), u".jpg"_s));
  const QString small = testing::awaitTask(store.saveBytes("small", u".txt"_s));
  const QString large = testing::awaitTask(store.saveBytes(QByteArray(AttachmentStore::kWorkerBytes + 1, 'x'), u".bin"_s));
  for (const QString &hash : {adopted, small, large}) {
    const std::optional<QString> file = testing::awaitTask(store.fileFor(hash));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(modeOf(*file), 0600) << file->toStdString();
    EXPECT_EQ(modeOf(QFileInfo(*file).absolutePath()), 0700) << file->toStdString();
  }
}

}  // namespace
}  // namespace tuvo
