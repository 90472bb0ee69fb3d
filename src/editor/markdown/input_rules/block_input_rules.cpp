/*
 * Rewrites the value a text field proposes after an edit: lists and quotes continue or end,
 * markers, dividers and fences become blocks, typed text stays out of tables, and attachments are
 * separated from text. The rules use a ProposedEdit to see what changed, then build a new text
 * with its caret. blockPrefixRule dispatches to the marker, divider and fence rules and alone
 * carries state between calls: it reads and clears the AutoFormatMemo, which those rules may
 * refill for the next change. They record a literal form only once a parse confirms the block.
 */
#include "editor/markdown/input_rules/block_input_rules.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "editor/markdown/editing/line_ranges.h"
#include "editor/markdown/lines/line_prefix.h"

namespace tuvo::markdown {
namespace {

// Between the line start and the caret there may be only indentation, quote signs and one marker,
// which is group 1. For "> 12." the group is "12."; for a lone ">" the repeated quote part gives
// the sign back so that the group can take it.
const Regex &blockMarkerPattern() {
  static const Regex kPattern(u"^[ \\t]*(?:> ?)*(#{1,6}|[-*+]|[0-9]{1,9}[.)]|>|\\[[ xX]?\\])$");
  return kPattern;
}

// The text after backticks may not hold another backtick, since "```a```" on one line is inline
// code; after tildes anything goes. A closing fence fits as well, so a match alone does not prove
// that a block opens here.
const Regex &codeFencePattern() {
  static const Regex kPattern(u"^ {0,3}(?:`{3,}[^`]*|~{3,}.*)$");
  return kPattern;
}

// `caret` counts in the text after the insertion, so callers add the length of whatever goes in
// before it.
EditorTextValue inserted(const QString &text, qsizetype at, const QString &what, qsizetype caret) {
  QString out = text;
  out.insert(at, what);
  return EditorTextValue::withCaret(std::move(out), caret);
}

// Relies on the six heading styles being consecutive in the enum.
bool isHeading(MarkdownStyle style) {
  return style >= MarkdownStyle::Heading1 && style <= MarkdownStyle::Heading6;
}

// `c` is the old caret, where the space was typed, and `s` the start of its line. Only a task box
// changes the text; the other markers keep the proposed value and are merely recorded in the memo.
std::optional<EditorTextValue> markerSpaceRule(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                               qsizetype c, qsizetype s, const ParseAccess &parse,
                                               AutoFormatMemo &memo) {
  const RegexMatch match = blockMarkerPattern().match(QStringView(oldValue.text).mid(s, c - s));
  if (!match.hasMatch()) return std::nullopt;
  const QString marker = match.captured(1);
  // The pattern is anchored at the caret, so the marker ends at `c` and its length gives its
  // start.
  const qsizetype a = c - marker.size();
  EditorTextValue result = newValue;
  if (marker.startsWith(u'[')) {
    // A box counts as ticked only with a character other than a space inside; "[]" and "[ ]" both
    // give the open form. The replacement is made in the old text and brings its own trailing
    // space: "[]" at offset 0 becomes "- [ ] " with the caret at 6.
    const QString task = marker.size() == 3 && marker[1] != u' ' ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
    QString text = oldValue.text;
    text.replace(a, c - a, task);
    result = EditorTextValue::withCaret(std::move(text), a + task.size());
  }
  const qsizetype caret = result.selection.base;
  if (const ParsedNotePtr parsed = parse ? parse(result.text) : nullptr) {
    for (const SpanRange &prefix : parsed->spans().linePrefixes) {
      // A line prefix ending at the caret shows that the parser accepted the marker. Without one
      // the memo stays empty, and a following Backspace is an ordinary deletion.
      if (prefix.start <= caret && prefix.end == caret) {
        const QString escaped = escapeBlockMarker(marker) + u' ';
        QString literal = oldValue.text;
        literal.replace(a, c - a, escaped);
        memo.applied = result;
        memo.literal = EditorTextValue::withCaret(std::move(literal), a + escaped.size());
        break;
      }
    }
  }
  // None means that the proposed value stands; the memo may have been filled all the same.
  if (result == newValue) return std::nullopt;
  return result;
}

std::optional<EditorTextValue> dividerRule(const EditorTextValue &newValue, qsizetype c, qsizetype s,
                                           const ParseAccess &parse, AutoFormatMemo &memo) {
  // The comparison runs from the line start, so dashes behind indentation or a quote sign do not
  // count.
  if (QStringView(newValue.text).mid(s, c + 1 - s) != u"---") return std::nullopt;
  const ParsedNotePtr parsed = parse ? parse(newValue.text) : nullptr;
  if (!parsed) return std::nullopt;
  std::optional<EditorTextValue> result;
  for (const MarkdownSpan &span : parsed->spans().spans) {
    // Dashes right under a paragraph turn it into a heading. A line break put before them makes a
    // divider instead: "ab\n--" with one more "-" becomes "ab\n\n---", and the caret goes from 5
    // to 7, one for the dash and one for the break.
    if (isHeading(span.style) && span.end == s) {
      result = inserted(newValue.text, s, QStringLiteral("\n"), c + 2);
      break;
    }
  }
  if (!result) {
    for (const BlockDecorationSpan &block : parsed->spans().blocks) {
      // The text is already right, but a result is needed to get past the check below and fill the
      // memo.
      if (block.kind == MarkdownBlockKind::Rule && block.start == s) result = newValue;
    }
  }
  if (!result) return std::nullopt;
  memo.applied = result;
  // The backslash is one character, like the line break above, so both forms have their caret at c
  // + 2.
  memo.literal = inserted(newValue.text, s, QStringLiteral("\\"), c + 2);
  if (*result == newValue) return std::nullopt;
  return result;
}

// Runs for Enter while the fence memo still matches the old value, so `c` is the end of the fence
// line.
std::optional<EditorTextValue> codeFenceCloseRule(const EditorTextValue &oldValue, qsizetype c, qsizetype s,
                                                  const ParseAccess &parse, AutoFormatMemo &memo) {
  const ParsedNotePtr parsed = parse ? parse(oldValue.text) : nullptr;
  if (!parsed) return std::nullopt;
  const auto &ranges = parsed->spans().codeBlockRanges;
  // A code block has to start on this very line, at most three spaces in. A closing fence fails
  // here, as its block began further up.
  if (std::none_of(ranges.begin(), ranges.end(), [s](const SpanRange &r) { return r.start >= s && r.start <= s + 3; }))
    return std::nullopt;
  const QString &text = oldValue.text;
  qsizetype e = s;
  while (e < c && text::isWhiteSpace(text[e].unicode())) ++e;
  if (e >= c) return std::nullopt;
  const QChar fence = text[e];
  qsizetype j = e;
  while (j < c && text[j] == fence) ++j;
  // Repeats the indentation and the fence run but not the info string: "```js" becomes
  // "```js\n\n```" with the caret at 6, on the empty line.
  const EditorTextValue result = inserted(text, c, QStringLiteral("\n\n") + text.mid(s, j - s), c + 1);
  QString literal = text;
  // The later position is filled first; a backslash put in at `e` beforehand would shift `c`. The
  // caret at c + 2 counts both characters.
  literal.insert(c, u'\n');
  literal.insert(e, u'\\');
  memo.applied = result;
  memo.literal = EditorTextValue::withCaret(std::move(literal), c + 2);
  return result;
}

// Blanks count as other text too, so an attachment followed by a space is a mixed line.
bool mixes(QStringView line) {
  bool attachment = false;
  bool other = false;
  for (QChar ch : line) (ch == QChar(kAttachmentChar) ? attachment : other) = true;
  return attachment && other;
}

// A mixed line as up to three lines: the text before the first attachment, the attachments,
// the rest without them.
struct SplitAttachmentLine {
  QString before;
  QString attachments;
  QString rest;
  // Empty parts are dropped, so splitting adds no blank lines.
  [[nodiscard]] QString joined() const {
    QStringList parts;
    if (!before.isEmpty()) parts << before;
    parts << attachments;
    if (!rest.isEmpty()) parts << rest;
    return parts.join(u'\n');
  }
};

// The line must hold an attachment. Writing A for one, "abAcAd" gives "ab", "AA" and "cd": text
// between and behind attachments is run together in its order.
SplitAttachmentLine splitAttachmentLine(QStringView line) {
  SplitAttachmentLine out;
  const qsizetype first = line.indexOf(QChar(kAttachmentChar));
  out.before = line.left(first).toString();
  for (QChar ch : line.mid(first)) (ch == QChar(kAttachmentChar) ? out.attachments : out.rest) += ch;
  return out;
}

// A table row that ends with its closing "|" and has at least the table's columns.
bool tableRowFinished(QStringView row, int columns) {
  row = row.trimmed();
  if (row.isEmpty() || row.back() != u'|' || (row.size() >= 2 && row[row.size() - 2] == u'\\')) return false;
  row.chop(1);
  if (row.startsWith(u'|')) row = row.mid(1);
  // Counts separators once the outer pipes are gone: "| a | b |" leaves " a | b ", one separator
  // and so two cells. A lone "|" leaves nothing and has no cell.
  int cells = row.isEmpty() ? 0 : 1;
  for (qsizetype i = 0; i < row.size(); ++i) {
    // Steps over the escaped character, so that "\|" does not separate cells.
    if (row[i] == u'\\') ++i;
    else if (row[i] == u'|') ++cells;
  }
  return cells >= columns;
}

}  // namespace

// Markdown honours a backslash only before punctuation, so an ordered marker takes it before its
// last character, not before the digits.
QString escapeBlockMarker(const QString &marker) {
  if (marker.isEmpty()) return marker;
  if (marker[0].isDigit()) return marker.left(marker.size() - 1) + u'\\' + marker.back();
  return u'\\' + marker;
}

std::optional<EditorTextValue> listContinuationRule(const EditorTextValue &oldValue, const EditorTextValue &newValue) {
  return listContinuationRule(oldValue, newValue, ProposedEdit(oldValue.text, newValue.text));
}

std::optional<EditorTextValue> listContinuationRule(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                                    const ProposedEdit &edit) {
  if (!oldValue.selection.isValid() || !oldValue.selection.isCollapsed()) return std::nullopt;
  const qsizetype c = oldValue.selection.base;
  // Only one unit more can be a typed line break: the texts are not compared otherwise.
  if (newValue.text.size() != oldValue.text.size() + 1) return std::nullopt;
  const std::optional<QString> typed = edit.insertionAt(c);
  if (!typed || QStringView(*typed) != u"\n") return std::nullopt;
  const QString &text = oldValue.text;
  const LinePrefix line = LinePrefix::analyse(text, c);
  if (line.glyphMarker) return std::nullopt;
  const bool quoted = line.quoteEnd != line.indentEnd;
  if (!line.hasMarker() && !quoted) return std::nullopt;
  // With the caret before the content, the plain line break is the answer itself, not none.
  if (c < line.contentStart) return newValue;
  // Looks at the content on both sides of the caret, so Enter in front of an item's text splits
  // the item and does not end it.
  if (!text::isBlank(QStringView(text).mid(line.contentStart, line.lineEnd - line.contentStart))) {
    QString prefix = text.mid(line.lineStart, line.quoteEnd - line.lineStart);
    // Quote signs and the gap up to the marker are copied as they are; only the marker is renewed,
    // so that numbering can advance.
    if (line.hasMarker()) prefix += text.mid(line.quoteEnd, line.markerStart - line.quoteEnd) + line.nextItemMarker();
    return inserted(newValue.text, c + 1, prefix, c + 1 + prefix.size());
  }
  // Starting from the old text drops the typed line break: on an empty item Enter only changes the
  // prefix.
  QString out = text;
  if (!line.hasMarker()) {
    // An empty quote line: one quote level less.
    const QStringView quote = QStringView(text).mid(line.lineStart, line.quoteEnd - line.lineStart);
    // Cuts from the last ">" on and evens out the blanks: "> > " leaves "> ", while "> " leaves
    // nothing and the caret at the line start.
    QString kept = quote.left(quote.lastIndexOf(u'>')).toString();
    while (!kept.isEmpty() && text::isWhiteSpace(kept.back().unicode())) kept.chop(1);
    if (!kept.isEmpty()) kept += u' ';
    out.replace(line.lineStart, line.lineEnd - line.lineStart, kept);
    return EditorTextValue::withCaret(std::move(out), line.lineStart + kept.size());
  }
  // An outermost item, or one in a quote, loses its marker but keeps what stands before it.
  if (line.markerColumn() == 0 || quoted) {
    out.remove(line.markerStart, line.contentStart - line.markerStart);
    return EditorTextValue::withCaret(std::move(out), line.markerStart);
  }
  // A nested item takes its parent's column and next marker, so an empty item under "- a" becomes
  // that item's sibling. Without a parent it keeps its own marker and loses the indentation.
  const auto parent = line.parentItem();
  const QString prefix = parent ? QString(parent->markerColumn(), u' ') + parent->nextItemMarker()
                                : text.mid(line.markerStart, line.contentStart - line.markerStart);
  out.replace(line.lineStart, line.contentStart - line.lineStart, prefix);
  return EditorTextValue::withCaret(std::move(out), line.lineStart + prefix.size());
}

std::optional<EditorTextValue> blockPrefixRule(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                               const ParseAccess &parse, AutoFormatMemo &memo) {
  return blockPrefixRule(oldValue, newValue, parse, memo, ProposedEdit(oldValue.text, newValue.text));
}

std::optional<EditorTextValue> blockPrefixRule(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                               const ParseAccess &parse, AutoFormatMemo &memo,
                                               const ProposedEdit &edit) {
  // Both answers are taken before the reset, which would wipe them. Since each call resets, a
  // record serves only the very next change, even when that change is then ignored here.
  const std::optional<EditorTextValue> literal = memo.literalFor(oldValue);
  const bool fencePending = AutoFormatMemo::matches(memo.fence, oldValue);
  memo.reset();
  if (newValue.hasComposing()) return std::nullopt;
  if (!oldValue.selection.isValid() || !oldValue.selection.isCollapsed()) return std::nullopt;
  const qsizetype c = oldValue.selection.base;
  if (c > oldValue.text.size()) return std::nullopt;
  // Backspace right after an auto-format: instead of deleting, the escaped form recorded with it
  // is put in.
  if (literal && c > 0 && edit.removes(c - 1, c)) return literal;
  const std::optional<QString> typed = edit.insertionAt(c);
  if (!typed) return std::nullopt;
  const QStringView t = *typed;
  const qsizetype g = c + t.size();
  const qsizetype s = lineStartAt(oldValue.text, c);
  const bool atLineEnd = g == newValue.text.size() || newValue.text[g] == u'\n';
  if (t != u"\n" && atLineEnd && !t.contains(u'\n')) {
    // Remembers a fence when typing completes it, and keeps it while an info string is added: "``"
    // plus "`" starts it, a following "j" carries it on. Typing at the end of a fence line that
    // was there before does not start one. The text itself stands as proposed.
    if (codeFencePattern().test(QStringView(newValue.text).mid(s, g - s)) &&
        (fencePending || !codeFencePattern().test(QStringView(oldValue.text).mid(s, c - s)))) {
      memo.fence = EditorTextValue::withCaret(newValue.text, g);
      return std::nullopt;
    }
  }
  if (t == u" ") return markerSpaceRule(oldValue, newValue, c, s, parse, memo);
  if (t == u"-" && atLineEnd) return dividerRule(newValue, c, s, parse, memo);
  if (t == u"\n" && fencePending) return codeFenceCloseRule(oldValue, c, s, parse, memo);
  return std::nullopt;
}

std::optional<EditorTextValue> tableBoundaryRule(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                                 const ParsedNote &oldParse) {
  return tableBoundaryRule(oldValue, newValue, oldParse, ProposedEdit(oldValue.text, newValue.text));
}

std::optional<EditorTextValue> tableBoundaryRule(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                                 const ParsedNote &oldParse, const ProposedEdit &edit) {
  const auto &tables = oldParse.spans().tables;
  if (tables.isEmpty() || !oldValue.selection.isValid() || !oldValue.selection.isCollapsed()) return std::nullopt;
  const qsizetype b = oldValue.selection.base;
  const std::optional<QString> typed = edit.insertionAt(b);
  if (!typed || typed->contains(u'\n') || typed->contains(u'|')) return std::nullopt;
  const qsizetype ls = lineStartAt(oldValue.text, b);
  const qsizetype le = lineEndAt(oldValue.text, b);
  // Only a table ending on the line above or on this one, or starting at the caret, can
  // apply; tables come in text order and apart.
  auto t = std::partition_point(tables.cbegin(), tables.cend(), [ls](const TableSpan &x) { return x.end + 1 < ls; });
  for (; t != tables.cend() && t->start <= b; ++t) {
    const TableSpan table = *t;
    const bool below = ls == le && ls == table.end + 1;
    // Only a finished last row sends what follows out of the table: one still being typed
    // (a delimiter row is already a table after the first "-" of its last column) keeps it.
    const bool afterFinishedRow =
        b == table.end && tableRowFinished(QStringView(oldValue.text).mid(ls, b - ls), table.columnCount());
    if (below || afterFinishedRow) {
      // A blank line ends a table. On the empty line below, one break leaves that line blank and
      // moves the text down; at the end of a row two are needed.
      const QString separator = below ? QStringLiteral("\n") : QStringLiteral("\n\n");
      const qsizetype shift = separator.size();
      EditorTextValue out = inserted(oldValue.text, b, separator + *typed, newValue.selection.base + shift);
      if (newValue.hasComposing()) {
        out.composing = newValue.composing;
        // The composing range has to move with the typed text, or the input method would go on
        // editing the wrong characters.
        if (out.composing.start >= b) out.composing.start += shift;
        if (out.composing.end >= b) out.composing.end += shift;
      }
      return out;
    }
    if (b == table.start) {
      // The break goes in behind the typed text, so the proposed selection and composing range
      // remain right as they are.
      EditorTextValue out = newValue;
      out.text = oldValue.text;
      out.text.insert(b, *typed + u'\n');
      return out;
    }
  }
  return std::nullopt;
}

EditorTextValue attachmentLineRule(const QString &oldText, const EditorTextValue &newValue) {
  if (!newValue.text.contains(QChar(kAttachmentChar))) return newValue;
  return attachmentLineRule(newValue, ProposedEdit(oldText, newValue.text));
}

// Only the lines around the change can come to mix: a text without attachment characters
// there is left as it is, whatever the rest holds.
EditorTextValue attachmentLineRule(const EditorTextValue &newValue, const ProposedEdit &edit) {
  const QString &oldText = edit.before();
  const QString &text = newValue.text;
  const ChangedRange &changed = edit.range();
  const qsizetype p = changed.start;
  const qsizetype oldEnd = changed.oldEnd;
  const qsizetype newEnd = changed.newEnd;
  if (QStringView(text).mid(p, newEnd - p).contains(QChar(kAttachmentChar))) return newValue;
  const qsizetype from = lineStartAt(text, p);
  const qsizetype to = lineEndAt(text, newEnd);
  const QList<QStringView> lines = QStringView(text).mid(from, to - from).split(u'\n');
  if (std::none_of(lines.begin(), lines.end(), mixes)) return newValue;
  const qsizetype oldFrom = lineStartAt(oldText, p);
  const qsizetype oldTo = lineEndAt(oldText, oldEnd);
  // If the old lines around the change were mixed already, the layout is left alone; only a line
  // that newly mixes is split.
  for (const QStringView line : QStringView(oldText).mid(oldFrom, oldTo - oldFrom).split(u'\n')) {
    if (mixes(line)) return newValue;
  }

  // An invalid selection gives -1, which lies on no line and so is never mapped.
  const qsizetype caret =
      newValue.selection.isValid() ? std::clamp<qsizetype>(newValue.selection.extent, 0, text.size()) : -1;
  std::optional<qsizetype> mapped;
  QString output;
  qsizetype lineStart = from;
  for (const QStringView line : lines) {
    if (!output.isEmpty()) output += u'\n';
    // Nothing before `from` changes, so this is already a position in the finished text.
    const qsizetype outStart = from + output.size();
    const bool onLine = caret >= lineStart && caret <= lineStart + line.size();
    if (!mixes(line)) {
      if (onLine && !mapped) mapped = outStart + (caret - lineStart);
      output += line;
    } else {
      const SplitAttachmentLine split = splitAttachmentLine(line);
      if (onLine && !mapped) {
        const qsizetype first = line.indexOf(QChar(kAttachmentChar));
        const qsizetype at = caret - lineStart;
        if (at <= first) {
          mapped = outStart + std::min<qsizetype>(at, split.before.size());
        } else {
          const qsizetype rowStart = outStart + (split.before.isEmpty() ? 0 : split.before.size() + 1);
          // Counts the characters between the first attachment and the caret that move to the
          // rest. In "abAcAd" with the caret at 4 that is 1, so it lands at 3 + 2 + 1 + 1 = 7 in
          // "ab\nAA\ncd", still right behind the "c".
          const qsizetype others = at - first - line.mid(first, at - first).count(QChar(kAttachmentChar));
          mapped = split.rest.isEmpty() ? rowStart + split.attachments.size()
                                        : rowStart + split.attachments.size() + 1 + others;
        }
      }
      output += split.joined();
    }
    lineStart += line.size() + 1;
  }
  QString result = text;
  result.replace(from, to - from, output);
  const qsizetype delta = output.size() - (to - from);
  EditorTextValue out;
  out.text = std::move(result);
  if (!newValue.selection.isValid()) {
    out.selection = newValue.selection;
  } else {
    // A caret outside the rebuilt lines has no mapping: behind them it shifts by the change in
    // length, before them it stays.
    const qsizetype c = mapped ? *mapped : (caret > to ? caret + delta : caret);
    out.selection = EditorSelection::caret(std::clamp<qsizetype>(c, 0, out.text.size()));
  }
  return out;
}

}  // namespace tuvo::markdown
