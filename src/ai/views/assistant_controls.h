#pragma once

// The small pieces of the assistant's band: an icon button with a tooltip, a small text
// button, and the chip that names what a question is about.
#include "kit/icon_glyph.h"
#include "kit/theme/colour.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;

namespace tuvo {

class AppIconButton;

struct IconActionConfig {
  IconGlyph glyph;
  QString tooltip;
  std::function<void()> onPressed;
  bool selected = false;
  int buttonSize = 28;
  int iconSize = 17;
  int cornerRadius = 6;
  std::optional<Colour> iconColour;    // the theme's secondary text when none
  std::optional<Colour> selectedFill;  // the theme's raised fill when none
};

[[nodiscard]] AppIconButton *makeIconAction(const IconActionConfig &config, QWidget *parent);

// A rounded box with a one-pixel outline, drawn inside `rect`.
void paintOutlinedBox(QPainter &painter, const QRect &rect, const Colour &fill, const Colour &border, double radius);

struct PanelButtonStyle {
  int textSize = 13;
  int lineHeight = 16;
  int sidePadding = 11;
  int minHeight = 28;
  int radius = 7;
};

class PanelButton final : public QAbstractButton {
  Q_OBJECT

public:
  enum class Kind { plain, primary, danger, quiet };
  // No handler: disabled.
  PanelButton(const QString &label, std::function<void()> onPressed, Kind kind, QWidget *parent = nullptr,
              PanelButtonStyle style = {});

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Kind m_kind;
  PanelButtonStyle m_style;
};

class ScopeChip final : public QWidget {
  Q_OBJECT

public:
  ScopeChip(const QString &key, const QString &removeKey, const IconGlyph &icon, const QString &label,
            std::function<void()> onRemove, QWidget *parent = nullptr);

  [[nodiscard]] QString label() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QLabel *m_label = nullptr;
};

}  // namespace tuvo
