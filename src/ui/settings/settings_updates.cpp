/*
 * Turns the state behind SettingsUpdates into the texts, links and release list of the settings
 * page. The functions keep no state of their own and read the interface anew on each call, so the
 * result follows its current values.
 */
#include "ui/settings/settings_updates.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const char *const kAboutMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

QString updateRowTitle(const SettingsUpdates &updates) {
  // The order sets the priority: an available update is named even while another check is running.
  if (const auto offer = updates.availableUpdate()) return u"Version "_s + offer->version + u" available"_s;
  if (updates.checking()) return u"Checking for updates"_s;
  if (!updates.checkedAt()) return u"Check for updates"_s;
  return u"Up to date"_s;
}

QString updateRowSubtitle(const SettingsUpdates &updates) {
  if (updates.availableUpdate()) {
    const auto installed = updates.installed();
    return installed ? u"Current "_s + installed->version : u"Not downloaded yet"_s;
  }
  const auto checked = updates.checkedAt();
  if (!checked) return u"Checks once a day"_s;
  return u"Checked "_s + checkedAgeText(*checked, updates.localNow());
}

QString checkedAgeText(const QDateTime &checkedAt, const QDateTime &now) {
  // Counts full 24-hour spans, not calendar days: 9 hours across midnight is still "today", and 47
  // hours is "yesterday".
  const qint64 days = checkedAt.msecsTo(now) / (24LL * 3600 * 1000);
  if (days < 1) return u"today"_s;
  if (days == 1) return u"yesterday"_s;
  return QString::number(days) + u" days ago"_s;
}

QString releaseDateText(const QString &date) {
  QDate day;
  const QDateTime at = QDateTime::fromString(date, Qt::ISODateWithMs);
  if (at.isValid()) {
    // The day is taken after conversion, so 2026-12-04T23:30:00Z reads 5 Dec 2026 two hours ahead
    // of UTC.
    day = at.toLocalTime().date();
  } else {
    day = QDate::fromString(date, Qt::ISODate);
  }
  // Must come before the month lookup, since an invalid date has month 0 and would index -1.
  if (!day.isValid()) return {};
  return u"%1 %2 %3"_s.arg(day.day()).arg(QLatin1StringView(kAboutMonths[day.month() - 1])).arg(day.year());
}

std::optional<QUrl> openableUpdateLink(const QString &address) {
  if (address.isEmpty()) return std::nullopt;
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty()) return std::nullopt;
  return url;
}

QUrl changelogPageUrl(const SettingsUpdates &updates) {
  QUrl base = updates.serviceHost();
  base.setPath(u"/changelog"_s);
  // A null string removes the query entirely, question mark included; the fragment goes the same
  // way.
  base.setQuery(QString());
  base.setFragment(QString());
  return base;
}

QList<SettingsRelease> shownReleases(const SettingsUpdates &updates) {
  const QList<SettingsRelease> all = updates.releases();
  const auto offer = updates.availableUpdate();
  if (!offer) return all;
  for (const SettingsRelease &r : all) {
    if (r.version == offer->version) return {r};
  }
  // With an offer but no notes for its version, the list is empty and does not fall back to all
  // releases.
  return {};
}

}  // namespace tuvo
