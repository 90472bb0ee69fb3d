/*
 * Hands a stored attachment to the system, by opening a private copy or by saving one where the
 * user chooses, and words the result for the interface. Both ways go through localAttachmentFile,
 * which finds the content in the store or fetches it and checks its hash. A worker then copies it
 * through copyIntoPlace, so the system is given a copy and not the store's own file. Opened copies
 * sit in folders named by content, which later openings clear out once they are old. Standard
 * exceptions are logged and become the outcome failed.
 */
#include "attachments/file_handoff.h"

#include "attachments/file_attacher.h"
#include "core/error.h"
#include "core/log.h"
#include "core/private_files.h"
#include "core/sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Age is taken from the modification time of the copy's folder, not from when the file was last
// opened.
constexpr std::chrono::hours kOpenedCopyLife{24};
constexpr qint64 kHandoffChunkBytes = 1 << 20;

std::runtime_error handoffError(const QString &what) {
  return std::runtime_error(what.toStdString());
}

// Reads errno, so it has to run before another system call replaces the value.
QString systemError() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

// Made when missing; refused unless it is a real folder of this user that nobody else may
// enter (a link planted in its place is never followed).
void requirePrivateFolder(const QString &path) {
  if (!ensurePrivateFolder(path)) throw handoffError(path + u" is not a private folder"_s);
}

// lstat looks at the entry itself, so a link to a regular file gives false. On true, st holds the
// file's details for the caller to use.
bool isPlainFile(const QString &path, struct stat *st) {
  return ::lstat(QFile::encodeName(path).constData(), st) == 0 && S_ISREG(st->st_mode);
}

QString digestOfFile(const QString &path) {
  // A file that cannot be read to its end has no digest, rather than that of its first part.
  return Sha256::fileHex(path).value_or(QString());
}

void copyWholeFile(const QString &from, const QString &to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) throw handoffError(u"could not read "_s + from + u": "_s + in.errorString());
  QFile out(to);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw handoffError(u"could not write "_s + to + u": "_s + out.errorString());
  QByteArray chunk;
  while (!(chunk = in.read(kHandoffChunkBytes)).isEmpty())
    if (out.write(chunk) != chunk.size()) throw handoffError(u"could not write "_s + to + u": "_s + out.errorString());
  // The loop also ends on a read error, so this check keeps a shortened copy from being taken for
  // the whole file.
  if (in.error() != QFileDevice::NoError) throw handoffError(u"could not read "_s + from + u": "_s + in.errorString());
  // flush moves Qt's buffer to the descriptor, then fsync sends it to the disk. In that order, the
  // content is stored before copyIntoPlace renames the file.
  if (!out.flush() || ::fsync(out.handle()) != 0)
    throw handoffError(u"could not write "_s + to + u": "_s + out.errorString());
}

// Written under `<target><suffix>` and renamed over the target only when whole: a failure
// leaves whatever was at the target untouched.
void copyIntoPlace(const FileHandoff &handoff, const QString &from, const QString &target, const QString &suffix) {
  // The partial file sits beside the target, so the rename stays within one file system and
  // replaces the target in one step.
  const QString partial = target + suffix;
  try {
    // Clears what an interrupted earlier copy may have left under this name.
    deleteQuietly(partial);
    if (handoff.copyFile) {
      handoff.copyFile(from, partial);
    } else {
      copyWholeFile(from, partial);
    }
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
      throw handoffError(u"could not rename "_s + partial + u": "_s + systemError());
  } catch (...) {
    deleteQuietly(partial);
    throw;
  }
}


}  // namespace

// The temporary folder is shared between users, so the fallback name carries the user id to keep
// their folders apart.
QString openedFilesDirectory() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + u"/tuvo-files"_s;
  return QDir::tempPath() + u"/tuvo-files-"_s + QString::number(::getuid());
}

// The result is dropped on purpose: a file that is already gone is no error, and callers use this
// while another error is on its way.
void deleteQuietly(const QString &file) {
  QFile::remove(file);
}

// Removes copies older than a day but spares the one about to be opened. Trouble is logged and not
// passed on, so tidying cannot stop an opening.
void tidyOpenedFiles(const QString &folder, const QString &hash, Instant now) {
  try {
    const QDir dir(folder);
    if (!dir.exists()) return;
    // Must be cut to the same 16 characters as the subfolder in openedCopy, or the current copy
    // would not be recognised.
    const QString keep = hash.left(16);
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
      // A link is never followed into whatever it points at.
      if (entry.isSymLink() || entry.fileName() == keep) continue;
      const QDateTime modified = entry.lastModified();
      // A folder exactly 24 hours old is still kept, as is one whose time cannot be read.
      if (!modified.isValid() || Instant::fromDateTime(modified) + kOpenedCopyLife >= now) continue;
      QDir(entry.filePath()).removeRecursively();
    }
  } catch (const std::exception &e) {
    logFailure(u"could not tidy opened files: "_s, e);
  }
}

// Lays the copy out as folder, first 16 characters of the hash, then file name, so two attachments
// with the same name but different content do not replace each other. Does blocking file work,
// which is why openAttachment runs it on a worker.
QString openedCopy(const Attachment &attachment, const QString &storedFile, const FileHandoff &handoff) {
  const FileAttachment *file = attachment.file();
  if (!file || !isAttachmentHash(attachment.hash())) throw handoffError(u"not a stored file attachment"_s);
  const QString folder = handoff.openedFiles ? handoff.openedFiles() : openedFilesDirectory();
  tidyOpenedFiles(folder, attachment.hash(), (handoff.clock ? *handoff.clock : SystemClock::instance()).now());
  requirePrivateFolder(folder);
  const QString sub = folder + u'/' + attachment.hash().left(16);
  struct stat st {};
  // A link or a plain file in the subfolder's place is unlinked, which removes the entry itself
  // and not what a link points at; the next call can then make a real folder.
  if (::lstat(QFile::encodeName(sub).constData(), &st) == 0 && (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)))
    ::unlink(QFile::encodeName(sub).constData());
  requirePrivateFolder(sub);
  // The 8 bytes held back are the length of .partial, so the temporary name fits the limit as
  // well.
  const QString target = sub + u'/' + fileSystemName(sanitizeFileName(file->name), 8);
  const qint64 storedSize = QFileInfo(storedFile).size();
  // Reused only when it is still exactly the attachment's content.
  if (isPlainFile(target, &st) && st.st_size == storedSize && digestOfFile(target) == attachment.hash()) return target;
  copyIntoPlace(handoff, storedFile, target, u".partial"_s);
  return target;
}

// Gives nothing when the content is not stored and cannot be fetched, or when the fetched bytes do
// not match the hash. The store is held by reference and must outlive the task.
QCoro::Task<std::optional<QString>> localAttachmentFile(Attachment attachment, CachedBytesSource fetch,
                                                        AttachmentStore &store) {
  std::optional<QString> file = co_await store.fileFor(attachment.hash());
  if (file || !fetch) co_return file;
  const std::optional<QByteArray> bytes = co_await fetch(attachment.hash());
  if (!bytes) co_return std::nullopt;
  // The content may have reached the store while the fetch was suspended, so it is looked up again
  // before saving.
  file = co_await store.fileFor(attachment.hash());
  if (file) co_return file;
  if (sha256Hex(*bytes) != attachment.hash()) co_return std::nullopt;
  const QString extension = attachment.file() ? fileNameExtension(attachment.file()->name) : QString();
  (void)co_await store.saveBytes(*bytes, extension);
  co_return co_await store.fileFor(attachment.hash());
}

// Programs are turned away before anything is fetched or copied. handoff.store must be set, since
// it is dereferenced without a check.
QCoro::Task<FileHandoffOutcome> openAttachment(Attachment attachment, FileHandoff handoff) {
  const QString name = attachment.file() ? attachment.file()->name : QString();
  if (attachment.file() && isExecutable(*attachment.file())) co_return FileHandoffOutcome::blocked;
  QString failure;
  try {
    const std::optional<QString> local = co_await localAttachmentFile(attachment, handoff.fetch, *handoff.store);
    if (!local) co_return FileHandoffOutcome::notDownloaded;
    // The closure holds its own copies of the attachment, path and handoff, so the worker does not
    // rely on the coroutine's variables.
    QFuture<QString> copying =
        QtConcurrent::run([attachment, stored = *local, handoff] { return openedCopy(attachment, stored, handoff); });
    const QString copy = co_await copying;
    // Called after the worker is done, outside it. A missing openUrl and one that returns false
    // both end as failed.
    if (handoff.openUrl && handoff.openUrl(QUrl::fromLocalFile(copy))) co_return FileHandoffOutcome::done;
    failure = u"the system did not open it"_s;
  } catch (const std::exception &e) {
    failure = failureText(e);
  }
  logFailure(u"could not open "_s + name + u": "_s, failure);
  co_return FileHandoffOutcome::failed;
}

// Has no check for programs: they may be saved though not opened. The content is obtained before
// the user is asked for a place, so no one picks a location for a file that cannot be had.
QCoro::Task<FileHandoffOutcome> saveAttachmentCopy(Attachment attachment, FileHandoff handoff) {
  const QString name = attachment.file() ? attachment.file()->name : QString();
  QString failure;
  try {
    const std::optional<QString> local = co_await localAttachmentFile(attachment, handoff.fetch, *handoff.store);
    if (!local) co_return FileHandoffOutcome::notDownloaded;
    // Without a dialog the result counts as cancelled, which shows no message.
    if (!handoff.saveFileAs) co_return FileHandoffOutcome::cancelled;
    const std::optional<QString> chosen = co_await handoff.saveFileAs(name);
    if (!chosen) co_return FileHandoffOutcome::cancelled;
    QFuture<void> saving = QtConcurrent::run(
        [handoff, from = *local, to = *chosen] { copyIntoPlace(handoff, from, to, u".part"_s); });
    co_await saving;
    co_return FileHandoffOutcome::done;
  } catch (const std::exception &e) {
    failure = failureText(e);
  }
  logFailure(u"could not save "_s + name + u": "_s, failure);
  co_return FileHandoffOutcome::failed;
}

// Gives no message when the copy succeeded or the user backed out. hasFetch separates a file that
// could not be downloaded just now from one this device has no means to get.
std::optional<FileHandoffToast> fileHandoffToast(FileHandoffOutcome outcome, bool hasFetch, bool isSave,
                                                 const QString &name) {
  switch (outcome) {
    case FileHandoffOutcome::done:
    case FileHandoffOutcome::cancelled:
      return std::nullopt;
    case FileHandoffOutcome::notDownloaded:
      if (!hasFetch)
        return FileHandoffToast{u"This file is on another device. Sign in to get it here"_s,
                                FileHandoffToast::Icon::cloudOff};
      return FileHandoffToast{u"Couldn't download "_s + name + u". Try again when online"_s,
                              FileHandoffToast::Icon::cloudOff};
    case FileHandoffOutcome::blocked:
      return FileHandoffToast{u"Tuvo Notes doesn't open programs. Save a copy to run it"_s,
                              FileHandoffToast::Icon::warning};
    case FileHandoffOutcome::failed:
      return FileHandoffToast{u"Couldn't "_s + (isSave ? u"save "_s : u"open "_s) + name, FileHandoffToast::Icon::none};
  }
  return std::nullopt;
}

// Entries keep this fixed order. Open is left out by the same test that makes openAttachment
// return blocked, so the menu and the action agree; saving is offered for programs too.
QList<FileMenuEntry> fileAttachmentMenuEntries(const FileAttachment &file, bool canMoveUp, bool canMoveDown,
                                               bool canRemove) {
  QList<FileMenuEntry> entries;
  if (!isExecutable(file)) entries.append({u"open"_s, u"Open"_s});
  entries.append({u"save"_s, u"Save a copy…"_s});
  if (canMoveUp) entries.append({u"up"_s, u"Move up"_s});
  if (canMoveDown) entries.append({u"down"_s, u"Move down"_s});
  if (canRemove) entries.append({u"remove"_s, u"Remove"_s});
  return entries;
}

}  // namespace tuvo
