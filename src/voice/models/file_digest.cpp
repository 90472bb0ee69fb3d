#include "voice/models/file_digest.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace tuvo {

QFuture<QString> sha256OfFile(const QString &path) {
  return QtConcurrent::run([path]() -> QString {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    // libcrypto's SHA-256 uses the processor's SHA instructions: a model of gigabytes is
    // verified in seconds rather than tens of seconds.
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> hash(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1) throw std::runtime_error("no SHA-256");
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
      const qint64 n = file.read(buffer.data(), buffer.size());
      if (n < 0) throw std::runtime_error("cannot read " + path.toStdString());
      if (n == 0) break;
      if (EVP_DigestUpdate(hash.get(), buffer.constData(), size_t(n)) != 1) throw std::runtime_error("SHA-256 failed");
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(hash.get(), digest, &length) != 1) throw std::runtime_error("SHA-256 failed");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
  });
}

}  // namespace tuvo
