#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

// One thin layer over libsodium and libargon2. Every byte string is a QByteArray;
// keys are 32 bytes. Functions that compute with a key throw CryptoError on a wrong
// size; the openers give nothing instead.
namespace tuvo::crypto {

inline constexpr qsizetype kKeySize = 32;
inline constexpr qsizetype kNonceSize = 24;
inline constexpr qsizetype kTagSize = 16;

// sodium_init, once per process; every function here calls it.
void ensureSodium();

[[nodiscard]] QByteArray randomBytes(qsizetype count);

[[nodiscard]] QByteArray sha256(QByteArrayView data);
[[nodiscard]] QByteArray hmacSha256(QByteArrayView key, QByteArrayView message);
// RFC 5869 with HMAC-SHA256; length at most 255 * 32.
[[nodiscard]] QByteArray hkdfSha256(QByteArrayView inputKey, QByteArrayView salt,
                                    QByteArrayView info, qsizetype length);

// XChaCha20-Poly1305 without associated data; the result is ciphertext followed by the tag.
[[nodiscard]] QByteArray aeadEncrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext);
// The same in place for large buffers: `data` holds `length` plaintext bytes and room for the
// tag after them, and ends as ciphertext and tag.
void aeadEncryptInPlace(QByteArrayView key, QByteArrayView nonce, char *data, qsizetype length);
// Ciphertext and tag in `data` become the plaintext (length minus the tag); false when it
// does not open, with `data` then unspecified.
[[nodiscard]] bool aeadDecryptInPlace(QByteArrayView key, QByteArrayView nonce, char *data, qsizetype length);
// Nothing for a wrong tag, key or nonce size, or a ciphertext shorter than the tag.
[[nodiscard]] std::optional<QByteArray> aeadDecrypt(QByteArrayView key, QByteArrayView nonce,
                                                    QByteArrayView ciphertextAndTag);

struct X25519KeyPair {
  QByteArray privateKey;  // clamped
  QByteArray publicKey;
};
[[nodiscard]] QByteArray clampX25519(QByteArrayView scalar);
// From 32 bytes (random for a new pair, a stored private key to rebuild one).
[[nodiscard]] X25519KeyPair x25519KeyPair(QByteArrayView privateKey);
[[nodiscard]] X25519KeyPair newX25519KeyPair();
// Throws for a peer key whose product is all zeros (a low-order point).
[[nodiscard]] QByteArray x25519SharedSecret(QByteArrayView privateKey, QByteArrayView peerPublic);

// The Ed25519 public key of an RFC 8032 seed.
[[nodiscard]] QByteArray ed25519PublicKey(QByteArrayView seed);

struct Argon2Params {
  std::uint32_t memoryKiB = 0;
  std::uint32_t iterations = 0;
  std::uint32_t lanes = 0;
};
// Argon2id (RFC 9106), 32-byte output, no secret and no associated data. Throws when
// libargon2 refuses the parameters (a salt under 8 bytes, memory under 8 KiB per lane).
[[nodiscard]] QByteArray argon2id(QByteArrayView password, QByteArrayView salt, Argon2Params params);

// Every byte compared, whatever the first difference; false for different lengths.
[[nodiscard]] bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

// Zeros a buffer this code owns; a shared buffer is detached first, so only this copy goes.
void wipe(QByteArray &bytes);

[[nodiscard]] QByteArray concatBytes(QByteArrayView a, QByteArrayView b);

}  // namespace tuvo::crypto
