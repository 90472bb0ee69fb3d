/*
 * Draws a compact pill button from a glyph and a label, and builds the pictures notice on top of
 * it. The size hint and the painting share the constants below, so a change to one of these
 * affects both. The colour is asked for at paint time through a callback, or taken from the
 * theme's accent, and a press reaches the notice's callback through the ordinary clicked signal.
 */
#include "ui/sidebar/views/banners.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "ui/sidebar/banners.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tuvo {

namespace {

constexpr int kPillHeight = 26;
constexpr int kPillGlyph = 14;
constexpr int kPillPad = 9;
constexpr int kPillGap = 5;

}  // namespace

HeaderPillButton::HeaderPillButton(IconGlyph glyph, const QString &label, Fill fill, QWidget *parent)
    : QAbstractButton(parent), m_glyph(std::move(glyph)), m_fill(fill) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  QFont f = font();
  f.setPixelSize(12);
  f.setWeight(QFont::Medium);
  setFont(f);
  setLabel(label);
}

void HeaderPillButton::setLabel(const QString &label) {
  setText(label);
  setAccessibleName(label);
  updateGeometry();
  update();
}

QSize HeaderPillButton::sizeHint() const {
  const double label = QFontMetricsF(font()).horizontalAdvance(text());
  // Rounds the label's width up so that a fraction of a pixel does not elide it: a 40.2 px label
  // gives 9 + 14 + 5 + 41 + 9 = 78.
  return {kPillPad + kPillGlyph + kPillGap + int(std::ceil(label)) + kPillPad, kPillHeight};
}

void HeaderPillButton::keyPressEvent(QKeyEvent *event) {
  // Return and Enter click on the key press; other keys go to the base class, which handles Space.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return click();
  QAbstractButton::keyPressEvent(event);
}

void HeaderPillButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  const QColor colour = m_colour ? m_colour() : ui.accent.toQColor();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Centres a 26 px pill in a taller widget and insets it by half a pixel, so a 1 px pen lands on
  // whole pixels: at height 30 the box runs from 2.5 to 27.5.
  const QRectF box =
      QRectF(rect()).adjusted(0.5, (height() - kPillHeight) / 2.0 + 0.5, -0.5, -(height() - kPillHeight) / 2.0 - 0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, 7, 7);
  QColor ink = colour;
  if (m_fill == Fill::filled) {
    QColor fill = colour;
    if (isDown())
      fill = fill.darker(115);
    else if (underMouse())
      fill = fill.lighter(108);
    p.fillPath(shape, fill);
    ink = ui.onAccent.toQColor();
  } else {
    if (isDown() || underMouse()) {
      QColor tint = colour;
      tint.setAlphaF(isDown() ? 0.18 : 0.10);
      p.fillPath(shape, tint);
    }
    p.strokePath(shape, QPen(colour, 1));
  }
  if (hasFocus()) p.strokePath(shape, QPen(ui.ringColour().toQColor(), 1.5));
  paintGlyph(p, m_glyph, QRectF(kPillPad, (height() - kPillGlyph) / 2.0, kPillGlyph, kPillGlyph), ink);
  p.setPen(ink);
  p.setFont(font());
  const QRectF textBox(kPillPad + kPillGlyph + kPillGap, 0, width() - (kPillPad + kPillGlyph + kPillGap), height());
  p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textBox.width()));
}

QColor headerWarningColour(const QWidget *context) {
  return currentUiTheme(context).isDark() ? QColor(0xE0, 0xA4, 0x3A) : QColor(0xB4, 0x6A, 0x0C);
}

PicturesNotLoadedNotice::PicturesNotLoadedNotice(int count, std::function<void()> onPress, QWidget *parent)
    : HeaderPillButton(iconAlertCircle(), picturesNotLoadedText(count), Fill::filled, parent),
      m_onPress(std::move(onPress)) {
  setObjectName(QStringLiteral("page-pictures-notice"));
  setColour([this] { return headerWarningColour(this); });
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Runs a copy, since the callback may call setOnPress and replace the stored one while it is
    // running.
    const auto run = m_onPress;
    if (run) run();
  });
}

void PicturesNotLoadedNotice::setCount(int count) {
  setLabel(picturesNotLoadedText(count));
}

}  // namespace tuvo
