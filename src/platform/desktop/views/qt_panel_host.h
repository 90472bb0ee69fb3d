#pragma once

#include "platform/menu_bar_panel_channel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

// Where the panel's top-left corner goes in `area` (the work area of the icon's screen):
// centred under the tray icon, or above it when the icon sits in the lower half; kept wholly
// inside the area. Without an icon, the area's top-right corner.
[[nodiscard]] QPoint menuBarPanelPosition(QSize panel, QRect area, std::optional<QRect> icon);

// The menu-bar panel's window: a frameless tool window of this process near the top right
// of the screen, built afresh with its content on every show. Wayland cannot place such a
// window, and without content there is nothing to show: the panel is then unsupported.
// Each window keeps its own accessibility tree, so no routing between the two is needed.
class QtPanelHost final : public QObject, public PanelHost {
  Q_OBJECT

public:
  static constexpr int kWidth = 360;
  // Between the panel and the icon, and from the work area's edges.
  static constexpr int kGap = 8;
  // How soon after the reveal a lost focus is taken back, once.
  static constexpr int kReclaimMs = 500;
  // Builds the panel's content inside the given window.
  using Content = std::function<void(QWidget &panel)>;

  explicit QtPanelHost(bool isWayland, QObject *parent = nullptr);
  ~QtPanelHost() override;

  void setContent(Content content) { m_content = std::move(content); }
  // Where the tray's icon is, asked at every placement; the top right when it answers none.
  void setAnchor(std::function<std::optional<QRect>()> anchor) { m_anchor = std::move(anchor); }
  // Told when the view appears, after its frames and when the person leaves the panel.
  void setChannel(MenuBarPanelChannel *channel) { m_channel = channel; }

  [[nodiscard]] bool isSupported() override { return !m_wayland && bool(m_content); }
  [[nodiscard]] std::optional<int> show(double height, bool key) override;
  [[nodiscard]] bool hasView(int viewId) override;
  void reveal() override;
  void hide() override;
  void resize(double height) override;

  [[nodiscard]] QWidget *window() const { return m_window.data(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void place();
  // A new theme while shown: the content is built again in its colours.
  void rebuild();

  bool m_wayland;
  Content m_content;
  std::function<std::optional<QRect>()> m_anchor;
  QTimer m_rethemeTimer;
  QPointer<MenuBarPanelChannel> m_channel;
  QPointer<QWidget> m_window;
  int m_viewId = 0;
  bool m_key = true;
  QElapsedTimer m_revealed;
  bool m_reclaimed = false;
};

}  // namespace tuvo
