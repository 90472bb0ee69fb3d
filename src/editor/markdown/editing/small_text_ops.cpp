/*
 * Finds the one paragraph style the selected lines share, judging each line by whether heading or
 * subtitle spans cover its content behind any glyph prefix.
 */
#include "editor/markdown/editing/small_text_ops.h"

#include "editor/markdown/editing/glyph_lists.h"
#include "editor/markdown/editing/line_ranges.h"

namespace tuvo::markdown {

std::optional<NoteParagraphStyle> lineStyleOfRange(const QString &text, const QList<TextRange> &headingSpans,
                                                   const QList<TextRange> &subtitleSpans,
                                                   const EditorSelection &selection) {
  if (!selection.isValid()) return NoteParagraphStyle::Text;
  std::optional<NoteParagraphStyle> shared;
  for (qsizetype start : lineStartsOfRange(text, selection.start(), selection.end())) {
    const GlyphPrefix prefix = bulletGlyphForIndent(text, start);
    const EditorSelection content = EditorSelection::range(prefix.offset + prefix.glyph.size(), lineEndAt(text, start));
    NoteParagraphStyle style = NoteParagraphStyle::Text;
    // An empty line, or one with just a glyph prefix, counts as Text, so selecting it together
    // with a heading gives no shared style.
    if (content.start() < content.end()) {
      // Heading is tried first and wins where both kinds of span cover the line.
      if (formatCoversSelection(headingSpans, content))
        style = NoteParagraphStyle::Heading;
      else if (formatCoversSelection(subtitleSpans, content))
        style = NoteParagraphStyle::Subtitle;
    }
    if (shared && *shared != style) return std::nullopt;
    shared = style;
  }
  return shared.value_or(NoteParagraphStyle::Text);
}

}  // namespace tuvo::markdown
