#pragma once

#include "core/json/json_value.h"
#include "core/observable.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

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

// The update state cached under "updates.v1": the last offer of the service and when it
// was looked for. This class loads it once at start, learns the installed version and
// forgets an offer that has since been installed; fetching belongs to the update check.
class UpdateChecker : public Observable {
  Q_OBJECT

public:
  // The running package's version; read once per process. Fails by throwing.
  using PackageInfo = std::function<QFuture<InstalledVersion>()>;

  explicit UpdateChecker(JsonFileStore &store, PackageInfo packageInfo = {}, QObject *parent = nullptr);

  void load();
  // Ends when the version is known or the read failed.
  QFuture<void> readInstalledVersion();
  void dispose();

  [[nodiscard]] const std::optional<UpdateManifest> &available() const { return m_available; }
  [[nodiscard]] const std::optional<QDateTime> &checkedAt() const { return m_checkedAt; }
  [[nodiscard]] const std::optional<InstalledVersion> &installed() const { return m_installed; }
  [[nodiscard]] bool isLoaded() const { return m_loaded; }
  [[nodiscard]] bool isDisposed() const { return m_disposed; }

  // The version this build was made as.
  [[nodiscard]] static QFuture<InstalledVersion> buildVersion();

private:
  // Forgets an offer that is no longer newer than what is installed.
  void saveState();

  JsonFileStore &m_store;
  PackageInfo m_packageInfo;
  std::optional<UpdateManifest> m_available;
  std::optional<QDateTime> m_checkedAt;
  std::optional<InstalledVersion> m_installed;
  bool m_loaded = false;
  bool m_disposed = false;
  bool m_reading = false;
};

}  // namespace tuvo
