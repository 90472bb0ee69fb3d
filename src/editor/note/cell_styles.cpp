/*
 * Restyles a run of a drawn table cell when its whole trimmed text matches one number pattern, and
 * otherwise hands the run back unchanged.
 */
#include "editor/note/cell_styles.h"

#include <QRegularExpression>

namespace tuvo {

bool isNumericCell(const QString &text) {
  static const QRegularExpression pattern(QStringLiteral("^[+\\-\u2212]?[\u20B9$\u20AC\u00A3]?\\d[\\d.,]*%?$"));
  return pattern.match(text.trimmed()).hasMatch();
}

markdown::RunStyle numericCellStyle(const markdown::RunStyle &styled, const QList<markdown::MarkdownStyle> &styles,
                                    const QString &text, const NumericCellColours &colours) {
  if (styles.contains(markdown::MarkdownStyle::TableHeader) || !isNumericCell(text)) return styled;
  markdown::RunStyle style = styled;
  style.text.family = kInterfaceFamily;
  style.text.fallbacks = systemFontFallbacks();
  // An unset size stays unset; a size of 15 becomes 14.
  if (style.text.fontSize) style.text.fontSize = *style.text.fontSize * 14 / 15;
  // The match above needs at least one digit, so the trimmed text is not empty and front() is
  // valid.
  const QChar first = text.trimmed().front();
  if (first == u'+') style.text.colour = colours.positive;
  else if (first == u'-' || first == QChar(0x2212)) style.text.colour = colours.negative;
  return style;
}

}  // namespace tuvo
