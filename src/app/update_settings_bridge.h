#pragma once

#include "ui/settings/settings_updates.h"

#include <functional>

namespace tuvo {

class UpdateChecker;

// The update checker and its changelog as the settings page reads them.
class UpdateSettingsBridge final : public SettingsUpdates {
  Q_OBJECT

public:
  // `openUrl` opens an address in the browser; the desktop's opener when empty.
  explicit UpdateSettingsBridge(UpdateChecker &checker, std::function<bool(const QUrl &)> openUrl = {},
                                QObject *parent = nullptr);

  [[nodiscard]] std::optional<SettingsInstalledVersion> installed() const override;
  [[nodiscard]] std::optional<SettingsUpdateOffer> availableUpdate() const override;
  [[nodiscard]] std::optional<QDateTime> checkedAt() const override;
  [[nodiscard]] bool checking() const override;
  [[nodiscard]] bool insideFlatpak() const override;
  QFuture<bool> check() override;
  [[nodiscard]] QList<SettingsRelease> releases() const override;
  [[nodiscard]] bool changelogLoading() const override;
  [[nodiscard]] bool changelogFailed() const override;
  void fetchChangelog() override;
  void refreshChangelogIfStale() override;
  void ensureChangelogVersion(const QString &version) override;
  [[nodiscard]] QUrl serviceHost() const override;
  [[nodiscard]] QDateTime localNow() const override;
  bool openExternal(const QUrl &url) override;

private:
  UpdateChecker &m_checker;
  std::function<bool(const QUrl &)> m_openUrl;
};

}  // namespace tuvo
