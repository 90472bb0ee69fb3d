/*
 * Turns line commands on markdown text into edits of heading marks, list markers, boxes and
 * indentation. Most commands analyse the selected lines as LinePrefix values, gather edits with
 * offsets into the unedited text and hand them to applyEdits() as one batch. For indentation,
 * listIndentStep() decides one step from the first list line and indentListItems() moves the
 * selected list lines by it. Ticking a box and aligning a continuation line build the new value
 * directly.
 */
#include "editor/markdown/editing/line_prefix_ops.h"

#include "core/text/text.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

constexpr int kMaxHeadingLevel = 6;
constexpr int kMaxListDepth = 4;

QList<LinePrefix> selectedLines(const EditorTextValue &value) {
  return LinePrefix::forLines(value.text, value.selection.start(), value.selection.end());
}

bool isKind(const LinePrefix &line, NoteLineStyle kind) {
  return kind == NoteLineStyle::Bullet ? line.isBullet() : line.hasCheckbox();
}

// A marker behind a quote mark does not count, since quoteEnd then differs from indentEnd, so the
// indentation commands leave "> - a" alone.
bool isListLine(const LinePrefix &line) {
  return line.hasMarker() && line.quoteEnd == line.indentEnd;
}

// Replaces [markerStart, contentStart) of a line with a marker, or inserts at content start.
TextEdit prefixEdit(const LinePrefix &line, const QString &prefix) {
  if (line.hasMarker()) return {line.markerStart, line.contentStart, prefix};
  return {line.contentStart, line.contentStart, prefix};
}

}  // namespace

EditResult toggleHeading(const EditorTextValue &value, int level) {
  if (!value.selection.isValid()) return EditResult::unchanged(value);
  const QString prefix = level <= 0 ? QString() : QString(std::clamp(level, 1, kMaxHeadingLevel), u'#') + u' ';
  QList<TextEdit> edits;
  for (const LinePrefix &line : selectedLines(value)) {
    // A line that already has these marks gets no edit, so asking for its level again does not
    // remove them.
    if (QStringView(value.text).mid(line.contentStart, line.textStart - line.contentStart) == prefix) continue;
    edits.append({line.contentStart, line.textStart, prefix});
  }
  return value.applyEdits(edits);
}

EditResult toggleBullets(const EditorTextValue &value, NoteLineStyle kind) {
  EditorTextValue v = value;
  if (!v.selection.isValid()) v.selection = EditorSelection::caret(v.text.size());
  const QList<LinePrefix> lines = selectedLines(v);
  if (lines.isEmpty()) return EditResult::unchanged(value);
  QList<TextEdit> edits;
  if (std::all_of(lines.begin(), lines.end(), [kind](const LinePrefix &l) { return isKind(l, kind); })) {
    for (const LinePrefix &line : lines) edits.append({line.markerStart, line.contentStart, QString()});
    return v.applyEdits(edits);
  }
  for (const LinePrefix &line : lines) {
    if (kind == NoteLineStyle::Checklist) {
      if (line.hasCheckbox()) continue;
      // A markdown bullet keeps its own character, so "* milk" becomes "* [ ] milk"; a number or
      // glyph gives way to a dash, and "1. milk" becomes "- [ ] milk".
      const QString marker =
          line.hasMarker() && !line.glyphMarker && !line.isNumbered() ? line.markerText() : QStringLiteral("-");
      edits.append(prefixEdit(line, marker + QStringLiteral(" [ ] ")));
    } else {
      if (line.isBullet()) continue;
      edits.append(prefixEdit(line, QStringLiteral("- ")));
    }
  }
  return v.applyEdits(edits);
}

bool allLinesAre(const EditorTextValue &value, NoteLineStyle kind) {
  if (!value.selection.isValid()) return false;
  const QList<LinePrefix> lines = selectedLines(value);
  // all_of() holds for an empty list, so having no lines must be ruled out first.
  return !lines.isEmpty() &&
         std::all_of(lines.begin(), lines.end(), [kind](const LinePrefix &l) { return isKind(l, kind); });
}

EditorTextValue toggleTaskBoxAt(const EditorTextValue &value, qsizetype offset) {
  const QString &t = value.text;
  // Three units from the offset must exist before the mark is read; "[ " at 0 fails, as 3 > 2.
  if (offset < 0 || offset + 3 > t.size() || t[offset] != u'[') return value;
  const QChar mark = t[offset + 1];
  if (mark != u' ' && mark != u'x' && mark != u'X') return value;
  EditorTextValue out = value;
  out.text[offset + 1] = mark == u' ' ? u'x' : u' ';
  out.composing = {-1, -1};
  return out;
}

std::optional<LinePrefix> firstListLine(const EditorTextValue &value) {
  if (!value.selection.isValid()) return std::nullopt;
  for (const LinePrefix &line : selectedLines(value)) {
    if (isListLine(line)) return line;
  }
  return std::nullopt;
}

bool firstListLineIsGlyph(const EditorTextValue &value) {
  const auto line = firstListLine(value);
  return line && line->glyphMarker;
}

int listIndentStep(const EditorTextValue &value, bool outdent) {
  const auto first = firstListLine(value);
  if (!first) return 0;
  const qsizetype column = first->markerColumn();
  if (outdent) {
    if (column == 0) return 0;
    const auto parent = first->parentItem();
    // Lands on the parent's marker column, or on column 0 without a parent: an item at 2 under one
    // at 0 gives -2.
    return static_cast<int>(parent ? parent->markerColumn() - column : -column);
  }
  const auto sibling = first->previousSibling();
  if (!sibling || first->nestingDepth() >= kMaxListDepth) return 0;
  // The previous sibling becomes the parent, so the marker moves under its content: below "1. a"
  // an item at column 0 gets 3 - 0 = 3.
  return static_cast<int>(sibling->contentStart - sibling->lineStart - column);
}

EditResult indentListItems(const EditorTextValue &value, bool outdent) {
  const int step = listIndentStep(value, outdent);
  if (step == 0) return EditResult::unchanged(value);
  QList<TextEdit> edits;
  for (const LinePrefix &line : selectedLines(value)) {
    if (!isListLine(line)) continue;
    if (step > 0) {
      edits.append({line.lineStart, line.lineStart, QString(step, u' ')});
    } else if (const qsizetype cut = std::min<qsizetype>(line.indentEnd - line.lineStart, -step); cut > 0) {
      // A line gives up no more than its own indentation: with step -4, one indented by 2 loses 2
      // and one at the margin gets no edit.
      edits.append({line.lineStart, line.lineStart + cut, QString()});
    }
  }
  return value.applyEdits(edits);
}

std::optional<EditorTextValue> alignContinuationLine(const EditorTextValue &value, bool outdent) {
  if (!value.selection.isValid() || !value.selection.isCollapsed()) return std::nullopt;
  const qsizetype caret = std::min(value.selection.extent, value.text.size());
  const LinePrefix line = LinePrefix::analyse(value.text, caret);
  if (line.hasMarker()) return std::nullopt;
  const qsizetype width = line.indentEnd - line.lineStart;
  if (outdent) {
    const auto task = line.ofListItemAt();
    if (!task) return std::nullopt;
    const qsizetype cut = width - task->markerColumn();
    if (cut <= 0) return std::nullopt;
    QString text = value.text;
    text.remove(line.lineStart, cut);
    // A caret inside the removed indentation would fall before the line, so it is held at the
    // line's start.
    const qsizetype moved = std::clamp(caret - cut, line.lineStart, text.size());
    return EditorTextValue::withCaret(std::move(text), moved);
  }
  if (line.lineStart == 0 || line.isBlankLine()) return std::nullopt;
  const LinePrefix above = LinePrefix::analyse(value.text, line.lineStart - 1);
  // Just the line directly above is looked at, so a second detail line below a first one gets no
  // alignment.
  if (!above.hasCheckbox() || above.isItemTextBlank()) return std::nullopt;
  // Below "- [ ] buy" the content starts at column 6, so an unindented line gets 6 spaces.
  const qsizetype add = above.contentStart - above.lineStart - width;
  if (add <= 0) return std::nullopt;
  QString text = value.text;
  text.insert(line.lineStart, QString(add, u' '));
  return EditorTextValue::withCaret(std::move(text), caret + add);
}

}  // namespace tuvo::markdown
