/*
 * Cuts text to a number of wrapped lines, then measures and paints what is left. layoutText makes
 * the TextBlock and decides the shown text, ellipsis included; size and paint lay that text out
 * afresh on each call and keep no layout between them. The wrap mode is the same in the three
 * places and has to stay so, or the lines counted for the cut would differ from those measured and
 * drawn.
 */
#include "kit/views/palette_text.h"

#include "core/text/search_terms.h"
#include "kit/theme/font_library.h"
#include "kit/theme/text_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tuvo {

namespace {

constexpr QChar kEllipsis(0x2026);

int lineCount(const QString &text, const QFont &font, double width) {
  QTextLayout layout(text, font);
  QTextOption option;
  // A word wider than the line is broken inside, so it counts as several lines instead of running
  // over the edge.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    ++lines;
  }
  layout.endLayout();
  return lines;
}

}  // namespace

QFont fontOf(const TextStyle &style) {
  return FontLibrary::fontFor(style);
}

double textWidth(const QString &text, const QFont &font) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

TextBlock layoutText(const QString &text, const QFont &font, double width, int maxLines, double lineHeight) {
  // Width and line count are raised to at least 1, so a caller with no room left still gets a
  // block that can be laid out.
  TextBlock block{text, font, std::max(1.0, width), std::max(1, maxLines), lineHeight};
  if (text.isEmpty() || lineCount(text, font, block.width) <= block.maxLines) return block;
  // The longest prefix that still fits with the ellipsis; line breaking is monotonic enough
  // in the prefix length for a binary search.
  qsizetype lo = 0;
  qsizetype hi = text.size();
  while (lo < hi) {
    // Rounds up so the search ends: with lo 3 and hi 4, mid is 4, while rounding down would give 3
    // and leave lo where it was.
    const qsizetype mid = (lo + hi + 1) / 2;
    if (lineCount(text.left(mid) + kEllipsis, font, block.width) <= block.maxLines)
      lo = mid;
    else
      hi = mid - 1;
  }
  // Never split a surrogate pair.
  if (lo > 0 && text[lo - 1].isHighSurrogate()) --lo;
  // Trimming removes the space a cut between words leaves before the ellipsis. When no prefix
  // fits, lo is 0 and the ellipsis stands alone.
  block.shown = text.left(lo).trimmed() + kEllipsis;
  return block;
}

QSizeF TextBlock::size() const {
  if (shown.isEmpty()) return {0, 0};
  const QFontMetricsF fm(font);
  const double lh = lineHeight > 0 ? lineHeight : fm.height();
  const int lines = std::min(maxLines, lineCount(shown, font, width));
  double widest = 0;
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  // The width is that of the widest line, not of the block: lines of 40.2 and 61.5 give 62.
  return {std::ceil(widest), lh * lines};
}

void TextBlock::paint(QPainter &painter, QPointF topLeft, const QColor &colour, const QList<HighlightRun> &runs,
                      const QColor &highlight) const {
  if (shown.isEmpty()) return;
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QList<QTextLayout::FormatRange> formats;
  for (const HighlightRun &run : runs) {
    // Runs count in the original text, so those past the cut are dropped and one across it is
    // shortened: with 12 characters shown, a run from 8 to 15 gets length 4.
    if (!run.highlighted || run.start >= shown.size()) continue;
    QTextLayout::FormatRange range;
    range.start = int(run.start);
    range.length = int(std::min<qsizetype>(run.end, shown.size()) - run.start);
    range.format.setForeground(highlight);
    formats.append(range);
  }
  layout.setFormats(formats);
  const QFontMetricsF fm(font);
  const double lh = lineHeight > 0 ? lineHeight : fm.height();
  layout.beginLayout();
  int n = 0;
  for (QTextLine line = layout.createLine(); line.isValid() && n < maxLines; line = layout.createLine(), ++n) {
    line.setLineWidth(width);
    // The text is centred in its line slot: a line height of 20 and a font height of 16 put the
    // lines at 2, 22 and 42.
    line.setPosition(QPointF(0, n * lh + (lh - fm.height()) / 2));
  }
  layout.endLayout();
  painter.save();
  painter.setPen(colour);
  layout.draw(&painter, topLeft);
  painter.restore();
}

}  // namespace tuvo
