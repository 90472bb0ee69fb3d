/*
 * Builds the panel from which a stroke's colour and width are picked. The panel walks two fixed
 * option lists, makes a button for each entry and passes the value of a clicked button to the
 * callback given for its row. Which button is current is decided while the panel is being built
 * and stays so: a click reports the choice but does not move the mark, so showing a new choice
 * takes a new panel. The buttons paint themselves from the theme, which they look up at each
 * paint.
 */
#include "drawings/views/drawing_style_panel.h"

#include "kit/views/colour_dot.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Reports the current swatch to assistive technology as selected, because a plain button interface
// knows nothing of m_current. The cast in state() holds as the factory below creates this
// interface for a DrawingSwatchButton and nothing else.
class AccessibleSwatch final : public QAccessibleWidget {
public:
  explicit AccessibleSwatch(DrawingSwatchButton *button) : QAccessibleWidget(button, QAccessible::Button) {}
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = static_cast<const DrawingSwatchButton *>(widget())->isCurrent();
    return s;
  }
};

// Qt offers objects of many classes to an installed factory; nullptr means "not mine" and lets Qt
// go on looking.
QAccessibleInterface *swatchAccessibleFactory(const QString &, QObject *object) {
  if (auto *button = qobject_cast<DrawingSwatchButton *>(object)) return new AccessibleSwatch(button);
  return nullptr;
}

// The muted colour is read once, here, and stored in the label's palette, so a caption keeps it
// until something sets the palette again.
QLabel *panelCaption(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPixelSize(12);
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, currentUiTheme(parent).textMuted.toQColor());
  label->setPalette(pal);
  return label;
}

}  // namespace

// Colours are ARGB with alpha first: 0xFFD0663B is opaque with red D0, green 66 and blue 3B. Ink
// has no value because its colour depends on the theme. The list is built on the first call and
// lives on, so the returned reference stays valid.
const QList<DrawingSwatch> &drawingPalette() {
  static const QList<DrawingSwatch> kPalette{
      {u"Ink"_s, std::nullopt},         {u"Clay"_s, 0xFFD0663Bu},  {u"Ochre"_s, 0xFFC49A3Au},
      {u"Sage"_s, 0xFF6F8F52u},         {u"River"_s, 0xFF3F8796u}, {u"Plum"_s, 0xFF8E5E8Au},
  };
  return kPalette;
}

const QList<DrawingWidthOption> &drawingWidths() {
  static const QList<DrawingWidthOption> kWidths{{u"Thin"_s, 2}, {u"Medium"_s, 4}, {u"Bold"_s, 8}};
  return kWidths;
}

// The number is written in decimal, so Clay, 0xFFD0663B, gives "draw-color-4291847739". The key
// doubles as the button's object name.
QString drawingSwatchKey(const std::optional<quint32> &colour) {
  return u"draw-color-"_s + (colour ? QString::number(*colour) : u"ink"_s);
}

// Rounds to a whole number, so widths closer than that can share a key: 2 and 2.4 both give
// "draw-width-2". The offered widths 2, 4 and 8 stay distinct.
QString drawingWidthKey(double width) {
  return u"draw-width-"_s + QString::number(std::lround(width));
}

DrawingSwatchButton::DrawingSwatchButton(DrawingSwatch swatch, bool current, QWidget *parent)
    : QAbstractButton(parent), m_swatch(std::move(swatch)), m_current(current) {
  // Runs once, when the first swatch button is built, so the factory is in place before anyone can
  // ask for that button's accessible interface.
  static const bool installed = [] {
    QAccessible::installFactory(swatchAccessibleFactory);
    return true;
  }();
  (void)installed;
  // Read m_swatch from here on: the parameter has been moved from and its name may be empty.
  setObjectName(drawingSwatchKey(m_swatch.colour));
  setToolTip(m_swatch.name);
  setAccessibleName(m_swatch.name);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void DrawingSwatchButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  if (m_current) {
    p.setPen(QPen(ui.accent.toQColor(), 2));
    p.setBrush(Qt::NoBrush);
    // With a pen 2 wide the ring reaches 15 from the centre, inside the 17 that the fixed 34 by 34
    // size allows.
    p.drawEllipse(centre, 14, 14);
  }
  // The ink is resolved at paint time, so it follows a theme change with the next repaint.
  const QColor colour = m_swatch.colour ? QColor::fromRgba(*m_swatch.colour) : ui.text.toQColor();
  paintColourDot(p, centre, 20, colour);
}

DrawingWidthButton::DrawingWidthButton(DrawingWidthOption option, bool current, QWidget *parent)
    : QAbstractButton(parent), m_option(std::move(option)), m_current(current) {
  setObjectName(drawingWidthKey(m_option.width));
  setAccessibleName(m_option.name);
  setText(m_option.name);
  setCursor(Qt::PointingHandCursor);
  // Only the height has a set minimum; the width expands, so that the buttons can share the row.
  setScaledMinimumHeight(*this, 30);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DrawingWidthButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = m_current ? ui.accentText.toQColor() : ui.text.toQColor();
  if (m_current) {
    p.setPen(Qt::NoPen);
    p.setBrush(ui.fillSelected.toQColor());
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
  }
  // The dot grows with the stroke: widths 2, 4 and 8 give diameters 5, 7 and 11. Its left edge
  // stays at x = 10, so Bold covers 10 to 21.
  const double d = m_option.width + 3;
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawEllipse(QPointF(10 + d / 2, height() / 2.0), d / 2, d / 2);
  QFont f = font();
  f.setPixelSize(12);
  p.setFont(f);
  p.setPen(ink);
  // Text starts 4 pixels after the dot's right edge, at 25 for Bold, and keeps 4 free on the
  // right; a longer name is elided to that width.
  const QRect textRect = rect().adjusted(int(14 + d), 0, -4, 0);
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetrics(f).elidedText(m_option.name, Qt::ElideRight, textRect.width()));
}

DrawingStylePanel::DrawingStylePanel(std::optional<quint32> colour, double width,
                                     std::function<void(std::optional<quint32>)> onColour,
                                     std::function<void(double)> onWidth, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"drawing-style-panel"_s);
  setScaledFixedWidth(*this, kWidth);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 6);
  column->addWidget(panelCaption(u"Colour"_s, this));
  auto *swatches = new QHBoxLayout;
  swatches->setSpacing(0);
  for (const DrawingSwatch &swatch : drawingPalette()) {
    // Two empty optionals compare equal, so no colour marks Ink. A colour that is not in the
    // palette marks no swatch.
    auto *button = new DrawingSwatchButton(swatch, swatch.colour == colour, this);
    // The callback and value are captured by copy because the constructor's parameters and loop
    // variable are gone by the time of a click. An empty callback makes the click do nothing.
    connect(button, &QAbstractButton::clicked, this, [onColour, value = swatch.colour] {
      if (onColour) onColour(value);
    });
    swatches->addWidget(button, 1, Qt::AlignCenter);
  }
  column->addLayout(swatches);
  auto *line = new QFrame(this);
  setScaledFixedHeight(*line, 1);
  // A plain widget does not fill its own background; without this the divider colour set below
  // would not show.
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, currentUiTheme(this).divider.toQColor());
  line->setPalette(pal);
  column->addWidget(line);
  column->addWidget(panelCaption(u"Size"_s, this));
  auto *sizes = new QHBoxLayout;
  setScaledSpacing(*sizes, 2);
  for (const DrawingWidthOption &option : drawingWidths()) {
    // An exact comparison of doubles is enough for whole numbers like these, but a width such as
    // 4.5 marks no button.
    auto *button = new DrawingWidthButton(option, option.width == width, this);
    connect(button, &QAbstractButton::clicked, this, [onWidth, value = option.width] {
      if (onWidth) onWidth(value);
    });
    sizes->addWidget(button, 1);
  }
  column->addLayout(sizes);
}

}  // namespace tuvo
