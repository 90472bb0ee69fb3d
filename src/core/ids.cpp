/*
 * Makes UUID text from 16 random bytes, and checks such text by its length, dashes and hex digits
 * alone.
 */
#include "core/ids.h"

#include <QRandomGenerator>

#include <array>

namespace tuvo {

QString newUuidV4() {
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  std::array<unsigned char, 16> bytes{};
  for (size_t i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(words[i / 4] >> ((i % 4) * 8));
  // The top four bits of byte 6 become 0100 and the top two of byte 8 become 10: 0xFF turns into
  // 0x4F and 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);

  static constexpr char kHex[] = "0123456789abcdef";
  QString out;
  out.reserve(36);
  for (size_t i = 0; i < 16; ++i) {
    // Dashes before these bytes land at text positions 8, 13, 18 and 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += QLatin1Char('-');
    out += QLatin1Char(kHex[bytes[i] >> 4]);
    out += QLatin1Char(kHex[bytes[i] & 0x0F]);
  }
  return out;
}

bool isUuidText(const QString &text) {
  if (text.size() != 36) return false;
  for (qsizetype i = 0; i < 36; ++i) {
    const char16_t c = text.at(i).unicode();
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash) {
      if (c != u'-') return false;
    } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace tuvo
