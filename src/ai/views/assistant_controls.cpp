/*
 * Makes the assistant's small controls out of theme colours and fixed sizes. Icon buttons are kit
 * buttons filled in from a short config, and the scope chip uses the same function for its remove
 * button. PanelButton and ScopeChip paint their own boxes and look the theme up at each paint, but
 * colours handed to icons and labels are fixed when those are made. Handlers come from the caller
 * and are held by the buttons.
 */
#include "ai/views/assistant_controls.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/icon_set.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/theme/views/interface_lengths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tuvo {

namespace {

// The chip's constructor and its paintEvent each make a default copy of this, so layout and
// painting share one set of numbers without the chip storing them.
struct ScopeChipStyle {
  int radius = 7;
  int minHeight = 24;
  int iconSize = 13;
  int textSize = 12;
  int gap = 5;
  int removeGap = 3;
  int removeSize = 18;
  int removeIcon = 12;
  int removeRadius = 4;
  int padding = 6;
};

}  // namespace

// Colours the config leaves out are settled here from the parent's theme, and the button gets
// plain values. The parent owns the returned button.
AppIconButton *makeIconAction(const IconActionConfig &config, QWidget *parent) {
  const UiTheme &theme = currentUiTheme(parent);
  AppIconButtonConfig button;
  button.icon = config.glyph;
  button.tooltip = config.tooltip;
  button.onPressed = config.onPressed;
  button.selected = config.selected;
  button.colour = config.iconColour.value_or(theme.textSecondary).toQColor();
  button.selectedFill = config.selectedFill.value_or(theme.raisedFill()).toQColor();
  button.style.height = config.buttonSize;
  button.style.iconSize = config.iconSize;
  button.style.radius = config.cornerRadius;
  auto *out = new AppIconButton(std::move(button), parent);
  out->setToolTip(config.tooltip);
  return out;
}

void paintOutlinedBox(QPainter &painter, const QRect &rect, const Colour &fill, const Colour &border, double radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(border.toQColor(), 1));
  painter.setBrush(fill.toQColor());
  // A one-pixel pen is centred on its path, so the path is moved in by half a pixel. For a box 100
  // px wide it runs from 0.5 to 99.5, and the line covers exactly the first and last pixel columns
  // instead of blurring over two.
  painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  painter.restore();
}

PanelButton::PanelButton(const QString &label, std::function<void()> onPressed, Kind kind, QWidget *parent,
                         PanelButtonStyle style)
    : QAbstractButton(parent), m_kind(kind), m_style(style) {
  setText(label);
  setFont(fontOf(makeGeistTextStyle(currentUiTheme(this).text, m_style.textSize, m_style.lineHeight)));
  // Whether the button is enabled is decided here, once. The click is connected only for a real
  // handler, because calling an empty std::function throws; enabling the button later would not
  // give it one.
  setEnabled(bool(onPressed));
  setCursor(Qt::PointingHandCursor);
  if (onPressed) connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
}

QSize PanelButton::sizeHint() const {
  // The text width is rounded up so that the last letter is not cut. With the default style a text
  // of 40.2 px gives 41 + 2 * 11 = 63 px by 28 px.
  return {int(std::ceil(textWidth(text(), font()))) + 2 * m_style.sidePadding, m_style.minHeight};
}

void PanelButton::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor textColour = theme.text.toQColor();
  // Each kind chooses the pen and brush for the box; primary and danger also replace the text
  // colour set above.
  switch (m_kind) {
    case Kind::primary:
      p.setPen(Qt::NoPen);
      p.setBrush(theme.accent.toQColor());
      textColour = theme.onAccent.toQColor();
      break;
    case Kind::danger:
      p.setPen(Qt::NoPen);
      p.setBrush(theme.dangerColour().withAlpha(0.16).toQColor());
      textColour = theme.dangerColour().toQColor();
      break;
    case Kind::plain:
      p.setPen(QPen(theme.border.toQColor(), 1));
      p.setBrush(Qt::NoBrush);
      break;
    case Kind::quiet:
      p.setPen(Qt::NoPen);
      // The tint shows only under the pointer, and a disabled button does not react to it.
      p.setBrush(underMouse() && isEnabled() ? theme.hoverTint().toQColor() : QColor(Qt::transparent));
      break;
  }
  p.drawRoundedRect(box, m_style.radius, m_style.radius);
  // This comes after the switch so that a disabled button has muted text whatever its kind chose.
  if (!isEnabled()) textColour = theme.textMuted.toQColor();
  // The box may have been drawn with no pen, and text drawn that way would not appear.
  p.setPen(textColour);
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}

ScopeChip::ScopeChip(const QString &key, const QString &removeKey, const IconGlyph &icon, const QString &label,
                     std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent) {
  const ScopeChipStyle style;
  const UiTheme &theme = currentUiTheme(parent);
  setObjectName(key);
  setMinimumHeight(style.minHeight);
  auto *row = new QHBoxLayout(this);
  // The right margin is 3 against 6 on the left, as the remove button brings its own space around
  // its icon.
  row->setContentsMargins(style.padding, 0, style.removeGap, 0);
  row->setSpacing(style.gap);
  auto *glyph = new GlyphIcon(icon, style.iconSize, theme.textSecondary.toQColor(), this);
  row->addWidget(glyph);
  m_label = new QLabel(label, this);
  m_label->setFont(fontOf(makeGeistTextStyle(theme.text, style.textSize, 16)));
  // A QLabel guesses the format by default, so a label that looks like markup would be rendered as
  // such; here it is shown letter for letter.
  m_label->setTextFormat(Qt::PlainText);
  // Lets the label shrink below the width of its text, so a long name does not force the chip
  // wider than its row.
  setScaledMinimumWidth(*m_label, 1);
  row->addWidget(m_label, 1);
  // The row already puts 5 between its items and 3 is wanted before the remove button, so the
  // spacer is the difference, 3 - 5 = -2.
  row->addSpacing(style.removeGap - style.gap);
  IconActionConfig remove;
  remove.glyph = iconClose();
  remove.tooltip = QStringLiteral("Search all notes");
  remove.onPressed = std::move(onRemove);
  remove.buttonSize = style.removeSize;
  remove.iconSize = style.removeIcon;
  remove.cornerRadius = style.removeRadius;
  AppIconButton *button = makeIconAction(remove, this);
  button->setObjectName(removeKey);
  row->addWidget(button);
  // The height stays at the size hint, so spare vertical room does not stretch the chip.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The QLabel holds the one copy of the text, so this is what the chip shows.
QString ScopeChip::label() const { return m_label->text(); }

void ScopeChip::paintEvent(QPaintEvent *) {
  const ScopeChipStyle style;
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme.subtleFill().toQColor());
  p.drawRoundedRect(rect(), style.radius, style.radius);
}

}  // namespace tuvo
