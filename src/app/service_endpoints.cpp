/*
 * Builds the set of service addresses and resolves paths against them. The production set is
 * always the starting point, and the environment override, where compiled in, replaces only the
 * parts it names correctly.
 */
#include "app/service_endpoints.h"

using namespace Qt::StringLiterals;

namespace tuvo {

ServiceEndpoints ServiceEndpoints::production() {
  ServiceEndpoints e;
  e.downloadHost = QUrl(u"https://downloads.tuvonotes.app/"_s);
  e.serviceHost = QUrl(u"https://tuvonotes.app/"_s);
  e.frankfurter = QUrl(u"https://api.frankfurter.dev/"_s);
  e.exchangeRateApi = QUrl(u"https://open.er-api.com/"_s);
  e.openRouterApi = QUrl(u"https://openrouter.ai/api/v1/"_s);
  e.openRouterKeys = QUrl(u"https://openrouter.ai/settings/keys"_s);
  return e;
}

ServiceEndpoints ServiceEndpoints::current() {
  ServiceEndpoints e = production();
#ifdef TUVO_TEST_ENDPOINTS
  const QString spec = qEnvironmentVariable("TUVO_SERVICE_ENDPOINTS");
  if (!spec.isEmpty()) {
    // The address and the deadline are checked separately, so a bad one leaves the other in force:
    // ";500" keeps the production hosts and sets 500 ms.
    const QStringList parts = spec.split(u';');
    const QUrl base(parts.value(0), QUrl::StrictMode);
    if (base.isValid() && (base.scheme() == u"http"_s || base.scheme() == u"https"_s) && !base.host().isEmpty()) {
      e.downloadHost = e.serviceHost = e.frankfurter = e.exchangeRateApi = base;
      e.openRouterApi = at(base, u"api/v1/"_s);
    }
    bool ok = false;
    const qint64 ms = parts.value(1).toLongLong(&ok);
    if (ok && ms > 0 && ms <= 60'000) e.deadline = std::chrono::milliseconds(ms);
  }
#endif
  return e;
}

// URL resolution would let a leading slash discard the base's own path, and would replace a last
// segment without a trailing slash. With both adjusted, "/key" against a base path of "/api/v1"
// gives "/api/v1/key".
QUrl ServiceEndpoints::at(const QUrl &host, const QString &path) {
  QString relative = path;
  while (relative.startsWith(u'/')) relative.remove(0, 1);
  QUrl base = host;
  if (!base.path().endsWith(u'/')) base.setPath(base.path() + u'/');
  return base.resolved(QUrl(relative));
}

}  // namespace tuvo
