#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

struct evp_md_ctx_st;

namespace tuvo {

// SHA-256 through libcrypto, which uses the processor's SHA instructions: several times
// faster than a portable implementation on the sizes we hash (photos, recordings, models).
class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(Sha256 &&) noexcept;
  Sha256 &operator=(Sha256 &&) noexcept;

  void add(QByteArrayView bytes);
  // The 32-byte digest; the hash then starts over.
  [[nodiscard]] QByteArray result();
  [[nodiscard]] QString resultHex() { return QString::fromLatin1(result().toHex()); }

  [[nodiscard]] static QByteArray hash(QByteArrayView bytes);
  [[nodiscard]] static QString hex(QByteArrayView bytes) { return QString::fromLatin1(hash(bytes).toHex()); }
  // The hex digest of a file's bytes, read in pieces; none when it cannot be opened or read
  // to its end, with the reason in `error`.
  [[nodiscard]] static std::optional<QString> fileHex(const QString &path, QString *error = nullptr);

private:
  struct ContextFree {
    void operator()(evp_md_ctx_st *context) const;
  };
  std::unique_ptr<evp_md_ctx_st, ContextFree> m_context;
};

}  // namespace tuvo
