#pragma once

// The JSON encoder's writer (see json.h for the text it writes).
#include "core/json/json.h"
#include "core/json/json_scan.h"
#include "core/text/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>

namespace tuvo::json::detail {


// The encoder writes through a raw cursor into a buffer it grows geometrically; room is
// checked once per string (for its worst case) and once per scalar, not per unit.

inline constexpr char kHex[] = "0123456789abcdef";

template <bool Utf8>
inline constexpr unsigned kStops = Utf8 ? scan::kStopSurrogates | scan::kStopNonAscii : scan::kStopSurrogates;

// Units written for `s` in UTF-16 (Utf8 false) or bytes in UTF-8, at most.
// Narrows ASCII units to bytes.
inline char *narrow(const char16_t *p, qsizetype n, char *out) {
#if defined(__SSE2__)
  for (; n >= 8; n -= 8, p += 8, out += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(v, v));
  }
#endif
  for (; n > 0; --n) *out++ = static_cast<char>(*p++);
  return out;
}

// The encoder's writer. Streaming writers of large texts use it too, so that their strings
// and numbers are written exactly as encode() and encodeUtf8() write them: call room(n)
// before put/ascii/integer writes of n units, string() and value() see to their own room.
template <typename Container>
class Writer {
public:
  using Char = std::conditional_t<std::is_same_v<Container, QString>, char16_t, char>;
  static constexpr bool kUtf8 = sizeof(Char) == 1;
  static constexpr qsizetype kStart = 240;

  // Small to start: most texts are short, and small blocks come from the allocator's quick lists.
  Writer() { grow(kStart); }
  // Room for `units` to start with, for a caller that knows the size of what it writes.
  explicit Writer(qsizetype units) { grow(std::max<qsizetype>(units, 16)); }
  // Hands the text to `sink` a piece at a time, each piece about `units` long (longer for a
  // string that does not fit), instead of keeping it whole; finish() hands the last piece.
  using Sink = std::function<void(const Char *units, qsizetype count)>;
  Writer(qsizetype units, Sink sink) : m_sink(std::move(sink)) { grow(std::max<qsizetype>(units, kStart)); }
  void finish() {
    if (!m_sink) return;
    if (m_p > begin()) m_sink(begin(), m_p - begin());
    m_p = begin();
  }

  // Writes after the text `out` already holds, with room for `units` more to start (and all
  // the room `out` has), for a caller that gathers many texts in one buffer.
  Writer(Container &&out, qsizetype units) : m_out(std::move(out)) {
    const qsizetype used = m_out.size();
    m_out.resize(std::max(used + std::max<qsizetype>(units, 16), m_out.capacity()));
    m_p = begin() + used;
    m_end = begin() + m_out.size();
  }

  Container take() {
    m_out.truncate(m_p - begin());
    // Doubling can leave up to half the buffer unused; give a large slack back.
    if (m_out.capacity() - m_out.size() > m_out.size() / 4 + 4096) m_out.squeeze();
    return std::move(m_out);
  }
  // The text written, the buffer's room kept for what the caller writes next.
  Container takeWithRoom() {
    m_out.truncate(m_p - begin());
    return std::move(m_out);
  }

  void value(const Value &v, int depth) {
    room(kScalarRoom);
    switch (v.type()) {
      case Type::Null: ascii("null", 4); return;
      case Type::Bool: v.toBool() ? ascii("true", 4) : ascii("false", 5); return;
      case Type::Int: integer(v.toInt()); return;
      case Type::Double: number(v.toDouble()); return;
      case Type::String: string(v.stringView()); return;
      case Type::Array:
      case Type::Object: break;
    }
    if (depth >= kMaxDepth) throw EncodeError("json: nesting deeper than 512 levels");
    if (v.isArray()) {
      put('[');
      bool first = true;
      for (const Value &item : v.toArray()) {
        room(1);
        if (!first) put(',');
        first = false;
        value(item, depth + 1);
      }
      room(1);
      put(']');
      return;
    }
    put('{');
    bool first = true;
    for (const auto &[key, item] : v.toObject()) {
      room(1);
      if (!first) put(',');
      first = false;
      string(key);
      room(1);
      put(':');
      value(item, depth + 1);
    }
    room(1);
    put('}');
  }

  // Enough for any scalar (a double is at most kShortestJsonMaxChars) and a bracket.
  static constexpr qsizetype kScalarRoom = 40;

  Char *begin() { return reinterpret_cast<Char *>(m_out.data()); }
  void room(qsizetype n) {
    if (m_end - m_p < n) grow(n);
  }
  void grow(qsizetype n) {
    if (m_sink && m_p) {
      finish();
      if (m_end - m_p >= n) return;
    }
    const qsizetype used = m_p ? m_p - begin() : 0;
    m_out.resize(std::max(m_out.size() * 2, used + n));
    m_p = begin() + used;
    m_end = begin() + m_out.size();
  }

  void ascii(const char *s, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) *m_p++ = static_cast<Char>(s[i]);
  }
  void put(char c) { *m_p++ = static_cast<Char>(c); }
  // ascii() and integer() with their room seen to, for writers of fixed forms.
  void appendAscii(std::string_view s) {
    room(qsizetype(s.size()));
    ascii(s.data(), qsizetype(s.size()));
  }
  // Text already in its JSON form, for a UTF-8 writer.
  void appendEncoded(const char *s, qsizetype n) {
    static_assert(kUtf8);
    room(n);
    std::memcpy(m_p, s, static_cast<size_t>(n));
    m_p += n;
  }
  void appendInteger(qint64 i) {
    room(24);
    integer(i);
  }

  void integer(qint64 i) {
    char digits[24];
    char *p = digits + sizeof(digits);
    // The unsigned magnitude, so that the lowest int64 does not overflow.
    quint64 u = i < 0 ? 0 - static_cast<quint64>(i) : static_cast<quint64>(i);
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (i < 0) *--p = '-';
    ascii(p, digits + sizeof(digits) - p);
  }

  void number(double d) {
    if (!std::isfinite(d)) throw EncodeError("json: NaN and infinities have no JSON form");
    char buffer[numbertext::kShortestJsonMaxChars];
    ascii(buffer, numbertext::writeShortestJson(d, buffer));
  }

  void escape(char16_t c) {
    put('\\');
    switch (c) {
      case u'"': put('"'); return;
      case u'\\': put('\\'); return;
      case u'\b': put('b'); return;
      case u'\f': put('f'); return;
      case u'\n': put('n'); return;
      case u'\r': put('r'); return;
      case u'\t': put('t'); return;
      default:
        put('u');
        put(kHex[(c >> 12) & 0xF]);
        put(kHex[(c >> 8) & 0xF]);
        put(kHex[(c >> 4) & 0xF]);
        put(kHex[c & 0xF]);
    }
  }

  void string(QStringView s) {
    // Six units a unit at worst (\u00xx), quotes included.
    room(6 * s.size() + 2);
    const char16_t *p = s.utf16();
    const char16_t *const end = p + s.size();
    put('"');
    while (p < end) {
      const char16_t *run = scan::skipPlain<kStops<kUtf8>>(p, end);
      if (run > p) {
        if constexpr (kUtf8) {
          m_p = narrow(p, run - p, m_p);
        } else {
          std::memcpy(m_p, p, static_cast<size_t>(run - p) * sizeof(char16_t));
          m_p += run - p;
        }
        p = run;
        continue;
      }
      if constexpr (kUtf8) {
        const char16_t *const from = p;
        for (; p < end && *p >= 0x80 && (*p & 0xF800) != 0xD800; ++p) {
          const char16_t c = *p;
          if (c < 0x800) {
            *m_p++ = static_cast<Char>(0xC0 | (c >> 6));
          } else {
            *m_p++ = static_cast<Char>(0xE0 | (c >> 12));
            *m_p++ = static_cast<Char>(0x80 | ((c >> 6) & 0x3F));
          }
          *m_p++ = static_cast<Char>(0x80 | (c & 0x3F));
        }
        if (p > from) continue;
      }
      const char16_t c = *p;
      if (c >= 0xD800 && c <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
        if constexpr (kUtf8) {
          const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
          *m_p++ = static_cast<Char>(0xF0 | (u >> 18));
          *m_p++ = static_cast<Char>(0x80 | ((u >> 12) & 0x3F));
          *m_p++ = static_cast<Char>(0x80 | ((u >> 6) & 0x3F));
          *m_p++ = static_cast<Char>(0x80 | (u & 0x3F));
        } else {
          *m_p++ = c;
          *m_p++ = p[1];
        }
        p += 2;
        continue;
      }
      // Quote, backslash, controls and lone surrogates.
      escape(c);
      ++p;
    }
    put('"');
  }

private:
  Container m_out;
  Char *m_p = nullptr;
  Char *m_end = nullptr;
  Sink m_sink;
};


}  // namespace tuvo::json::detail
