#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "kit/overlay_stack.h"

namespace tuvo {

struct OverlayLayerConfig {
  QString barrierLabel;
  bool barrierDismissible = true;
  std::optional<QColor> barrierColour;  // none: clear, the window stays undimmed
  QString routeName;                    // lets callers tell one route kind from another
};

// One layer over the window: a barrier covering it, with the layer's content as children.
// Presses on the barrier and Escape go to the window's OverlayLayer, which closes only the
// top layer.
class OverlayBarrier final : public QWidget {
  Q_OBJECT

public:
  OverlayBarrier(const OverlayLayerConfig &config, QWidget *window);

  [[nodiscard]] int layerId() const { return m_layerId; }
  [[nodiscard]] const OverlayLayerConfig &config() const { return m_config; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  friend class OverlayLayer;
  OverlayLayerConfig m_config;
  int m_layerId = 0;
  // Where the keyboard focus was when the barrier opened; it goes back there on closing.
  QPointer<QWidget> m_focusBefore;
  bool m_hadFocusBefore = false;
};

// The overlay of one window: its stack of open menus, popovers and dialogs.
class OverlayLayer final : public QObject {
  Q_OBJECT

public:
  // The layer of the window of `context`, made on first use; null without a window.
  [[nodiscard]] static OverlayLayer *of(QWidget *context);

  // Opens a layer; `onDismiss` runs when Escape or an outside press closes it with nothing,
  // after which the barrier goes away by itself.
  OverlayBarrier *push(const OverlayLayerConfig &config, std::function<void()> onDismiss);
  // Closes a layer whose content finished by itself; no dismiss callback runs.
  void close(OverlayBarrier *barrier);
  bool escape();
  bool tapOutside(OverlayBarrier *barrier);
  void setBarrierDismissible(OverlayBarrier *barrier, bool dismissible);
  [[nodiscard]] int depth() const { return m_stack.size(); }
  [[nodiscard]] OverlayBarrier *top() const;
  [[nodiscard]] QWidget *window() const { return m_window; }
  // Where the keys go after the last overlay closes when the view that had them before is gone.
  void setRestingFocus(QWidget *widget) { m_resting = widget; }
  [[nodiscard]] QWidget *restingFocus() const { return m_resting.data(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  explicit OverlayLayer(QWidget *window);

  QWidget *m_window;
  OverlayStack m_stack;
  QList<QPointer<OverlayBarrier>> m_barriers;
  QPointer<QWidget> m_resting;
};

// Safe-area padding of the window: none on a desktop window.
[[nodiscard]] QMarginsF screenPaddingOf(const QWidget *context);

}  // namespace tuvo
