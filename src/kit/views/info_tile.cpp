/*
 * Builds a tile from a painted glyph circle and two wrapping labels stacked in a column. The
 * constructor does all the work: it makes the children, colours them from the given
 * `InfoTileColours` and repeats both texts as the tile's own accessible name and description. The
 * labels stay reachable through the header's accessors.
 */
#include "kit/views/info_tile.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/views/glyph_icon.h"
#include "kit/theme/font_library.h"
#include "kit/theme/text_style.h"
#include "kit/theme/views/interface_lengths.h"

namespace tuvo {

namespace {

constexpr int kCircle = 32;
constexpr int kGlyph = 16;

class GlyphCircle final : public QWidget {
public:
  GlyphCircle(const IconGlyph &glyph, QColor glyphColour, QColor fill, QWidget *parent)
      : QWidget(parent), m_glyph(glyph), m_colour(glyphColour), m_fill(fill) {
    setScaledFixedSize(*this, kCircle, kCircle);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // No outline: the disc is its fill alone, so it reaches the widget's edges.
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(QRectF(rect()));
    // (32 - 16) / 2 = 8, which leaves a centred 16 px square for the glyph in a 32 px circle.
    const double inset = (kCircle - kGlyph) / 2.0;
    paintGlyph(p, m_glyph, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_colour);
  }

private:
  IconGlyph m_glyph;
  QColor m_colour;
  QColor m_fill;
};

QLabel *textLabel(const QString &text, const TextStyle &style, const QColor &colour, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setFont(FontLibrary::fontFor(style));
  // `QLabel` draws its text in the palette's `WindowText`; the font carries no colour, so it is
  // set here on a copy of the label's palette.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

InfoTile::InfoTile(const IconGlyph &glyph, const QString &title, const QString &body, InfoTileColours colours,
                   QWidget *parent)
    : QWidget(parent) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Layout spacing is off because the two gaps differ: 12 below the circle and 6 between title and
  // body.
  layout->setSpacing(0);
  // Left alignment keeps the circle at the column's edge instead of centred in a wide tile.
  layout->addWidget(new GlyphCircle(glyph, colours.body, colours.circle, this), 0, Qt::AlignLeft);
  addScaledSpacing(*layout, 12);
  m_title = textLabel(title, makeDisplayTextStyle(Colour::fromArgb(colours.title.rgba()), 16, 21, 600), colours.title, this);
  layout->addWidget(m_title);
  addScaledSpacing(*layout, 6);
  m_body = textLabel(body, makeDisplayTextStyle(Colour::fromArgb(colours.body.rgba()), 13.5, 19, 400), colours.body, this);
  layout->addWidget(m_body);
  setAccessibleName(title);
  setAccessibleDescription(body);
}

}  // namespace tuvo
