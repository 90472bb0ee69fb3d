/*
 * Rewrites a single keystroke at a collapsed caret where hidden prefixes or checklist details
 * would make the plain edit wrong. The rules read the caret's line through LinePrefix, and those
 * given a proposal compare it with the old text in keyOf to learn which key was pressed. An edit
 * comes back as a whole new text with its caret, built from the old text or the proposal. Nothing
 * is kept between calls, so an empty result leaves no trace.
 */
#include "formats/blocks/line_editing_rules.h"

#include "core/text/text.h"
#include "editor/markdown/lines/line_prefix.h"
#include "editor/markdown/lines/task_lines.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/parsed_note_queries.h"

namespace tuvo {
namespace {

enum class Key { none, backspace, del, enter };

std::optional<qsizetype> caretOf(const EditorTextValue &v) {
  if (!v.selection.isCollapsed() || v.selection.base < 0 || v.selection.base > v.text.size()) return std::nullopt;
  return v.selection.base;
}

// Here d is the caret in oldText and must lie within it. With "abc" and d = 2, "ac" is a
// Backspace, "ab" a Delete and "ab\nc" an Enter. Between two equal characters both deletions give
// the same text, and the answer is backspace. A change of more than one UTF-16 unit gives none.
Key keyOf(const QString &oldText, qsizetype d, const QString &newText) {
  if (newText.size() == oldText.size() - 1) {
    if (d > 0 && QStringView(newText).first(d - 1) == QStringView(oldText).first(d - 1) &&
        QStringView(newText).sliced(d - 1) == QStringView(oldText).sliced(d))
      return Key::backspace;
    if (d < oldText.size() && QStringView(newText).first(d) == QStringView(oldText).first(d) &&
        QStringView(newText).sliced(d) == QStringView(oldText).sliced(d + 1))
      return Key::del;
  }
  if (newText.size() == oldText.size() + 1 && newText[d] == u'\n' &&
      QStringView(newText).first(d) == QStringView(oldText).first(d) &&
      QStringView(newText).sliced(d + 1) == QStringView(oldText).sliced(d))
    return Key::enter;
  return Key::none;
}

EditorTextValue valueWithCaret(QString text, qsizetype caret) { return EditorTextValue::withCaret(std::move(text), caret); }

EditorTextValue withoutRange(const QString &text, qsizetype from, qsizetype to) {
  QString t = text;
  t.remove(from, to - from);
  return valueWithCaret(std::move(t), from);
}

// Empty when the line is no checklist line, when no task is found for it, or when the task has no
// details.
std::optional<TaskLineDetails> detailsOfLine(const QString &text, qsizetype lineStart) {
  const auto line = checklistLineAt(text, lineStart);
  if (!line) return std::nullopt;
  const auto task = findTaskLine(text, *line);
  if (!task) return std::nullopt;
  return task->details;
}

QString spaces(qsizetype n) { return QString(std::max<qsizetype>(0, n), u' '); }

}  // namespace

EditorTextValue replaceLineWith(const QString &text, qsizetype lineStart, qsizetype lineEnd, const QString &line) {
  QString t = text;
  t.replace(lineStart, lineEnd - lineStart, line);
  return valueWithCaret(std::move(t), lineStart + line.size());
}

// Expects the end of a line in `at`. Both branches start the new line at at + 1, so one caret
// formula serves them: "x" after offset 1 of "a\nb" gives "a\nx\nb", and of "a" gives "a\nx",
// caret 3 in both.
EditorTextValue insertLineAfter(const QString &text, qsizetype at, const QString &line,
                                std::optional<qsizetype> caretOffset) {
  at = std::clamp<qsizetype>(at, 0, text.size());
  QString t = text;
  if (at < text.size() && text[at] == u'\n') t.insert(at + 1, line + u'\n');
  else t.insert(at, u'\n' + line);
  return valueWithCaret(std::move(t), at + 1 + caretOffset.value_or(line.size()));
}

std::optional<EditorTextValue> editAroundConcealedPrefix(const EditorTextValue &oldValue,
                                                         const EditorTextValue &proposed,
                                                         const markdown::ParsedNote &parse) {
  const auto caret = caretOf(oldValue);
  // The prefix ranges are offsets into the parsed text, so a parse of another text would cut in
  // the wrong place.
  if (!caret || parse.text() != oldValue.text) return std::nullopt;
  const qsizetype d = *caret;
  const QString &text = oldValue.text;
  const Key key = keyOf(text, d, proposed.text);
  const auto range = [&](qsizetype x) { return markdown::linePrefixAt(parse, x); };

  if (d > 0 && key == Key::backspace) {
    if (const auto r = range(d); r && r->end == d && r->start < d) {
      // One press removes one layer, innermost first: heading mark, then list marker, then a quote
      // level. In "- # Title" with the caret at 4, units 2 to 4 go and "- Title" remains; the next
      // press can take the "- ".
      const LinePrefix p = LinePrefix::analyse(text, d);
      qsizetype from = 0, to = 0;
      if (p.headingLevel > 0 && d == p.textStart) {
        from = p.contentStart;
        to = d;
      } else if (p.hasMarker()) {
        from = p.markerStart;
        to = p.contentStart;
      } else if (p.quoteEnd > p.indentEnd) {
        // Only the last quote level goes: for "> > a" quoteEnd is 4, the search from 3 finds 2,
        // and "> a" remains.
        from = text.lastIndexOf(u'>', p.quoteEnd - 1);
        to = p.quoteEnd;
      }
      if (from < to) return withoutRange(text, from, to);
      return std::nullopt;
    }
  }
  if (key == Key::del && d < text.size() && text[d] == u'\n') {
    // The next line's prefix goes with the line break: "a\n- b" becomes "ab". Removing the break
    // alone would leave "a- b", with the marker turned into visible text.
    if (const auto r = range(d + 1); r && r->start == d + 1) return withoutRange(text, d, r->end);
  }
  if (key == Key::enter) {
    if (const auto r = range(d); r && r->end == d) {
      const LinePrefix p = LinePrefix::analyse(text, d);
      // The break goes before the prefix, so the heading keeps its level: "## Title" with the
      // caret at 3 becomes "\n## Title" with the caret at 4, still before the "T". A heading
      // without text keeps the plain Enter.
      if (p.headingLevel > 0 && p.textStart == d && !text::isBlank(QStringView(text).sliced(d, p.lineEnd - d))) {
        QString t = text;
        t.insert(r->start, u'\n');
        return valueWithCaret(std::move(t), d + 1);
      }
    }
  }
  return std::nullopt;
}

std::optional<EditorTextValue> backspaceInEmptyChecklistItem(const EditorTextValue &oldValue,
                                                             const EditorTextValue &proposed) {
  const auto caret = caretOf(oldValue);
  if (!caret || *caret == 0 || proposed.text.size() != oldValue.text.size() - 1) return std::nullopt;
  const qsizetype e = *caret;
  // The caret's line first: comparing the texts for a Backspace reads them whole.
  const LinePrefix p = LinePrefix::analyse(oldValue.text, e);
  if (!p.hasCheckbox() || !p.isItemTextBlank() || e < p.markerStart || p.contentStart < e) return std::nullopt;
  if (keyOf(oldValue.text, e, proposed.text) != Key::backspace) return std::nullopt;
  const auto q = p.previousChecklistItem();
  if (!q) return std::nullopt;
  QString t = oldValue.text;
  // The emptied item becomes a details line of the checklist item before it, so the indent is that
  // item's prefix width: six spaces under "- [x] a".
  const QString indent = spaces(q->contentStart - q->lineStart);
  t.replace(p.lineStart, p.contentStart - p.lineStart, indent);
  return valueWithCaret(std::move(t), p.lineStart + indent.size());
}

std::optional<EditorTextValue> enterInChecklistItem(const EditorTextValue &oldValue, const EditorTextValue &proposed) {
  const auto caret = caretOf(oldValue);
  // The length and the caret's line first: telling an Enter from other keys reads the texts
  // whole, which only a line the rule changes needs.
  if (!caret || proposed.text.size() != oldValue.text.size() + 1 || proposed.text[*caret] != u'\n')
    return std::nullopt;
  const QString &text = oldValue.text;
  const qsizetype k = *caret;
  const auto isEnter = [&] { return keyOf(text, k, proposed.text) == Key::enter; };
  const LinePrefix p = LinePrefix::analyse(text, k);
  if (p.caretEndsChecklistItem(k)) {
    // A plain Enter here would put the new item between the task and its details, so it goes after
    // them instead.
    if (const auto details = detailsOfLine(text, p.lineStart)) {
      if (!isEnter()) return std::nullopt;
      return insertLineAfter(text, details->end, p.newChecklistPrefix());
    }
  }
  if (const auto task = p.ofListItemAt()) {
    if (!isEnter()) return std::nullopt;
    // Enter on a blank details line ends the details: the line itself turns into a new item and no
    // line is added.
    if (p.isItemTextBlank()) return replaceLineWith(text, p.lineStart, p.lineEnd, task->newChecklistPrefix());
    const QString indent = spaces(task->contentStart - task->lineStart);
    // The proposal already holds the line break at k, so the indent belongs at k + 1.
    QString t = proposed.text;
    t.insert(k + 1, indent);
    return valueWithCaret(std::move(t), k + 1 + indent.size());
  }
  return std::nullopt;
}

std::optional<EditorTextValue> shiftEnterInChecklistItem(const EditorTextValue &oldValue) {
  const auto caret = caretOf(oldValue);
  if (!caret) return std::nullopt;
  const QString &text = oldValue.text;
  const qsizetype e = *caret;
  const LinePrefix p = LinePrefix::analyse(text, e);
  if (p.hasCheckbox() && e >= p.markerStart) {
    const QString s = spaces(p.contentStart - p.lineStart);
    const auto details = detailsOfLine(text, p.lineStart);
    if (!details) return insertLineAfter(text, p.lineEnd, s, s.size());
    // The end is exclusive, so end - 1 lies inside the details; an empty range falls back to its
    // start.
    const LinePrefix last = LinePrefix::analyse(text, details->end > details->start ? details->end - 1 : details->start);
    // A blank last line is reused by moving the caret there, so repeated presses don't pile up
    // empty lines.
    if (last.isItemTextBlank()) return valueWithCaret(text, last.lineEnd);
    return insertLineAfter(text, details->end, s, s.size());
  }
  if (const auto task = p.ofListItemAt()) {
    const QString s = spaces(task->contentStart - task->lineStart);
    // Added below the whole line; text after the caret is not split off.
    return insertLineAfter(text, p.lineEnd, s, s.size());
  }
  return std::nullopt;
}

}  // namespace tuvo
