/*
 * Implements an icon button whose look, size, handler and accessible role all come from one
 * config. The constructor turns the config into widget state, with the presence of a handler
 * deciding whether the button is enabled. Mouse, keyboard and assistive technology all lead to
 * click(), whose signal calls the handler. Painting asks iconButtonFill which single fill the
 * current state gets, then lays the focus outline and the glyph over it.
 */
#include "kit/views/app_icon_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

#include "kit/views/glyph_icon.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {

namespace {

class AccessibleIconButton final : public QAccessibleWidget {
public:
  // The role is fixed here, when the interface is made: a button with its own label but no handler
  // is announced as a graphic.
  explicit AccessibleIconButton(AppIconButton *button)
      : QAccessibleWidget(button, button->declaresButton() ? QAccessible::Button : QAccessible::Graphic) {}

  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const auto *b = static_cast<const AppIconButton *>(widget());
    s.selectable = true;
    s.selected = b->isSelected();
    return s;
  }
  // Offers the press action under the same conditions as a real press, so a graphic or a disabled
  // button lists none.
  [[nodiscard]] QStringList actionNames() const override {
    const auto *b = static_cast<const AppIconButton *>(widget());
    return b->declaresButton() && b->isEnabled() ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString &name) override {
    if (name == pressAction()) static_cast<AppIconButton *>(widget())->click();
  }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object) {
  Q_UNUSED(className);
  if (auto *button = qobject_cast<AppIconButton *>(object)) return new AccessibleIconButton(button);
  // Null tells Qt to go on to the other installed factories.
  return nullptr;
}

}  // namespace

AppIconButton::AppIconButton(AppIconButtonConfig config, QWidget *parent)
    : QAbstractButton(parent), m_config(std::move(config)) {
  // A function-local static runs its initialiser once, so the factory isn't installed again for
  // every button.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleFactory);
    return true;
  }();
  (void)installed;
  setToolTip(m_config.tooltip);
  setAccessibleName(m_config.semanticLabel.value_or(m_config.tooltip));
  setEnabled(bool(m_config.onPressed));
  // Makes Qt repaint when the pointer enters or leaves, which the hover fill needs.
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  // A style without a width makes a square: a height of 30 alone gives 30 by 30.
  setScaledFixedSize(*this, m_config.style.width > 0 ? m_config.style.width : m_config.style.height,
                     m_config.style.height);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_config.onPressed) m_config.onPressed();
  });
}

QSize AppIconButton::sizeHint() const {
  const InterfaceScale &k = interfaceScale();
  const int h = m_config.style.height;
  return {k.lengthPx(m_config.style.width > 0 ? m_config.style.width : h), k.lengthPx(h)};
}

void AppIconButton::setSelected(bool selected) {
  m_config.selected = selected;
  update();
}

IconButtonState AppIconButton::interactionState() const {
  return {isEnabled(), isDown(), m_config.selected, underMouse()};
}

QColor AppIconButton::iconColour() const {
  // Comes before the configured colour, so a muted button loses even its own colour while
  // disabled.
  if (m_config.mutedWhenDisabled && !isEnabled()) return currentUiTheme(this).textMuted.toQColor();
  return m_config.colour.value_or(currentUiTheme(this).textSecondary.toQColor());
}

void AppIconButton::keyPressEvent(QKeyEvent *event) {
  // The base class handles Space but not these two keys; Key_Enter is the one on the keypad.
  // Returning here keeps the event accepted, so it doesn't travel on to a parent widget.
  if (isEnabled() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void AppIconButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  std::optional<QColor> fill;
  switch (iconButtonFill(interactionState())) {
    case IconButtonFill::pressed:
      fill = toToolkitTheme(currentUiThemePtr()).scheme.primary.withAlpha(0.1).toQColor();
      break;
    case IconButtonFill::selected:
      fill = m_config.selectedFill.value_or(ui.fillHover.toQColor());
      break;
    case IconButtonFill::hovered:
      fill = ui.hoverTint().toQColor();
      break;
    case IconButtonFill::none:
      break;
  }
  const double radius = interfaceScale().length(m_config.style.radius);
  // Stays empty when no state calls for a fill, leaving whatever lies behind the button visible.
  if (fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(*fill);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }
  if (hasFocus()) {
    p.setPen(QPen(ui.focusOutline.toQColor(), 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half a pixel, so that the 1 px line falls within the widget: on a 24 px button
    // it runs from 0.5 to 23.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }
  // A disabled button keeps its icon colour.
  const double s = interfaceScale().length(m_config.style.iconSize);
  // Centres the scaled icon: at a scale of 1, an 18 px icon in a 32 px button has 7 px on each
  // side.
  paintGlyph(p, m_config.icon, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s), iconColour());
}

}  // namespace tuvo
