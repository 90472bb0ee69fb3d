#pragma once

#include "app/unsaved_quit.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tuvo {

class AppEntry;

// The quit prompt as a message box over the window and the system's save dialog.
class UnsavedQuitDialog final : public UnsavedQuitPrompt {
public:
  explicit UnsavedQuitDialog(QWidget *window) : m_window(window) {}
  void ask(const QString &detail, std::function<void(UnsavedQuitChoice)> answer) override;
  [[nodiscard]] std::optional<QString> chooseCopyPath(const QString &suggestedName) override;

private:
  QPointer<QWidget> m_window;
};

// Closing the window quits once everything is saved; until then the window stays, so that
// a failed save can be retried or copied elsewhere. While the tray icon shows, the close is
// left to the shell, which hides the window.
class CloseWhenSaved final : public QObject {
  Q_OBJECT

public:
  CloseWhenSaved(AppEntry &entry, QWidget *window);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  AppEntry &m_entry;
  QPointer<QWidget> m_window;
  bool m_quitting = false;
};

}  // namespace tuvo
