#pragma once

#include "ui/home/home_workspace.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QVariantAnimation;

namespace tuvo {

class PaneCloseButton;

struct PaneHeaderStyle {
  int height = 30;
  int activeBar = 2;
  int paddingX = 8;
  int glyphSize = 14;
  int gap = 6;
  int textSize = 12;
  int gripFadeMs = 100;
  int activeFadeMs = 120;
};

struct PaneHeaderConfig {
  int index = 0;
  int count = 1;
  QString title;  // empty: an empty pane
  bool shared = false;
  bool active = false;
  std::optional<NoteDragData> drag;
  std::function<void()> onTap;
  std::function<void()> onClose;
  QString closeHint;  // the close-tab shortcut text, empty when unbound
};

// The thin bar above each pane of a split tab: the note's title, which pane is active, a
// grip to drag the note elsewhere and a close button.
class PaneHeader final : public QWidget {
  Q_OBJECT

public:
  explicit PaneHeader(PaneHeaderConfig config, PaneHeaderStyle style = {}, QWidget *parent = nullptr);

  void setConfig(PaneHeaderConfig config);
  [[nodiscard]] const PaneHeaderConfig &config() const { return m_config; }
  [[nodiscard]] bool isHovered() const { return m_hovered; }
  // The close button is drawn stronger while the header is hovered or active.
  [[nodiscard]] bool closeIsStrong() const { return m_hovered || m_config.active; }
  [[nodiscard]] bool gripShown() const { return m_hovered && m_config.drag.has_value(); }
  [[nodiscard]] QAbstractButton *closeButton() const;
  [[nodiscard]] QSize sizeHint() const override;

  [[nodiscard]] static QString accessibleText(const PaneHeaderConfig &config);
  [[nodiscard]] static QString closeTooltip(const PaneHeaderConfig &config);

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void setHovered(bool hovered);
  void refresh();
  void startDrag();

  PaneHeaderConfig m_config;
  PaneHeaderStyle m_baseStyle;
  PaneHeaderStyle m_style;
  bool m_hovered = false;
  std::optional<QPoint> m_pressAt;
  PaneCloseButton *m_close = nullptr;
  QVariantAnimation *m_grip = nullptr;
  QVariantAnimation *m_activeBar = nullptr;
};

}  // namespace tuvo
