/*
 * Strokes vector glyphs and offers them in three forms: a direct painter call, a widget and a
 * `QIcon`. `paintGlyph` does the drawing for the other forms, so stroke and scaling are set in one
 * place. The widget repaints from its stored glyph and colour; the icon engine draws on request,
 * while `glyphQIcon` draws once into a pixmap that keeps its colour.
 */
#include "kit/views/glyph_icon.h"

#include "kit/theme/views/interface_lengths.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace tuvo {

void paintGlyph(QPainter &painter, const IconGlyph &glyph, const QRectF &rect, const QColor &colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The origin moves to the corner of `rect` before scaling, so the path can keep its grid
  // coordinates. On the 24 grid a 48 px wide `rect` scales by 2, and a 1.5 stroke comes out 3 px
  // wide.
  painter.translate(rect.topLeft());
  painter.scale(rect.width() / kIconGridSize, rect.height() / kIconGridSize);
  QPen pen(colour, kIconStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(iconPath(glyph));
  // Gives the caller back its transform, pen and brush; `MenuView::paintEvent` goes on drawing
  // with the same painter.
  painter.restore();
}

GlyphIcon::GlyphIcon(const IconGlyph &glyph, int size, QColor colour, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_colour(colour) {
  setScaledFixedSize(*this, size, size);
  // Presses go to the widget underneath, so an icon laid over a button does not take its clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphIcon::setGlyph(const IconGlyph &glyph) {
  m_glyph = glyph;
  update();
}

void GlyphIcon::setColour(const QColor &colour) {
  m_colour = colour;
  update();
}

void GlyphIcon::setSemanticLabel(const QString &label) {
  setAccessibleName(label);
}

void GlyphIcon::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintGlyph(painter, m_glyph, QRectF(rect()), m_colour);
}

namespace {

class GlyphIconEngine final : public QIconEngine {
public:
  GlyphIconEngine(const IconGlyph &glyph, const QColor &colour, const QColor &disabledColour)
      : m_glyph(glyph), m_colour(colour), m_disabled(disabledColour) {}

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
    paintGlyph(*painter, m_glyph, QRectF(rect), mode == QIcon::Disabled ? m_disabled : m_colour);
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    // A new pixmap has undefined content, so it is cleared before the strokes go on.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }
  // `QIcon` asks for a copy when a shared icon is about to change; the members are plain values,
  // so the copy constructor is enough.
  [[nodiscard]] QIconEngine *clone() const override { return new GlyphIconEngine(*this); }

private:
  IconGlyph m_glyph;
  QColor m_colour;
  QColor m_disabled;
};

}  // namespace

QIcon glyphButtonIcon(const IconGlyph &glyph, const QColor &colour, const QColor &disabledColour) {
  // The icon takes ownership of the engine.
  return QIcon(new GlyphIconEngine(glyph, colour, disabledColour));
}

QIcon glyphQIcon(const IconGlyph &glyph, const QColor &colour, int size) {
  QPixmap pixmap(size * 2, size * 2);
  // With size 16 the pixmap has 32 x 32 device pixels, yet the painter still works in a 16 x 16
  // space. The ratio must be set before the painter opens.
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlyph(p, glyph, QRectF(0, 0, size, size), colour);
  // Ends painting before the icon takes the pixmap.
  p.end();
  return QIcon(pixmap);
}

}  // namespace tuvo
