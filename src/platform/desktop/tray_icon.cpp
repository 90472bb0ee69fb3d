/*
 * Shows and removes the tray icon through a host and turns the host's events into the caller's
 * actions. Showing starts listening, sets the icon, then builds and sets the menu; a menu click
 * comes back with an item's id, which is looked up in the menu kept here. The visible flag decides
 * whether a call has work to do, and host exceptions go no further than this class.
 */
#include "platform/desktop/tray_icon.h"

#include "core/log.h"

#include <QDir>

#include <atomic>

namespace tuvo {

namespace {

// Icons and menu items draw from one counter, so no two share an id. In a fresh run the icon gets
// 1 and the four menu rows get 2 to 5.
int nextTrayId() {
  static std::atomic<int> next{1};
  return next++;
}

}  // namespace

QString trayIconPath(const QString &executableFolder, bool inContainer) {
  if (inContainer) return TrayIcon::kIconAsset;
  return QDir(executableFolder).absoluteFilePath(TrayIcon::kIconAsset);
}

TrayIcon::TrayIcon(TrayHost &host, Actions actions, QString iconPath)
    : m_host(host), m_actions(std::move(actions)), m_iconPath(std::move(iconPath)) {}

void TrayIcon::buildMenu() {
  m_menu = {
      {nextTrayId(), QStringLiteral("open"), QStringLiteral("normal"), QStringLiteral("Open Tuvo Notes"), false},
      {nextTrayId(), QStringLiteral("new-note"), QStringLiteral("normal"), QStringLiteral("New Note"), false},
      {nextTrayId(), QString(), QStringLiteral("separator"), QString(), true},
      {nextTrayId(), QStringLiteral("quit"), QStringLiteral("normal"), QStringLiteral("Quit Tuvo Notes"), false},
  };
}

void TrayIcon::setVisible(bool on) {
  // A repeated call must stop here, or it would listen again and replace the icon and menu.
  if (on == m_visible) return;
  const bool was = m_visible;
  m_visible = on;
  try {
    if (on) {
      m_host.listen([this](const TrayEvent &event) { onEvent(event); });
      m_host.setIcon(nextTrayId(), m_iconPath);
      buildMenu();
      m_host.setMenu(m_menu);
    } else {
      m_host.stopListening();
      m_host.destroyIcon();
    }
  } catch (const std::exception &error) {
    // With the old value back, the same call can be tried again instead of returning early.
    m_visible = was;
    logFailure(QStringLiteral("setting up the tray icon: "), error);
  }
}

void TrayIcon::refreshTooltip() {
  if (!m_visible) return;
  try {
    m_host.setTooltip(kTooltip);
  } catch (const std::exception &) {
    // the tooltip is a nicety
  }
}

void TrayIcon::teardown() {
  try {
    // Done before the flag is tested, since a failed `setVisible(true)` may have left the listener
    // in place with the flag false.
    m_host.stopListening();
  } catch (const std::exception &) {
  }
  if (!m_visible) return;
  m_visible = false;
  try {
    m_host.destroyIcon();
  } catch (const std::exception &) {
  }
}

void TrayIcon::onEvent(const TrayEvent &event) {
  const auto run = [](const std::function<void()> &action) {
    if (action) action();
  };
  switch (event.kind) {
    case TrayEvent::Kind::leftPress:
      run(m_actions.open);
      return;
    case TrayEvent::Kind::rightPress:
      try {
        m_host.popUpMenu();
      } catch (const std::exception &) {
      }
      return;
    case TrayEvent::Kind::leftRelease:
    case TrayEvent::Kind::rightRelease:
      return;
    case TrayEvent::Kind::menuClick:
      break;
  }
  for (const TrayMenuItem &item : m_menu) {
    // Ids are new each time the menu is built, so a click from an earlier menu matches nothing and
    // is ignored.
    if (item.id != event.itemId) continue;
    if (item.key == u"open") run(m_actions.open);
    if (item.key == u"new-note") run(m_actions.newNote);
    if (item.key == u"new-task") run(m_actions.newTask);
    if (item.key == u"settings") run(m_actions.settings);
    if (item.key == u"quit") run(m_actions.quit);
    return;
  }
}

}  // namespace tuvo
