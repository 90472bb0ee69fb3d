#include "app/desktop_shell.h"

#include "core/log.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/system_shutdown.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "store/quit_save.h"

#include <QPromise>

namespace tuvo {

DesktopShell::DesktopShell(AppSettings &settings, JsonFileStore &store, QObject *parent)
    : Observable(parent), m_settings(settings), m_store(store) {}

DesktopShell::~DesktopShell() = default;

void DesktopShell::start(SystemShutdownChannel *shutdown, AutostartEntry *autostart, ShortcutSettings *shortcuts) {
  m_shortcuts = shortcuts;
  m_shutdown = shutdown;
  if (shutdown) {
    connect(shutdown, &SystemShutdownChannel::saveRequested, this, [this] { (void)saveBeforeQuit(); });
    connect(shutdown, &SystemShutdownChannel::shutdownRequested, this, [this] { (void)quit(); });
  }
  m_autostart = autostart;
  if (autostart) {
    try {
      autostart->refresh();
    } catch (const std::exception &error) {
      logFailure(QStringLiteral("could not update the autostart entry: "), error);
    }
    m_autostartSupported = autostart->isSupported();
    m_autostartEnabled = m_autostartSupported && autostart->isEnabled();
    if (m_autostartSupported && !m_settings.loginItemDefaulted()) {
      m_settings.setLoginItemDefaulted();
      (void)setAutostart(true);
    }
  }
  notifyChanged();
}

QFuture<bool> DesktopShell::saveBeforeQuit() {
  if (m_saving) return *m_saving;
  if (m_rememberBounds) m_rememberBounds();
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> result = promise->future();
  m_saving = result;
  auto finish = [this, promise](bool ok) {
    m_saving.reset();
    promise->addResult(ok);
    promise->finish();
  };
  // Whatever the root's step says, the store's own last save retries once and logs a
  // failure, so that a full disk at quit is never reported as saved.
  auto lastSave = [this, finish](bool) { tuvo::saveBeforeQuit(m_store).then(this, finish); };
  if (!m_saveBeforeQuit) {
    lastSave(true);
    return result;
  }
  m_saveBeforeQuit()
      .then(this, lastSave)
      .onFailed(this, [lastSave](const std::exception &error) {
        logFailure(QStringLiteral("could not finish saving before quit: "), error);
        lastSave(false);
      })
      .onFailed(this, [lastSave] { lastSave(false); });
  return result;
}

QFuture<void> DesktopShell::quit() {
  if (m_quitting) return *m_quitting;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  m_quitting = promise->future();
  // Quitting never stops at a failed step: "quit" is always sent.
  saveBeforeQuit().then(this, [this, promise](bool saved) {
    if (m_shutdown) m_shutdown->quit(saved ? 0 : 1);
    promise->finish();
  });
  return *m_quitting;
}

bool DesktopShell::onCloseRequested() {
  if (m_trayVisible) {
    if (m_rememberBounds) m_rememberBounds();
    if (m_hideWindow) m_hideWindow();
    return false;
  }
  (void)quit();
  return true;
}

void DesktopShell::newNoteAnywhere() {
  if (m_disposed) return;
  if (m_showWindow) m_showWindow();
  if (m_newNoteHook) m_newNoteHook();
}

std::optional<QString> DesktopShell::setAutostart(bool on) {
  if (!m_autostart) return std::nullopt;
  std::optional<QString> failure = setAutostartEnabled(*m_autostart, on);
  m_autostartEnabled = m_autostart->isEnabled();
  notifyChanged();
  return failure;
}

void DesktopShell::dispose() {
  m_disposed = true;
  if (m_shutdown) disconnect(m_shutdown, nullptr, this, nullptr);
  m_saveBeforeQuit = {};
  m_newNoteHook = {};
  m_showWindow = {};
  m_hideWindow = {};
}

}  // namespace tuvo
