#pragma once

// Where the assistant panel stands: beside the workspace's main column in a wide window, over
// its right side in a narrower one; and the toolbar button that opens and closes it.
#include "ai/panel/assistant_panel_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

class AssistantController;
class AssistantPanel;
class AssistantPanelController;

// The marker over the content while the panel stands beside it: views inside the content
// look it up to learn so. Only a lookup: a new marker replacing the old one never asks those
// views to rebuild (they hear of the panel from its own controller).
struct AssistantSideScope {
  bool beside = false;

  [[nodiscard]] bool updateShouldNotify(const AssistantSideScope &) const { return false; }
  [[nodiscard]] static bool isBeside(const QWidget *widget);
  static void mark(QWidget *widget, bool beside);
};

struct AssistantLayoutStyle {
  int dockWidth = kAssistantDockWidth;
  int panelWidth = 360;
  int floatMargin = 12;
  int floatRadius = 12;
};

class AssistantLayout final : public QWidget {
  Q_OBJECT

public:
  using PanelFactory = std::function<AssistantPanel *(QWidget *parent)>;

  AssistantLayout(AssistantController &controller, AssistantPanelController &panel, PanelFactory makePanel,
                  QWidget *content, QWidget *parent = nullptr, AssistantLayoutStyle style = {});
  ~AssistantLayout() override;

  [[nodiscard]] AssistantPanel *panel() const { return m_panel; }
  [[nodiscard]] QWidget *content() const { return m_content; }
  [[nodiscard]] bool floats() const;
  // The card the panel floats on over the content, or null while it is docked or closed.
  [[nodiscard]] QWidget *floatingCard() const { return m_overlay; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void rebuild();
  void place();
  void dropPanel();

  AssistantController &m_controller;
  AssistantPanelController &m_panelController;
  PanelFactory m_makePanel;
  QPointer<QWidget> m_content;
  QPointer<AssistantPanel> m_panel;
  QWidget *m_overlay = nullptr;  // the floating card around the panel
  QPointer<QWidget> m_window;
  AssistantLayoutStyle m_style;
  AssistantSideScope m_scope;
};

// Opens and closes the panel; shows nothing, and takes no space, while the assistant is off.
class AssistantToggleButton final : public QWidget {
  Q_OBJECT

public:
  AssistantToggleButton(AssistantController &controller, AssistantPanelController &panel,
                        std::function<void()> onPressed, std::function<QString()> shortcutHint = {},
                        int iconSize = 17, QWidget *parent = nullptr, std::function<bool()> shownHere = {});

  void rebuild();

private:
  AssistantController &m_controller;
  AssistantPanelController &m_panel;
  std::function<void()> m_onPressed;
  std::function<QString()> m_shortcutHint;
  std::function<bool()> m_shownHere;  // where its host offers the assistant elsewhere
  int m_iconSize;
  QWidget *m_button = nullptr;
};

}  // namespace tuvo
