/*
 * Forwards settings reads and writes to AppSettings at the moment of the call and keeps no copy,
 * so that object must outlive this one; shortcut texts come from the separate function.
 */
#include "ui/home/app_settings_home_actions.h"

#include "settings/app_settings.h"

namespace tuvo {

bool AppSettingsHomeActions::askBeforeDeleting() const {
  return m_settings.askBeforeDeleting();
}

void AppSettingsHomeActions::setAskBeforeDeleting(bool ask) {
  m_settings.setAskBeforeDeleting(ask);
}

bool AppSettingsHomeActions::alwaysOnTop() const {
  return m_settings.alwaysOnTop();
}

void AppSettingsHomeActions::toggleAlwaysOnTop() {
  (void)m_settings.toggleAlwaysOnTop();
}

bool AppSettingsHomeActions::hiddenFolderVisible() const {
  return m_settings.hiddenFolderVisible();
}

QString AppSettingsHomeActions::shortcutText(const QString &action) const {
  return m_shortcutText ? m_shortcutText(action) : QString();
}

}  // namespace tuvo
