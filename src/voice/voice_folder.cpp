/*
 * Finds the private folder for voice work, names new files and checks found ones. No state is
 * kept, so a caller tests the folder result for empty before building a path on it: QDir takes an
 * empty path as the current directory.
 */
#include "voice/voice_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace tuvo {

QString voiceWorkFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (base.isEmpty()) return {};
  const QString path = QDir(base).filePath(QStringLiteral("voice-work"));
  return ensurePrivateFolder(path) ? path : QString();
}

bool isOwnFile(const QString &path) {
  // lstat examines a link itself, so even a link to the user's own file fails S_ISREG.
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
         info.st_uid == ::geteuid();
}

QString uniqueWorkPath(const QString &folder, const QString &prefix, const QString &suffix) {
  // The clock ticks in milliseconds, so names made within one tick differ only by the random
  // number.
  const QString name = QStringLiteral("%1%2-%3-%4%5")
                           .arg(prefix)
                           .arg(QCoreApplication::applicationPid())
                           .arg(QDateTime::currentMSecsSinceEpoch() * 1000)
                           .arg(QRandomGenerator::global()->generate())
                           .arg(suffix);
  return QDir(folder).filePath(name);
}

}  // namespace tuvo
