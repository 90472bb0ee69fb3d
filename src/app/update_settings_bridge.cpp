/*
 * Passes the settings page's questions and commands on to the update checker and its changelog,
 * converting their types into the page's own. It keeps no update state, so each getter reads the
 * current value. Changes in either source reach the page through one shared notification, after
 * which it reads the getters again.
 */
#include "app/update_settings_bridge.h"

#include "app/changelog_service.h"
#include "app/update_checker.h"
#include "core/time/clock.h"

#include <QDesktopServices>

namespace tuvo {

// The checker is held by reference, so it must outlive the bridge.
UpdateSettingsBridge::UpdateSettingsBridge(UpdateChecker &checker, std::function<bool(const QUrl &)> openUrl,
                                           QObject *parent)
    : SettingsUpdates(parent), m_checker(checker), m_openUrl(std::move(openUrl)) {
  // An empty std::function throws when called, so it is replaced here and openExternal() can call
  // it without a test.
  if (!m_openUrl) m_openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  // With this as receiver, Qt drops both connections when the bridge is destroyed.
  connect(&checker, &Observable::changed, this, &UpdateSettingsBridge::notifyChanged);
  connect(&checker.changelog(), &Observable::changed, this, &UpdateSettingsBridge::notifyChanged);
}

std::optional<SettingsInstalledVersion> UpdateSettingsBridge::installed() const {
  const auto &v = m_checker.installed();
  if (!v) return std::nullopt;
  return SettingsInstalledVersion{v->version, v->buildNumber};
}

std::optional<SettingsUpdateOffer> UpdateSettingsBridge::availableUpdate() const {
  const auto m = m_checker.availableUpdate();
  if (!m) return std::nullopt;
  return SettingsUpdateOffer{m->version, m->notesUrl, m->downloadUrl};
}

std::optional<QDateTime> UpdateSettingsBridge::checkedAt() const {
  return m_checker.checkedAt();
}

bool UpdateSettingsBridge::checking() const {
  return m_checker.isChecking();
}

bool UpdateSettingsBridge::insideFlatpak() const {
  return m_checker.insideFlatpak();
}

QFuture<bool> UpdateSettingsBridge::check() {
  return m_checker.check();
}

// Builds new values on each call, so the page's list stays as it was when a later fetch changes
// the releases. The build number is not carried over.
QList<SettingsRelease> UpdateSettingsBridge::releases() const {
  QList<SettingsRelease> out;
  for (const Release &r : m_checker.changelog().releases())
    out.append(SettingsRelease{r.version, r.date, r.summary, r.changes, r.highlights});
  return out;
}

bool UpdateSettingsBridge::changelogLoading() const {
  return m_checker.changelog().isLoading();
}

bool UpdateSettingsBridge::changelogFailed() const {
  return m_checker.changelog().hasFailed();
}

// The future is dropped on purpose: the outcome shows through the change signal, releases() and
// changelogFailed(). The next two methods do the same.
void UpdateSettingsBridge::fetchChangelog() {
  (void)m_checker.changelog().fetch();
}

void UpdateSettingsBridge::refreshChangelogIfStale() {
  (void)m_checker.changelog().refreshIfStale();
}

void UpdateSettingsBridge::ensureChangelogVersion(const QString &version) {
  (void)m_checker.changelog().ensureVersion(version);
}

QUrl UpdateSettingsBridge::serviceHost() const {
  return m_checker.endpoints().serviceHost;
}

// Uses the checker's clock rather than the system's, so that ages worked out against checkedAt()
// rest on the same time source.
QDateTime UpdateSettingsBridge::localNow() const {
  return m_checker.clock().now().toDateTime().toLocalTime();
}

bool UpdateSettingsBridge::openExternal(const QUrl &url) {
  return m_openUrl(url);
}

}  // namespace tuvo
