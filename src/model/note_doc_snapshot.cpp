// The snapshot as text without a json::Value in between: a long-lived note holds some
// hundred thousand units in ten thousand runs, and building a Value per run costs several
// times what the text itself does.
#include "core/json/json.h"
#include "core/json/json_scan.h"
#include "core/json/json_writer.h"
#include "model/note_doc.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace tuvo {

namespace {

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

// Reads the text that toSnapshotText() writes, exactly: no white space, keys in the order
// written, integers as plain digits. Every method returns false where the text differs from
// that form, and the caller then leaves the whole text to the generic parser, which decides
// (and reports) what such a text means.
template <typename Char>
class SnapshotScanner {
public:
  using View = std::basic_string_view<Char>;
  SnapshotScanner(const Char *begin, const Char *end) : m_p(begin), m_end(end) {}

  [[nodiscard]] bool atEnd() const { return m_p == m_end; }

  bool next(char c) {
    if (m_p == m_end || *m_p != Char(c)) return false;
    ++m_p;
    return true;
  }

  bool literal(std::string_view s) {
    if (size_t(m_end - m_p) < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (m_p[i] != Char(s[i])) return false;
    }
    m_p += s.size();
    return true;
  }

  // A JSON string, its units appended to `out` as the generic parser reads them.
  bool string(QString &out) {
    if (!next('"')) return false;
    for (;;) {
      const Char *run = m_p;
      if constexpr (sizeof(Char) == 2) {
        m_p = json::scan::skipPlain<0>(m_p, m_end);
        if (m_p > run) out.append(reinterpret_cast<const QChar *>(run), m_p - run);
      } else {
        while (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x20 && static_cast<unsigned char>(*m_p) < 0x80 &&
               *m_p != '"' && *m_p != '\\') {
          ++m_p;
        }
        if (m_p > run) out.append(QLatin1StringView(run, m_p - run));
        if (m_p < m_end && static_cast<unsigned char>(*m_p) >= 0x80) {
          if (!appendUtf8Sequence(m_p, m_end, out)) return false;
          continue;
        }
      }
      if (m_p == m_end) return false;
      const char16_t c = char16_t(static_cast<std::make_unsigned_t<Char>>(*m_p++));
      if (c == u'"') return true;
      if (c != u'\\' || m_p == m_end) return false;  // a raw control character
      switch (char16_t(static_cast<std::make_unsigned_t<Char>>(*m_p++))) {
        case u'"': out.append(u'"'); break;
        case u'\\': out.append(u'\\'); break;
        case u'/': out.append(u'/'); break;
        case u'b': out.append(u'\b'); break;
        case u'f': out.append(u'\f'); break;
        case u'n': out.append(u'\n'); break;
        case u'r': out.append(u'\r'); break;
        case u't': out.append(u'\t'); break;
        case u'u': {
          if (m_end - m_p < 4) return false;
          char16_t unit = 0;
          for (int i = 0; i < 4; ++i) {
            const auto h = char16_t(static_cast<std::make_unsigned_t<Char>>(*m_p++));
            int digit = -1;
            if (h >= u'0' && h <= u'9') digit = h - u'0';
            if (h >= u'a' && h <= u'f') digit = h - u'a' + 10;
            if (h >= u'A' && h <= u'F') digit = h - u'A' + 10;
            if (digit < 0) return false;
            unit = char16_t(unit * 16 + digit);
          }
          out.append(QChar(unit));
          break;
        }
        default: return false;
      }
    }
  }

  // A wire integer written as digits: 0 ... 2^53 - 1, no sign, fraction or exponent.
  bool integer(qint64 &out) {
    const Char *start = m_p;
    qint64 value = 0;
    while (m_p < m_end && *m_p >= '0' && *m_p <= '9' && m_p - start < 17) value = value * 10 + (*m_p++ - '0');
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
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') --depth;
      ++m_p;
    }
    if (depth != 0 || m_p == start) return false;
    out = View(start, size_t(m_p - start));
    return true;
  }

private:
  const Char *m_p;
  const Char *m_end;
};

// Replica names of the runs as indices; a note has a few.
class SnapshotNames {
public:
  std::uint32_t indexOf(const QString &name) {
    if (m_last < m_names.size() && m_names[m_last] == name) return m_last;
    for (std::uint32_t i = 0; i < m_names.size(); ++i) {
      if (m_names[i] == name) return m_last = i;
    }
    m_names.push_back(name);
    return m_last = std::uint32_t(m_names.size() - 1);
  }
  [[nodiscard]] const std::vector<QString> &names() const { return m_names; }

private:
  std::vector<QString> m_names;
  std::uint32_t m_last = 0;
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
  const auto ascii = [&](std::string_view s) {
    out.room(qsizetype(s.size()));
    out.ascii(s.data(), qsizetype(s.size()));
  };
  const auto integer = [&](qint64 i) {
    out.room(24);
    out.integer(i);
  };
  ascii("{\"v\":1,\"nodes\":[");
  bool first = true;
  body().forEachRun([&](const FugueTree::RunView &run) {
    ascii(first ? "[" : ",[");
    first = false;
    out.string(run.replica);
    ascii(",");
    integer(run.counter);
    if (run.parentReplica) {
      ascii(",");
      out.string(*run.parentReplica);
      ascii(",");
      integer(run.parentCounter);
    } else {
      ascii(",null,null");
    }
    ascii(run.isLeft ? ",\"L\"," : ",\"R\",");
    out.string(run.text);
    ascii(run.deleted ? ",1]" : ",0]");
  });
  ascii("],\"regs\":");
  out.value(json::Value(registersJson()), 0);
  ascii(",\"clock\":");
  out.value(json::Value(clockJson()), 0);
  if (m_waitingOps > 0) {
    ascii(",\"pending\":");
    out.value(json::Value(pendingJson()), 0);
  }
  ascii("}");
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
  SnapshotNames names;
  std::vector<FugueTree::RunRecord> runs;
  // A tuple takes at least 26 units of text, a unit of the body at least one.
  runs.reserve(size_t(end - begin) / 26 + 1);
  QString units;
  units.reserve(end - begin);
  QString name;
  if (!in.next(']')) {
    do {
      FugueTree::RunRecord run{};
      name.truncate(0);
      if (!in.next('[') || !in.string(name)) return false;
      run.replica = names.indexOf(name);
      if (!in.next(',') || !in.integer(run.counter) || !in.next(',')) return false;
      if (in.literal("null,null")) {
        run.parentReplica = FugueTree::kNoReplica;
      } else {
        name.truncate(0);
        if (!in.string(name) || !in.next(',') || !in.integer(run.parentCounter)) return false;
        run.parentReplica = names.indexOf(name);
      }
      if (in.literal(",\"L\",")) {
        run.isLeft = true;
      } else if (!in.literal(",\"R\",")) {
        return false;
      }
      run.textAt = units.size();
      if (!in.string(units)) return false;
      run.textSize = units.size() - run.textAt;
      if (in.literal(",1]")) {
        run.deleted = true;
      } else if (!in.literal(",0]")) {
        return false;
      }
      // Runs the generic reader skips: it decides what is left of the snapshot.
      if (run.parentReplica == FugueTree::kNoReplica && run.isLeft) return false;
      if (run.counter + std::max<qint64>(run.textSize, 1) - 1 > kMaxDocInteger) return false;
      runs.push_back(run);
    } while (in.next(','));
    if (!in.next(']')) return false;
  }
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
  // The runs' last units, taken before the runs move below.
  std::vector<qint64> last(names.names().size(), -1);
  std::vector<std::uint32_t> seen;
  for (const FugueTree::RunRecord &run : runs) {
    if (run.textSize == 0) continue;
    if (last[run.replica] < 0) seen.push_back(run.replica);
    last[run.replica] = std::max(last[run.replica], run.counter + run.textSize - 1);
  }
  // Runs in document order (what the writer writes) wait to be built until the tree is
  // needed; their text is what the tree would show.
  if (FugueTree::runsAreInOrder(names.names(), runs)) {
    qsizetype visible = 0;
    for (const FugueTree::RunRecord &run : runs) visible += run.deleted ? 0 : run.textSize;
    QString text;
    text.reserve(visible);
    for (const FugueTree::RunRecord &run : runs) {
      if (!run.deleted) text.append(QStringView(units).sliced(run.textAt, run.textSize));
    }
    m_changed = visible != 0;
    m_unbuilt = Unbuilt{names.names(), std::move(runs), std::move(units), std::move(text)};
  } else {
    const std::optional<int> visible = m_tree.assignRuns(names.names(), runs, units);
    if (!visible) return false;
    m_changed = *visible != 0;
  }
  // From here on as fromSnapshot(): the clock, the runs' last units, registers, pending.
  readClock(&clock);
  for (const std::uint32_t r : seen) raiseClock(names.names()[r], last[r]);
  readRegisters(&regs);
  readPending(&pending);
  flushPending();
  return true;
}

}  // namespace tuvo
