/*
 * Builds one font from the run style, with defaults for absent values, and then adds to the format
 * the colours that a font cannot carry.
 */
#include "editor/markdown/views/run_format.h"

#include <QFont>

namespace tuvo::markdown {

QTextCharFormat runFormat(const RunStyle &style, double textScale) {
  QTextCharFormat format;
  const TextStyle &t = style.text;
  QFont font;
  QStringList families;
  if (t.family) families.append(*t.family);
  if (t.fallbacks) families += *t.fallbacks;
  if (!families.isEmpty()) font.setFamilies(families);
  // Points at the layout's 96 dpi: pixel sizes would round a hidden marker up to 1 px.
  font.setPointSizeF(std::max(0.01, t.fontSize.value_or(15) * textScale) * 0.75);
  // Pulled into 100 to 900, so 950 becomes 900; an absent weight counts as 400.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(t.weight.value_or(400), 100, 900)));
  font.setItalic(style.italic.value_or(false));
  if (t.letterSpacing) font.setLetterSpacing(QFont::AbsoluteSpacing, *t.letterSpacing);
  const quint8 lines = style.decoration.value_or(kNoDecoration);
  font.setUnderline((lines & kUnderline) != 0);
  font.setStrikeOut((lines & kLineThrough) != 0);
  // Comes after the last font setter, because the format takes the font's properties as they are
  // at this moment.
  format.setFont(font, QTextCharFormat::FontPropertiesAll);
  if (t.colour) format.setForeground(t.colour->toQColor());
  if (style.decorationColour) format.setUnderlineColor(style.decorationColour->toQColor());
  return format;
}

}  // namespace tuvo::markdown
