#pragma once

#include "core/observable.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tuvo {

struct SettingsRelease {
  QString version;
  QString date;
  QString summary;
  QStringList changes;
  QStringList highlights;
};

struct SettingsUpdateOffer {
  QString version;
  QString notesUrl;
  QString downloadUrl;
};

struct SettingsInstalledVersion {
  QString version;
  QString build;
};

// The update check and its release notes as the settings page reads them; tells its
// listeners after every change of either.
class SettingsUpdates : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;

  // None while the installed version is not read yet.
  [[nodiscard]] virtual std::optional<SettingsInstalledVersion> installed() const = 0;
  // An offer still newer than the installed version.
  [[nodiscard]] virtual std::optional<SettingsUpdateOffer> availableUpdate() const = 0;
  [[nodiscard]] virtual std::optional<QDateTime> checkedAt() const = 0;
  [[nodiscard]] virtual bool checking() const = 0;
  [[nodiscard]] virtual bool insideFlatpak() const = 0;
  // True when a manifest was fetched.
  virtual QFuture<bool> check() = 0;

  [[nodiscard]] virtual QList<SettingsRelease> releases() const = 0;
  [[nodiscard]] virtual bool changelogLoading() const = 0;
  [[nodiscard]] virtual bool changelogFailed() const = 0;
  virtual void fetchChangelog() = 0;
  virtual void refreshChangelogIfStale() = 0;
  virtual void ensureChangelogVersion(const QString &version) = 0;

  // The service host: its changelog page and the name the rows show.
  [[nodiscard]] virtual QUrl serviceHost() const = 0;
  [[nodiscard]] virtual QDateTime localNow() const = 0;
  // Opens the address in the browser; false when that could not be done.
  virtual bool openExternal(const QUrl &url) = 0;
};

// The update row's texts.
[[nodiscard]] QString updateRowTitle(const SettingsUpdates &updates);
[[nodiscard]] QString updateRowSubtitle(const SettingsUpdates &updates);
// "today", "yesterday", "3 days ago": whole days since the check.
[[nodiscard]] QString checkedAgeText(const QDateTime &checkedAt, const QDateTime &now);
// A release's date as "5 Dec 2026" in local time; empty when it does not parse.
[[nodiscard]] QString releaseDateText(const QString &date);
// Only https addresses with a host are opened from a downloaded manifest.
[[nodiscard]] std::optional<QUrl> openableUpdateLink(const QString &address);
// "/changelog" on the service host.
[[nodiscard]] QUrl changelogPageUrl(const SettingsUpdates &updates);
// The releases the list shows: only the available version's with an update, else all.
[[nodiscard]] QList<SettingsRelease> shownReleases(const SettingsUpdates &updates);

}  // namespace tuvo
