#pragma once

#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/editing/line_prefix_ops.h"
#include "editor/markdown/editing/line_ranges.h"

namespace tuvo::markdown {

// Plain-mode (markdown display off) lists: bullets "• ", "◦ ", "▪ " by level (two columns a
// level), boxes "☐ " and "☑ ". All lines of the selection count, blank ones included.

// "• " for levels 0, 3, 6 …, "◦ " for 1, 4 …, "▪ " for 2, 5 …; below 0 counts as 0.
[[nodiscard]] QString bulletGlyphOfLevel(int level);
[[nodiscard]] bool isBulletGlyph(QStringView glyphPrefix);

// Adds the edit that corrects a bullet glyph to the glyph of `level`, when it differs.
void bulletGlyphFix(QList<TextEdit> &edits, const GlyphPrefix &prefix, int level);
// An offset carried through glyph edits sorted by start.
[[nodiscard]] qsizetype mapThroughGlyphEdits(qsizetype offset, const QList<TextEdit> &edits);

[[nodiscard]] EditorTextValue toggleChecklist(const EditorTextValue &value, NoteLineStyle kind);
[[nodiscard]] bool allLinesHaveGlyph(const EditorTextValue &value, NoteLineStyle kind);
[[nodiscard]] EditorTextValue indentGlyphLines(const EditorTextValue &value, bool outdent);
[[nodiscard]] bool canIndentGlyphLines(const EditorTextValue &value, bool outdent);
[[nodiscard]] bool hasGlyphLines(const EditorTextValue &value);
[[nodiscard]] EditorTextValue toggleBoxGlyphAt(const EditorTextValue &value, qsizetype offset);
// One line of copied plain text with its glyph prefix written as markdown.
[[nodiscard]] QString glyphLineToMarkdown(const QString &line);

// Whether spans (already those of one format) cover the selection: a caret counts right after
// formatted text but not at its start; a range must be covered without gaps.
[[nodiscard]] bool formatCoversSelection(const QList<TextRange> &spans, const EditorSelection &selection);

}  // namespace tuvo::markdown
