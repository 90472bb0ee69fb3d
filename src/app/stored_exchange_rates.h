#pragma once

#include "app/service_endpoints.h"
#include "calc/notes/calc_environment.h"
#include "core/json/json_value.h"
#include "core/time/instant.h"
#include "core/time/scheduler.h"

#include <QFuture>
#include <QUrl>

class QNetworkAccessManager;

namespace tuvo {

class JsonFileStore;

// The two public exchange-rate services, in the order they are tried.
enum class RateProvider { frankfurter, exchangeRateApi };

[[nodiscard]] QString rateProviderName(RateProvider provider);
// The credit the calculator settings show, and the site it links to.
[[nodiscard]] QString rateProviderAttribution(RateProvider provider);
[[nodiscard]] QUrl rateProviderSite(RateProvider provider);

// One table of rates against the US dollar as "rates.v1" keeps it.
struct FetchedRates {
  QString base = QStringLiteral("USD");
  QString date;                // the provider's day of the rates, "16 Dec 2026"; empty when unknown
  qint64 fetchedAtMillis = 0;  // when it was fetched
  CurrencyRates rates;         // upper-case code → units per dollar
  RateProvider provider = RateProvider::exchangeRateApi;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<FetchedRates> fromJson(const json::Value &value);
  [[nodiscard]] std::optional<double> rate(const QString &code) const;
};

// At least 20 currencies, among them USD, EUR, GBP, JPY and INR, each finite and above 0.
[[nodiscard]] bool isPlausibleRates(const CurrencyRates &rates);
// "/v6/latest/USD" of exchangeRateApi and "/v2/rates?base=USD" of frankfurter.
[[nodiscard]] std::optional<FetchedRates> readLatestRates(const json::Value &json, Instant now);
[[nodiscard]] std::optional<FetchedRates> readRateList(const json::Value &json, Instant now);
// "06 Jan 2026": two-digit day, English month, year.
[[nodiscard]] QString ratesDayLabel(const QDate &day);

// The last fetched currency table as "rates.v1" keeps it; none when the value is not an
// object whose "rates" has at least one numeric entry.
[[nodiscard]] std::optional<RatesSnapshot> ratesSnapshotFromJson(const json::Value &value, QString *date = nullptr);

struct ExchangeRatesOptions {
  ServiceEndpoints endpoints = ServiceEndpoints::production();
  Scheduler *scheduler = nullptr;             // the Qt scheduler when null
  QNetworkAccessManager *client = nullptr;    // made on first use when null
};

// The exchange rates the calculator reads: loaded once from "rates.v1", refreshed from the
// two services when six hours old, and kept when a refresh fails.
class StoredExchangeRates final : public ExchangeRates {
  Q_OBJECT

public:
  static constexpr std::chrono::hours kStaleAfter{6};
  static constexpr std::chrono::minutes kRetryAfter{15};

  explicit StoredExchangeRates(JsonFileStore &store, ExchangeRatesOptions options = {}, QObject *parent = nullptr);

  void load();
  // Refreshes when stale, otherwise arms the timer for when it will be.
  QFuture<void> maybeRefresh();
  QFuture<void> refresh();
  [[nodiscard]] bool isStale() const;
  void scheduleNext();
  void dispose();

  [[nodiscard]] std::optional<RatesSnapshot> current() const override;
  // The display day of the table (its fetch day, or the provider's date before the epoch).
  [[nodiscard]] QString dateLabel() const override { return asOfLabel(); }
  [[nodiscard]] QString asOfLabel() const;
  [[nodiscard]] const std::optional<FetchedRates> &snapshot() const { return m_snapshot; }
  [[nodiscard]] bool isRefreshing() const { return m_refreshing; }
  [[nodiscard]] bool isLoaded() const { return m_loaded; }
  [[nodiscard]] bool isDisposed() const { return m_disposed; }

private:
  QFuture<std::optional<FetchedRates>> fetchFrom(RateProvider provider);
  void finishRefresh(std::optional<FetchedRates> fetched);
  [[nodiscard]] Instant now() const;

  JsonFileStore &m_store;
  ExchangeRatesOptions m_options;
  Scheduler &m_scheduler;
  std::optional<FetchedRates> m_snapshot;
  TimerHandle m_timer;
  bool m_refreshing = false;
  bool m_loaded = false;
  bool m_disposed = false;
};

}  // namespace tuvo
