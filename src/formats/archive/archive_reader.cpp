/*
 * Reads a zip of notes into memory and later copies single attachments out of it. The sizes the
 * zip declares are checked first, then each accepted entry is inflated against running totals, and
 * last the manifest is parsed and compared with the notes found. Helpers stop by throwing
 * Unreadable, which readImportArchive() turns into a fault and copyArchiveFile() into false. The
 * size and hash recorded for an attachment while reading are what copyArchiveFile() later demands
 * of the same entry.
 */
#include "formats/archive/archive_reader.h"

#include "core/log.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr qint64 kReadChunk = 64 * 1024;
constexpr quint32 kUnixHost = 3;
constexpr quint32 kModeMask = 0170000;
constexpr quint32 kModeLink = 0120000;

// A breach of a limit or a broken entry: the whole archive is unreadable.
struct Unreadable {};

QString plural(qsizetype n, const QString &one, const QString &many) {
  return QString::number(n) + u' ' + (n == 1 ? one : many);
}

// The high byte of versionCreated names the system that made the entry; for Unix, the upper 16
// bits of externalAttr hold the file mode. A mode of 0120777 masked with 0170000 gives 0120000, a
// symbolic link. Entries from other systems are never taken for links.
bool isLink(const QuaZipFileInfo64 &info) {
  return (info.versionCreated >> 8) == kUnixHost && ((info.externalAttr >> 16) & kModeMask) == kModeLink;
}

[[nodiscard]] bool isAttachmentPath(const QString &path) {
  return path.startsWith(u"images/") || path.startsWith(u"attachments/");
}

// Whether the entry is read at all: folders and unsafe entries are skipped unread.
[[nodiscard]] bool isReadEntry(const QuaZipFileInfo64 &info) {
  return !info.name.endsWith(u'/') && isSafeArchivePath(info.name) && !isLink(info);
}

// The sizes the archive declares for the entries that would be read, checked before any is
// inflated: a bomb is refused from its directory, not after seconds of inflating.
void checkDeclaredSizes(QuaZip &zip, qint64 totalCap, const ArchiveLimits &limits) {
  qint64 declared = 0;
  for (const QuaZipFileInfo64 &info : zip.getFileInfoList64()) {
    if (!isReadEntry(info)) continue;
    // Clamped while still unsigned: a declared size of 2^63 would turn negative in qint64 and slip
    // under the limits. One byte above totalBytes is enough to be refused, as totalCap is never
    // larger than totalBytes.
    const qint64 size = qint64(std::min<quint64>(info.uncompressedSize, quint64(limits.totalBytes) + 1));
    if (size > (isAttachmentPath(info.name) ? limits.fileBytes : limits.textBytes)) throw Unreadable{};
    declared += size;
    if (declared > totalCap) throw Unreadable{};
  }
  if (zip.getZipError() != UNZ_OK) throw Unreadable{};
}

// Inflates the current entry in chunks, handing each to `sink`, and stops at `cap` bytes
// counted here; the total grows as it reads.
qint64 inflateEntry(QuaZip &zip, qint64 cap, qint64 &total, qint64 totalCap,
                    const std::function<void(const QByteArray &)> &sink) {
  QuaZipFile file(&zip);
  if (!file.open(QIODevice::ReadOnly)) throw Unreadable{};
  // Never more than the entry declared, which the total was checked against.
  const qint64 declared = file.usize();
  if (declared < 0) throw Unreadable{};
  cap = std::min(cap, declared);
  qint64 size = 0;
  QByteArray chunk;
  while (true) {
    chunk = file.read(kReadChunk);
    if (chunk.isEmpty()) break;
    size += chunk.size();
    total += chunk.size();
    // Checked before the chunk is handed on, so `sink` never receives bytes past a cap, and at
    // most one chunk is inflated beyond it.
    if (size > cap || total > totalCap) throw Unreadable{};
    sink(chunk);
  }
  file.close();
  // The checksum of an entry read to its end is compared on closing, so the error has to be asked
  // for after close().
  if (file.getZipError() != UNZ_OK) throw Unreadable{};
  return size;
}

void readEntries(QuaZip &zip, qint64 archiveSize, const ArchiveLimits &limits, ImportArchive &out,
                 std::optional<QString> &manifestText) {
  const int count = zip.getEntriesCount();
  if (count <= 0 || count > limits.entries) throw Unreadable{};
  // With the default limits, a 100 KiB archive may inflate to 64 MiB (the floor, as 200 times its
  // size is less), a 1 MiB one to 200 MiB, and a 1 GiB one to 64 GiB, where totalBytes cuts it
  // off.
  const qint64 totalCap = std::min(limits.totalBytes, std::max(limits.ratioFloor, limits.ratio * archiveSize));
  checkDeclaredSizes(zip, totalCap, limits);
  qint64 total = 0;
  qint64 kept = 0;
  int unsafe = 0;
  int seen = 0;
  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    if (++seen > limits.entries) throw Unreadable{};
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info)) throw Unreadable{};
    const QString path = info.name;
    if (path.endsWith(u'/')) continue;
    // Folders are already gone here, so what fails is an unsafe path or a link; both are counted
    // in the one notice at the end.
    if (!isReadEntry(info)) {
      ++unsafe;
      continue;
    }
    if (isAttachmentPath(path)) {
      QCryptographicHash sha(QCryptographicHash::Sha256);
      const qint64 size = inflateEntry(zip, limits.fileBytes, total, totalCap,
                                       [&sha](const QByteArray &chunk) { sha.addData(chunk); });
      // Empty attachments are not recorded, and of two entries with one path the first stays. The
      // second was still inflated and counted in `total`.
      if (size > 0 && !out.files.contains(path))
        out.files.insert(path, ArchiveFile{size, QString::fromLatin1(sha.result().toHex())});
      continue;
    }
    QByteArray bytes;
    inflateEntry(zip, limits.textBytes, total, totalCap, [&bytes](const QByteArray &chunk) { bytes += chunk; });
    // An empty entry is dropped without a notice, so an empty "manifest.json" ends as noManifest.
    if (bytes.isEmpty()) continue;
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so hasError() means something only after this
    // line. Stateless makes a sequence cut off at the end an error too.
    QString text = decode(bytes);
    if (decode.hasError()) {
      out.notices.append(path + u" is not text and was skipped."_s);
      continue;
    }
    const bool isManifest = path == u"manifest.json";
    const bool isNote = path.startsWith(u"notes/");
    if (!isManifest && !isNote) continue;
    kept += bytes.size();
    if (kept > limits.keptTextBytes) throw Unreadable{};
    // Of several manifests the last one wins, while of several notes with one path the first does.
    if (isManifest)
      manifestText = std::move(text);
    else if (!out.notes.contains(path))
      out.notes.insert(path, std::move(text));
  }
  // goToNextFile() gives false after the last entry and also on a failure; the zip's error tells
  // them apart.
  if (zip.getZipError() != UNZ_OK) throw Unreadable{};
  if (unsafe > 0)
    out.notices.append(plural(unsafe, u"entry"_s, u"entries"_s) + u" had an unsafe path and were ignored."_s);
}

// Two entries with one id would become two notes with one id: the newest stays.
int keepNewestPerId(ExportManifest &manifest) {
  QHash<QString, qsizetype> at;
  QList<ManifestNote> kept;
  int dropped = 0;
  for (ManifestNote &note : manifest.notes) {
    const auto it = at.constFind(note.id);
    if (it == at.cend()) {
      at.insert(note.id, kept.size());
      kept.append(std::move(note));
      continue;
    }
    ++dropped;
    // The newer copy takes the place of the older one, so the order of first appearance holds: A
    // at time 5, B, A at time 9 becomes A at 9, B. On equal times the first copy stays.
    if (kept[*it].updatedAt < note.updatedAt) kept[*it] = std::move(note);
  }
  manifest.notes = std::move(kept);
  return dropped;
}

}  // namespace

ImportArchive readImportArchive(QIODevice &device, Instant now, const ArchiveLimits &limits) {
  ImportArchive out;
  std::optional<QString> manifestText;
  try {
    const qint64 size = device.size();
    if (size <= 0 || size > limits.archiveBytes) throw Unreadable{};
    QuaZip zip(&device);
    // The device belongs to the caller, so closing the zip must leave it open.
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdUnzip)) throw Unreadable{};
    readEntries(zip, size, limits, out, manifestText);
    zip.close();
  } catch (const Unreadable &) {
    ImportArchive refused;
    refused.fault = ArchiveFault::unreadable;
    return refused;
  }
  if (!manifestText) {
    ImportArchive refused;
    refused.fault = ArchiveFault::noManifest;
    refused.notices = out.notices;
    return refused;
  }
  ManifestReadResult read = parseManifest(*manifestText, now);
  if (read.fault) {
    ImportArchive refused;
    refused.fault = *read.fault == ManifestFault::futureSchema ? ArchiveFault::futureSchema : ArchiveFault::unreadable;
    refused.schema = read.schema;
    refused.notices = out.notices;
    return refused;
  }
  if (read.skipped > 0)
    out.notices.append(plural(read.skipped, u"note was"_s, u"notes were"_s) +
                       u" listed in a way this version could not read."_s);
  if (const int dropped = keepNewestPerId(*read.manifest); dropped > 0)
    out.notices.append(plural(dropped, u"note was"_s, u"notes were"_s) +
                       u" listed twice; only the newest copy of each is imported."_s);
  // Built after the duplicates are dropped, so a file named only by a dropped copy counts as
  // unlisted. Unlisted texts stay in out.notes; they are just reported.
  QSet<QString> listed;
  for (const ManifestNote &note : read.manifest->notes) listed.insert(note.path);
  qsizetype unlisted = 0;
  for (auto it = out.notes.cbegin(); it != out.notes.cend(); ++it)
    if (!listed.contains(it.key())) ++unlisted;
  if (unlisted > 0)
    out.notices.append(plural(unlisted, u"markdown file was"_s, u"markdown files were"_s) +
                       u" not listed in the manifest and were skipped."_s);
  out.manifest = std::move(read.manifest);
  return out;
}

ImportArchive readImportArchive(const QByteArray &bytes, Instant now, const ArchiveLimits &limits) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return ImportArchive{{}, {}, {}, {}, ArchiveFault::unreadable, {}};
  return readImportArchive(buffer, now, limits);
}

bool copyArchiveFile(const QString &archivePath, const QString &entryPath, const ArchiveFile &expected,
                     const QString &target, const ArchiveLimits &limits) {
  QFile out(target);
  try {
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip)) throw Unreadable{};
    if (!zip.setCurrentFile(entryPath, QuaZip::csSensitive)) throw Unreadable{};
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw Unreadable{};
    QCryptographicHash sha(QCryptographicHash::Sha256);
    qint64 total = 0;
    // The same cap serves for the entry and the total, as one entry is read. Longer content throws
    // while inflating; shorter content is caught by the size comparison below.
    const qint64 cap = std::min(limits.fileBytes, expected.size);
    inflateEntry(zip, cap, total, cap, [&](const QByteArray &chunk) {
      sha.addData(chunk);
      if (out.write(chunk) != chunk.size()) throw Unreadable{};
    });
    if (total != expected.size || QString::fromLatin1(sha.result().toHex()) != expected.sha256) throw Unreadable{};
    // QFile buffers its writes, so a full disk may show only here.
    if (!out.flush()) throw Unreadable{};
    out.close();
    return true;
  } catch (const Unreadable &) {
    out.close();
    QFile::remove(target);
    logFailure(u"could not copy "_s + entryPath + u" out of the archive"_s);
    return false;
  }
}

}  // namespace tuvo
