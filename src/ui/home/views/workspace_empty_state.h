#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace tuvo {

struct WorkspaceEmptyStateConfig {
  bool drawingMode = false;
  std::function<void()> onNewNote;  // notes mode
  QString shortcutLabel;            // drawing mode; empty when the action has no binding
};

// What the editor area shows when there is nothing to show.
class WorkspaceEmptyState final : public QWidget {
  Q_OBJECT

public:
  explicit WorkspaceEmptyState(WorkspaceEmptyStateConfig config, QWidget *parent = nullptr);

  [[nodiscard]] const WorkspaceEmptyStateConfig &config() const { return m_config; }
  [[nodiscard]] QString titleText() const;
  // The line under the title, without the key cap in drawing mode.
  [[nodiscard]] QString bodyText() const;
  [[nodiscard]] QPushButton *newNoteButton() const { return m_button; }
  [[nodiscard]] QWidget *keyCap() const { return m_keyCap; }

  // "Ctrl + N" as a key cap shows "Ctrl+N".
  [[nodiscard]] static QString compactShortcut(const QString &label);

private:
  WorkspaceEmptyStateConfig m_config;
  QPushButton *m_button = nullptr;
  QWidget *m_keyCap = nullptr;
};

}  // namespace tuvo
