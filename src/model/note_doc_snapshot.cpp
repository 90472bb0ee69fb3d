// The snapshot as text without a json::Value in between: a long-lived note holds some
// hundred thousand units in ten thousand runs, and building a Value per run costs several
// times what the text itself does.
#include "core/json/json.h"
#include "core/json/json_scan.h"
#include "model/note_doc.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace tuvo {

namespace {

void appendSnapshotInteger(QString &out, qint64 value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
  out.append(QLatin1StringView(digits, end - digits));
}

// Reads the text that toSnapshotText() writes, exactly: no white space, keys in the order
// written, integers as plain digits. Every method returns false where the text differs from
// that form, and the caller then leaves the whole text to the generic parser, which decides
// (and reports) what such a text means.
class SnapshotScanner {
public:
  explicit SnapshotScanner(QStringView text) : m_p(text.utf16()), m_end(text.utf16() + text.size()) {}

  [[nodiscard]] bool atEnd() const { return m_p == m_end; }

  bool next(char16_t c) {
    if (m_p == m_end || *m_p != c) return false;
    ++m_p;
    return true;
  }

  bool literal(std::u16string_view s) {
    if (size_t(m_end - m_p) < s.size() || !std::equal(s.begin(), s.end(), m_p)) return false;
    m_p += s.size();
    return true;
  }

  // A JSON string, its units appended to `out` as the generic parser reads them.
  bool string(QString &out) {
    if (!next(u'"')) return false;
    for (;;) {
      const char16_t *run = m_p;
      m_p = json::scan::skipPlain<0>(m_p, m_end);
      if (m_p > run) out.append(reinterpret_cast<const QChar *>(run), m_p - run);
      if (m_p == m_end) return false;
      const char16_t c = *m_p++;
      if (c == u'"') return true;
      if (c != u'\\' || m_p == m_end) return false;  // a raw control character
      switch (*m_p++) {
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
            const char16_t h = *m_p++;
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
    const char16_t *start = m_p;
    qint64 value = 0;
    while (m_p < m_end && *m_p >= u'0' && *m_p <= u'9' && m_p - start < 17) value = value * 10 + (*m_p++ - u'0');
    const qsizetype digits = m_p - start;
    if (digits == 0 || digits > 16 || (digits > 1 && *start == u'0') || value > kMaxDocInteger) return false;
    if (m_p < m_end && (*m_p == u'.' || *m_p == u'e' || *m_p == u'E' || (*m_p >= u'0' && *m_p <= u'9'))) {
      return false;
    }
    out = value;
    return true;
  }

  // The text of the value at the cursor, up to the ',', '}' or ']' that ends it; what it
  // holds is checked by the parser it goes to.
  bool value(QStringView &out) {
    const char16_t *start = m_p;
    int depth = 0;
    while (m_p < m_end) {
      const char16_t c = *m_p;
      if (c == u'"') {
        ++m_p;
        for (;;) {
          m_p = json::scan::skipPlain<0>(m_p, m_end);
          if (m_p == m_end || *m_p < 0x20) return false;
          if (*m_p == u'"') break;
          m_p += 2;  // a backslash and the unit it escapes
          if (m_p > m_end) return false;
        }
        ++m_p;
        continue;
      }
      if (depth == 0 && (c == u',' || c == u'}' || c == u']')) break;
      if (c == u'[' || c == u'{') ++depth;
      if (c == u']' || c == u'}') --depth;
      ++m_p;
    }
    if (depth != 0 || m_p == start) return false;
    out = QStringView(start, m_p);
    return true;
  }

private:
  const char16_t *m_p;
  const char16_t *m_end;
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

QString NoteDoc::toSnapshotText() const {
  QString out;
  out.reserve(m_tree.nodeCount() + 1024);
  out.append(u"{\"v\":1,\"nodes\":[");
  bool first = true;
  m_tree.forEachRun([&](const FugueTree::RunView &run) {
    out.append(first ? u"[" : u",[");
    first = false;
    json::appendString(out, run.replica);
    out.append(u',');
    appendSnapshotInteger(out, run.counter);
    if (run.parentReplica) {
      out.append(u',');
      json::appendString(out, *run.parentReplica);
      out.append(u',');
      appendSnapshotInteger(out, run.parentCounter);
    } else {
      out.append(u",null,null");
    }
    out.append(run.isLeft ? u",\"L\"," : u",\"R\",");
    json::appendString(out, run.text);
    out.append(run.deleted ? u",1]" : u",0]");
  });
  out.append(u"],\"regs\":");
  out.append(json::encode(json::Value(registersJson())));
  out.append(u",\"clock\":");
  out.append(json::encode(json::Value(clockJson())));
  if (m_waitingOps > 0) {
    out.append(u",\"pending\":");
    out.append(json::encode(json::Value(pendingJson())));
  }
  out.append(u'}');
  return out;
}

QByteArray NoteDoc::toSnapshotUtf8() const {
  // encode() escapes lone surrogates, so its UTF-8 is encodeUtf8's byte for byte.
  return toSnapshotText().toUtf8();
}

NoteDoc NoteDoc::createFromText(QStringView text, QString replica, Limits limits) {
  NoteDoc doc(replica, limits);
  if (doc.readSnapshotText(text)) return doc;
  const json::Value value = json::parse(text);
  return create(value.toObject(), std::move(replica), limits);
}

NoteDoc NoteDoc::createFromUtf8(QByteArrayView bytes, QString replica, Limits limits) {
  // The same decoding as json::parseUtf8, which reports what it refuses.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QString text = decoder.decode(bytes);
  if (!decoder.hasError()) {
    NoteDoc doc(replica, limits);
    if (doc.readSnapshotText(text)) return doc;
  }
  const json::Value value = json::parseUtf8(bytes);
  return create(value.toObject(), std::move(replica), limits);
}

// The fast path of create(): an empty document reading the written form. False, with the
// document still empty, for any other text.
bool NoteDoc::readSnapshotText(QStringView text) {
  if (m_tree.nodeCount() != 0 || m_waitingOps != 0 || !m_registers.empty() || !m_clock.empty()) return false;
  SnapshotScanner in(text);
  if (!in.literal(u"{\"v\":1,\"nodes\":[")) return false;
  SnapshotNames names;
  std::vector<FugueTree::RunRecord> runs;
  QString units;
  QString name;
  if (!in.next(u']')) {
    do {
      FugueTree::RunRecord run{};
      name.truncate(0);
      if (!in.next(u'[') || !in.string(name)) return false;
      run.replica = names.indexOf(name);
      if (!in.next(u',') || !in.integer(run.counter) || !in.next(u',')) return false;
      if (in.literal(u"null,null")) {
        run.parentReplica = FugueTree::kNoReplica;
      } else {
        name.truncate(0);
        if (!in.string(name) || !in.next(u',') || !in.integer(run.parentCounter)) return false;
        run.parentReplica = names.indexOf(name);
      }
      if (in.literal(u",\"L\",")) {
        run.isLeft = true;
      } else if (!in.literal(u",\"R\",")) {
        return false;
      }
      run.textAt = units.size();
      if (!in.string(units)) return false;
      run.textSize = units.size() - run.textAt;
      if (in.literal(u",1]")) {
        run.deleted = true;
      } else if (!in.literal(u",0]")) {
        return false;
      }
      // Runs the generic reader skips: it decides what is left of the snapshot.
      if (run.parentReplica == FugueTree::kNoReplica && run.isLeft) return false;
      if (run.counter + std::max<qint64>(run.textSize, 1) - 1 > kMaxDocInteger) return false;
      runs.push_back(run);
    } while (in.next(u','));
    if (!in.next(u']')) return false;
  }
  QStringView regsText;
  QStringView clockText;
  QStringView pendingText;
  if (!in.literal(u",\"regs\":") || !in.value(regsText)) return false;
  if (!in.literal(u",\"clock\":") || !in.value(clockText)) return false;
  if (in.literal(u",\"pending\":") && !in.value(pendingText)) return false;
  if (!in.next(u'}') || !in.atEnd()) return false;
  json::Value regs;
  json::Value clock;
  json::Value pending;
  try {
    regs = json::parse(regsText);
    clock = json::parse(clockText);
    if (!pendingText.isNull()) pending = json::parse(pendingText);
  } catch (const json::ParseError &) {
    return false;
  }
  const std::optional<int> visible = m_tree.assignRuns(names.names(), runs, units);
  if (!visible) return false;
  // From here on as fromSnapshot(): the clock, the runs' last units, registers, pending.
  m_changed = *visible != 0;
  readClock(&clock);
  std::vector<qint64> last(names.names().size(), -1);
  std::vector<std::uint32_t> seen;
  for (const FugueTree::RunRecord &run : runs) {
    if (run.textSize == 0) continue;
    if (last[run.replica] < 0) seen.push_back(run.replica);
    last[run.replica] = std::max(last[run.replica], run.counter + run.textSize - 1);
  }
  for (const std::uint32_t r : seen) raiseClock(names.names()[r], last[r]);
  readRegisters(&regs);
  readPending(&pending);
  flushPending();
  return true;
}

}  // namespace tuvo
