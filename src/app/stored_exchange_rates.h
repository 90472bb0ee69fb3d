#pragma once

#include "calc/notes/calc_environment.h"
#include "core/json/json_value.h"

namespace tuvo {

class JsonFileStore;

// The last fetched currency table as "rates.v1" keeps it; none when the value is not an
// object whose "rates" has at least one numeric entry.
[[nodiscard]] std::optional<RatesSnapshot> ratesSnapshotFromJson(const json::Value &value, QString *date = nullptr);

// The exchange rates the calculator reads, loaded once from the settings file. Fetching new
// tables belongs to the rates refresh, which writes the same key.
class StoredExchangeRates final : public ExchangeRates {
  Q_OBJECT

public:
  explicit StoredExchangeRates(JsonFileStore &store, QObject *parent = nullptr);

  void load();
  void dispose();

  [[nodiscard]] std::optional<RatesSnapshot> current() const override { return m_rates; }
  [[nodiscard]] QString dateLabel() const override { return m_date; }
  [[nodiscard]] bool isLoaded() const { return m_loaded; }
  [[nodiscard]] bool isDisposed() const { return m_disposed; }

private:
  JsonFileStore &m_store;
  std::optional<RatesSnapshot> m_rates;
  QString m_date;
  bool m_loaded = false;
  bool m_disposed = false;
};

}  // namespace tuvo
