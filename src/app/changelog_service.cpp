/*
 * Keeps a list of releases that is read from the store first and replaced from the service host
 * when needed. refreshIfStale() and ensureVersion() load the cache, decide whether it will do, and
 * otherwise go through fetch(), which hands the body to parseReleases(), the same parser the
 * cached document passes. A failed fetch sets a flag and leaves the releases as they were.
 * Observers are told when a fetch starts and again when it ends, unless the service was disposed
 * meanwhile.
 */
#include "app/changelog_service.h"

#include "app/bounded_get.h"
#include "core/json/json.h"
#include "core/log.h"
#include "core/time/clock.h"
#include "store/json_file_store.h"

#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kChangelogKey = u"changelog.v1"_s;

// Drops what is not text or is blank but keeps the rest untrimmed: [" a", "  ", 3] gives [" a"]. A
// value that is no array gives an empty list.
QStringList usableReleaseItems(const json::Value &list) {
  QStringList out;
  if (!list.isArray()) return out;
  for (const json::Value &item : list.toArray()) {
    if (item.isString() && !item.toString().trimmed().isEmpty()) out.append(item.toString());
  }
  return out;
}

json::Array releaseItemsJson(const QStringList &items) {
  json::Array out;
  for (const QString &s : items) out.append(s);
  return out;
}

}  // namespace

// A version and at least one usable change are required, otherwise the entry is refused whole.
// Highlights may be empty, and a build below 1 or of another type is left unset.
std::optional<Release> Release::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Value version = value[u"version"];
  if (!version.isString() || version.toString().trimmed().isEmpty()) return std::nullopt;
  Release r;
  r.version = version.toString();
  r.changes = usableReleaseItems(value[u"changes"]);
  if (r.changes.isEmpty()) return std::nullopt;
  r.highlights = usableReleaseItems(value[u"highlights"]);
  r.date = value[u"date"].toString();
  r.summary = value[u"summary"].toString();
  const json::Value build = value[u"build"];
  if (build.isInt() && build.toInt() >= 1) r.build = build.toInt();
  return r;
}

json::Object Release::toJson() const {
  json::Object o{{u"version"_s, version},
                 {u"date"_s, date},
                 {u"summary"_s, summary},
                 {u"changes"_s, releaseItemsJson(changes)},
                 {u"highlights"_s, releaseItemsJson(highlights)}};
  if (build) o.insert(u"build"_s, *build);
  return o;
}

// One refused entry does not spoil the document: of three with one lacking a version, two remain.
QList<Release> parseReleases(const json::Value &value) {
  QList<Release> out;
  if (!value.isObject() || !value[u"releases"].isArray()) return out;
  for (const json::Value &item : value[u"releases"].toArray()) {
    if (std::optional<Release> r = Release::fromJson(item)) out.append(*r);
  }
  return out;
}

ChangelogService::ChangelogService(JsonFileStore &store, ServiceEndpoints endpoints, const Clock &clock,
                                   QNetworkAccessManager *client, QObject *parent)
    : Observable(parent), m_store(store), m_endpoints(std::move(endpoints)), m_clock(clock), m_client(client) {}

void ChangelogService::loadCached() {
  if (m_cacheLoaded) return;
  // Set before the read, so an empty or unusable cache is not tried again.
  m_cacheLoaded = true;
  const json::Value cached = m_store.get(kChangelogKey);
  const QList<Release> releases = parseReleases(cached);
  if (releases.isEmpty()) return;
  m_releases = releases;
  if (cached[u"fetchedAt"].isString()) {
    const QDateTime at = QDateTime::fromString(cached[u"fetchedAt"].toString(), Qt::ISODateWithMs);
    // An unreadable time keeps the releases but leaves them undated, which refreshIfStale() treats
    // as stale.
    if (at.isValid()) m_fetchedAt = at;
  }
}

QFuture<void> ChangelogService::fetch() {
  if (m_disposed || m_loading) return QtFuture::makeReadyFuture();
  loadCached();
  // Set before observers are told, so one that calls fetch() in answer starts no second request.
  m_loading = true;
  m_failed = false;
  notifyChanged();
  if (!m_client) m_client = new QNetworkAccessManager(this);
  const QUrl url = ServiceEndpoints::at(m_endpoints.serviceHost, u"changelog.json"_s);
  return boundedGet(*m_client, url, kChangelogBodyCap, m_endpoints.deadline).then(this, [this](const BoundedReply &reply) {
    // dispose() does not stop a running request; its answer is dropped here, without touching the
    // store or telling observers.
    if (m_disposed) {
      m_loading = false;
      return;
    }
    if (reply.error) {
      logFailure(u"could not read the changelog: "_s, *reply.error);
      m_failed = true;
    } else if (reply.status != 200) {
      logFailure(u"the changelog returned HTTP "_s, QString::number(reply.status));
      m_failed = true;
    } else {
      std::optional<json::Value> doc;
      try {
        // Strict UTF-8 before the JSON is read.
        doc = json::parseUtf8(reply.body);
      } catch (const json::ParseError &e) {
        logFailure(u"could not read the changelog: "_s, e.message());
        m_failed = true;
      }
      if (doc) {
        const QList<Release> releases = parseReleases(*doc);
        if (releases.isEmpty()) {
          logFailure(u"the changelog was malformed"_s);
          m_failed = true;
        } else {
          m_releases = releases;
          m_fetchedAt = m_clock.now().toDateTime().toLocalTime();
          json::Array list;
          for (const Release &r : releases) list.append(r.toJson());
          m_store.put(kChangelogKey, json::Object{{u"fetchedAt"_s, m_fetchedAt->toString(Qt::ISODateWithMs)},
                                                  {u"releases"_s, list}});
        }
      }
    }
    m_loading = false;
    notifyChanged();
  });
}

QFuture<void> ChangelogService::refreshIfStale() {
  if (m_disposed) return QtFuture::makeReadyFuture();
  loadCached();
  // Fresh means strictly less than 24 hours: fetched at 10:00, the list still serves at 09:59 the
  // next day and is fetched again at 10:00.
  if (!m_releases.isEmpty() && m_fetchedAt &&
      m_clock.now() < Instant::fromDateTime(*m_fetchedAt) + std::chrono::duration_cast<std::chrono::microseconds>(kFreshFor)) {
    return QtFuture::makeReadyFuture();
  }
  return fetch();
}

QFuture<void> ChangelogService::ensureVersion(const QString &version) {
  if (m_disposed) return QtFuture::makeReadyFuture();
  loadCached();
  // Age plays no part here: a list fetched a minute ago is fetched again if it lacks this exact
  // version string.
  for (const Release &r : std::as_const(m_releases)) {
    if (r.version == version) return QtFuture::makeReadyFuture();
  }
  return fetch();
}

void ChangelogService::dispose() {
  m_disposed = true;
}

}  // namespace tuvo
