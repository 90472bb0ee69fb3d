/*
 * Turns bytes into base32 text in dashed groups and reads such text back into exactly 32 bytes.
 * Both directions move bits through a small buffer, high bits first: formatting takes out 5 at a
 * time, parsing 8. They share one alphabet, so its order must not change, or keys already written
 * down would read as other bytes.
 */
#include "account/crypto/recovery_key.h"

#include "account/crypto/primitives.h"

namespace tuvo::crypto {

namespace {
constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr qsizetype kRecoveryKeySize = 32;

// Expects upper case, which parseRecoveryKey provides. I, L and O are absent from the alphabet and
// read as their look-alike digits; U is absent too and gives -1.
int symbolValue(char16_t c) {
  if (c == u'O')
    return 0;
  if (c == u'I' || c == u'L')
    return 1;
  for (int i = 0; i < 32; ++i) {
    if (c == char16_t(kAlphabet[i]))
      return i;
  }
  return -1;
}
}  // namespace

QString formatRecoveryKey(QByteArrayView bytes) {
  QString out;
  // 32 bytes make 52 symbols and 12 dashes, exactly 64 characters.
  out.reserve(bytes.size() * 2);
  quint32 buffer = 0;
  int bits = 0;
  int symbols = 0;
  auto put = [&](quint32 value) {
    if (symbols > 0 && symbols % 4 == 0)
      out.append(u'-');
    out.append(QLatin1Char(kAlphabet[value & 31]));
    ++symbols;
  };
  for (const char byte : bytes) {
    // Old bits run off the top of the buffer harmlessly, as at most 12 are still wanted.
    buffer = (buffer << 8) | quint8(byte);
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      put(buffer >> bits);
    }
  }
  // Leftover bits are padded with zeros on the right: 32 bytes are 256 bits, so 51 symbols take
  // 255 and the last bit becomes the top bit of symbol 52.
  if (bits > 0)
    put(buffer << (5 - bits));
  return out;
}

std::optional<QByteArray> parseRecoveryKey(QStringView text) {
  const QString upper = text.toString().toUpper();
  QByteArray out;
  // Decoding stops at 33 bytes, so the buffer never has to grow and leave an old copy behind for
  // wipe to miss.
  out.reserve(kRecoveryKeySize + 1);
  quint32 buffer = 0;
  int bits = 0;
  for (const QChar ch : upper) {
    const char16_t c = ch.unicode();
    if (c == u'-' || c == u' ' || c == u'\n' || c == u'\t')
      continue;
    const int value = symbolValue(c);
    // The size test ends an overlong text early instead of decoding all of it.
    if (value < 0 || out.size() > kRecoveryKeySize) {
      wipe(out);
      return std::nullopt;
    }
    buffer = (buffer << 5) | quint32(value);
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.append(char(quint8(buffer >> bits)));
    }
  }
  if (out.size() != kRecoveryKeySize) {
    wipe(out);
    return std::nullopt;
  }
  return out;
}

}  // namespace tuvo::crypto
