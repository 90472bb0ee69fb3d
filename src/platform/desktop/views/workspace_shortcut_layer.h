#pragma once

#include "platform/desktop/workspace_shortcuts.h"

#include <QPointer>
#include <QWidget>

namespace tuvo {

// Sits around the whole workspace: turns the person's in-window bindings into the
// workspace's operations wherever the focus is inside it (a view below keeps a key only by
// claiming it as Qt's shortcut override), and the bare arrows, Escape and Return into its key callbacks
// when no text field or control inside wants them. It holds the workspace's keyboard focus
// when nothing inside has it.
class WorkspaceShortcutLayer final : public QWidget {
  Q_OBJECT

public:
  // `child` may be null and given later by setChild.
  WorkspaceShortcutLayer(QWidget *child, WorkspaceShortcutActions actions, ShortcutSettings &settings,
                         QWidget *parent = nullptr);
  ~WorkspaceShortcutLayer() override;

  // The workspace it sits around, when it was made before it (and, best, inside it).
  void setChild(QWidget *child);

  void setActions(WorkspaceShortcutActions actions);
  [[nodiscard]] const WorkspaceShortcutActions &actions() const { return m_actions; }
  [[nodiscard]] QWidget *child() const { return m_child; }
  [[nodiscard]] const QList<WorkspaceShortcut> &entries() const { return m_entries; }

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void rebuild();
  [[nodiscard]] bool isDeleteNoteKey(const QKeyEvent &event) const;
  [[nodiscard]] const WorkspaceShortcut *bindingFor(const QKeyEvent &event) const;
  [[nodiscard]] bool claimedBelow(QWidget *target, const QKeyEvent &event);
  [[nodiscard]] bool runBinding(const QKeyEvent &event) const;
  [[nodiscard]] bool runBareKey(const QKeyEvent &event, bool inEmptyField = false) const;

  QWidget *m_child;
  WorkspaceShortcutActions m_actions;
  QPointer<ShortcutSettings> m_settings;
  QList<WorkspaceShortcut> m_entries;
  bool m_focusAsked = false;
  bool m_probing = false;
};

// The workspace's focus holder around `context`, to give the keyboard focus back to the main
// window; none outside the workspace.
[[nodiscard]] WorkspaceShortcutLayer *homeFocusNode(const QWidget *context);

}  // namespace tuvo
