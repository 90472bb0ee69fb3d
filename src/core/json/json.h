#pragma once

// The JSON codec: values with ordered keys and int64 apart from double, a compact encoder
// whose text is stable byte for byte, and a strict parser.
#include "core/json/json_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace tuvo::json {

// Nesting deeper than this is refused by the parser and the encoder alike, so what we
// write we can read back.
inline constexpr int kMaxDepth = 512;

class ParseError : public std::exception {
public:
  ParseError(QString message, qsizetype offset);
  [[nodiscard]] const QString &message() const noexcept { return m_message; }
  // UTF-16 units into the text for parse(), bytes for parseUtf8().
  [[nodiscard]] qsizetype offset() const noexcept { return m_offset; }
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  QString m_message;
  qsizetype m_offset;
  std::string m_what;
};

// Thrown by the encoder for values JSON cannot hold (NaN, infinities, nesting past kMaxDepth).
class EncodeError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// Compact text: no white space, keys in order, integers as decimals, doubles in their
// shortest round-trip form with ".0" when integral, lone surrogates as \udxxx escapes.
[[nodiscard]] QString encode(const Value &value);
[[nodiscard]] QByteArray encodeUtf8(const Value &value);
// The same text handed to `sink` in pieces of about `pieceBytes`, in order, for a writer that
// need not hold a large text whole.
void encodeUtf8(const Value &value, qsizetype pieceBytes, const std::function<void(QByteArrayView)> &sink);

// Strict RFC 8259 text; lone surrogates (raw or escaped) are kept. Duplicate keys: the last
// value wins at the place of the first. Throws ParseError.
[[nodiscard]] Value parse(QStringView text);

// For a file whose every readable part counts: a reader that must not let one bad value
// cost the rest.
struct ParseOptions {
  // A repeated key keeps the first value; a later one is left out and counted.
  bool keepFirstKey = false;
  // A value that nests past kMaxDepth is left out with the outermost member (or element)
  // of the document that holds it, and counted, instead of failing the whole text. What is
  // left out is only scanned for its end.
  bool leaveOutTooDeep = false;
};
struct ParseReport {
  qsizetype duplicateKeys = 0;
  qsizetype tooDeep = 0;
  QString firstDuplicateKey;
  [[nodiscard]] bool clean() const { return duplicateKeys == 0 && tooDeep == 0; }
  // One line for a log, empty when clean.
  [[nodiscard]] QString describe() const;
};
[[nodiscard]] Value parse(QStringView text, const ParseOptions &options, ParseReport &report);
// Refuses ill-formed UTF-8 before parsing; offsets count bytes.
[[nodiscard]] Value parseUtf8(QByteArrayView bytes);
[[nodiscard]] Value parseUtf8(QByteArrayView bytes, const ParseOptions &options, ParseReport &report);

}  // namespace tuvo::json
