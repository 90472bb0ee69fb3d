/*
 * Works out the box behind a code block and reads icon paths into points. The box starts from the
 * caller's edges, and an edge is replaced only where its fence is hidden and its line has height.
 * Icon paths are split into tokens, then read through one advancing index, so commands and points
 * must be taken in path order.
 */
#include "editor/markdown/styling/decoration_geometry.h"

#include "core/regex/regex.h"
#include "editor/markdown/parsed_note_queries.h"
#include "editor/markdown/styling/line_gaps.h"
#include "kit/theme/ui_theme.h"

#include <cmath>

namespace tuvo::markdown {
namespace {

constexpr double kIconScale = 0.5833333333333334;  // a 24-unit icon drawn at 14

struct LineBox {
  double top = 0;
  double height = 0;
};

// The box of the lines holding [start, end), when it has a height.
std::optional<LineBox> lineBox(const FieldLineLayout &layout, const TextRange &r) {
  const double top = layout.lineTop(layout.lineOf(r.start));
  // The end is exclusive, so end - 1 keeps a range that closes with a line break off the next
  // line; the max covers an empty range.
  const double bottom = layout.lineTop(layout.lineOf(std::max(r.start, r.end - 1)) + 1);
  if (bottom <= top) return std::nullopt;
  return LineBox{top, bottom - top};
}

}  // namespace

CodeBlockBox codeBlockBox(const ParsedNote &parsed, const SpanList<TextRange> &hidden, const BlockDecorationSpan &block,
                          const FieldLineLayout &layout, double yOffset, double left, double right, double top,
                          double bottom) {
  const std::optional<CodeFences> fences = codeFences(parsed, block);
  std::optional<LineBox> opening, closing;
  if (fences && rangeListCovers(hidden, fences->opening.start, fences->opening.end))
    opening = lineBox(layout, fences->opening);
  if (fences && fences->closing && rangeListCovers(hidden, fences->closing->start, fences->closing->end))
    closing = lineBox(layout, *fences->closing);
  // Insets assume a 44 high opening line and an 18 high closing one; heights of 66 and 27 make
  // both factors 1.5.
  const double u = opening ? opening->height / 44 : 1;
  const double v = closing ? closing->height / 18 : 1;
  if (opening) top = opening->top + yOffset + 8 * u;
  if (closing) bottom = closing->top + yOffset + 10 * v;
  CodeBlockBox box{QRectF(QPointF(left, top), QPointF(right, bottom)), std::nullopt};
  // Here top is already the box's own edge, 8 * u below the opening line's top.
  if (opening) box.headerRuleY = std::round(top + 30 * u);
  return box;
}

QStringList iconPathTokens(QStringView pathData) {
  static const Regex kToken(u"[MLC]|-?\\d+\\.?\\d*", Regex::Global);
  QStringList out;
  const QString data = pathData.toString();
  for (RegexMatchIterator it = kToken.globalMatch(data); it.hasNext();) out.append(it.next().captured(0));
  return out;
}

QString IconPointReader::nextCommand() {
  if (atEnd()) return {};
  const QString &t = m_tokens[m_next];
  if (t.size() == 1 && t[0].isLetter()) {
    ++m_next;
    return t;
  }
  // The number stays unread for nextPoint(); the end also answers with an empty text, so atEnd()
  // tells the two apart.
  return {};
}

double IconPointReader::nextNumber() {
  if (atEnd()) return 0;
  return m_tokens[m_next++].toDouble();
}

QPointF IconPointReader::nextPoint() {
  const double x = nextNumber();
  const double y = nextNumber();
  return {x * kIconScale + m_origin.x(), y * kIconScale + m_origin.y()};
}

DecorationColours decorationColours(const UiTheme &theme, const Colour &toolkitColour) {
  // Values match the struct's fields by position, so both orders must change together; theme.fill
  // also serves chipFill, and decorationFillAlt also serves table.
  return {theme.textSecondary,
          theme.border,
          theme.decorationLine,
          theme.fill,
          theme.divider,
          theme.decorationFill,
          theme.decorationFillAlt,
          theme.accentFill,
          toolkitColour,
          theme.controlOutline,
          theme.fill,
          theme.textSubtle,
          theme.decorationFillAlt};
}

}  // namespace tuvo::markdown
