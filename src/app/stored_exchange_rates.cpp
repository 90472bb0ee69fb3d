/*
 * Keeps one table of dollar rates, fills it from the JSON store and renews it over the network. A
 * refresh asks frankfurter first and exchangeRateApi only if that gives no usable table. Each
 * reply passes its own reader and the shared plausibility check before it replaces the table and
 * is stored. Every refresh that ends before disposal arms the one timer again, so renewal carries
 * on by itself after success and failure alike.
 */
#include "app/stored_exchange_rates.h"

#include "app/bounded_get.h"
#include "core/json/json.h"
#include "core/log.h"
#include "core/time/clock.h"
#include "store/json_file_store.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QPromise>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kRatesKey = u"rates.v1"_s;

// Fixed English names keep the label the same under every locale.
const char *const kRateMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Zero, negative and non-finite rates are refused.
bool usableRate(const json::Value &v) {
  return v.isNumber() && std::isfinite(v.toDouble()) && v.toDouble() > 0;
}

// Keeps each code once in the list: a repeated code overwrites the earlier value in place. This
// matters because the readers upper-case codes first, so "eur" and "EUR" meet here.
void setRate(CurrencyRates &rates, const QString &code, double value) {
  for (auto &[c, r] : rates) {
    if (c == code) {
      r = value;
      return;
    }
  }
  rates.append({code, value});
}

}  // namespace

QString rateProviderName(RateProvider provider) {
  return provider == RateProvider::frankfurter ? u"frankfurter"_s : u"exchangeRateApi"_s;
}

QString rateProviderAttribution(RateProvider provider) {
  return provider == RateProvider::frankfurter ? u"Rates by Frankfurter"_s : u"Rates By Exchange Rate API"_s;
}

QUrl rateProviderSite(RateProvider provider) {
  return QUrl(provider == RateProvider::frankfurter ? u"https://frankfurter.dev"_s : u"https://www.exchangerate-api.com"_s);
}

QString ratesDayLabel(const QDate &day) {
  // An invalid date has month 0, which would index before the start of the month table.
  if (!day.isValid()) return {};
  return u"%1 %2 %3"_s.arg(day.day(), 2, 10, QChar(u'0'))
      .arg(QLatin1StringView(kRateMonths[day.month() - 1]))
      .arg(day.year());
}

std::optional<double> FetchedRates::rate(const QString &code) const {
  for (const auto &[c, r] : rates) {
    if (c == code) return r;
  }
  return std::nullopt;
}

json::Object FetchedRates::toJson() const {
  json::Object table;
  for (const auto &[code, r] : rates) table.insert(code, r);
  return {{u"base"_s, base},
          {u"date"_s, date},
          {u"fetchedAt"_s, fetchedAtMillis},
          {u"rates"_s, table},
          {u"provider"_s, rateProviderName(provider)}};
}

// Reads more leniently than the network readers: entries that are not numbers are skipped, codes
// are taken as written, and there is no plausibility check. A single numeric rate is enough.
std::optional<FetchedRates> FetchedRates::fromJson(const json::Value &value) {
  if (!value.isObject() || !value[u"rates"].isObject()) return std::nullopt;
  FetchedRates out;
  for (const auto &[code, r] : value[u"rates"].toObject()) {
    if (r.isNumber()) out.rates.append({code, r.toDouble()});
  }
  if (out.rates.isEmpty()) return std::nullopt;
  out.base = value[u"base"].isString() ? value[u"base"].toString() : u"USD"_s;
  out.date = value[u"date"].toString();
  out.fetchedAtMillis = value[u"fetchedAt"].toInt(0);
  // Any other name, or none, reads as exchangeRateApi.
  out.provider = value[u"provider"].toString() == u"frankfurter"_s ? RateProvider::frankfurter
                                                                    : RateProvider::exchangeRateApi;
  return out;
}

bool isPlausibleRates(const CurrencyRates &rates) {
  if (rates.size() < 20) return false;
  for (const QString &code : {u"USD"_s, u"EUR"_s, u"GBP"_s, u"JPY"_s, u"INR"_s}) {
    bool found = false;
    for (const auto &[c, r] : rates) {
      if (c == code) found = std::isfinite(r) && r > 0;
    }
    if (!found) return false;
  }
  return true;
}

std::optional<FetchedRates> readLatestRates(const json::Value &json, Instant now) {
  if (!json.isObject() || json[u"result"].toString() != u"success"_s || json[u"base_code"].toString() != u"USD"_s ||
      !json[u"rates"].isObject()) {
    return std::nullopt;
  }
  FetchedRates out;
  for (const auto &[code, r] : json[u"rates"].toObject()) {
    if (usableRate(r)) setRate(out.rates, code.toUpper(), r.toDouble());
  }
  // Set after the loop so that the base is exactly 1 whatever the reply said about it, and present
  // for the check below.
  setRate(out.rates, u"USD"_s, 1.0);
  if (!isPlausibleRates(out.rates)) return std::nullopt;
  const json::Value utc = json[u"time_last_update_utc"];
  const QStringList parts = utc.toString().split(u' ');
  // The text splits at spaces: "Wed, 16 Dec 2026 00:00:01 +0000" gives "16", "Dec" and "2026" as
  // parts 1 to 3. Otherwise the Unix time is used, read as a UTC day, and with neither the date
  // stays empty.
  if (utc.isString() && utc.toString().size() >= 16 && parts.size() >= 4) {
    out.date = QStringList{parts[1], parts[2], parts[3]}.join(u' ');
  } else if (json[u"time_last_update_unix"].isInt()) {
    out.date = ratesDayLabel(QDateTime::fromSecsSinceEpoch(json[u"time_last_update_unix"].toInt(), Qt::UTC).date());
  }
  out.fetchedAtMillis = now.toMillis();
  out.provider = RateProvider::exchangeRateApi;
  return out;
}

std::optional<FetchedRates> readRateList(const json::Value &json, Instant now) {
  if (!json.isArray()) return std::nullopt;
  FetchedRates out;
  // The table starts with the base itself, so it has USD even if no row quotes it.
  out.rates.append({u"USD"_s, 1.0});
  QDate latest;
  for (const json::Value &item : json.toArray()) {
    if (!item.isObject() || item[u"base"].toString() != u"USD"_s || !item[u"quote"].isString() ||
        !usableRate(item[u"rate"])) {
      // A bad row is skipped and does not fail the reply; the plausibility check then decides
      // whether enough rows remain.
      continue;
    }
    setRate(out.rates, item[u"quote"].toString().toUpper(), item[u"rate"].toDouble());
    if (item[u"date"].isString()) {
      const QDate day = QDate::fromString(item[u"date"].toString(), Qt::ISODate);
      // Rows may carry different days, and the newest one labels the whole table. With no valid
      // day the label is empty.
      if (day.isValid() && (!latest.isValid() || day > latest)) latest = day;
    }
  }
  if (!isPlausibleRates(out.rates)) return std::nullopt;
  out.date = ratesDayLabel(latest);
  out.fetchedAtMillis = now.toMillis();
  out.provider = RateProvider::frankfurter;
  return out;
}

std::optional<RatesSnapshot> ratesSnapshotFromJson(const json::Value &value, QString *date) {
  const std::optional<FetchedRates> table = FetchedRates::fromJson(value);
  if (!table) return std::nullopt;
  // Written only on success; on failure the caller's string is left as it was.
  if (date) *date = table->date;
  return RatesSnapshot{table->rates, table->fetchedAtMillis};
}

// m_options must be declared before m_scheduler in the class, because the scheduler is chosen from
// the options already moved into place.
StoredExchangeRates::StoredExchangeRates(JsonFileStore &store, ExchangeRatesOptions options, QObject *parent)
    : ExchangeRates(parent),
      m_store(store),
      m_options(std::move(options)),
      m_scheduler(m_options.scheduler ? *m_options.scheduler : QtScheduler::instance()) {}

Instant StoredExchangeRates::now() const {
  return m_scheduler.clock().now();
}

void StoredExchangeRates::load() {
  // Loading happens once, even if the store had no usable table, so a later call cannot replace
  // fetched rates with stored ones.
  if (m_disposed || m_loaded) return;
  m_loaded = true;
  m_snapshot = FetchedRates::fromJson(m_store.get(kRatesKey));
  notifyChanged();
}

std::optional<RatesSnapshot> StoredExchangeRates::current() const {
  if (!m_snapshot) return std::nullopt;
  return RatesSnapshot{m_snapshot->rates, m_snapshot->fetchedAtMillis};
}

QString StoredExchangeRates::asOfLabel() const {
  if (!m_snapshot) return {};
  // Without a fetch time the provider's own date is shown; otherwise the fetch day in local time.
  if (m_snapshot->fetchedAtMillis <= 0) return m_snapshot->date;
  return ratesDayLabel(QDateTime::fromMSecsSinceEpoch(m_snapshot->fetchedAtMillis).toLocalTime().date());
}

bool StoredExchangeRates::isStale() const {
  if (!m_snapshot) return true;
  // Exactly six hours counts as stale: a table fetched at 08:00 is stale at 14:00.
  return now() >= Instant::fromMillis(m_snapshot->fetchedAtMillis) + kStaleAfter;
}

QFuture<void> StoredExchangeRates::maybeRefresh() {
  if (m_disposed) return QtFuture::makeReadyFuture();
  if (isStale()) return refresh();
  scheduleNext();
  return QtFuture::makeReadyFuture();
}

QFuture<void> StoredExchangeRates::refresh() {
  // A call during a running refresh gets a finished future at once, not one that follows the
  // running refresh.
  if (m_disposed || m_refreshing) return QtFuture::makeReadyFuture();
  // The old timer must not fire while the fetch is under way; finishRefresh arms the next one.
  m_timer.cancel();
  m_refreshing = true;
  notifyChanged();
  if (!m_options.client) m_options.client = new QNetworkAccessManager(this);
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> result = promise->future();
  fetchFrom(RateProvider::frankfurter).then(this, [this, promise](std::optional<FetchedRates> first) {
    // Disposal also ends the chain here, so the second service is not asked. finishRefresh still
    // clears the refreshing flag.
    if (first || m_disposed) {
      finishRefresh(std::move(first));
      promise->finish();
      return;
    }
    fetchFrom(RateProvider::exchangeRateApi).then(this, [this, promise](std::optional<FetchedRates> second) {
      finishRefresh(std::move(second));
      promise->finish();
    });
  });
  return result;
}

void StoredExchangeRates::finishRefresh(std::optional<FetchedRates> fetched) {
  m_refreshing = false;
  if (m_disposed) return;
  // Without a new table the old one stays, both in memory and in the store.
  if (fetched) {
    m_snapshot = std::move(fetched);
    m_store.put(kRatesKey, m_snapshot->toJson());
  }
  notifyChanged();
  scheduleNext();
}

QFuture<std::optional<FetchedRates>> StoredExchangeRates::fetchFrom(RateProvider provider) {
  const bool list = provider == RateProvider::frankfurter;
  const QUrl url = list ? ServiceEndpoints::at(m_options.endpoints.frankfurter, u"/v2/rates?base=USD"_s)
                        : ServiceEndpoints::at(m_options.endpoints.exchangeRateApi, u"/v6/latest/USD"_s);
  const QString name = rateProviderName(provider);
  // Transport errors, other HTTP statuses, unparsable bodies and implausible tables are each
  // logged and become none. That single outcome is what sends refresh() on to the second service.
  return boundedGet(*m_options.client, url, kSmallBodyCap, m_options.endpoints.deadline)
      .then(this, [this, list, name](const BoundedReply &reply) -> std::optional<FetchedRates> {
        if (reply.error) {
          logFailure(name + u" refresh failed: "_s, *reply.error);
          return std::nullopt;
        }
        if (reply.status != 200) {
          logFailure(name + u" returned HTTP "_s, QString::number(reply.status));
          return std::nullopt;
        }
        json::Value doc;
        try {
          doc = json::parseUtf8(reply.body);
        } catch (const json::ParseError &e) {
          logFailure(name + u" refresh failed: "_s, e.message());
          return std::nullopt;
        }
        std::optional<FetchedRates> table = list ? readRateList(doc, now()) : readLatestRates(doc, now());
        if (!table) logFailure(name + u" returned invalid rates"_s);
        return table;
      });
}

void StoredExchangeRates::scheduleNext() {
  if (m_disposed) return;
  m_timer.cancel();
  // The wait is the time left until the table is stale, or 15 minutes if there is no table or it
  // is stale already. Fetched 2 hours ago, it waits 4 hours; 7 hours old after a failed refresh,
  // it waits 15 minutes.
  std::chrono::milliseconds delay = kRetryAfter;
  if (m_snapshot) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        (Instant::fromMillis(m_snapshot->fetchedAtMillis) + kStaleAfter) - now());
    if (left.count() > 0) delay = left;
  }
  // The timer goes through maybeRefresh(), which checks the age again and only rearms if the table
  // is still fresh.
  m_timer = m_scheduler.schedule(delay, this, [this] { (void)maybeRefresh(); });
}

void StoredExchangeRates::dispose() {
  // The flag is set first and is final: a fetch still running finds it in finishRefresh, which
  // then neither stores, notifies nor arms a timer.
  m_disposed = true;
  m_timer.cancel();
  disconnect(this, &Observable::changed, nullptr, nullptr);
}

}  // namespace tuvo
