#pragma once

#include "platform/menu_bar_panel_channel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

// The menu-bar panel's window: a frameless tool window of this process near the top right
// of the screen, built afresh with its content on every show. Wayland cannot place such a
// window, and without content there is nothing to show: the panel is then unsupported.
// Each window keeps its own accessibility tree, so no routing between the two is needed.
class QtPanelHost final : public QObject, public PanelHost {
  Q_OBJECT

public:
  static constexpr int kWidth = 360;
  // Builds the panel's content inside the given window.
  using Content = std::function<void(QWidget &panel)>;

  explicit QtPanelHost(bool isWayland, QObject *parent = nullptr);
  ~QtPanelHost() override;

  void setContent(Content content) { m_content = std::move(content); }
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

  bool m_wayland;
  Content m_content;
  QPointer<MenuBarPanelChannel> m_channel;
  QPointer<QWidget> m_window;
  int m_viewId = 0;
  bool m_key = true;
};

}  // namespace tuvo
