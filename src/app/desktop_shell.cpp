#include "app/desktop_shell.h"

#include "store/json_file_store.h"
#include "store/quit_save.h"

#include <QPointer>
#include <QPromise>

namespace tuvo {

DesktopShell::DesktopShell(AppSettings &settings, JsonFileStore &store, QObject *parent)
    : QObject(parent), m_settings(settings), m_store(store) {}

void DesktopShell::start() {
  // Global hotkeys, the tray and the menu-bar panel come with the desktop shell's own
  // subsystem; the shutdown path is saveBeforeQuit.
}

QFuture<bool> DesktopShell::saveBeforeQuit() {
  if (m_rememberBounds) m_rememberBounds();
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> result = promise->future();
  auto finish = [promise](bool ok) {
    promise->addResult(ok);
    promise->finish();
  };
  // Whatever the root's step says, the store's own last save retries once and logs a
  // failure, so that a full disk at quit is never reported as saved.
  auto lastSave = [this, finish](bool) {
    tuvo::saveBeforeQuit(m_store).then(this, finish);
  };
  if (!m_saveBeforeQuit) {
    lastSave(true);
    return result;
  }
  m_saveBeforeQuit().then(this, lastSave).onFailed(this, [lastSave] { lastSave(false); });
  return result;
}

void DesktopShell::dispose() { m_disposed = true; }

}  // namespace tuvo
