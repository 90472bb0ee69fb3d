/*
 * Puts the questions of an unsaved quit to the user and turns the closing of the window into a
 * quit that saves first. One class shows a message box and a save dialog, both modal, and hands
 * back what was chosen. The other filters the window's events: it swallows the close, starts the
 * entry's saving quit and leaves the event loop only when that quit reports an exit status.
 */
#include "app/views/unsaved_quit_dialog.h"

#include "app/desktop_shell.h"
#include "app/views/app_entry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tuvo {

void UnsavedQuitDialog::ask(const QString &detail, std::function<void(UnsavedQuitChoice)> answer) {
  QMessageBox box(QMessageBox::Warning, kUnsavedQuitTitle, detail, QMessageBox::NoButton, m_window);
  QPushButton *retry = box.addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole);
  QPushButton *copy = box.addButton(QStringLiteral("Save a Copy…"), QMessageBox::ActionRole);
  QPushButton *quit = box.addButton(QStringLiteral("Quit Without Saving"), QMessageBox::DestructiveRole);
  QPushButton *stay = box.addButton(QStringLiteral("Don't Quit"), QMessageBox::RejectRole);
  box.setDefaultButton(retry);
  box.setEscapeButton(stay);
  // Runs a nested event loop, so the answer is given before ask returns.
  box.exec();
  // Buttons are told apart by pointer; Escape and whatever is not one of the first three fall
  // through to staying.
  const QAbstractButton *chosen = box.clickedButton();
  if (chosen == retry) return answer(UnsavedQuitChoice::retry);
  if (chosen == copy) return answer(UnsavedQuitChoice::saveCopy);
  if (chosen == quit) return answer(UnsavedQuitChoice::quitAnyway);
  answer(UnsavedQuitChoice::stay);
}

std::optional<QString> UnsavedQuitDialog::chooseCopyPath(const QString &suggestedName) {
  const QString path = QFileDialog::getSaveFileName(m_window, QStringLiteral("Save a Copy of Your Notes"),
                                                    QDir::home().filePath(suggestedName),
                                                    QStringLiteral("JSON files (*.json)"));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

// The window is the parent, so the filter lives as long as the window it watches.
CloseWhenSaved::CloseWhenSaved(AppEntry &entry, QWidget *window) : QObject(window), m_entry(entry), m_window(window) {
  window->installEventFilter(this);
}

bool CloseWhenSaved::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_window || event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
  // With the tray icon shown the close only hides the window: the shell, which watches the
  // window too, does that.
  if (const DesktopShell *shell = m_entry.shell(); shell && shell->trayVisible()) {
    return QObject::eventFilter(watched, event);
  }
  // Ignoring the event and returning true both keep the window open: it never sees this close.
  event->ignore();
  // A second close while the first quit is still saving is swallowed and starts nothing new.
  if (m_quitting) return true;
  m_quitting = true;
  // The answer may come after the window and this child of it are gone, so the callback holds a
  // guarded pointer.
  const QPointer<CloseWhenSaved> self(this);
  m_entry.quitWhenSaved([self](std::optional<int> status) {
    // Cleared with or without a status: when the quit was called off, the next close can start
    // another.
    if (CloseWhenSaved *live = self.data()) live->m_quitting = false;
    if (status) QCoreApplication::exit(*status);
  });
  return true;
}

}  // namespace tuvo
