#pragma once

#include "app/service_endpoints.h"
#include "core/json/json_value.h"
#include "core/observable.h"
#include "core/time/scheduler.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {

class ChangelogService;
class Clock;
class JsonFileStore;

// The manifest's "windows" entry: read, kept and written back, never used on Linux.
struct UpdatePackage {
  QString url;
  qint64 length = 0;
  QString dsaSignature;

  [[nodiscard]] static std::optional<UpdatePackage> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  friend bool operator==(const UpdatePackage &, const UpdatePackage &) = default;
};

struct UpdateManifest {
  QString version;
  qint64 build = 0;
  QString notesUrl;
  QString downloadUrl;
  std::optional<UpdatePackage> windows;

  [[nodiscard]] static std::optional<UpdateManifest> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  friend bool operator==(const UpdateManifest &, const UpdateManifest &) = default;
};

struct InstalledVersion {
  QString version;
  QString buildNumber;
};

// Dot-separated versions, first three parts as integers (an unreadable part counts as 0).
[[nodiscard]] int compareVersions(const QString &a, const QString &b);
// False when the installed version is blank; on equal versions the build decides.
[[nodiscard]] bool isUpdateNewer(const QString &version, qint64 build, const InstalledVersion &installed);

// True inside a Flatpak sandbox (FLATPAK_ID set or "/.flatpak-info" present); read once per run.
[[nodiscard]] bool isInsideFlatpak();

struct UpdateCheckerOptions {
  ServiceEndpoints endpoints = ServiceEndpoints::production();
  Scheduler *scheduler = nullptr;  // the Qt scheduler when null
  // Made on first use and owned by the checker when null.
  QNetworkAccessManager *client = nullptr;
  std::optional<bool> insideFlatpak;  // isInsideFlatpak() when none
  std::optional<bool> underTest;      // no timer is armed under the test harness; isTestMode() when none
};

// Looks once a day for a newer release in "latest-linux.json" on the download host and keeps
// the answer under "updates.v1". Nothing is installed on Linux, and inside Flatpak the sandbox's
// software centre updates the application, so no check is made there.
class UpdateChecker : public Observable {
  Q_OBJECT

public:
  static constexpr std::chrono::hours kCheckEvery{24};
  static constexpr std::chrono::hours kRetryAfter{2};

  // The running package's version; read once per process. Fails by throwing.
  using PackageInfo = std::function<QFuture<InstalledVersion>()>;

  explicit UpdateChecker(JsonFileStore &store, PackageInfo packageInfo = {}, UpdateCheckerOptions options = {},
                         QObject *parent = nullptr);
  ~UpdateChecker() override;

  void load();
  // Ends when the version is known or the read failed.
  QFuture<void> readInstalledVersion();
  // Loads the state and the installed version, then checks when due or arms the timer.
  QFuture<void> start();
  // True when a manifest was fetched and stored.
  QFuture<bool> check();
  [[nodiscard]] bool isDue() const;
  void scheduleNext();
  // Asks to install a downloaded update: never possible on Linux, so it ends with false and
  // the error recorded. A call while one is under way changes nothing.
  QFuture<bool> installUpdate();
  void dispose();

  [[nodiscard]] const std::optional<UpdateManifest> &available() const { return m_available; }
  // `available` while still newer than the installed version (or that is not known yet).
  [[nodiscard]] std::optional<UpdateManifest> availableUpdate() const;
  [[nodiscard]] bool hasUpdate() const { return availableUpdate().has_value(); }
  [[nodiscard]] const std::optional<QDateTime> &checkedAt() const { return m_checkedAt; }
  [[nodiscard]] const std::optional<InstalledVersion> &installed() const { return m_installed; }
  [[nodiscard]] bool isChecking() const { return m_checking; }
  [[nodiscard]] bool isInstalling() const { return m_installing; }
  [[nodiscard]] const std::optional<QString> &installError() const { return m_installError; }
  [[nodiscard]] bool isLoaded() const { return m_loaded; }
  [[nodiscard]] bool isDisposed() const { return m_disposed; }
  [[nodiscard]] bool insideFlatpak() const { return m_insideFlatpak; }
  [[nodiscard]] bool isPrepared() const { return m_prepared; }
  [[nodiscard]] ChangelogService &changelog() const { return *m_changelog; }
  [[nodiscard]] const ServiceEndpoints &endpoints() const { return m_options.endpoints; }
  [[nodiscard]] const Clock &clock() const { return m_scheduler.clock(); }

  // The version this build was made as.
  [[nodiscard]] static QFuture<InstalledVersion> buildVersion();

private:
  // Forgets an offer that is no longer newer than what is installed.
  void saveState();
  void writeState();
  void prepare() { m_prepared = true; }
  [[nodiscard]] QDateTime localNow() const;

  JsonFileStore &m_store;
  PackageInfo m_packageInfo;
  UpdateCheckerOptions m_options;
  Scheduler &m_scheduler;
  ChangelogService *m_changelog = nullptr;
  std::optional<UpdateManifest> m_available;
  std::optional<QDateTime> m_checkedAt;
  std::optional<InstalledVersion> m_installed;
  TimerHandle m_timer;
  QFuture<void> m_readingFuture;
  std::optional<QString> m_installError;
  bool m_loaded = false;
  bool m_disposed = false;
  bool m_reading = false;
  bool m_checking = false;
  bool m_installing = false;
  bool m_prepared = false;
  bool m_insideFlatpak = false;
  bool m_underTest = false;
};

}  // namespace tuvo
