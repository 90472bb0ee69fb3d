#include "core/json/json.h"
#include "core/json/json_object_data.h"
#include "core/json/json_scan.h"

#include <double-conversion/double-conversion.h>

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tuvo::json {

// Hands a finished ObjectData to an Object without copying.
class ObjectBuilder {
public:
  static Object adopt(ObjectData *data) {
    Object o;
    o.d = data;
    return o;
  }
};

namespace {

const double_conversion::StringToDoubleConverter kToDouble(double_conversion::StringToDoubleConverter::NO_FLAGS, 0.0,
                                                           std::nan(""), nullptr, nullptr);

// Keys and short values repeat across a document ("id", "body", "bold", ...): sharing one
// QString for each saves an allocation and a copy each time. Keyed by the text's own units
// (UTF-16, or UTF-8 bytes).
template <typename Char>
class ShortStringCache {
public:
  static constexpr qsizetype kMaxLength = 24;

  // `ascii`: the bytes hold no multi-byte sequence (UTF-8 only).
  QString get(const Char *s, qsizetype n, bool ascii) {
    size_t h = static_cast<size_t>(n) * 0x9E3779B9u;
    for (qsizetype i = 0; i < n; ++i) h = (h ^ static_cast<std::make_unsigned_t<Char>>(s[i])) * 0x100000001B3ull;
    Slot &slot = m_slots[(h >> 20) % m_slots.size()];
    if constexpr (sizeof(Char) == 2) {
      if (slot.value.size() != n || std::memcmp(slot.value.utf16(), s, static_cast<size_t>(n) * sizeof(Char)) != 0) {
        slot.value = QString(reinterpret_cast<const QChar *>(s), n);
      }
    } else {
      if (slot.length != n || std::memcmp(slot.key.data(), s, static_cast<size_t>(n)) != 0) {
        slot.value = ascii ? QString::fromLatin1(s, n) : QString::fromUtf8(s, n);
        std::memcpy(slot.key.data(), s, static_cast<size_t>(n));
        slot.length = n;
      }
    }
    return slot.value;
  }

private:
  struct Slot {
    QString value;
    // UTF-8 only: the bytes `value` was made from (UTF-16 compares `value` itself).
    std::array<char, kMaxLength> key{};
    qsizetype length = -1;
  };
  std::array<Slot, 512> m_slots;
};

QString unitName(char16_t c) {
  return QStringLiteral("U+") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
}

// Bytes of the sequence a lead byte starts, in UTF-8 the parser was given checked.
int sequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The code point of the checked sequence at p.
char32_t codePointAt(const char *p) {
  const auto b = [p](int i) { return static_cast<unsigned char>(p[i]); };
  switch (sequenceLength(b(0))) {
    case 1:
      return b(0);
    case 2:
      return (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) | (char32_t(b(2) & 0x3F) << 6) |
             (b(3) & 0x3F);
  }
}

// The first byte in [p, end) that is a control, a quote or a backslash: in checked UTF-8 none
// lies inside a multi-byte sequence, so those pass whole. `ascii` is cleared when one passed.
const char *skipStringBytes(const char *p, const char *end, bool &ascii) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i minusOne = _mm_set1_epi8(-1);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Signed bytes: a control is one from 0 to 0x1F; 0x80 and above are negative.
    const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(v, minusOne), _mm_cmplt_epi8(v, space));
    const __m128i hit = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    const auto mask = unsigned(_mm_movemask_epi8(hit));
    const auto high = unsigned(_mm_movemask_epi8(v));
    if (mask != 0) {
      if ((high & ((mask & (0u - mask)) - 1)) != 0) ascii = false;
      return p + __builtin_ctz(mask);
    }
    if (high != 0) ascii = false;
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '"' || c == '\\') break;
    if (c >= 0x80) ascii = false;
  }
  return p;
}

// The units of checked UTF-8 [p, end) added to out.
void appendUnits(std::u16string &out, const char *p, const char *end) {
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(end - p));  // never more units than bytes
  char16_t *dst = out.data() + at;
  while (p < end) {
#if defined(__SSE2__)
    if (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
      if (_mm_movemask_epi8(v) == 0) {
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(v, zero));
        p += 16;
        dst += 16;
        continue;
      }
    }
#endif
    const auto b = [p](int i) { return char32_t(static_cast<unsigned char>(p[i])); };
    const char32_t lead = b(0);
    if (lead < 0x80) {
      *dst++ = char16_t(lead);
      ++p;
    } else if (lead < 0xE0) {
      *dst++ = char16_t(((lead & 0x1F) << 6) | (b(1) & 0x3F));
      p += 2;
    } else if (lead < 0xF0) {
      *dst++ = char16_t(((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
      p += 3;
    } else {
      const char32_t cp = ((lead & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
      *dst++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
      *dst++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      p += 4;
    }
  }
  out.resize(static_cast<size_t>(dst - out.data()));
}
void appendUnits(std::u16string &out, const char16_t *p, const char16_t *end) {
  out.append(p, end);
}

struct Frame {
  bool isObject;
  size_t firstValue;
  size_t firstKey;
};

// Over UTF-16, or over UTF-8 already checked to be well-formed (offsets then count bytes).
template <typename Char>
class Parser {
public:
  Parser(const Char *text, qsizetype size, ParseOptions options = {}, ParseReport *report = nullptr)
      : m_begin(text), m_p(text), m_end(text + size), m_options(options), m_report(report) {}

  Value run() {
    skipSpace();
    if (m_p == m_end) fail(QStringLiteral("empty text"));
    m_values.reserve(64);
    for (;;) {
      parseValueStart();
      if (!afterValue()) break;
    }
    skipSpace();
    if (m_p != m_end) fail(QStringLiteral("unexpected text after the value"));
    return std::move(m_values.back());
  }

private:
  [[noreturn]] void fail(const QString &message) const { throw ParseError(message, m_p - m_begin); }
  [[noreturn]] void failAt(const Char *at, const QString &message) const { throw ParseError(message, at - m_begin); }

  [[noreturn]] void unexpected(const char *expectation) const {
    if (m_p == m_end) fail(QStringLiteral("unexpected end of text, expected %1").arg(QLatin1String(expectation)));
    const char16_t c = unitAt(m_p);
    const QString shown = c >= 0x20 && c < 0x7F ? QStringLiteral("'%1'").arg(QChar(c)) : unitName(c);
    fail(QStringLiteral("unexpected character %1, expected %2").arg(shown, QLatin1String(expectation)));
  }

  // The (first) UTF-16 unit of the character at p, as messages name it.
  static char16_t unitAt(const Char *p) {
    if constexpr (sizeof(Char) == 2) {
      return *p;
    } else {
      const char32_t cp = codePointAt(p);
      return cp >= 0x10000 ? char16_t(0xD800 + ((cp - 0x10000) >> 10)) : char16_t(cp);
    }
  }

  static const Char *skipText(const Char *p, const Char *end, bool &ascii) {
    if constexpr (sizeof(Char) == 2) {
      (void)ascii;
      return scan::skipPlain<0>(p, end);
    } else {
      return skipStringBytes(p, end, ascii);
    }
  }

  void skipSpace() {
    while (m_p < m_end && (*m_p == u' ' || *m_p == u'\n' || *m_p == u'\r' || *m_p == u'\t')) ++m_p;
  }

  // Parses a scalar, or opens a container and leaves the parser expecting its first member.
  void parseValueStart() {
    for (;;) {
      if (m_p == m_end) unexpected("a value");
      switch (*m_p) {
        case u'{':
          if (leaveOutIfTooDeep()) return;
          openFrame(true);
          skipSpace();
          if (m_p < m_end && *m_p == u'}') {
            ++m_p;
            closeFrame();
            return;
          }
          parseKey();
          continue;
        case u'[':
          if (leaveOutIfTooDeep()) return;
          openFrame(false);
          skipSpace();
          if (m_p < m_end && *m_p == u']') {
            ++m_p;
            closeFrame();
            return;
          }
          continue;
        case u'"': {
          ++m_p;
          m_values.emplace_back(parseString());
          return;
        }
        case u't':
          literal("true", 4);
          m_values.emplace_back(true);
          return;
        case u'f':
          literal("false", 5);
          m_values.emplace_back(false);
          return;
        case u'n':
          literal("null", 4);
          m_values.emplace_back();
          return;
        default:
          if (*m_p == u'-' || (*m_p >= u'0' && *m_p <= u'9')) {
            parseNumber();
            return;
          }
          unexpected("a value");
      }
    }
  }

  // After a complete value: closes finished containers, then returns true when another
  // value follows (after ',') and false when the document's value is complete.
  bool afterValue() {
    while (!m_frames.empty()) {
      skipSpace();
      const bool isObject = m_frames.back().isObject;
      if (m_p < m_end && *m_p == u',') {
        ++m_p;
        skipSpace();
        if (isObject) parseKey();
        return true;
      }
      if (m_p < m_end && *m_p == (isObject ? u'}' : u']')) {
        ++m_p;
        closeFrame();
        continue;
      }
      unexpected(isObject ? "',' or '}'" : "',' or ']'");
    }
    return false;
  }

  void parseKey() {
    if (m_p == m_end || *m_p != u'"') unexpected("a string key");
    ++m_p;
    m_keys.push_back(parseString());
    skipSpace();
    if (m_p == m_end || *m_p != u':') unexpected("':' after the key");
    ++m_p;
    skipSpace();
  }

  // A container that would nest too deep takes the whole outermost member (or element) that
  // holds it along: a stub cut at the limit would read as data.
  bool leaveOutIfTooDeep() {
    if (!m_options.leaveOutTooDeep || m_frames.size() < static_cast<size_t>(kMaxDepth)) return false;
    std::u16string closers;
    for (size_t i = 1; i < m_frames.size(); ++i) closers.push_back(m_frames[i].isObject ? u'}' : u']');
    skipPast(std::move(closers));
    const Frame outermost = m_frames[1];
    m_frames.resize(1);
    m_values.resize(outermost.firstValue);
    m_keys.resize(outermost.firstKey);
    if (m_frames.front().isObject) m_keys.pop_back();
    ++m_report->tooDeep;
    return true;
  }

  // From an opening bracket to past the last of `closers` and its own, strings skipped whole;
  // a stack instead of recursion, so that any depth costs only memory bounded by the text.
  void skipPast(std::u16string closers) {
    const Char *start = m_p;
    for (;;) {
      if (m_p == m_end) failAt(start, QStringLiteral("unterminated value"));
      const Char c = *m_p++;
      if (c == u'{' || c == u'[') {
        closers.push_back(c == u'{' ? u'}' : u']');
      } else if (c == u'}' || c == u']') {
        if (c != closers.back()) failAt(m_p - 1, QStringLiteral("mismatched bracket"));
        closers.pop_back();
        if (closers.empty()) return;
      } else if (c == u'"') {
        while (m_p < m_end && *m_p != u'"') m_p += *m_p == u'\\' && m_end - m_p > 1 ? 2 : 1;
        if (m_p == m_end) failAt(start, QStringLiteral("unterminated string"));
        ++m_p;
      }
    }
  }

  void openFrame(bool isObject) {
    if (m_frames.size() >= static_cast<size_t>(kMaxDepth)) fail(QStringLiteral("nesting deeper than 512 levels"));
    ++m_p;
    m_frames.push_back({isObject, m_values.size(), m_keys.size()});
  }

  void closeFrame() {
    const Frame frame = m_frames.back();
    m_frames.pop_back();
    const size_t count = m_values.size() - frame.firstValue;
    if (frame.isObject) {
      auto *data = ObjectData::create(static_cast<qsizetype>(count));
      Object object = ObjectBuilder::adopt(data);
      for (size_t i = 0; i < count; ++i) {
        QString &key = m_keys[frame.firstKey + i];
        if (m_options.keepFirstKey && data->indexOf(key) >= 0) {
          if (m_report->duplicateKeys++ == 0) m_report->firstDuplicateKey = key;
          continue;
        }
        data->appendOrReplace(std::move(key), std::move(m_values[frame.firstValue + i]));
      }
      m_keys.resize(frame.firstKey);
      m_values.resize(frame.firstValue);
      m_values.emplace_back(std::move(object));
    } else {
      Array array;
      array.reserve(static_cast<qsizetype>(count));
      for (size_t i = 0; i < count; ++i) array.emplace_back(std::move(m_values[frame.firstValue + i]));
      m_values.resize(frame.firstValue);
      m_values.emplace_back(std::move(array));
    }
  }

  void literal(const char *word, qsizetype n) {
    if (m_end - m_p < n) unexpected("a value");
    for (qsizetype i = 0; i < n; ++i) {
      if (m_p[i] != Char(word[i])) unexpected("a value");
    }
    m_p += n;
  }

  static bool isDigit(Char c) { return c >= Char('0') && c <= Char('9'); }

  void parseNumber() {
    const Char *start = m_p;
    const bool negative = *m_p == u'-';
    if (negative) ++m_p;
    if (m_p == m_end || !isDigit(*m_p)) unexpected("a digit");
    const Char *digits = m_p;
    quint64 magnitude = 0;
    if (*m_p == u'0') {
      ++m_p;
      if (m_p < m_end && isDigit(*m_p)) failAt(start, QStringLiteral("leading zeros are not allowed in numbers"));
    } else {
      while (m_p < m_end && isDigit(*m_p))
        magnitude = magnitude * 10 + (*m_p++ - u'0');  // wraps harmlessly past 19 digits
    }
    const qsizetype intDigits = m_p - digits;
    bool integral = true;
    if (m_p < m_end && *m_p == u'.') {
      integral = false;
      ++m_p;
      if (m_p == m_end || !isDigit(*m_p)) unexpected("a digit after the decimal point");
      while (m_p < m_end && isDigit(*m_p)) ++m_p;
    }
    if (m_p < m_end && (*m_p == u'e' || *m_p == u'E')) {
      integral = false;
      ++m_p;
      if (m_p < m_end && (*m_p == u'+' || *m_p == u'-')) ++m_p;
      if (m_p == m_end || !isDigit(*m_p)) unexpected("a digit in the exponent");
      while (m_p < m_end && isDigit(*m_p)) ++m_p;
    }
    constexpr quint64 kMaxPositive = quint64(std::numeric_limits<qint64>::max());
    if (integral && intDigits <= 19 && !(negative && magnitude == 0)) {
      if (!negative && magnitude <= kMaxPositive) {
        m_values.emplace_back(static_cast<qint64>(magnitude));
        return;
      }
      if (negative && magnitude <= kMaxPositive + 1) {
        m_values.emplace_back(static_cast<qint64>(0 - magnitude));
        return;
      }
    }
    // Fractions, exponents, "-0" (an int has no negative zero) and integers beyond int64.
    if (m_p - start > INT_MAX) failAt(start, QStringLiteral("number too long"));
    int processed = 0;
    double d;
    if constexpr (sizeof(Char) == 2) {
      d = kToDouble.StringToDouble(reinterpret_cast<const uint16_t *>(start), static_cast<int>(m_p - start),
                                   &processed);
    } else {
      d = kToDouble.StringToDouble(start, static_cast<int>(m_p - start), &processed);
    }
    if (!std::isfinite(d)) failAt(start, QStringLiteral("number out of range"));
    m_values.emplace_back(d);
  }

  static int hexValue(Char c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  // After the opening quote; leaves the cursor after the closing one.
  QString parseString() {
    const Char *start = m_p;
    bool ascii = true;
    m_p = skipText(m_p, m_end, ascii);
    if (m_p < m_end && *m_p == u'"') {
      const qsizetype n = m_p - start;
      ++m_p;
      if (n <= ShortStringCache<Char>::kMaxLength) return m_shortStrings.get(start, n, ascii);
      if constexpr (sizeof(Char) == 2) {
        return QString(reinterpret_cast<const QChar *>(start), n);
      } else {
        return ascii ? QString::fromLatin1(start, n) : QString::fromUtf8(start, n);
      }
    }
    m_scratch.clear();
    appendUnits(m_scratch, start, m_p);
    for (;;) {
      if (m_p == m_end) failAt(start - 1, QStringLiteral("unterminated string"));
      const auto c = static_cast<std::make_unsigned_t<Char>>(*m_p);
      if (c == u'"') {
        ++m_p;
        return QString(reinterpret_cast<const QChar *>(m_scratch.data()), static_cast<qsizetype>(m_scratch.size()));
      }
      if (c < 0x20) fail(QStringLiteral("control character %1 must be escaped in a string").arg(unitName(c)));
      if (c != u'\\') {
        const Char *run = m_p;
        m_p = skipText(m_p, m_end, ascii);
        appendUnits(m_scratch, run, m_p);
        continue;
      }
      const Char *escape = m_p;
      if (++m_p == m_end) failAt(start - 1, QStringLiteral("unterminated string"));
      switch (*m_p++) {
        case u'"': m_scratch.push_back(u'"'); break;
        case u'\\': m_scratch.push_back(u'\\'); break;
        case u'/': m_scratch.push_back(u'/'); break;
        case u'b': m_scratch.push_back(u'\b'); break;
        case u'f': m_scratch.push_back(u'\f'); break;
        case u'n': m_scratch.push_back(u'\n'); break;
        case u'r': m_scratch.push_back(u'\r'); break;
        case u't': m_scratch.push_back(u'\t'); break;
        case u'u': {
          int unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int h = m_p < m_end ? hexValue(*m_p) : -1;
            if (h < 0) failAt(escape, QStringLiteral("invalid \\u escape: four hex digits expected"));
            unit = unit * 16 + h;
            ++m_p;
          }
          // A lone surrogate stays as it is; a pair of escapes simply lands as a pair.
          m_scratch.push_back(static_cast<char16_t>(unit));
          break;
        }
        default:
          failAt(escape, QStringLiteral("invalid escape sequence"));
      }
    }
  }

  const Char *const m_begin;
  const Char *m_p;
  const Char *const m_end;
  const ParseOptions m_options;
  ParseReport *const m_report;
  std::vector<Value> m_values;
  std::vector<QString> m_keys;
  std::vector<Frame> m_frames;
  std::u16string m_scratch;
  ShortStringCache<Char> m_shortStrings;
};

// Offset of the first byte that is not part of well-formed UTF-8 (overlong forms,
// surrogates and values past U+10FFFF included), or -1.
qsizetype firstInvalidUtf8(QByteArrayView bytes) {
  const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    if (n - i >= 8) {
      quint64 chunk;
      std::memcpy(&chunk, s + i, 8);
      if ((chunk & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int length;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    if (n - i < length || s[i + 1] < lo || s[i + 1] > hi) return i;
    for (int k = 2; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return -1;
}

}  // namespace

ParseError::ParseError(QString message, qsizetype offset)
    : m_message(std::move(message)),
      m_offset(offset),
      m_what(QStringLiteral("json: %1 at offset %2").arg(m_message).arg(offset).toStdString()) {}

Value parse(QStringView text) {
  return Parser<char16_t>(text.utf16(), text.size()).run();
}

Value parse(QStringView text, const ParseOptions &options, ParseReport &report) {
  return Parser<char16_t>(text.utf16(), text.size(), options, &report).run();
}

QString ParseReport::describe() const {
  QStringList parts;
  if (duplicateKeys > 0) {
    parts.append(QStringLiteral("%1 repeated key(s), first \"%2\"; the first value of each was kept")
                     .arg(duplicateKeys)
                     .arg(firstDuplicateKey.left(80)));
  }
  if (tooDeep > 0) {
    parts.append(QStringLiteral("%1 value(s) nested deeper than %2 levels were left out").arg(tooDeep).arg(kMaxDepth));
  }
  return parts.join(QStringLiteral("; "));
}

namespace {

// Whether at most one byte in 16 belongs to a multi-byte sequence.
bool mostlyAscii(QByteArrayView bytes) {
  const char *p = bytes.data();
  const char *const end = p + bytes.size();
  qsizetype high = 0;
#if defined(__SSE2__)
  // A count per byte lane, added up before any lane can pass 255: without a population-count
  // instruction in the target, counting each block's mask bits took a library call per block.
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 16) {
    const char *const stop = p + std::min<qsizetype>((end - p) / 16, 255) * 16;
    __m128i lanes = zero;
    for (; p < stop; p += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), zero));
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    high += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
  }
#endif
  for (; p < end; ++p) high += static_cast<unsigned char>(*p) >= 0x80;
  return high * 16 <= bytes.size();
}

qsizetype utf8Length(QStringView units) {
  qsizetype bytes = 0;
  for (const QChar ch : units) {
    const char16_t c = ch.unicode();
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (c & 0xF800) == 0xD800 ? 2 : 3;
  }
  return bytes;
}

// Mostly ASCII text is read straight from the bytes: a copy of the whole text in UTF-16 first
// would double what a large file costs to read. Text mostly in other scripts decodes faster
// as a whole. A leading byte order mark is kept so that the parser refuses it, as it refuses
// U+FEFF.
Value parseCheckedUtf8(QByteArrayView bytes, const ParseOptions &options, ParseReport *report) {
  if (!bytes.isValidUtf8()) {
    throw ParseError(QStringLiteral("invalid UTF-8"), std::max<qsizetype>(0, firstInvalidUtf8(bytes)));
  }
  if (mostlyAscii(bytes)) return Parser<char>(bytes.data(), bytes.size(), options, report).run();
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QString text = decoder.decode(bytes);
  try {
    return Parser<char16_t>(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), options, report).run();
  } catch (const ParseError &e) {
    // Placed in bytes, as the caller sees the text.
    throw ParseError(e.message(), utf8Length(QStringView(text).first(std::min(e.offset(), text.size()))));
  }
}

}  // namespace

Value parseUtf8(QByteArrayView bytes) {
  return parseCheckedUtf8(bytes, {}, nullptr);
}

Value parseUtf8(QByteArrayView bytes, const ParseOptions &options, ParseReport &report) {
  return parseCheckedUtf8(bytes, options, &report);
}

}  // namespace tuvo::json
