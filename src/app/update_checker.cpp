/*
 * Fetches the release manifest, compares it with the installed version and keeps a newer one in
 * the store with the time of the check. start() drives a cycle: it restores the stored state,
 * waits for the installed version, then calls check() when due or scheduleNext() otherwise, and
 * the timer armed there calls start() again. Continuations run with the checker as their context
 * and test m_disposed first, since dispose() can come while a read or a request is under way.
 * Version comparison and manifest parsing are free of that state.
 */
#include "app/update_checker.h"

#include "app/bounded_get.h"
#include "app/changelog_service.h"
#include "core/json/json.h"
#include "core/log.h"
#include "core/test_mode.h"
#include "core/time/clock.h"
#include "platform/desktop/autostart_entry.h"
#include "store/json_file_store.h"

#include <QNetworkAccessManager>
#include <QPromise>
#include <QTimer>
#include <QUrl>

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kKey = u"updates.v1"_s;

// Parts past the third are ignored and missing ones stay 0: "1.4" gives {1, 4, 0}, and "2.x.7"
// gives {2, 0, 7}.
std::array<qint64, 3> versionParts(const QString &text) {
  std::array<qint64, 3> parts{0, 0, 0};
  const QStringList split = text.split(u'.');
  for (qsizetype i = 0; i < 3 && i < split.size(); ++i) {
    bool ok = false;
    const qint64 n = split[i].trimmed().toLongLong(&ok);
    parts[std::size_t(i)] = ok ? n : 0;
  }
  return parts;
}

}  // namespace

std::optional<UpdatePackage> UpdatePackage::fromJson(const json::Value &value) {
  // Types are tested before anything is converted, so a string where the length belongs rejects
  // the package instead of being read as a number.
  if (!value.isObject() || !value[u"url"].isString() || !value[u"length"].isInt() ||
      !value[u"dsaSignature"].isString()) {
    return std::nullopt;
  }
  UpdatePackage p{value[u"url"].toString(), value[u"length"].toInt(), value[u"dsaSignature"].toString()};
  const QUrl url(p.url, QUrl::StrictMode);
  // Only a strictly valid https address with a host passes; plain http is refused even when the
  // rest of the entry is good.
  if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty()) return std::nullopt;
  if (p.length <= 0 || p.dsaSignature.isEmpty()) return std::nullopt;
  return p;
}

json::Object UpdatePackage::toJson() const {
  return {{u"url"_s, url}, {u"length"_s, length}, {u"dsaSignature"_s, dsaSignature}};
}

std::optional<UpdateManifest> UpdateManifest::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const QString version = value[u"version"].toString();
  // Version and build are the required fields, because isUpdateNewer() needs both.
  if (version.isEmpty() || !value[u"build"].isInt()) return std::nullopt;
  UpdateManifest m;
  m.version = version;
  m.build = value[u"build"].toInt();
  m.notesUrl = value[u"notesUrl"].toString();
  m.downloadUrl = value[u"downloadUrl"].toString();
  // A bad "windows" entry leaves this field empty and does not reject the manifest.
  m.windows = UpdatePackage::fromJson(value[u"windows"]);
  return m;
}

json::Object UpdateManifest::toJson() const {
  json::Object o{{u"version"_s, version}, {u"build"_s, build}, {u"notesUrl"_s, notesUrl}};
  if (!downloadUrl.isEmpty()) o.insert(u"downloadUrl"_s, downloadUrl);
  if (windows) o.insert(u"windows"_s, windows->toJson());
  return o;
}

// Parts compare as numbers, not text, so 1.10.0 is above 1.9.0, and "1.4" equals "1.4.0".
int compareVersions(const QString &a, const QString &b) {
  const auto pa = versionParts(a);
  const auto pb = versionParts(b);
  for (std::size_t i = 0; i < 3; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

bool isUpdateNewer(const QString &version, qint64 build, const InstalledVersion &installed) {
  if (installed.version.trimmed().isEmpty()) return false;
  const int c = compareVersions(version, installed.version);
  if (c != 0) return c > 0;
  bool ok = false;
  const qint64 installedBuild = installed.buildNumber.trimmed().toLongLong(&ok);
  // With equal versions, installed build "11" makes build 12 newer and build 11 not. An installed
  // build number that is not an integer never yields an update.
  return ok && installedBuild < build;
}

bool isInsideFlatpak() {
  static const bool inside = AutostartEntry(AutostartContext::current()).isFlatpak();
  return inside;
}

// The scheduler is taken from m_options because the parameter has been moved from by then; this
// relies on m_options being declared before m_scheduler. The network client must be set before the
// changelog service is made, as both share it.
UpdateChecker::UpdateChecker(JsonFileStore &store, PackageInfo packageInfo, UpdateCheckerOptions options,
                             QObject *parent)
    : Observable(parent),
      m_store(store),
      m_packageInfo(std::move(packageInfo)),
      m_options(std::move(options)),
      m_scheduler(m_options.scheduler ? *m_options.scheduler : QtScheduler::instance()) {
  if (!m_packageInfo) m_packageInfo = &UpdateChecker::buildVersion;
  if (!m_options.client) m_options.client = new QNetworkAccessManager(this);
  m_insideFlatpak = m_options.insideFlatpak.value_or(isInsideFlatpak());
  m_underTest = m_options.underTest.value_or(isTestMode());
  m_changelog = new ChangelogService(store, m_options.endpoints, m_scheduler.clock(), m_options.client, this);
}

UpdateChecker::~UpdateChecker() = default;

QFuture<InstalledVersion> UpdateChecker::buildVersion() {
  return QtFuture::makeReadyFuture(InstalledVersion{QStringLiteral(TUVO_VERSION), QStringLiteral(TUVO_BUILD_NUMBER)});
}

// Uses the scheduler's clock, the same one isDue() and scheduleNext() measure against, so all
// three agree on the time.
QDateTime UpdateChecker::localNow() const {
  return m_scheduler.clock().now().toDateTime().toLocalTime();
}

void UpdateChecker::load() {
  if (m_disposed || m_loaded) return;
  m_loaded = true;
  (void)readInstalledVersion();
  const json::Value stored = m_store.get(kKey);
  m_available = UpdateManifest::fromJson(stored[u"available"]);
  m_checkedAt.reset();
  if (stored[u"checkedAt"].isString()) {
    const QDateTime at = QDateTime::fromString(stored[u"checkedAt"].toString(), Qt::ISODateWithMs);
    if (at.isValid()) m_checkedAt = at;
  }
  // Runs after both fields are restored, since writeState() writes them together and would
  // otherwise store an empty check time. If the installed version is still unknown this does
  // nothing, and the read's continuation calls it again.
  saveState();
  notifyChanged();
}

// Callers during a read share its future. A success is kept for good, while a failure leaves
// m_installed empty, so the next call reads again.
QFuture<void> UpdateChecker::readInstalledVersion() {
  if (m_reading) return m_readingFuture;
  if (m_disposed || m_installed) return QtFuture::makeReadyFuture();
  m_reading = true;
  QFuture<InstalledVersion> info;
  try {
    info = m_packageInfo();
  } catch (...) {
    // A provider that throws directly becomes a failed future, so both kinds of failure end in the
    // handlers below and m_reading is cleared.
    info = QtFuture::makeExceptionalFuture<InstalledVersion>(std::current_exception());
  }
  m_readingFuture = info
      .then(this,
            [this](const InstalledVersion &version) {
              m_reading = false;
              if (m_disposed || m_installed) return;
              m_installed = version;
              saveState();
              notifyChanged();
            })
      .onFailed(this, [this](const std::exception &e) {
        m_reading = false;
        logFailure(u"could not read the installed version: "_s, e);
      })
      .onFailed(this, [this] {
        m_reading = false;
        logFailure(u"could not read the installed version: "_s, u"unknown error"_s);
      });
  return m_readingFuture;
}

std::optional<UpdateManifest> UpdateChecker::availableUpdate() const {
  if (!m_available) return std::nullopt;
  if (m_installed && !isUpdateNewer(m_available->version, m_available->build, *m_installed)) return std::nullopt;
  return m_available;
}

// Never checked counts as due. A check at 10:00 makes the next one due from exactly 10:00 the
// following day.
bool UpdateChecker::isDue() const {
  if (!m_checkedAt) return true;
  return m_scheduler.clock().now() >= Instant::fromDateTime(*m_checkedAt) + kCheckEvery;
}

// Safe to repeat from the timer: load() returns at once the second time, and a known version is
// not read again.
QFuture<void> UpdateChecker::start() {
  if (m_disposed) return QtFuture::makeReadyFuture();
  load();
  return readInstalledVersion().then(this, [this] {
    if (m_disposed) return;
    if (isDue()) {
      (void)check();
    } else {
      scheduleNext();
      prepare();
    }
  });
}

QFuture<bool> UpdateChecker::check() {
  if (m_disposed || m_checking || m_insideFlatpak) return QtFuture::makeReadyFuture(false);
  m_timer.cancel();
  m_checking = true;
  notifyChanged();
  // Shared because QPromise can only be moved, while the callback holding it is copied into nested
  // continuations.
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> result = promise->future();
  const auto done = [promise](bool ok) {
    promise->addResult(ok);
    promise->finish();
  };
  // The version comes first because the manifest is compared with it. A failed read has already
  // been handled inside readInstalledVersion(), so this still runs, with m_installed empty.
  readInstalledVersion().then(this, [this, done] {
    if (m_disposed) {
      m_checking = false;
      done(false);
      return;
    }
    const QUrl url = ServiceEndpoints::at(m_options.endpoints.downloadHost, u"/latest-linux.json"_s);
    boundedGet(*m_options.client, url, kSmallBodyCap, m_options.endpoints.deadline)
        .then(this, [this, done](const BoundedReply &reply) {
          // Cleared before any notification or early return, so that observers see the check as
          // ended and a later one can begin.
          m_checking = false;
          if (m_disposed) {
            done(false);
            return;
          }
          std::optional<UpdateManifest> manifest;
          if (reply.error) {
            logFailure(u"update check failed: "_s, *reply.error);
          } else if (reply.status != 200) {
            logFailure(u"update manifest returned HTTP "_s, QString::number(reply.status));
          } else {
            try {
              manifest = UpdateManifest::fromJson(json::parseUtf8(reply.body));
              if (!manifest) logFailure(u"update manifest was malformed"_s);
            } catch (const json::ParseError &e) {
              logFailure(u"update check failed: "_s, e.message());
            }
          }
          // A failed check leaves m_checkedAt and the previous offer as they were, so the failure
          // does not count as today's check.
          if (!manifest) {
            notifyChanged();
            scheduleNext();
            done(false);
            return;
          }
          // Without a known installed version nothing counts as newer, and no offer is kept.
          const bool newer = m_installed && isUpdateNewer(manifest->version, manifest->build, *m_installed);
          m_available = newer ? manifest : std::nullopt;
          m_checkedAt = localNow();
          // Written even when there is no newer release, so that the check time survives a
          // restart.
          writeState();
          notifyChanged();
          scheduleNext();
          prepare();
          done(true);
        });
  });
  return result;
}

void UpdateChecker::scheduleNext() {
  if (m_disposed || m_underTest) return;
  m_timer.cancel();
  std::chrono::milliseconds delay = kRetryAfter;
  if (m_checkedAt) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        (Instant::fromDateTime(*m_checkedAt) + kCheckEvery) - m_scheduler.clock().now());
    // Checked 5 hours ago, the wait is 19 hours. If the last success was 25 hours ago, the
    // remainder is negative and the retry delay of 2 hours stays, which keeps a failing check from
    // repeating immediately.
    if (left.count() > 0) delay = left;
  }
  m_timer = m_scheduler.schedule(delay, this, [this] { (void)start(); });
}

QFuture<bool> UpdateChecker::installUpdate() {
  if (m_disposed || m_installing) return QtFuture::makeReadyFuture(false);
  // Stays set until the queued timer runs, so observers can see the request in progress and a
  // second call meanwhile gets false.
  m_installing = true;
  m_installError.reset();
  notifyChanged();
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> result = promise->future();
  // Nothing is installed inside the application on Linux; the mark is cleared once the
  // request has ended so that a later request is answered again.
  QTimer::singleShot(0, this, [this, promise] {
    m_installing = false;
    m_installError = u"Updates are installed outside Tuvo Notes on Linux"_s;
    if (!m_disposed) notifyChanged();
    promise->addResult(false);
    promise->finish();
  });
  return result;
}

// Writes only when an offer is dropped: a stored 1.5.0 goes once 1.5.0 with the same build is
// installed. While the installed version is unknown the offer stays.
void UpdateChecker::saveState() {
  if (!m_available || !m_installed) return;
  if (isUpdateNewer(m_available->version, m_available->build, *m_installed)) return;
  m_available.reset();
  writeState();
}

void UpdateChecker::writeState() {
  json::Object state;
  // Absent values are stored as null, which load() reads back as no offer and no check time.
  state.insert(u"available"_s, m_available ? json::Value(m_available->toJson()) : json::Value());
  state.insert(u"checkedAt"_s, m_checkedAt ? json::Value(m_checkedAt->toString(Qt::ISODateWithMs)) : json::Value());
  m_store.put(kKey, state);
}

void UpdateChecker::dispose() {
  // Set before the rest, so pending continuations and calls made from here on see it. A check
  // under way still finishes its future, with false.
  m_disposed = true;
  m_timer.cancel();
  m_changelog->dispose();
  disconnect(this, &Observable::changed, nullptr, nullptr);
}

}  // namespace tuvo
