// Quitting: the shell's save, the composition root's own files, and the question when a save
// failed.
#include "app/views/app_entry.h"

#include "app/desktop_shell.h"
#include "app/unsaved_quit.h"
#include "core/log.h"
#include "store/json_file_store.h"
#include "store/quit_save.h"
#include "sync/store/doc_store.h"
#include "tasks/task_hints.h"
#include "tasks/task_tracker.h"
#include "ui/home/home_workspace.h"

#include <QPointer>

namespace tuvo {

QFuture<void> AppEntry::quit() {
  // Without a shell there is nothing to save through, so the caller gets a finished future.
  if (!shell()) return QtFuture::makeReadyFuture();
  if (HomeWorkspace *workspace = home()) workspace->rememberSelection(false);
  return shell()->quit();
}

void AppEntry::newNoteFromOutside() {
  if (DesktopShell *desktop = shell()) desktop->newNoteAnywhere();
}

void AppEntry::showFromOutside() {
  if (DesktopShell *desktop = shell()) desktop->showAndFocus();
}

QFuture<bool> AppEntry::saveBeforeQuit() {
  // No shell counts as a failed save, so quitWhenSaved() goes on to the prompt, or to status 1
  // without one.
  if (!shell()) return QtFuture::makeReadyFuture(false);
  return shell()->saveBeforeQuit();
}

QFuture<void> AppEntry::saveOwnFilesBeforeQuit() {
  if (HomeWorkspace *workspace = home()) workspace->rememberSelection(false);
  // The flush may run after the hints file is written, by when this object can be gone; the
  // guarded pointer then turns it into a no-op.
  QPointer<AppEntry> live(this);
  // Task documents are written before the settings file that holds the entries anchored in them.
  const auto flushDocs = [live]() -> QFuture<void> {
    const AppEntry *self = live.data();
    TaskTracker *tasks = self ? self->m_tasks.get() : nullptr;
    DocStore *docs = tasks ? tasks->docs() : nullptr;
    if (!docs) return QtFuture::makeReadyFuture();
    return docs->flush();
  };
  // A fold of task details chosen just before quitting is kept too; its file failing to save
  // does not hold the quit up.
  if (TaskHints *hints = madeTaskHints();
      hints && hints->isLoaded() && (hints->store().isDirty() || hints->store().status() == StoreWrite::pending)) {
    // The flush returns a future of its own; unwrap() makes the caller wait for that one too.
    return tuvo::saveBeforeQuit(hints->store()).then(this, [flushDocs](bool) { return flushDocs(); }).unwrap();
  }
  return flushDocs();
}

// A retry comes back here, so save and question alternate until an answer ends the loop. The
// continuation is bound to this object: if it is destroyed first, `quit` is not called.
void AppEntry::quitWhenSaved(QuitDone quit) {
  saveBeforeQuit().then(this, [this, quit](bool saved) {
    if (saved) return quit(0);
    askAboutUnsaved(quit);
  });
}

void AppEntry::askAboutUnsaved(QuitDone quit) {
  UnsavedQuitPrompt *prompt = m_options.quitPrompt;
  if (!prompt) return quit(1);
  // The prompt may answer long after ask() returned, so the entry is checked again before use.
  const QPointer<AppEntry> self(this);
  prompt->ask(kUnsavedQuitText, [self, prompt, quit](UnsavedQuitChoice choice) {
    if (!self) return;
    switch (choice) {
      case UnsavedQuitChoice::retry:
        self->quitWhenSaved(quit);
        return;
      case UnsavedQuitChoice::saveCopy: {
        const std::optional<QString> path = prompt->chooseCopyPath(QStringLiteral("tuvo-notes-copy.json"));
        // Closing the file dialog is no decision to quit: the question is put again, as it is
        // after a failed copy.
        if (!path) return self->askAboutUnsaved(quit);
        try {
          self->m_settingsFile->saveCopyTo(*path);
        } catch (const std::exception &error) {
          logFailure(QStringLiteral("could not save a copy of the notes: "), error);
          return self->askAboutUnsaved(quit);
        }
        // Status 0 although the settings file is still unwritten, because the copy holds the
        // changes.
        return quit(0);
      }
      case UnsavedQuitChoice::quitAnyway:
        return quit(1);
      case UnsavedQuitChoice::stay:
        return quit(std::nullopt);
    }
  });
}

}  // namespace tuvo
