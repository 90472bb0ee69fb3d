#pragma once

#include <QUrl>

#include <chrono>

namespace tuvo {

// Where the small services fetch from, and how long a fetch may take. Built once by the
// entry point; tests point every host at a local stand-in and shorten the deadline.
struct ServiceEndpoints {
  QUrl downloadHost;     // "/latest-linux.json"
  QUrl serviceHost;      // "changelog.json" and the "/changelog" page
  QUrl frankfurter;      // "/v2/rates?base=USD"
  QUrl exchangeRateApi;  // "/v6/latest/USD"
  QUrl openRouterApi;    // "chat/completions", "key", "models"
  QUrl openRouterKeys;   // the page where a person makes a key
  std::chrono::milliseconds deadline{8000};

  [[nodiscard]] static ServiceEndpoints production();
  // In builds made with tests, TUVO_SERVICE_ENDPOINTS (one base address for every host, its
  // "api/v1/" for OpenRouter's API, and
  // optionally ";" and a deadline in milliseconds) replaces the production hosts so that a
  // whole-app run can talk to the stand-in. Other builds ignore the variable.
  [[nodiscard]] static ServiceEndpoints current();

  // The host's base address with a relative path resolved against it.
  [[nodiscard]] static QUrl at(const QUrl &host, const QString &path);
};

}  // namespace tuvo
