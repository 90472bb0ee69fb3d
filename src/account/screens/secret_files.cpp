/*
 * Makes passphrases from random bytes and saves secrets as text files, going from the save dialog
 * to a part file and then to the chosen path.
 */
#include "account/screens/secret_files.h"

#include "account/crypto/primitives.h"
#include "account/crypto/recovery_key.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tuvo::accountui {

QString generatePassphrase(int byteCount) {
  QByteArray bytes = crypto::randomBytes(byteCount);
  const QString text = crypto::formatRecoveryKey(bytes);
  // Overwrites the raw bytes before their memory is released; the returned text still carries the
  // secret.
  bytes.fill('\0');
  return text;
}

void writeSecretFile(const QString &path, const QString &text) {
  const QString part = path + QStringLiteral(".part");
  // A leftover part file would make the `NewOnly` open below fail.
  QFile::remove(part);
  QFile file(part);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw std::runtime_error(file.errorString().toStdString());
  QByteArray bytes = text.toUtf8();
  // Flushing here brings out a buffered write error while the old file is still untouched.
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  bytes.fill('\0');
  if (!written) {
    const std::string why = file.errorString().toStdString();
    file.close();
    QFile::remove(part);
    throw std::runtime_error(why);
  }
  file.close();
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
    // Read first, since removing the part file can change `errno`.
    const std::string why = std::strerror(errno);
    QFile::remove(part);
    throw std::runtime_error(why);
  }
}

FileExportOutcome saveTextFile(SaveFileChooser &chooser, const QString &suggestedName, const QString &text) {
  const QList<SaveFileType> types{{QStringLiteral("Text file"), {QStringLiteral("text/plain")}, {QStringLiteral("txt")}}};
  return saveFileAs(chooser, suggestedName, types, [text](const QString &path) { writeSecretFile(path, text); });
}

}  // namespace tuvo::accountui
