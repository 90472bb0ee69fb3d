#include "app/stored_exchange_rates.h"

#include "store/json_file_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

std::optional<RatesSnapshot> ratesSnapshotFromJson(const json::Value &value, QString *date) {
  const json::Value rates = value[u"rates"];
  if (!rates.isObject()) return std::nullopt;
  RatesSnapshot snapshot;
  for (const auto &[code, rate] : rates.toObject()) {
    if (rate.isNumber()) snapshot.rates.append({code, rate.toDouble()});
  }
  if (snapshot.rates.isEmpty()) return std::nullopt;
  snapshot.fetchedAtMillis = value[u"fetchedAt"].toInt(0);
  if (date) *date = value[u"date"].toString();
  return snapshot;
}

StoredExchangeRates::StoredExchangeRates(JsonFileStore &store, QObject *parent)
    : ExchangeRates(parent), m_store(store) {}

void StoredExchangeRates::load() {
  if (m_disposed || m_loaded) return;
  m_loaded = true;
  const json::Value stored = m_store.get(u"rates.v1");
  m_rates = stored.isObject() ? ratesSnapshotFromJson(stored, &m_date) : std::nullopt;
  notifyChanged();
}

void StoredExchangeRates::dispose() {
  m_disposed = true;
  disconnect(this, &Observable::changed, nullptr, nullptr);
}

}  // namespace tuvo
