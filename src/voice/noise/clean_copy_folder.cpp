/*
 * Builds the paths of an attachment's clean copy and pieces folder, and deletes old entries that
 * no note needs any more. Both path builders check the hash before it becomes part of a file name.
 * The sweep works on its own copies of the folder path and the keep set, so it does not depend on
 * the object once started. A failed delete is logged and ends the sweep early, with the bytes
 * freed so far still returned.
 */
#include "voice/noise/clean_copy_folder.h"

#include "core/log.h"
#include "voice/noise/noise_types.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace tuvo {

namespace {

void requireAttachmentHash(const QString &hash) {
  if (!isAttachmentHash(hash)) throw std::invalid_argument("hash");
}

// A modification time in the future gives negative seconds and so counts as young; an entry
// exactly 600 seconds old no longer does.
bool isYoungEntry(const QFileInfo &info, const QDateTime &now) {
  return info.lastModified().secsTo(now) < CleanCopyFolder::kYoungSeconds;
}

}  // namespace

CleanCopyFolder::CleanCopyFolder(const QString &supportFolder) : m_path(supportFolder + u"/voice-clean"_qs) {}

QString CleanCopyFolder::cleanCopyOf(const QString &hash) const {
  requireAttachmentHash(hash);
  return m_path + u'/' + hash + u".m4a"_qs;
}

QString CleanCopyFolder::piecesFolderOf(const QString &hash) const {
  requireAttachmentHash(hash);
  return m_path + u'/' + hash + u".pieces"_qs;
}

QFuture<qint64> CleanCopyFolder::sweep(const QSet<QString> &keep) const {
  return QtConcurrent::run([folder = m_path, keep] { return sweepNow(folder, keep); });
}

qint64 CleanCopyFolder::sweepNow(const QString &folder, const QSet<QString> &keep) {
  qint64 freed = 0;
  try {
    const QDir dir(folder);
    if (!dir.exists()) return 0;
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
      const QString name = entry.fileName();
      // The text before the first dot: "ab12.m4a" and "ab12.pieces" both give "ab12".
      const QString hash = name.section(u'.', 0, 0);
      // isDir() follows links, so a link to a folder is sent to the branch below, where only the
      // link itself is removed.
      if (entry.isDir() && !entry.isSymLink()) {
        if (keep.contains(hash) || isYoungEntry(entry, now)) continue;
        qint64 size = 0;
        QDirIterator it(entry.filePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) size += QFileInfo(it.next()).size();
        if (!QDir(entry.filePath()).removeRecursively())
          throw std::runtime_error("could not delete " + entry.filePath().toStdString());
        freed += size;
      } else if (entry.isFile() || entry.isSymLink()) {
        // Only the exact copy name is protected by its hash: "ab12.m4a.tmp" goes once it is old,
        // even when "ab12" is kept.
        if (name == hash + u".m4a"_qs && keep.contains(hash)) continue;
        if (isYoungEntry(entry, now)) continue;
        // size() of a link is that of its target, which stays on disk.
        const qint64 size = entry.isSymLink() ? 0 : entry.size();
        if (!QFile::remove(entry.filePath()))
          throw std::runtime_error("could not delete " + entry.filePath().toStdString());
        freed += size;
      }
    }
  } catch (const std::exception &e) {
    logFailure(u"clean copy sweep failed: "_qs, e);
  }
  return freed;
}

}  // namespace tuvo
