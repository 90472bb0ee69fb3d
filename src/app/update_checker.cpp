#include "app/update_checker.h"

#include "core/log.h"
#include "store/json_file_store.h"

#include <QUrl>

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kKey = u"updates.v1"_s;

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
  if (!value.isObject() || !value[u"url"].isString() || !value[u"length"].isInt() ||
      !value[u"dsaSignature"].isString()) {
    return std::nullopt;
  }
  UpdatePackage p{value[u"url"].toString(), value[u"length"].toInt(), value[u"dsaSignature"].toString()};
  const QUrl url(p.url, QUrl::StrictMode);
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
  if (version.isEmpty() || !value[u"build"].isInt()) return std::nullopt;
  UpdateManifest m;
  m.version = version;
  m.build = value[u"build"].toInt();
  m.notesUrl = value[u"notesUrl"].toString();
  m.downloadUrl = value[u"downloadUrl"].toString();
  m.windows = UpdatePackage::fromJson(value[u"windows"]);
  return m;
}

json::Object UpdateManifest::toJson() const {
  json::Object o{{u"version"_s, version}, {u"build"_s, build}, {u"notesUrl"_s, notesUrl}};
  if (!downloadUrl.isEmpty()) o.insert(u"downloadUrl"_s, downloadUrl);
  if (windows) o.insert(u"windows"_s, windows->toJson());
  return o;
}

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
  return ok && installedBuild < build;
}

UpdateChecker::UpdateChecker(JsonFileStore &store, PackageInfo packageInfo, QObject *parent)
    : Observable(parent), m_store(store), m_packageInfo(std::move(packageInfo)) {
  if (!m_packageInfo) m_packageInfo = &UpdateChecker::buildVersion;
}

QFuture<InstalledVersion> UpdateChecker::buildVersion() {
  return QtFuture::makeReadyFuture(InstalledVersion{QStringLiteral(TUVO_VERSION), QStringLiteral(TUVO_BUILD_NUMBER)});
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
  saveState();
  notifyChanged();
}

QFuture<void> UpdateChecker::readInstalledVersion() {
  if (m_disposed || m_installed || m_reading) return QtFuture::makeReadyFuture();
  m_reading = true;
  QFuture<InstalledVersion> info;
  try {
    info = m_packageInfo();
  } catch (...) {
    info = QtFuture::makeExceptionalFuture<InstalledVersion>(std::current_exception());
  }
  return info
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
}

void UpdateChecker::saveState() {
  if (!m_available || !m_installed) return;
  if (isUpdateNewer(m_available->version, m_available->build, *m_installed)) return;
  m_available.reset();
  json::Object state;
  state.insert(u"available"_s, json::Value());
  state.insert(u"checkedAt"_s, m_checkedAt ? json::Value(m_checkedAt->toString(Qt::ISODateWithMs)) : json::Value());
  m_store.put(kKey, state);
}

void UpdateChecker::dispose() {
  // No timer or HTTP client exists before the update check is built; there is nothing
  // else to close.
  m_disposed = true;
  disconnect(this, &Observable::changed, nullptr, nullptr);
}

}  // namespace tuvo
