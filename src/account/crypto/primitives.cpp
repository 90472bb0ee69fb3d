/*
 * Wraps libsodium and libargon2 so that the rest of the code passes Qt byte arrays instead of raw
 * pointers and lengths. The functions built on libsodium initialise it first, either directly or
 * through a helper such as Hmac or randomBytes. Encryption, key agreement and signing keys check
 * sizes and throw, while the decrypting functions report a bad size just like a failed tag.
 * Temporary secrets such as MAC states, HKDF blocks and key seeds are zeroed after use.
 */
#include "account/crypto/primitives.h"

#include "account/crypto/crypto_error.h"

#include <argon2.h>
#include <sodium.h>

#include <array>
#include <mutex>

namespace tuvo::crypto {
namespace {

const unsigned char *bytes(QByteArrayView view) {
  return reinterpret_cast<const unsigned char *>(view.data());
}

// The non-const data() detaches a shared array, so writing through this pointer cannot alter
// another copy.
unsigned char *bytes(QByteArray &array) {
  return reinterpret_cast<unsigned char *>(array.data());
}

// The argument's name and actual size go into the error, so a caller can tell which input was
// wrong.
void requireSize(QByteArrayView value, qsizetype size, const char *name) {
  if (value.size() != size)
    throw CryptoError(CryptoErrorKind::InvalidArgument,
                      QStringLiteral("expected %1 bytes").arg(size), QString::fromLatin1(name),
                      value.size());
}

// One MAC computation: construct with the key, add the message in any number of pieces, then
// finish once. The state depends on the key, so it is zeroed on destruction, and copying is
// disabled to keep it in one place.
class Hmac {
public:
  explicit Hmac(QByteArrayView key) {
    ensureSodium();
    crypto_auth_hmacsha256_init(&m_state, bytes(key), size_t(key.size()));
  }
  ~Hmac() { sodium_memzero(&m_state, sizeof m_state); }
  Hmac(const Hmac &) = delete;
  Hmac &operator=(const Hmac &) = delete;

  void add(QByteArrayView data) { crypto_auth_hmacsha256_update(&m_state, bytes(data), size_t(data.size())); }
  void finish(unsigned char *out) { crypto_auth_hmacsha256_final(&m_state, out); }

private:
  crypto_auth_hmacsha256_state m_state{};
};

}  // namespace

void ensureSodium() {
  static std::once_flag once;
  // If the callback throws, call_once leaves the flag unset, so the next caller tries the
  // initialisation again.
  std::call_once(once, [] {
    if (sodium_init() < 0)
      throw CryptoError(CryptoErrorKind::Facility, QStringLiteral("libsodium did not initialise"));
  });
}

QByteArray randomBytes(qsizetype count) {
  ensureSodium();
  // Skipping the zero fill is fine because randombytes_buf overwrites the full length.
  QByteArray out(count, Qt::Uninitialized);
  randombytes_buf(out.data(), size_t(count));
  return out;
}

QByteArray sha256(QByteArrayView data) {
  ensureSodium();
  QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
  crypto_hash_sha256(bytes(out), bytes(data), quint64(data.size()));
  return out;
}

QByteArray hmacSha256(QByteArrayView key, QByteArrayView message) {
  Hmac mac(key);
  mac.add(message);
  QByteArray out(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
  mac.finish(bytes(out));
  return out;
}

// Extracts a fixed-size key from the input, then expands it block by block, each block hashing the
// previous one, the info and a counter. A length of 0 skips the loop and gives an empty array.
QByteArray hkdfSha256(QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info, qsizetype length) {
  constexpr qsizetype kHash = crypto_auth_hmacsha256_BYTES;
  if (length < 0 || length > 255 * kHash)
    throw CryptoError(CryptoErrorKind::InvalidArgument, QStringLiteral("HKDF length out of range"),
                      QStringLiteral("length"), length);
  // An absent salt is HashLen zeros (RFC 5869 2.2).
  const std::array<unsigned char, kHash> zeroSalt{};
  const QByteArrayView saltOrZeros =
      salt.isEmpty() ? QByteArrayView(zeroSalt.data(), kHash) : salt;
  std::array<unsigned char, kHash> prk{};
  {
    Hmac extract(saltOrZeros);
    extract.add(inputKey);
    extract.finish(prk.data());
  }
  QByteArray out(length, Qt::Uninitialized);
  std::array<unsigned char, kHash> block{};
  qsizetype produced = 0;
  // The one-byte counter is the reason for the length limit: 255 blocks of 32 bytes make 8160, and
  // the loop ends before a wrapped counter could be used.
  for (unsigned char counter = 1; produced < length; ++counter) {
    Hmac expand(QByteArrayView(prk.data(), kHash));
    // The first block has no predecessor, so it hashes only the info and the counter.
    if (counter > 1)
      expand.add(QByteArrayView(block.data(), kHash));
    expand.add(info);
    expand.add(QByteArrayView(&counter, 1));
    expand.finish(block.data());
    // The last block may be used in part: a length of 42 takes 32 bytes from the first block and
    // 10 from the second.
    const qsizetype take = std::min(kHash, length - produced);
    std::copy_n(block.begin(), take, out.begin() + produced);
    produced += take;
  }
  sodium_memzero(prk.data(), prk.size());
  sodium_memzero(block.data(), block.size());
  return out;
}

QByteArray aeadEncrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext) {
  ensureSodium();
  requireSize(key, kKeySize, "key");
  requireSize(nonce, kNonceSize, "nonce");
  // The tag follows the ciphertext, so 100 bytes of plaintext need 116 bytes of output.
  QByteArray out(plaintext.size() + kTagSize, Qt::Uninitialized);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(bytes(out), &written, bytes(plaintext),
                                             quint64(plaintext.size()), nullptr, 0, nullptr,
                                             bytes(nonce), bytes(key));
  out.truncate(qsizetype(written));
  return out;
}

// The length counts plaintext only, yet the call writes 16 bytes beyond it, so the caller's buffer
// must hold length + 16.
void aeadEncryptInPlace(QByteArrayView key, QByteArrayView nonce, char *data, qsizetype length) {
  ensureSodium();
  requireSize(key, kKeySize, "key");
  requireSize(nonce, kNonceSize, "nonce");
  auto *buffer = reinterpret_cast<unsigned char *>(data);
  crypto_aead_xchacha20poly1305_ietf_encrypt(buffer, nullptr, buffer, quint64(length), nullptr, 0, nullptr,
                                             bytes(nonce), bytes(key));
}

// Here the length includes the tag, unlike in aeadEncryptInPlace: what was encrypted with length
// 100 is opened with 116.
bool aeadDecryptInPlace(QByteArrayView key, QByteArrayView nonce, char *data, qsizetype length) {
  ensureSodium();
  if (key.size() != kKeySize || nonce.size() != kNonceSize || length < kTagSize) return false;
  auto *buffer = reinterpret_cast<unsigned char *>(data);
  return crypto_aead_xchacha20poly1305_ietf_decrypt(buffer, nullptr, nullptr, buffer, quint64(length), nullptr, 0,
                                                    bytes(nonce), bytes(key)) == 0;
}

std::optional<QByteArray> aeadDecrypt(QByteArrayView key, QByteArrayView nonce,
                                      QByteArrayView ciphertextAndTag) {
  ensureSodium();
  // The size test must precede the subtraction below, which would otherwise give a negative output
  // size. Exactly 16 bytes is valid and opens to an empty plaintext.
  if (key.size() != kKeySize || nonce.size() != kNonceSize || ciphertextAndTag.size() < kTagSize)
    return std::nullopt;
  QByteArray out(ciphertextAndTag.size() - kTagSize, Qt::Uninitialized);
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(bytes(out), &written, nullptr, bytes(ciphertextAndTag),
                                                 quint64(ciphertextAndTag.size()), nullptr, 0,
                                                 bytes(nonce), bytes(key)) != 0)
    return std::nullopt;
  out.truncate(qsizetype(written));
  return out;
}

QByteArray clampX25519(QByteArrayView scalar) {
  requireSize(scalar, kKeySize, "privateKey");
  QByteArray out = scalar.toByteArray();
  // Clearing the low three bits makes the scalar a multiple of 8, the curve's cofactor.
  out[0] = char(quint8(out[0]) & 248);
  // Clears the top bit and sets the one below it: 0xff becomes 0x7f, and 0x00 becomes 0x40.
  out[31] = char((quint8(out[31]) & 127) | 64);
  return out;
}

X25519KeyPair x25519KeyPair(QByteArrayView privateKey) {
  ensureSodium();
  // The private half is stored clamped and the public half is computed from that stored value, so
  // the two match. Clamping again changes nothing, so rebuilding from a stored key gives the same
  // pair.
  X25519KeyPair pair{clampX25519(privateKey), QByteArray(kKeySize, Qt::Uninitialized)};
  crypto_scalarmult_base(bytes(pair.publicKey), bytes(pair.privateKey));
  return pair;
}

X25519KeyPair newX25519KeyPair() {
  QByteArray seed = randomBytes(kKeySize);
  X25519KeyPair pair = x25519KeyPair(seed);
  wipe(seed);
  return pair;
}

QByteArray x25519SharedSecret(QByteArrayView privateKey, QByteArrayView peerPublic) {
  ensureSodium();
  requireSize(privateKey, kKeySize, "privateKey");
  requireSize(peerPublic, kKeySize, "publicKey");
  QByteArray out(kKeySize, Qt::Uninitialized);
  // libsodium reports failure when the shared value is all zeros; throwing keeps such a value from
  // being used as a secret.
  if (crypto_scalarmult(bytes(out), bytes(privateKey), bytes(peerPublic)) != 0)
    throw CryptoError(CryptoErrorKind::Facility, QStringLiteral("X25519 gave a low-order result"));
  return out;
}

QByteArray ed25519PublicKey(QByteArrayView seed) {
  ensureSodium();
  requireSize(seed, kKeySize, "seed");
  QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
  // libsodium insists on writing the expanded secret key too. Only the public half is wanted, so
  // this one lives on the stack and is zeroed at once.
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
  crypto_sign_seed_keypair(bytes(publicKey), secret.data(), bytes(seed));
  sodium_memzero(secret.data(), secret.size());
  return publicKey;
}

QByteArray argon2id(QByteArrayView password, QByteArrayView salt, Argon2Params params) {
  QByteArray out(kKeySize, Qt::Uninitialized);
  // The raw variant writes just the hash bytes, without the encoded text form that carries the
  // parameters, so the caller has to keep the salt and costs to derive the key again.
  const int status = argon2id_hash_raw(params.iterations, params.memoryKiB, params.lanes,
                                       password.data(), size_t(password.size()), salt.data(),
                                       size_t(salt.size()), out.data(), size_t(out.size()));
  if (status != ARGON2_OK)
    throw CryptoError(CryptoErrorKind::Facility,
                      QStringLiteral("Argon2id failed: %1").arg(QString::fromLatin1(argon2_error_message(status))));
  return out;
}

bool constantTimeEquals(QByteArrayView a, QByteArrayView b) {
  ensureSodium();
  // Lengths are compared openly and may return early; only the contents get the constant-time
  // comparison.
  if (a.size() != b.size())
    return false;
  return a.isEmpty() || sodium_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

void wipe(QByteArray &bytesToWipe) {
  if (!bytesToWipe.isEmpty())
    sodium_memzero(bytesToWipe.data(), size_t(bytesToWipe.size()));
}

QByteArray concatBytes(QByteArrayView a, QByteArrayView b) {
  QByteArray out;
  // Reserving the total first lets both appends fit in a single allocation.
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

}  // namespace tuvo::crypto
