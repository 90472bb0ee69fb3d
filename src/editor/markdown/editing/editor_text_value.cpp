#include "editor/markdown/editing/editor_text_value.h"

#include "core/spare_storage.h"

#include <QChar>

#include <algorithm>
#include <cstring>

namespace tuvo::markdown {
namespace {

bool rangeFits(TextRange range, qsizetype length) {
  return range.start >= 0 && range.end >= 0 && range.end <= length && range.start <= range.end;
}

bool isSlashQueryChar(char32_t c) {
  if (c == u' ' || c == u'_' || c == u'-') return true;
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
      return true;
    default:
      return false;
  }
}

// `text` with `range` replaced, written into `out` in one pass: the text is shared, so
// replacing in a copy would copy it and then move its tail again. Sized as a grown string:
// a long note's keys then reuse blocks of one size from the heap, where blocks a character
// longer each would be mapped afresh.
void writeReplaced(QString &out, const QString &text, TextRange range, const QString &replacement) {
  out.resize(text.size() - (range.end - range.start) + replacement.size());
  QChar *to = out.data();
  to = std::copy_n(text.constData(), range.start, to);
  to = std::copy_n(replacement.constData(), replacement.size(), to);
  std::copy_n(text.constData() + range.end, text.size() - range.end, to);
}

}  // namespace

EditorTextValue EditorTextValue::replaceRange(TextRange range, const QString &replacement,
                                              std::optional<EditorSelection> newSelection) const {
  if (!rangeFits(range, text.size())) return *this;
  EditorTextValue out;
  writeReplaced(out.text, text, range, replacement);
  out.selection = newSelection ? *newSelection : EditorSelection::caret(range.start + replacement.size());
  return out;
}

namespace {

// The spare's buffer, once nothing else holds it, rewritten into `text` with `range` replaced:
// only the stretch between the spare's last edit and this one is written, and the tail
// moved when the two edits changed the length. Null when the buffer cannot be used.
QString patchedSpare(SpareText &spare, const QString &text, TextRange range, const QString &replacement,
                     qsizetype size) {
  const EditRange last = spare.edit;
  if (spare.buffer.isNull() || !spare.buffer.isDetached() || spare.buffer.capacity() < size ||
      !spare.made.isSharedWith(text) || spare.made.constData() != text.constData() ||
      spare.made.size() != text.size())
    return QString();
  const qsizetype before = spare.buffer.size();
  if (last.start < 0 || last.start > last.oldEnd || last.oldEnd > before || last.start > last.newEnd ||
      last.newEnd > text.size() || before - last.oldEnd != text.size() - last.newEnd)
    return QString();
  // [0, from) is the same in the buffer and the result, and so is text's [until, end), at
  // its own place in each.
  const qsizetype from = std::min(last.start, range.start);
  const qsizetype until = std::max(last.newEnd, range.end);
  const qsizetype tail = text.size() - until;
  const qsizetype tailWas = until - last.newEnd + last.oldEnd;
  const qsizetype tailNow = until - range.end + range.start + replacement.size();
  QString out = std::exchange(spare.buffer, QString());
  out.resize(std::max(before, size));
  QChar *data = out.data();
  if (tailWas != tailNow) std::memmove(data + tailNow, data + tailWas, size_t(tail) * sizeof(QChar));
  QChar *to = std::copy(text.constData() + from, text.constData() + range.start, data + from);
  to = std::copy_n(replacement.constData(), replacement.size(), to);
  std::copy(text.constData() + range.end, text.constData() + until, to);
  out.resize(size);
  return out;
}

}  // namespace

EditorTextValue EditorTextValue::replaceRange(TextRange range, const QString &replacement,
                                              std::optional<EditorSelection> newSelection, SpareText &spare) const {
  if (!rangeFits(range, text.size())) return *this;
  if (text.size() < spare.from) {
    const qsizetype from = spare.from;
    spare = SpareText();
    spare.from = from;
    return replaceRange(range, replacement, newSelection);
  }
  EditorTextValue out;
  const qsizetype size = text.size() - (range.end - range.start) + replacement.size();
  out.text = patchedSpare(spare, text, range, replacement, size);
  if (out.text.isNull()) {
    out.text = fromSpare(spare.buffer, size);
    if (out.text.capacity() < size) out.text = fromSpare(spare.fresh, size);
    writeReplaced(out.text, text, range, replacement);
  }
  // What was readied was for this text: the next step starts again (and holds it no longer).
  spare.freshFor = QString();
  out.selection = newSelection ? *newSelection : EditorSelection::caret(range.start + replacement.size());
  spare.buffer = text;
  spare.made = out.text;
  spare.edit = {range.start, range.end, range.start + replacement.size()};
  return out;
}

namespace {

// Characters [p, q) of `text` with `range` replaced by `length` spaces, written to `out`.
void writeReadiedPart(QChar *out, const QString &text, TextRange range, qsizetype length, qsizetype p, qsizetype q) {
  const qsizetype gapEnd = range.start + length;
  if (p < range.start) {
    const qsizetype e = std::min(q, range.start);
    std::copy(text.constData() + p, text.constData() + e, out + p);
    p = e;
  }
  if (p < q && p < gapEnd) {
    const qsizetype e = std::min(q, gapEnd);
    std::fill(out + p, out + e, QChar(u' '));
    p = e;
  }
  if (p < q) std::copy(text.constData() + range.end + (p - gapEnd), text.constData() + range.end + (q - gapEnd), out + p);
}

// Room past a readied text for the keys of a run.
constexpr qsizetype kReadiedSlack = 4096;

}  // namespace

bool readySpare(SpareText &spare, const QString &text, TextRange range, qsizetype length, qsizetype budget) {
  if (text.size() < spare.from || !rangeFits(range, text.size()) || length < 0 || budget <= 0) return false;
  const EditRange want{range.start, range.start + length, range.end};
  const qsizetype size = text.size() - (range.end - range.start) + length;
  const auto isText = [&text](const QString &s) { return s.isSharedWith(text) && s.constData() == text.constData(); };
  if (isText(spare.made) && spare.edit == want && spare.buffer.isDetached() && spare.buffer.size() == size) return false;
  if (!isText(spare.freshFor) || spare.freshEdit != want) {
    spare.freshFor = QString();
    spare.written = 0;
  }
  // The buffer, once nothing holds it, patched to the key foreseen: the spare's contract
  // then reads the other way round, this text made from the buffer.
  const QString spaces(length, u' ');
  if (QString patched = patchedSpare(spare, text, range, spaces, size); !patched.isNull()) {
    spare.buffer = std::move(patched);
    spare.made = text;
    spare.edit = want;
    spare.fresh = QString();
    spare.freshFor = QString();
    return false;
  }
  // Held still: the same written into a buffer of its own, a stretch per step.
  if (spare.freshFor.isNull()) {
    if (!spare.fresh.isDetached() || spare.fresh.capacity() < size) {
      spare.fresh = QString();
      spare.fresh.reserve(size + kReadiedSlack);
    }
    spare.fresh.resize(size);
    spare.freshFor = text;
    spare.freshEdit = want;
    spare.written = 0;
  }
  const qsizetype upTo = std::min(size, spare.written + budget);
  writeReadiedPart(spare.fresh.data(), text, range, length, spare.written, upTo);
  spare.written = upTo;
  if (upTo < size) return true;
  spare.buffer = std::exchange(spare.fresh, QString());
  spare.made = text;
  spare.edit = want;
  spare.freshFor = QString();
  return false;
}

EditorTextValue EditorTextValue::insertBlock(TextRange range, const QString &block,
                                             std::optional<EditorSelection> newSelection) const {
  if (!rangeFits(range, text.size())) return *this;
  const QString lead = range.start == 0 || text[range.start - 1] == u'\n' ? QString() : QStringLiteral("\n");
  const QString trail = range.end == text.size() || text[range.end] == u'\n' ? QString() : QStringLiteral("\n");
  EditorSelection sel;
  if (newSelection) {
    sel = *newSelection;
    const qsizetype shift = range.start + lead.size();
    sel.base += shift;
    sel.extent += shift;
  } else {
    sel = EditorSelection::caret(range.start + lead.size() + block.size() + trail.size());
  }
  return replaceRange(range, lead + block + trail, sel);
}

EditorTextValue EditorTextValue::toggleWrap(const QString &marker) const { return toggledWrap(marker).value; }

EditResult EditorTextValue::toggledWrap(const QString &marker) const {
  const qsizetype m = marker.size();
  if (!selection.isValid() || selection.isCollapsed() || m == 0 || selection.end() > text.size())
    return EditResult::unchanged(*this);
  const qsizetype s = selection.start();
  const qsizetype e = selection.end();
  const QStringView inner = QStringView(text).mid(s, e - s);
  QList<TextEdit> edits;
  EditorSelection sel;
  if (inner.size() >= 2 * m && inner.startsWith(marker) && inner.endsWith(marker)) {
    edits = {{s, s + m, QString()}, {e - m, e, QString()}};
    sel = EditorSelection::range(s, e - 2 * m);
  } else if (s >= m && e + m <= text.size() && QStringView(text).mid(s - m, m) == marker &&
             QStringView(text).mid(e, m) == marker) {
    edits = {{s - m, s, QString()}, {e, e + m, QString()}};
    sel = EditorSelection::range(s - m, e - m);
  } else {
    edits = {{s, s, marker}, {e, e, marker}};
    sel = EditorSelection::range(s + m, e + m);
  }
  OffsetMap map = OffsetMap::apply(text, std::move(edits));
  EditorTextValue out{map.text(), sel, {-1, -1}};
  return {std::move(out), std::move(map), false};
}

EditResult EditorTextValue::applyEdits(const QList<TextEdit> &edits) const {
  if (edits.isEmpty()) return EditResult::unchanged(*this);
  OffsetMap map = OffsetMap::apply(text, edits);
  EditorSelection sel = selection.isValid() ? selection : EditorSelection::caret(text.size());
  sel.base = map.map(sel.base);
  sel.extent = map.map(sel.extent);
  EditorTextValue out{map.text(), sel, {-1, -1}};
  return {std::move(out), std::move(map), false};
}

EditResult EditResult::caretAt(const EditorTextValue &value, qsizetype offset) {
  EditorTextValue out = value;
  out.selection = EditorSelection::caret(offset);
  return {std::move(out), std::nullopt, false};
}

std::optional<CaretLineInfo> EditorTextValue::caretLineInfo() const {
  if (!selection.isValid() || !selection.isCollapsed()) return std::nullopt;
  const qsizetype c = selection.extent;
  if (c > text.size()) return std::nullopt;
  const qsizetype lineStart = c == 0 ? 0 : text.lastIndexOf(u'\n', c - 1) + 1;
  qsizetype lineEnd = text.indexOf(u'\n', lineStart);
  if (lineEnd < 0) lineEnd = text.size();
  if (c != lineEnd || lineEnd == lineStart || text[lineStart] != u'/') return std::nullopt;
  const QString query = text.mid(lineStart + 1, c - lineStart - 1);
  if (query.size() >= 49) return std::nullopt;
  for (qsizetype i = 0; i < query.size();) {
    char32_t cp = query[i].unicode();
    qsizetype units = 1;
    if (QChar::isHighSurrogate(cp) && i + 1 < query.size() && query[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(query[i], query[i + 1]);
      units = 2;
    }
    if (!isSlashQueryChar(cp)) return std::nullopt;
    i += units;
  }
  return CaretLineInfo{{lineStart, c}, query};
}

std::optional<EditRange> EditorTextValue::editRangeFrom(const EditorTextValue &newer) const {
  if (!selection.isValid() || !newer.selection.isValid()) return std::nullopt;
  const qsizetype tail = std::min(text.size() - selection.end(), newer.text.size() - newer.selection.end());
  if (tail < 0) return std::nullopt;
  return EditRange{std::min(selection.start(), newer.selection.start()), text.size() - tail, newer.text.size() - tail};
}

}  // namespace tuvo::markdown
