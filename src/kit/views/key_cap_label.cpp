/*
 * Measures and paints a shortcut text, either as plain muted text or centred in a bordered cap.
 * `sizeHint` and `paintEvent` build their fonts and line heights through the same helpers, so the
 * measured size fits what is drawn. Both read the current scale and theme at each call, and a
 * scale change asks for a new layout and a repaint.
 */
#include "kit/views/key_cap_label.h"

#include "kit/views/palette_text.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>

#include <cmath>

namespace tuvo {

namespace {

constexpr double kTallLine = 14;
constexpr int kCapPadX = 6;
constexpr int kCapPadY = 2;
constexpr int kCapMin = 20;
constexpr double kCapRadius = 4;
constexpr double kPlainMaxWidth = 160;

// The hint's font at the window's zoom and text size.
QFont capFont(const Colour &colour, bool tall) {
  TextStyle style = shortcutHintStyle(colour, tall);
  // Replaces the style's fixed size with the scaled one. The style's line height is a ratio and
  // needs no change.
  style.fontSize = interfaceScale().textSize(kShortcutHintFontSize);
  return fontOf(style);
}

double tallLine() {
  return interfaceScale().textSize(kTallLine);
}

}  // namespace

TextStyle shortcutHintStyle(const Colour &colour, bool tall) {
  TextStyle style;
  style.inherit = false;
  style.colour = colour;
  style.fontSize = kShortcutHintFontSize;
  style.weight = fontWeightFor(400);
  style.variations = weightAxisFor(400);
  style.letterSpacing = 0;
  // A multiple of the font size: 14 / 11 is about 1.27, which gives a 14 px line at 11 px text.
  style.height = tall ? kTallLine / kShortcutHintFontSize : 1.1;
  style.evenLeading = true;
  style.family = kInterfaceFamily;
  style.fallbacks = systemFontFallbacks();
  return style;
}

KeyCapLabel::KeyCapLabel(QString text, bool plain, QWidget *parent)
    : QWidget(parent), m_text(std::move(text)), m_plain(plain) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(m_text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The fixed size policy takes its size from `sizeHint`, so a new scale needs a geometry update
  // as well as a repaint. With `this` as context the connection ends with the label.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    updateGeometry();
    update();
  });
}

void KeyCapLabel::setText(const QString &text) {
  if (text == m_text) return;
  m_text = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

QSize KeyCapLabel::sizeHint() const {
  const UiTheme &ui = currentUiTheme(this);
  const InterfaceScale &scale = interfaceScale();
  const QFont font = capFont(ui.textMuted, m_plain);
  if (m_plain) {
    const QSizeF s = layoutText(m_text, font, scale.length(kPlainMaxWidth), 2, tallLine()).size();
    // Rounded up, since a cut fraction could clip the last letter or wrap the text differently
    // when painted.
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
  }
  const double w = textWidth(m_text, font) + 2 * scale.length(kCapPadX);
  const double h = scale.textSize(kShortcutHintFontSize) * 1.1 + 2 * scale.length(kCapPadY);
  // Unscaled, the height is 11 * 1.1 + 2 * 2 = 16.1, rounded up to 17 and then lifted to 20. A
  // narrow single letter gets the same least width, which makes its cap square.
  const int least = scale.lengthPx(kCapMin);
  return {std::max(least, int(std::ceil(w))), std::max(least, int(std::ceil(h)))};
}

void KeyCapLabel::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_plain) {
    const QFont font = capFont(ui.textMuted, true);
    layoutText(m_text, font, width(), 2, tallLine()).paint(p, QPointF(0, 0), ui.textMuted.toQColor());
    return;
  }
  // Half a pixel inwards, so the 1 px border lies wholly inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(ui.keyCapBorder.toQColor(), 1));
  p.setBrush(ui.keyCapFill.toQColor());
  const double radius = interfaceScale().length(kCapRadius);
  p.drawRoundedRect(box, radius, radius);
  p.setFont(capFont(ui.keyCapText, false));
  p.setPen(ui.keyCapText.toQColor());
  p.drawText(rect(), Qt::AlignCenter, m_text);
}

}  // namespace tuvo
