#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

#include "kit/button_states.h"
#include "kit/icon_glyph.h"
#include "kit/views/kit_style.h"

namespace tuvo {

struct AppIconButtonConfig {
  IconGlyph icon;
  QString tooltip;
  std::function<void()> onPressed = {};  // none: the button is disabled
  std::optional<QString> semanticLabel = {};
  bool selected = false;
  std::optional<QColor> colour = {};  // the theme's textSecondary when none
  IconButtonStyle style = {};
  std::optional<QColor> selectedFill = {};  // the theme's fillHover when none
  bool mutedWhenDisabled = false;           // the theme's textMuted without a handler
};

// The general icon button: a rounded shape that fills when pressed, selected or hovered.
// Space and Enter press it when it has keyboard focus.
class AppIconButton : public QAbstractButton {
  Q_OBJECT

public:
  explicit AppIconButton(AppIconButtonConfig config, QWidget *parent = nullptr);

  void setSelected(bool selected);
  [[nodiscard]] bool isSelected() const { return m_config.selected; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] IconButtonState interactionState() const;
  // A label alone makes an image, not a button: only a label with a handler declares one.
  [[nodiscard]] bool declaresButton() const { return !m_config.semanticLabel || bool(m_config.onPressed); }
  [[nodiscard]] QColor iconColour() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  AppIconButtonConfig m_config;
};

}  // namespace tuvo
