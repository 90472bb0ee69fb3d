// An export that others on the machine could read, and an archive that makes the reader
// inflate for seconds before it is refused.
#include "formats/archive/archive_reader.h"
#include "formats/archive/archive_writer.h"
#include "model/note.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const Instant kHostileMoment = Instant::fromMillis(1'760'000'000'000);

mode_t modeOf(const QString &path) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 07777;
}

void writeFileWithMode(const QString &path, mode_t mode) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("earlier");
  f.close();
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

class OpenUmask {
public:
  OpenUmask() : m_old(::umask(0)) {}
  ~OpenUmask() { ::umask(m_old); }

private:
  mode_t m_old;
};

TEST(ArchiveHostileTest, TheExportIsThePersonsAlone) {
  struct Case {
    const char *name;
    bool earlierArchive;  // a world-readable export of the same name is replaced
    bool stalePart;       // a world-readable ".part" of an interrupted export is there
  };
  const Case cases[] = {{"new file", false, false}, {"over an earlier export", true, false}, {"stale part", false, true}};
  // Whatever the person's umask lets through, the notes are not for others.
  const OpenUmask open;
  for (const Case &c : cases) {
    QTemporaryDir dir;
    const QString target = dir.filePath(u"VeveRized-export-2025-10-09.zip"_s);
    if (c.earlierArchive) writeFileWithMode(target, 0644);
    if (c.stalePart) writeFileWithMode(target + u".part"_s, 0666);
    ASSERT_FALSE(writeNotesArchiveFile(layoutNotesArchive({}, kHostileMoment, {}, {}), target)) << c.name;
    EXPECT_EQ(modeOf(target), mode_t(0600)) << c.name;
    EXPECT_FALSE(QFile::exists(target + u".part"_s)) << c.name;
  }
}

// Counts what the reader takes from the archive's bytes.
class CountingBuffer final : public QBuffer {
public:
  using QBuffer::QBuffer;
  qint64 taken = 0;

protected:
  qint64 readData(char *data, qint64 maxSize) override {
    const qint64 n = QBuffer::readData(data, maxSize);
    if (n > 0) taken += n;
    return n;
  }
};

QByteArray archiveOfNoise(int entries, int entryBytes) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QuaZip zip(&buffer);
  EXPECT_TRUE(zip.open(QuaZip::mdCreate));
  auto add = [&zip](const QString &path, const QByteArray &data) {
    QuaZipFile file(&zip);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(path)));
    file.write(data);
    file.close();
  };
  add(u"manifest.json"_s, R"({"schema":3,"version":"1","exportedAt":"2025-10-09T10:00:00.000Z","notes":[]})");
  QByteArray noise(entryBytes, '\0');
  for (int i = 0; i < entries; ++i) {
    QRandomGenerator(quint32(i)).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    add(u"images/%1.png"_s.arg(i), noise);
  }
  zip.close();
  return bytes;
}

TEST(ArchiveHostileTest, ABombIsRefusedFromWhatItDeclares) {
  // Forty entries of 256 KiB against a total of 2 MiB: the reader used to inflate eight of
  // them before it counted past the total.
  ArchiveLimits limits;
  limits.totalBytes = 2 << 20;
  const QByteArray bytes = archiveOfNoise(40, 256 << 10);
  CountingBuffer device;
  device.setData(bytes);
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  const ImportArchive read = readImportArchive(device, kHostileMoment, limits);
  EXPECT_EQ(read.fault, ArchiveFault::unreadable);
  EXPECT_LT(device.taken, 256 << 10) << "only the directory is read, of " << bytes.size() << " bytes";

  // The same archive within the limits is read whole.
  limits.totalBytes = 16 << 20;
  EXPECT_FALSE(readImportArchive(bytes, kHostileMoment, limits).fault);
}

TEST(ArchiveHostileTest, OneEntryDeclaredOverItsLimitIsRefusedUnread) {
  ArchiveLimits limits;
  limits.fileBytes = 1 << 20;
  const QByteArray bytes = archiveOfNoise(2, 2 << 20);
  CountingBuffer device;
  device.setData(bytes);
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  EXPECT_EQ(readImportArchive(device, kHostileMoment, limits).fault, ArchiveFault::unreadable);
  EXPECT_LT(device.taken, 1 << 20) << "of " << bytes.size() << " bytes";
}

}  // namespace
}  // namespace tuvo
