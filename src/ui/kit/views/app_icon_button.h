#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

#include "ui/kit/icon_glyph.h"
#include "ui/kit/views/kit_style.h"

namespace tuvo {

struct AppIconButtonConfig {
  IconGlyph icon;
  QString tooltip;
  std::function<void()> onPressed = {};  // none: the button is disabled
  std::optional<QString> semanticLabel = {};
  bool selected = false;
  std::optional<QColor> colour = {};  // the theme's textSecondary when none
  IconButtonStyle style = {};
};

// The general icon button: a rounded shape that fills on hover and while selected.
class AppIconButton final : public QAbstractButton {
  Q_OBJECT

public:
  explicit AppIconButton(AppIconButtonConfig config, QWidget *parent = nullptr);

  void setSelected(bool selected);
  [[nodiscard]] bool isSelected() const { return m_config.selected; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  AppIconButtonConfig m_config;
};

}  // namespace tuvo
