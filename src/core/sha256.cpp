/*
 * Wraps libcrypto's digest context for hashing in pieces, in one call or from a file. The context
 * is started on construction and again after each result, so an object can be reused for the next
 * message. A failing libcrypto call throws, while a file that can't be read is reported through
 * the return value.
 */
#include "core/sha256.h"

#include <QFile>

#include <openssl/evp.h>

#include <stdexcept>

namespace tuvo {

namespace {

// Also catches the null that EVP_MD_CTX_new returns when allocation fails.
void startSha256(EVP_MD_CTX *context) {
  if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) throw std::runtime_error("no SHA-256");
}

}  // namespace

void Sha256::ContextFree::operator()(evp_md_ctx_st *context) const { EVP_MD_CTX_free(context); }

Sha256::Sha256() : m_context(EVP_MD_CTX_new()) { startSha256(m_context.get()); }
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;

void Sha256::add(QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  if (EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) != 1)
    throw std::runtime_error("SHA-256 failed");
}

QByteArray Sha256::result() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1) throw std::runtime_error("SHA-256 failed");
  // A finalised context takes no more data until it is initialised again.
  startSha256(m_context.get());
  return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

QByteArray Sha256::hash(QByteArrayView bytes) {
  Sha256 digest;
  digest.add(bytes);
  return digest.result();
}

std::optional<QString> Sha256::fileHex(const QString &path, QString *error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return std::nullopt;
  }
  Sha256 digest;
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    // A short read is fine, as just the n bytes read are hashed; 0 means the end and a negative
    // count an error.
    const qint64 n = file.read(buffer.data(), buffer.size());
    if (n < 0) {
      if (error) *error = file.errorString();
      return std::nullopt;
    }
    if (n == 0) break;
    digest.add(QByteArrayView(buffer.constData(), n));
  }
  return digest.resultHex();
}

}  // namespace tuvo
