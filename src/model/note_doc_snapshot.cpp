// The snapshot, and lists of operations, as text without a json::Value in between: a
// long-lived note holds some hundred thousand units in ten thousand runs, a catch-up brings
// a hundred thousand operations, and building a Value for each costs several times what the
// text itself does.
#include "core/json/json.h"
#include "core/json/json_scan.h"
#include "core/json/json_writer.h"
#include "model/note_doc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tuvo {

namespace {

// What a thread keeps of the last batch it read: a catch-up of a long note's history.
constexpr std::size_t kKeptBatchBytes = std::size_t(16) << 20;

json::Value parseSnapshotPart(std::basic_string_view<char16_t> text) {
  return json::parse(QStringView(text.data(), qsizetype(text.size())));
}
json::Value parseSnapshotPart(std::basic_string_view<char> text) {
  return json::parseUtf8(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Decodes the UTF-8 sequence at p (its first byte at or above 0x80) into out; false for
// anything ill-formed (overlong, a surrogate, past U+10FFFF, cut short).
bool appendUtf8Sequence(const char *&p, const char *end, QString &out) {
  const auto byte = [&](qsizetype i) { return p + i < end ? static_cast<unsigned char>(p[i]) : 0u; };
  const unsigned b0 = byte(0);
  const auto cont = [&](qsizetype i) { return (byte(i) & 0xC0u) == 0x80u; };
  char32_t cp = 0;
  int n = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07u;
  } else {
    return false;
  }
  for (int i = 1; i < n; ++i) {
    if (!cont(i)) return false;
    cp = (cp << 6) | (byte(i) & 0x3Fu);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return false;
  }
  if (cp >= 0x10000) {
    out.append(QChar(char16_t(0xD800 + ((cp - 0x10000) >> 10))));
    out.append(QChar(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))));
  } else {
    out.append(QChar(char16_t(cp)));
  }
  p += n;
  return true;
}

// The first byte in [p, end) that is a control, a quote, a backslash or not ASCII.
[[gnu::always_inline]] inline const char *skipPlainUtf8(const char *p, const char *end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Signed: bytes of 0x80 and above are below a space too.
    const __m128i hit =
        _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    const auto mask = unsigned(_mm_movemask_epi8(hit));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
#endif
  while (p < end && static_cast<unsigned char>(*p) >= 0x20 && static_cast<unsigned char>(*p) < 0x80 && *p != '"' &&
         *p != '\\') {
    ++p;
  }
  return p;
}

// As appendUtf8Sequence, into a buffer of units.
bool writeUtf8Sequence(const char *&p, const char *end, char16_t *&dst) {
  QString one;
  if (!appendUtf8Sequence(p, end, one)) return false;
  for (const QChar c : one) *dst++ = c.unicode();
  return true;
}

// Replica names of the runs as indices; a note has a few. Names read as plain text are also
// known by their text in the snapshot, so that a run naming one again costs a comparison.
template <typename Char>
class SnapshotNames {
public:
  using View = std::basic_string_view<Char>;

  std::uint32_t indexOf(const QString &name) {
    if (m_last < m_names.size() && m_names[m_last] == name) return m_last;
    for (std::uint32_t i = 0; i < m_names.size(); ++i) {
      if (m_names[i] == name) return m_last = i;
    }
    m_names.push_back(name);
    return m_last = std::uint32_t(m_names.size() - 1);
  }
  // The plain text and index of the name matched last, if any.
  [[nodiscard]] const std::pair<View, std::uint32_t> *last() const {
    return m_lastRaw < m_raw.size() ? &m_raw[m_lastRaw] : nullptr;
  }
  // The index of a name whose text is `raw` without escapes; nullopt when not seen so.
  [[nodiscard]] std::optional<std::uint32_t> known(View raw) {
    if (m_lastRaw < m_raw.size() && sameText(m_raw[m_lastRaw].first, raw)) return m_raw[m_lastRaw].second;
    for (std::size_t i = 0; i < m_raw.size(); ++i) {
      if (sameText(m_raw[i].first, raw)) {
        m_lastRaw = i;
        return m_raw[i].second;
      }
    }
    return std::nullopt;
  }
  std::uint32_t learn(View raw, const QString &name) {
    const std::uint32_t index = indexOf(name);
    // A peer could name thousands of replicas: past a few, the plain lookup does.
    if (m_raw.size() < 16) m_raw.emplace_back(raw, index);
    return index;
  }
  [[nodiscard]] const std::vector<QString> &names() const { return m_names; }

  // Names are short: a loop beats a call to memcmp.
  static bool sameText(View a, View b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

private:
  std::vector<QString> m_names;
  std::uint32_t m_last = 0;
  std::vector<std::pair<View, std::uint32_t>> m_raw;
  std::size_t m_lastRaw = 0;
};

// Reads the text that toSnapshotText() writes, exactly: no white space, keys in the order
// written, integers as plain digits. Every method returns false where the text differs from
// that form, and the caller then leaves the whole text to the generic parser, which decides
// (and reports) what such a text means.
enum class StringStop { Bad, End, Unit };

// What the one-letter escapes stand for, by the letter; 0 for any other (\u among them).
constexpr auto kShortEscapes = [] {
  std::array<char16_t, 128> table{};
  table['"'] = u'"';
  table['\\'] = u'\\';
  table['/'] = u'/';
  table['b'] = u'\b';
  table['f'] = u'\f';
  table['n'] = u'\n';
  table['r'] = u'\r';
  table['t'] = u'\t';
  return table;
}();

template <typename Word>
[[gnu::always_inline]] inline Word loadWord(const char *p) {
  Word w;
  std::memcpy(&w, p, sizeof(Word));
  return w;
}

template <typename Char>
class SnapshotScanner {
public:
  using View = std::basic_string_view<Char>;
  SnapshotScanner(const Char *begin, const Char *end) : m_p(begin), m_end(end) {}

  [[nodiscard]] bool atEnd() const { return m_p == m_end; }
  [[nodiscard]] const Char *position() const { return m_p; }
  // How deep the last value() nested.
  [[nodiscard]] int valueDepth() const { return m_valueDepth; }
  void rewind(const Char *to) { m_p = to; }

  // The text of a string without escapes or (UTF-8) units past ASCII; false, the cursor
  // left where it was, for any other string.
  [[gnu::always_inline]] inline bool plainString(View &raw) {
    if (m_p == m_end || *m_p != Char('"')) return false;
    const Char *text = m_p + 1;
    const Char *plainEnd = skipPlain(text);
    if (plainEnd == m_end || *plainEnd != Char('"')) return false;
    raw = View(text, size_t(plainEnd - text));
    m_p = plainEnd + 1;
    return true;
  }

  [[gnu::always_inline]] inline bool next(char c) {
    if (m_p == m_end || *m_p != Char(c)) return false;
    ++m_p;
    return true;
  }

  [[gnu::always_inline]] inline bool literal(std::string_view s) {
    if (size_t(m_end - m_p) < s.size()) return false;
    if constexpr (sizeof(Char) == 1) {
      // The literals are constants: two overlapping word loads each side, the literal's
      // folded into immediates (memcmp stayed a call, a tenth of a load).
      const size_t n = s.size();
      if (n >= 4 && n <= 8) {
        if ((loadWord<std::uint32_t>(m_p) ^ loadWord<std::uint32_t>(s.data())) |
            (loadWord<std::uint32_t>(m_p + n - 4) ^ loadWord<std::uint32_t>(s.data() + n - 4))) {
          return false;
        }
      } else if (n > 8 && n <= 16) {
        if ((loadWord<std::uint64_t>(m_p) ^ loadWord<std::uint64_t>(s.data())) |
            (loadWord<std::uint64_t>(m_p + n - 8) ^ loadWord<std::uint64_t>(s.data() + n - 8))) {
          return false;
        }
      } else {
        for (size_t i = 0; i < n; ++i) {
          if (m_p[i] != s[i]) return false;
        }
      }
    } else {
      for (size_t i = 0; i < s.size(); ++i) {
        if (m_p[i] != Char(s[i])) return false;
      }
    }
    m_p += s.size();
    return true;
  }

  // ",\"L\"," or ",\"R\",", which one in `isLeft`. The side of each run is as good as random:
  // tried one literal after the other, the guess was wrong every other run.
  [[gnu::always_inline]] inline bool side(bool &isLeft) {
    if (m_end - m_p < 5) return false;
    const Char c = m_p[2];
    const bool left = c == Char('L');
    if (!((m_p[0] == Char(',')) & (m_p[1] == Char('"')) & (left | (c == Char('R'))) & (m_p[3] == Char('"')) &
          (m_p[4] == Char(',')))) {
      return false;
    }
    isLeft = left;
    m_p += 5;
    return true;
  }

  // ",0]" or ",1]", which one in `set`; as side(), without a guess.
  [[gnu::always_inline]] inline bool flagEnd(bool &set) {
    if (m_end - m_p < 3) return false;
    const Char c = m_p[1];
    const bool one = c == Char('1');
    if (!((m_p[0] == Char(',')) & (one | (c == Char('0'))) & (m_p[2] == Char(']')))) return false;
    set = one;
    m_p += 3;
    return true;
  }

  // A JSON string, its units appended to `out` as the generic parser reads them.
  [[gnu::always_inline]] inline bool string(QString &out) {
    if (!next('"')) return false;
    for (;;) {
      const Char *run = m_p;
      m_p = skipPlain(m_p);
      if constexpr (sizeof(Char) == 2) {
        if (m_p > run) out.append(reinterpret_cast<const QChar *>(run), m_p - run);
      } else {
        if (m_p > run) out.append(QLatin1StringView(run, m_p - run));
        if (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x80) {
          // Through a copy: the cursor's address never leaves, so it stays in a register.
          const char *p = m_p;
          const bool decoded = appendUtf8Sequence(p, m_end, out);
          m_p = p;
          if (!decoded) return false;
          continue;
        }
      }
      char16_t unit = 0;
      const StringStop at = stop(unit);
      if (at != StringStop::Unit) return at == StringStop::End;
      out.append(QChar(unit));
    }
  }

  // The same units written at dst, which has room for as many units as the text has left
  // (no form takes fewer units of text than it gives).
  [[gnu::always_inline]] inline bool stringInto(char16_t *&dst) {
    if (!next('"')) return false;
    for (;;) {
      const Char *run = m_p;
      if constexpr (sizeof(Char) == 2) {
        m_p = skipPlain(m_p);
        std::copy(run, m_p, dst);
        dst += m_p - run;
      } else {
        widenPlain(dst);
      }
      // Where nearly every text ends, before the checks for what else may follow.
      if (m_p < m_end && *m_p == Char('"')) {
        ++m_p;
        return true;
      }
      if constexpr (sizeof(Char) == 1) {
        if (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x80) {
          const char *p = m_p;
          const bool decoded = writeUtf8Sequence(p, m_end, dst);
          m_p = p;
          if (!decoded) return false;
          continue;
        }
      }
      // The usual escapes of code (line feeds, tabs, quotes) by table, one after another.
      while (m_end - m_p >= 2 && m_p[0] == Char('\\')) {
        const auto escaped = static_cast<std::make_unsigned_t<Char>>(m_p[1]);
        const char16_t unit = escaped < 128 ? kShortEscapes[escaped] : 0;
        if (unit == 0) break;
        *dst++ = unit;
        m_p += 2;
      }
      if (m_p < m_end && m_p[0] != Char('\\') && m_p[0] != Char('"') &&
          static_cast<std::make_unsigned_t<Char>>(m_p[0]) >= 0x20) {
        continue;  // plain text again
      }
      char16_t unit = 0;
      const StringStop at = stop(unit);
      if (at != StringStop::Unit) return at == StringStop::End;
      *dst++ = unit;
    }
  }

  // The start of a run's tuple up to its text as nearly every run has it: both names the one
  // met last, counters of up to seven digits, `["a",12,"a",11,"R",` (or null,null for the
  // parent). The room for all of it is checked once instead of at each piece; false, the
  // cursor where it was, for any other start, which the caller then reads piece by piece.
  [[gnu::always_inline]] inline bool runHead(const SnapshotNames<Char> &names, FugueTree::RunRecord &run) {
    if constexpr (sizeof(Char) != 1) {
      return false;
    } else {
      const auto *last = names.last();
      if (!last) return false;
      const View raw = last->first;
      const std::size_t n = raw.size();
      // Both quoted names, two counters of seven digits and the punctuation between.
      if (std::size_t(m_end - m_p) < 2 * n + 40) return false;
      const Char *const start = m_p;
      const auto fail = [&] {
        m_p = start;
        return false;
      };
      if (*m_p != '[') return false;
      ++m_p;
      if (!sameQuoted(raw) || m_p[n + 2] != ',') return fail();
      m_p += n + 3;
      if (!shortInteger(run.counter) || *m_p != ',') return fail();
      ++m_p;
      if (*m_p == 'n') {
        if (!literal("null,null")) return fail();
        run.parentReplica = FugueTree::kNoReplica;
        run.parentCounter = 0;
      } else {
        if (!sameQuoted(raw) || m_p[n + 2] != ',') return fail();
        m_p += n + 3;
        if (!shortInteger(run.parentCounter)) return fail();
        run.parentReplica = last->second;
      }
      if (!side(run.isLeft)) return fail();
      run.replica = last->second;
      return true;
    }
  }

  // A replica name as an index into `names`.
  [[gnu::always_inline]] inline bool name(SnapshotNames<Char> &names, std::uint32_t &index) {
    if (m_p == m_end || *m_p != Char('"')) return false;
    // Runs name the same replica again and again: the last one's text, then its closing
    // quote (a plain name holds none), is that name, without a scan for the string's end.
    if (const auto *last = names.last()) {
      const auto &raw = last->first;
      if (size_t(m_end - m_p) > raw.size() + 1 && sameQuoted(raw)) {
        m_p += raw.size() + 2;
        index = last->second;
        return true;
      }
    }
    const Char *text = m_p + 1;
    const Char *plainEnd = skipPlain(text);
    if (plainEnd < m_end && *plainEnd == Char('"')) {
      const typename SnapshotNames<Char>::View raw(text, size_t(plainEnd - text));
      m_p = plainEnd + 1;
      if (const auto known = names.known(raw)) {
        index = *known;
        return true;
      }
      if constexpr (sizeof(Char) == 2) {
        index = names.learn(raw, QStringView(text, plainEnd - text).toString());
      } else {
        index = names.learn(raw, QLatin1StringView(text, plainEnd - text));
      }
      return true;
    }
    QString decoded;
    if (!string(decoded)) return false;
    index = names.indexOf(decoded);
    return true;
  }

  // An integer of one to seven digits as integer() reads it, with eight bytes of room known;
  // false for any other (integer() then decides).
  [[gnu::always_inline]] inline bool shortInteger(qint64 &out) {
    const auto w = loadWord<std::uint64_t>(m_p);
    const std::uint64_t other = nonDigits(w);
    return other != 0 && digitsInWord(w, other, out);
  }

  // The high bit of each byte of w that is not a digit; the lowest one is exact (no borrow or
  // carry reaches it from the digits below).
  [[gnu::always_inline]] static inline std::uint64_t nonDigits(std::uint64_t w) {
    return ((w + 0x4646464646464646u) | (w - 0x3030303030303030u)) & 0x8080808080808080u;
  }

  // The number whose digits w, the eight bytes at the cursor, begins with, some byte of them
  // not a digit (`other`, nonDigits(w), is not 0).
  [[gnu::always_inline]] inline bool digitsInWord(std::uint64_t w, std::uint64_t other, qint64 &out) {
    const int digits = __builtin_ctzll(other) / 8;
    if (digits == 0 || (digits > 1 && *m_p == '0')) return false;
    const Char next = m_p[digits];
    if (next == '.' || next == 'e' || next == 'E') return false;
    // The digits at the top, zeros for the places above them, folded in pairs.
    std::uint64_t v = (w - 0x3030303030303030u) << (8 * (8 - digits));
    v = ((v & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
    m_p += digits;
    out = qint64(v);
    return true;
  }

  // A wire integer written as digits: 0 ... 2^53 - 1, no sign, fraction or exponent.
  [[gnu::always_inline]] inline bool integer(qint64 &out) {
    if constexpr (sizeof(Char) == 1) {
      // Up to seven digits, as nearly every counter is, eight bytes at once: the loop's exit
      // came at a different digit each time and was mispredicted about once a number.
      if (m_end - m_p >= 8) {
        const auto w = loadWord<std::uint64_t>(m_p);
        if (const std::uint64_t other = nonDigits(w); other != 0) return digitsInWord(w, other, out);
      }
    }
    const Char *start = m_p;
    const Char *limit = m_end - m_p > 17 ? m_p + 17 : m_end;
    qint64 value = 0;
    for (; m_p < limit; ++m_p) {
      const auto digit = unsigned(*m_p) - unsigned('0');
      if (digit > 9) break;
      value = value * 10 + qint64(digit);
    }
    const qsizetype digits = m_p - start;
    if (digits == 0 || digits > 16 || (digits > 1 && *start == '0') || value > kMaxDocInteger) return false;
    if (m_p < m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E' || (*m_p >= '0' && *m_p <= '9'))) {
      return false;
    }
    out = value;
    return true;
  }

  // The text of the value at the cursor, up to the ',', '}' or ']' that ends it; what it
  // holds is checked by the parser it goes to.
  bool value(View &out) {
    const Char *start = m_p;
    int depth = 0;
    int deepest = 0;
    while (m_p < m_end) {
      const Char c = *m_p;
      if (c == '"') {
        ++m_p;
        for (;;) {
          while (m_p < m_end && *m_p != '"' && *m_p != '\\') ++m_p;
          if (m_p == m_end) return false;
          if (*m_p == '"') break;
          m_p += 2;  // a backslash and the unit it escapes
          if (m_p > m_end) return false;
        }
        ++m_p;
        continue;
      }
      if (depth == 0 && (c == ',' || c == '}' || c == ']')) break;
      if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
      if (c == ']' || c == '}') --depth;
      ++m_p;
    }
    if (depth != 0 || m_p == start) return false;
    out = View(start, size_t(m_p - start));
    m_valueDepth = deepest;
    return true;
  }

private:
  // Whether the text at the cursor is `raw` in quotes; raw lies in this text, in quotes too,
  // before the cursor, and the text has room for both quotes. The name of nearly every run:
  // compared a word at a time, it cost a tenth of reading the run a byte at a time.
  [[gnu::always_inline]] inline bool sameQuoted(View raw) const {
    const size_t n = raw.size() + 2;
    if constexpr (sizeof(Char) == 1 && std::endian::native == std::endian::little) {
      const char *seen = raw.data() - 1;
      if (n < 8) {
        // Both have eight bytes to read: the earlier one lies before the cursor.
        if (m_end - m_p < 8) return SnapshotNames<Char>::sameText(View(seen, n), View(m_p, n));
        const std::uint64_t mask = (std::uint64_t(1) << (8 * n)) - 1;
        return ((loadWord<std::uint64_t>(m_p) ^ loadWord<std::uint64_t>(seen)) & mask) == 0;
      }
      for (size_t i = 0; i + 8 < n; i += 8) {
        if (loadWord<std::uint64_t>(m_p + i) != loadWord<std::uint64_t>(seen + i)) return false;
      }
      return loadWord<std::uint64_t>(m_p + n - 8) == loadWord<std::uint64_t>(seen + n - 8);
    } else {
      return m_p[n - 1] == Char('"') && SnapshotNames<Char>::sameText(raw, View(m_p + 1, raw.size()));
    }
  }

  // Past plain units: up to a quote, a backslash, a control or (UTF-8) a byte not ASCII.
  [[gnu::always_inline]] inline const Char *skipPlain(const Char *p) const {
    if constexpr (sizeof(Char) == 2) {
      return json::scan::skipPlain<0>(p, m_end);
    } else {
      return skipPlainUtf8(p, m_end);
    }
  }

  // Plain bytes (as skipPlainUtf8 finds them) written as units at dst. Whole blocks are
  // written: what lies past the plain ones is overwritten next, and there is room, since
  // every unit written so far took at least a byte.
  [[gnu::always_inline]] inline void widenPlain(char16_t *&dst) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i zero = _mm_setzero_si128();
    while (m_end - m_p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(v, zero));
      const __m128i hit = _mm_or_si128(_mm_cmplt_epi8(v, space),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
      const auto mask = unsigned(_mm_movemask_epi8(hit));
      if (mask != 0) {
        const int plain = __builtin_ctz(mask);
        m_p += plain;
        dst += plain;
        return;
      }
      m_p += 16;
      dst += 16;
    }
#endif
    while (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x20 && static_cast<unsigned char>(*m_p) < 0x80 &&
           *m_p != '"' && *m_p != '\\') {
      *dst++ = char16_t(*m_p++);
    }
  }

  // At the unit that ended plain text: the closing quote, or an escape (unit: what it stands
  // for), or anything else (Bad).
  [[gnu::always_inline]] inline StringStop stop(char16_t &unit) {
    if (m_p == m_end) return StringStop::Bad;
    const char16_t c = char16_t(static_cast<std::make_unsigned_t<Char>>(*m_p++));
    if (c == u'"') return StringStop::End;
    if (c != u'\\' || m_p == m_end) return StringStop::Bad;  // a raw control character
    switch (char16_t(static_cast<std::make_unsigned_t<Char>>(*m_p++))) {
      case u'"': unit = u'"'; break;
      case u'\\': unit = u'\\'; break;
      case u'/': unit = u'/'; break;
      case u'b': unit = u'\b'; break;
      case u'f': unit = u'\f'; break;
      case u'n': unit = u'\n'; break;
      case u'r': unit = u'\r'; break;
      case u't': unit = u'\t'; break;
      case u'u': {
        if (m_end - m_p < 4) return StringStop::Bad;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
          const auto h = char16_t(static_cast<std::make_unsigned_t<Char>>(*m_p++));
          int digit = -1;
          if (h >= u'0' && h <= u'9') digit = h - u'0';
          if (h >= u'a' && h <= u'f') digit = h - u'a' + 10;
          if (h >= u'A' && h <= u'F') digit = h - u'A' + 10;
          if (digit < 0) return StringStop::Bad;
          unit = char16_t(unit * 16 + digit);
        }
        break;
      }
      default: return StringStop::Bad;
    }
    return StringStop::Unit;
  }

  const Char *m_p;
  const Char *m_end;
  int m_valueDepth = 0;
};

}  // namespace

// Written as toSnapshot() lays the snapshot out, with the encoder's own writer; the tests
// hold the two to the same text.
template <typename Out>
Out NoteDoc::writeSnapshot() const {
  // A unit of text per unit of the body and a little for runs, registers and clock: the writer
  // doubles when a note was typed in many small runs. A larger start was held by every frozen
  // record, so thousands of small notes touched several times the memory their text needed.
  json::detail::Writer<Out> out(body().nodeCount() * 2 + 768);
  out.appendAscii("{\"v\":1,\"nodes\":[");
  bool first = true;
  body().forEachRun([&](const FugueTree::RunView &run) {
    out.appendAscii(first ? "[" : ",[");
    first = false;
    out.string(run.replica);
    out.appendAscii(",");
    out.appendInteger(run.counter);
    if (run.parentReplica) {
      out.appendAscii(",");
      out.string(*run.parentReplica);
      out.appendAscii(",");
      out.appendInteger(run.parentCounter);
    } else {
      out.appendAscii(",null,null");
    }
    out.appendAscii(run.isLeft ? ",\"L\"," : ",\"R\",");
    out.string(run.text);
    out.appendAscii(run.deleted ? ",1]" : ",0]");
  });
  out.appendAscii("],\"regs\":");
  out.value(json::Value(registersJson()), 0);
  out.appendAscii(",\"clock\":");
  out.value(json::Value(clockJson()), 0);
  if (m_waitingOps > 0) {
    out.appendAscii(",\"pending\":");
    out.value(json::Value(pendingJson()), 0);
  }
  out.appendAscii("}");
  return out.take();
}

QString NoteDoc::toSnapshotText() const { return writeSnapshot<QString>(); }

QByteArray NoteDoc::toSnapshotUtf8() const { return writeSnapshot<QByteArray>(); }

NoteDoc NoteDoc::createFromText(QStringView text, QString replica, Limits limits) {
  NoteDoc doc(replica, limits);
  if (doc.readSnapshot(text.utf16(), text.utf16() + text.size())) return doc;
  const json::Value value = json::parse(text);
  return create(value.toObject(), std::move(replica), limits);
}

NoteDoc NoteDoc::createFromUtf8(QByteArrayView bytes, QString replica, Limits limits) {
  NoteDoc doc(replica, limits);
  if (doc.readSnapshot(bytes.data(), bytes.data() + bytes.size())) return doc;
  // Anything else, ill-formed UTF-8 included, is json::parseUtf8's to judge.
  const json::Value value = json::parseUtf8(bytes);
  return create(value.toObject(), std::move(replica), limits);
}

// The fast path of create(): an empty document reading the written form. False, with the
// document still empty, for any other text.
template <typename Char>
bool NoteDoc::readSnapshot(const Char *begin, const Char *end) {
  if (m_unbuilt || m_tree.nodeCount() != 0 || m_waitingOps != 0 || !m_registers.empty() || !m_clock.empty()) return false;
  SnapshotScanner<Char> in(begin, end);
  if (!in.literal("{\"v\":1,\"nodes\":[")) return false;
  SnapshotNames<Char> names;
  std::vector<FugueTree::RunRecord> runs;
  // A tuple takes at least 26 units of text, a unit of the body at least one.
  runs.reserve(size_t(end - begin) / 26 + 1);
  // The runs' units, written in place: never more than the units of the text.
  QString units(end - begin, Qt::Uninitialized);
  char16_t *const unitsBegin = reinterpret_cast<char16_t *>(units.data());
  char16_t *unitsEnd = unitsBegin;
  // The runs' counters per replica and the units shown, kept while each run is at hand.
  std::vector<qint64> last;
  FugueTree::CounterBounds counters;
  std::vector<std::uint32_t> seen;
  qsizetype visible = 0;
  if (!in.next(']')) {
    do {
      // Read in place: a copy of each record costs as much as reading a short run.
      FugueTree::RunRecord &run = runs.emplace_back();
      if (!in.runHead(names, run)) {
        run.parentCounter = 0;
        if (!in.next('[') || !in.name(names, run.replica)) return false;
        if (!in.next(',') || !in.integer(run.counter) || !in.next(',')) return false;
        if (in.literal("null,null")) {
          run.parentReplica = FugueTree::kNoReplica;
        } else if (!in.name(names, run.parentReplica) || !in.next(',') || !in.integer(run.parentCounter)) {
          return false;
        }
        if (!in.side(run.isLeft)) return false;
      }
      run.textAt = unitsEnd - unitsBegin;
      if (!in.stringInto(unitsEnd)) return false;
      run.textSize = unitsEnd - unitsBegin - run.textAt;
      if (!in.flagEnd(run.deleted)) return false;
      // Runs the generic reader skips: it decides what is left of the snapshot.
      if (run.parentReplica == FugueTree::kNoReplica && run.isLeft) return false;
      if (run.counter + std::max<qint64>(run.textSize, 1) - 1 > kMaxDocInteger) return false;
      if (run.textSize == 0) continue;
      if (run.replica >= last.size()) {
        last.resize(names.names().size(), -1);
        counters.low.resize(names.names().size(), std::numeric_limits<qint64>::max());
      }
      if (last[run.replica] < 0) seen.push_back(run.replica);
      last[run.replica] = std::max(last[run.replica], run.counter + run.textSize - 1);
      counters.low[run.replica] = std::min(counters.low[run.replica], run.counter);
      counters.units += std::size_t(run.textSize);
      visible += run.deleted ? 0 : run.textSize;
    } while (in.next(','));
    if (!in.next(']')) return false;
  }
  units.truncate(unitsEnd - unitsBegin);
  typename SnapshotScanner<Char>::View regsText;
  typename SnapshotScanner<Char>::View clockText;
  typename SnapshotScanner<Char>::View pendingText;
  bool hasPending = false;
  if (!in.literal(",\"regs\":") || !in.value(regsText)) return false;
  if (!in.literal(",\"clock\":") || !in.value(clockText)) return false;
  if (in.literal(",\"pending\":")) {
    if (!in.value(pendingText)) return false;
    hasPending = true;
  }
  if (!in.next('}') || !in.atEnd()) return false;
  json::Value regs;
  json::Value clock;
  json::Value pending;
  try {
    regs = parseSnapshotPart(regsText);
    clock = parseSnapshotPart(clockText);
    if (hasPending) pending = parseSnapshotPart(pendingText);
  } catch (const json::ParseError &) {
    return false;
  }
  // Runs in document order (what the writer writes) wait to be built until the tree is
  // needed; their text is what the tree would show.
  FugueTree::RunLinks links;
  // Names only a parent named have no counters of their own.
  last.resize(names.names().size(), -1);
  counters.low.resize(names.names().size(), std::numeric_limits<qint64>::max());
  counters.end.resize(last.size());
  for (size_t r = 0; r < last.size(); ++r) counters.end[r] = last[r] + 1;
  if (FugueTree::runsAreInOrder(names.names(), runs, &links, &counters)) {
    QString text(visible, Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(text.data());
    // Runs shown one after another lie end to end in the units: a copy for each stretch.
    const char16_t *from = unitsBegin;
    qsizetype stretch = 0;
    for (const FugueTree::RunRecord &run : runs) {
      if (run.deleted) continue;
      if (unitsBegin + run.textAt != from + stretch) {
        to = std::copy_n(from, stretch, to);
        from = unitsBegin + run.textAt;
        stretch = 0;
      }
      stretch += run.textSize;
    }
    std::copy_n(from, stretch, to);
    // Held until the tree is built: no room beyond the units.
    units.squeeze();
    m_changed = visible != 0;
    m_unbuilt = Unbuilt{names.names(), std::move(runs), std::move(units), std::move(text), std::move(links)};
  } else {
    const std::optional<int> built = m_tree.assignRuns(names.names(), runs, units);
    if (!built) return false;
    m_changed = *built != 0;
  }
  // From here on as fromSnapshot(): the clock, the runs' last units, registers, pending.
  readClock(&clock);
  for (const std::uint32_t r : seen) raiseClock(names.names()[r], last[r]);
  readRegisters(&regs);
  readPending(&pending);
  flushPending();
  return true;
}

std::optional<bool> NoteDoc::applyOpsUtf8(QByteArrayView bytes) {
  // A catch-up brings a hundred thousand operations: one list per thread keeps its room from
  // one batch to the next, so that reading one does not fault in fresh pages each time (a
  // sixth of applying a catch-up).
  thread_local DocOpList kept;
  thread_local bool keptInUse = false;
  DocOpList own;
  const bool reuse = !keptInUse;
  DocOpList &batch = reuse ? kept : own;
  keptInUse = true;
  struct Release {
    bool reuse;
    DocOpList &batch;
    ~Release() {
      if (!reuse) return;
      batch.reset(kKeptBatchBytes);
      keptInUse = false;
    }
  } release{reuse, batch};
  if (!readOps(bytes.data(), bytes.data() + bytes.size(), batch)) {
    // Any other text, ill-formed UTF-8 included, is json::parseUtf8's to judge.
    json::Value value;
    try {
      value = json::parseUtf8(bytes);
    } catch (const json::ParseError &) {
      return std::nullopt;
    }
    if (!value.isArray()) return std::nullopt;
    return applyOps(value.toArray());
  }
  return applyOps(batch);
}

// Inserts and deletes as json::encodeUtf8 writes them are read here; any other operation
// goes through the parser on its own, so what it means is decided where applyOps() decides
// it. False for a text that is not one JSON array.
bool NoteDoc::readOps(const char *begin, const char *end, DocOpList &batch) {
  using Record = DocOpList::Record;
  using Scanner = SnapshotScanner<char>;
  Scanner in(begin, end);
  if (!in.next('[')) return false;
  if (in.next(']')) return in.atEnd();
  // No operation takes fewer bytes of text than it gives units.
  QString &units = batch.m_units;
  units.resize(end - begin);
  char16_t *unitsBegin = reinterpret_cast<char16_t *>(units.data());
  char16_t *unitsEnd = unitsBegin;
  batch.m_records.reserve(size_t(end - begin) / 24 + 1);
  // A list names a replica or two again and again: their plain text is matched first.
  struct SeenName {
    Scanner::View raw;
    std::uint32_t index;
  };
  SeenName seen[4];
  int seenCount = 0;
  const auto name = [&](Scanner &scan, std::uint32_t &index) {
    Scanner::View raw;
    if (scan.plainString(raw)) {
      for (int i = 0; i < seenCount; ++i) {
        if (seen[i].raw == raw) {
          index = seen[i].index;
          return true;
        }
      }
      index = batch.nameIndex(QLatin1StringView(raw.data(), qsizetype(raw.size())));
      if (seenCount < 4) seen[seenCount++] = {raw, index};
      return true;
    }
    QString decoded;
    if (!scan.string(decoded)) return false;
    index = batch.nameIndex(QStringView(decoded));
    return true;
  };
  // One insert or delete in the written form, or false with nothing kept.
  const auto fast = [&](Record &op) {
    op = Record{};
    op.parentReplica = DocOpList::kNoReplica;
    if (in.literal("[\"d\",")) {
      op.kind = Record::Delete;
      return name(in, op.replica) && in.next(',') && in.integer(op.counter) && in.next(',') && in.integer(op.other) &&
             in.next(']') && op.other >= 1 && op.counter + op.other - 1 <= kMaxDocInteger;
    }
    if (!in.literal("[\"i\",")) return false;
    op.kind = Record::Insert;
    if (!name(in, op.replica) || !in.next(',') || !in.integer(op.counter) || !in.next(',')) return false;
    if (!in.literal("null,null")) {
      if (!name(in, op.parentReplica) || !in.next(',') || !in.integer(op.other)) return false;
    }
    if (!in.side(op.isLeft)) return false;
    if (op.isLeft && op.parentReplica == DocOpList::kNoReplica) return false;
    char16_t *text = unitsEnd;
    if (!in.stringInto(text)) return false;
    if (!in.next(']') && !in.flagEnd(op.deleted)) return false;
    op.textAt = unitsEnd - unitsBegin;
    op.textSize = text - unitsEnd;
    if (op.counter + std::max<qint64>(op.textSize, 1) - 1 > kMaxDocInteger) return false;
    unitsEnd = text;
    return true;
  };
  do {
    const char *start = in.position();
    Record op;
    if (fast(op)) {
      batch.m_records.push_back(op);
      continue;
    }
    in.rewind(start);
    Scanner::View text;
    // Nested as deep as the parser refuses inside the array: left to it.
    if (!in.value(text) || in.valueDepth() >= json::kMaxDepth) return false;
    json::Value value;
    try {
      value = parseSnapshotPart(text);
    } catch (const json::ParseError &) {
      return false;
    }
    if (std::optional<DocOp> parsed = parseDocOp(value)) {
      // Its text goes after what is read so far, with room kept for the rest.
      units.truncate(unitsEnd - unitsBegin);
      batch.add(std::move(*parsed));
      const qsizetype written = units.size();
      units.resize(written + (end - in.position()));
      unitsBegin = reinterpret_cast<char16_t *>(units.data());
      unitsEnd = unitsBegin + written;
    }
  } while (in.next(','));
  units.truncate(unitsEnd - unitsBegin);
  return in.next(']') && in.atEnd();
}

}  // namespace tuvo
