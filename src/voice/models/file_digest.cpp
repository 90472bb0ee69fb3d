#include "voice/models/file_digest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace tuvo {

QFuture<QString> sha256OfFile(const QString &path) {
  return QtConcurrent::run([path]() -> QString {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
      const qint64 n = file.read(buffer.data(), buffer.size());
      if (n < 0) throw std::runtime_error("cannot read " + path.toStdString());
      if (n == 0) break;
      hash.addData(QByteArrayView(buffer.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
  });
}

}  // namespace tuvo
