#include "editor/markdown/editing/small_text_ops.h"

#include "editor/markdown/editing/glyph_lists.h"
#include "editor/markdown/editing/line_ranges.h"

#include <cmath>

namespace tuvo::markdown {
namespace {

QString sizeNumber(double v) {
  if (v >= 100) return QString::number(std::llround(v));
  QString s = QString::number(v, 'f', 1);
  if (s.endsWith(QStringLiteral(".0"))) s.chop(2);
  return s;
}

}  // namespace

QString formatByteSize(qint64 bytes) {
  constexpr qint64 kKilo = 1024;
  constexpr qint64 kMega = 1048576;
  constexpr qint64 kGiga = 1073741824;
  if (bytes < kKilo) return QString::number(std::max<qint64>(bytes, 1)) + QStringLiteral(" B");
  if (bytes < kMega) return QString::number((bytes + kKilo - 1) / kKilo) + QStringLiteral(" KB");
  if (bytes >= kGiga) return sizeNumber(double(bytes) / double(kGiga)) + QStringLiteral(" GB");
  return sizeNumber(double(bytes) / double(kMega)) + QStringLiteral(" MB");
}

std::optional<NoteParagraphStyle> lineStyleOfRange(const QString &text, const QList<TextRange> &headingSpans,
                                                   const QList<TextRange> &subtitleSpans,
                                                   const EditorSelection &selection) {
  if (!selection.isValid()) return NoteParagraphStyle::Text;
  std::optional<NoteParagraphStyle> shared;
  for (qsizetype start : lineStartsOfRange(text, selection.start(), selection.end())) {
    const GlyphPrefix prefix = bulletGlyphForIndent(text, start);
    const EditorSelection content = EditorSelection::range(prefix.offset + prefix.glyph.size(), lineEndAt(text, start));
    NoteParagraphStyle style = NoteParagraphStyle::Text;
    if (content.start() < content.end()) {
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
