#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include "kit/icon_glyph.h"

class QPainter;

namespace tuvo {

// Strokes a glyph into `rect` at 1.5 px on the 24 grid, scaled with the icon.
void paintGlyph(QPainter &painter, const IconGlyph &glyph, const QRectF &rect, const QColor &colour);
// The glyph as an icon of `size` px, drawn at twice that for sharp high-density screens.
[[nodiscard]] QIcon glyphQIcon(const IconGlyph &glyph, const QColor &colour, int size = 16);
// The glyph as an icon drawn at whatever size it is shown, in `colour`, and in `disabledColour`
// while its button is disabled.
[[nodiscard]] QIcon glyphButtonIcon(const IconGlyph &glyph, const QColor &colour, const QColor &disabledColour);

// One icon of `size` px before the window's zoom, following the zoom; without a semantic label it
// means nothing to assistive technology.
class GlyphIcon final : public QWidget {
  Q_OBJECT

public:
  GlyphIcon(const IconGlyph &glyph, int size, QColor colour, QWidget *parent = nullptr);

  void setGlyph(const IconGlyph &glyph);
  void setColour(const QColor &colour);
  void setSemanticLabel(const QString &label);
  [[nodiscard]] const IconGlyph &glyph() const { return m_glyph; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  IconGlyph m_glyph;
  QColor m_colour;
};

}  // namespace tuvo
