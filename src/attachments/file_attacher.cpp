/*
 * Turns picked files into attachments by copying their content into the store and recording its
 * hash, a fresh key, a MIME type and the stored size. addFiles takes the list one file at a time:
 * it checks the pick, hands it to copyIn, then measures what the store holds before it builds the
 * attachment. copyIn has a worker write a temporary file in the store's folder and gives that to
 * the store to adopt. The helpers for types, blocked endings, names and paste folders keep no
 * state; the one shared value is an atomic counter that keeps temporary names apart.
 */
#include "attachments/file_attacher.h"

#include "attachments/attachment_store.h"
#include "core/error.h"
#include "core/log.h"
#include "core/time/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Read size per step, 1 MiB, so a large source is not loaded whole into memory.
constexpr qint64 kCopyChunkBytes = 1 << 20;
constexpr qsizetype kMaxFileNameBytes = 255;
constexpr qsizetype kMaxPickedMimeChars = 127;

// Shared by concurrent copies: two that start in the same microsecond still get different names,
// one ending in -1.tmp and the other in -2.tmp.
std::atomic<quint64> g_copyCounter{0};

struct MimeEntry {
  const char16_t *extension;
  const char16_t *mime;
};
// Matched by exact comparison, so entries are lower case and start with the dot.
constexpr MimeEntry kMimeTable[] = {
    {u".pdf", u"application/pdf"},
    {u".txt", u"text/plain"},
    {u".md", u"text/markdown"},
    {u".csv", u"text/csv"},
    {u".json", u"application/json"},
    {u".zip", u"application/zip"},
    {u".doc", u"application/msword"},
    {u".docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {u".xls", u"application/vnd.ms-excel"},
    {u".xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {u".ppt", u"application/vnd.ms-powerpoint"},
    {u".pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {u".key", u"application/vnd.apple.keynote"},
    {u".pages", u"application/vnd.apple.pages"},
    {u".numbers", u"application/vnd.apple.numbers"},
    {u".rtf", u"application/rtf"},
    {u".png", u"image/png"},
    {u".jpg", u"image/jpeg"},
    {u".jpeg", u"image/jpeg"},
    {u".gif", u"image/gif"},
    {u".heic", u"image/heic"},
    {u".webp", u"image/webp"},
    {u".svg", u"image/svg+xml"},
    {u".mp3", u"audio/mpeg"},
    {u".m4a", u"audio/mp4"},
    {u".wav", u"audio/wav"},
    {u".mp4", u"video/mp4"},
    {u".mov", u"video/quicktime"},
};

// Compared with the end of the lower-cased name, so entries must be lower case and keep their dot:
// a plain sh would also match a file called wish.
constexpr const char16_t *kBlockedExtensions[] = {
    u".app",         u".bat",         u".cmd",          u".com",           u".command",     u".cpl",
    u".dll",         u".exe",         u".hta",          u".jar",           u".js",          u".jse",
    u".lnk",         u".msc",         u".msi",          u".msp",           u".pif",         u".ps1",
    u".reg",         u".scr",         u".sh",           u".url",           u".vb",          u".vbe",
    u".vbs",         u".workflow",    u".wsf",          u".wsh",           u".apk",         u".pkg",
    u".dmg",         u".appimage",    u".deb",          u".rpm",           u".run",         u".desktop",
    u".tool",        u".terminal",    u".scpt",         u".scptd",         u".applescript", u".fileloc",
    u".inetloc",     u".webloc",      u".mpkg",         u".prefpane",      u".chm",         u".msix",
    u".msixbundle",  u".appx",        u".appxbundle",   u".appinstaller",  u".application", u".appref-ms",
    u".settingcontent-ms", u".library-ms", u".search-ms", u".diagcab",    u".gadget",      u".inf",
    u".ins",         u".isp",         u".jnlp",         u".iso",           u".img",         u".vhd",
    u".vhdx",        u".xll",         u".py",           u".pyw",           u".pl",          u".rb",
    u".wsc",         u".sct",         u".scf",          u".psm1",          u".psd1",        u".ps1xml",
    u".website",
};
// Adding or dropping an ending has to change this count too, or the build stops.
static_assert(std::size(kBlockedExtensions) == 79);

// Runs on the worker and reports trouble by throwing. It may leave a partly written file behind,
// which copyIn removes.
void writeIncoming(const QString &path, const PickedFile &source) {
  QFile out(path);
  // NewOnly makes the open fail when the name is taken, so an existing file is not overwritten.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    throw std::runtime_error(("could not write " + path + u": "_s + out.errorString()).toStdString());
  // Callers pass a finished message, which matters because closing a QFile resets its error text.
  const auto fail = [&](const QString &why) {
    out.close();
    throw std::runtime_error(why.toStdString());
  };
  if (source.bytes) {
    if (out.write(*source.bytes) != source.bytes->size()) fail(out.errorString());
  } else {
    QFile in(source.path);
    if (!in.open(QIODevice::ReadOnly)) fail(u"could not read "_s + source.path + u": "_s + in.errorString());
    QByteArray chunk;
    // read gives an empty array both at the end and on an error; the check of in.error() after the
    // loop keeps a half-read source from passing as complete.
    while (!(chunk = in.read(kCopyChunkBytes)).isEmpty())
      if (out.write(chunk) != chunk.size()) fail(out.errorString());
    if (in.error() != QFileDevice::NoError) fail(in.errorString());
  }
  // Buffered bytes can still fail to reach the file here, for example on a full disk, so the
  // result is checked before closing.
  if (!out.flush()) fail(out.errorString());
  out.close();
}


}  // namespace

// lastIndexOf gives -1 when there is no slash, so the cut starts at 0 and a bare a.txt stays
// whole, while /tmp/a.txt gives a.txt.
QString PickedFile::displayName() const {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  // A folder-like path keeps its whole text; sanitizeFileName makes a name of it.
  return name.isEmpty() ? path : name;
}

// Expects a lower-case extension with its dot; .PDF would fall through to the general type.
QString fileMimeByExtension(QStringView extension) {
  for (const MimeEntry &e : kMimeTable)
    if (extension == QStringView(e.extension)) return QString::fromUtf16(e.mime);
  return u"application/octet-stream"_s;
}

// Judges by the name alone, not the content. Setup.EXE matches .exe, but script.json does not
// match .js, since the name has to end there.
bool isExecutable(const FileAttachment &file) {
  const QString lower = file.name.toLower();
  for (const char16_t *ending : kBlockedExtensions)
    if (lower.endsWith(QStringView(ending))) return true;
  return false;
}

// The budget is in UTF-8 bytes while QString counts UTF-16 units, hence the conversions. With a
// reserve of 8 it is 247: 196 three-byte characters and .pdf make 592 bytes, the stem may keep
// 243, so 81 characters and .pdf remain.
QString fileSystemName(const QString &name, qsizetype reserve) {
  const qsizetype budget = kMaxFileNameBytes - reserve;
  if (name.toUtf8().size() <= budget) return name;
  const QString extension = fileNameExtension(name);
  const qsizetype stemBytes = budget - extension.toUtf8().size();
  QString stem = name.left(name.size() - extension.size());
  // Whole code points only, so no surrogate half is left at the cut.
  while (!stem.isEmpty() && stem.toUtf8().size() > stemBytes) {
    stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
  }
  // The cut can land just after a space, so the stem is trimmed before the extension goes back on.
  return stem.trimmed() + extension;
}

QString makePasteFolder() {
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, which afterwards
  // holds the real path.
  QByteArray pattern = QFile::encodeName(QDir::tempPath() + u"/tuvo-paste-XXXXXX"_s);
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error(std::string("could not make a paste folder: ") + std::strerror(errno));
  return QFile::decodeName(pattern);
}

namespace FileAttacher {

// The source is held by value and copied into the worker's closure, so it does not depend on the
// caller while the coroutine is suspended. The store is a reference and must outlive the task.
QCoro::Task<QString> copyIn(AttachmentStore &store, PickedFile source, QString extension) {
  const QString folder = co_await store.directory();
  const QString temporary = folder + u"/incoming-"_s + QString::number(SystemClock::instance().now().micros()) +
                            u'-' + QString::number(++g_copyCounter) + u".tmp"_s;
  // Kept here so that a failed write and a failed adoption share one cleanup before the error goes
  // on to the caller.
  std::exception_ptr failure;
  try {
    QFuture<void> writing = QtConcurrent::run([temporary, source] { writeIncoming(temporary, source); });
    co_await writing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    try {
      // Success returns from this block and skips the cleanup below, leaving the temporary file to
      // adoptFile.
      const QString hash = co_await store.adoptFile(temporary, extension);
      co_return hash;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (QFileInfo::exists(temporary)) QFile::remove(temporary);
  std::rethrow_exception(failure);
}

QCoro::Task<AddedFiles> addFiles(QList<PickedFile> files, qint64 maxBytes, AttachmentStore &store) {
  AddedFiles out;
  // The limit is on the sealed size: with maxBytes 1000, a file of 959 bytes passes and one of 960
  // is refused.
  const qint64 limit = maxBytes - kSealOverhead;
  QList<FileRefusal> tooMany;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const PickedFile file = files[i];
    const QString name = sanitizeFileName(file.displayName());
    // Counts positions in the list, not accepted files: a refused folder among the first ten still
    // uses up a place.
    if (i >= kMaxFilesPerBatch) {
      tooMany.append(FileRefusal{0, name, FileRejection::tooMany});
      continue;
    }
    QString failure;
    try {
      if (!file.path.isEmpty() && QFileInfo(file.path).isDir()) {
        out.refusals.append(FileRefusal{0, name, FileRejection::directory});
        continue;
      }
      // An announced length wins over the given bytes, and those win over the file on disk. A
      // missing file with neither measures 0 and is refused as empty; with a length it gets as far
      // as the copy and is refused as unreadable.
      const qint64 size = file.length ? *file.length : file.bytes ? file.bytes->size() : QFileInfo(file.path).size();
      if (size < 1) {
        out.refusals.append(FileRefusal{0, name, FileRejection::empty});
        continue;
      }
      if (size > limit) {
        out.refusals.append(FileRefusal{size, name, FileRejection::tooLarge});
        continue;
      }
      const QString extension = fileNameExtension(name);
      const QString hash = co_await copyIn(store, file, extension);
      const std::optional<QString> stored = co_await store.fileFor(hash);
      // Measured again because an announced length may differ from what was really copied. No file
      // in the store counts as 0.
      const qint64 storedSize = stored ? QFileInfo(*stored).size() : 0;
      if (storedSize < 1) {
        out.refusals.append(FileRefusal{0, name, FileRejection::empty});
        continue;
      }
      if (storedSize > limit) {
        out.refusals.append(FileRefusal{storedSize, name, FileRejection::tooLarge});
        continue;
      }
      QString mime;
      // The picker's type is taken when it has a slash and at most 127 characters; a bare pdf is
      // ignored and the extension decides.
      if (file.mimeType && file.mimeType->contains(u'/') && file.mimeType->size() <= kMaxPickedMimeChars) {
        mime = *file.mimeType;
      } else {
        mime = fileMimeByExtension(extension);
      }
      // The key is drawn anew per attachment, so two picks with equal content share a hash but not
      // a key.
      out.attachments.append(
          Attachment(0, hash, randomBytes32(), mime, storedSize, std::nullopt, FileAttachment{name}));
      continue;
    } catch (const std::exception &e) {
      // Errors from the worker arrive here too, since co_await rethrows them; the loop then goes
      // on with the next file.
      failure = failureText(e);
    }
    logFailure(u"could not add file "_s + name + u": "_s, failure);
    out.refusals.append(FileRefusal{0, name, FileRejection::unreadable});
  }
  out.refusals.append(tooMany);
  co_return out;
}

}  // namespace FileAttacher

}  // namespace tuvo
