/*
 * Converts between JSON values and the bytes and times that key records hold, and carries fields
 * this program does not know from a record read to the same record written. The readers return
 * nothing for a wrong type or form instead of throwing. A record's fromJson collects extra fields
 * with unknownFields, and its toJson puts them back with appendFields.
 */
#include "account/crypto/record_json.h"

#include "core/text/text.h"

#include <algorithm>

namespace tuvo::crypto::recordjson {

std::optional<QByteArray> decodeBase64(const json::Value &value) {
  if (!value.isString())
    return std::nullopt;
  const QStringView text = value.stringView();
  // Padded standard base64 only: URL-safe letters, blanks and missing padding are refused.
  if (text.size() % 4 != 0)
    return std::nullopt;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // "=" passes at any position here; padding in the middle, as in "AAAA==AA", is left for the
    // strict decode below to refuse.
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                    u == '+' || u == '/' || u == '=';
    if (!ok)
      return std::nullopt;
  }
  auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!result)
    return std::nullopt;
  return std::move(*result);
}

// For fields of fixed length, such as nonces and public keys, so that callers need no size check
// of their own.
std::optional<QByteArray> decodeBase64(const json::Value &value, qsizetype exactSize) {
  auto bytes = decodeBase64(value);
  if (!bytes || bytes->size() != exactSize)
    return std::nullopt;
  return bytes;
}

QString encodeBase64(const QByteArray &bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

std::optional<QDateTime> readTime(const json::Value &value) {
  if (!value.isString())
    return std::nullopt;
  const QString text = value.toString().trimmed();
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid())
    return std::nullopt;
  // An offset in the text is applied: 12:00:00+02:00 becomes 10:00:00 UTC.
  return time.toUTC();
}

QString writeTime(const QDateTime &time) {
  return time.toUTC().toString(Qt::ISODateWithMs);
}

// An empty text has no character to test and so counts as blank.
bool hasNonBlank(const QString &text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return !text::isWhiteSpace(c.unicode()); });
}

json::Object unknownFields(const json::Object &object, std::initializer_list<QStringView> known) {
  json::Object out;
  for (const auto &[key, value] : object) {
    // Names are compared case-sensitively, so "V" is unknown even when "v" is known.
    if (std::find(known.begin(), known.end(), QStringView(key)) == known.end())
      out.insert(key, value);
  }
  return out;
}

void appendFields(json::Object &to, const json::Object &fields) {
  for (const auto &[key, value] : fields) {
    // A key already present wins, so a carried-over field can't replace one the writer has just
    // set.
    if (!to.contains(key))
      to.insert(key, value);
  }
}

}  // namespace tuvo::crypto::recordjson
