/*
 * Hashes the file on Qt's global thread pool; a failed read throws there, and the future hands
 * that exception to whoever takes its result.
 */
#include "voice/models/file_digest.h"

#include "core/sha256.h"

#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace tuvo {

QFuture<QString> sha256OfFile(const QString &path) {
  return QtConcurrent::run([path]() -> QString {
    QString error;
    std::optional<QString> hex = Sha256::fileHex(path, &error);
    if (!hex) throw std::runtime_error("cannot read " + path.toStdString() + ": " + error.toStdString());
    return *hex;
  });
}

}  // namespace tuvo
