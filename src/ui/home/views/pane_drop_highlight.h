#pragma once

#include "ui/home/workspace/pane_drop.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tuvo {

struct PaneDropHighlightStyle {
  double inset = 6;
  double radius = 7;
  double fillOpacity = 0.1;
  double border = 1.5;
  int pillPaddingX = 11;
  int pillPaddingY = 5;
  int pillMarginX = 8;
  int textSize = 12;
  int moveMs = 140;
  int fadeMs = 120;
};

// The labelled box over a pane that shows where a dragged note would land. It never takes
// pointer input.
class PaneDropHighlight final : public QWidget {
  Q_OBJECT

public:
  explicit PaneDropHighlight(PaneDropHighlightStyle style = {}, QWidget *parent = nullptr);

  // Called once a fade-out ends with nothing to show.
  std::function<void()> onFadedOut;

  // The drop being previewed (none: fade out, keeping the last one drawn).
  void preview(const std::optional<PaneDrop> &current, const std::optional<PaneDrop> &lastShown);
  [[nodiscard]] QString label() const;
  [[nodiscard]] QRectF targetArea() const;
  [[nodiscard]] double opacity() const;
  [[nodiscard]] bool fadingIn() const { return m_current.has_value(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  [[nodiscard]] QRectF areaFor(PaneDropZone zone) const;

  PaneDropHighlightStyle m_style;
  std::optional<PaneDrop> m_current;
  std::optional<PaneDrop> m_shown;
  QVariantAnimation *m_fade = nullptr;
  QVariantAnimation *m_move = nullptr;
};

}  // namespace tuvo
