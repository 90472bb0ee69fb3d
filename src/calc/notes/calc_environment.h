#pragma once

#include "calc/notes/calc_line_scanner.h"
#include "calc/notes/calculator.h"
#include "core/observable.h"

#include <QMetaObject>

#include <memory>
#include <optional>

namespace tuvo {

// One stored set of exchange rates: code → units per US dollar, and when it was fetched.
struct RatesSnapshot {
  CurrencyRates rates;
  qint64 fetchedAtMillis = 0;
};

// The exchange-rate service as the calculator sees it; notifies `changed` after loading and
// after every refresh attempt.
class ExchangeRates : public Observable {
public:
  using Observable::Observable;
  [[nodiscard]] virtual std::optional<RatesSnapshot> current() const = 0;
  [[nodiscard]] virtual QString dateLabel() const = 0;
};

// The settings the calculator is built from; notifies `changed` after every settings change.
class CalcSettingsSource : public Observable {
public:
  using Observable::Observable;
  [[nodiscard]] virtual DigitGrouping digitGrouping() const = 0;
  [[nodiscard]] virtual std::optional<QString> timeZone() const = 0;
};

// Holds the current calculator and rebuilds it (then notifies) when the rates are fetched
// anew or the grouping or the time zone resolve differently. Callers read `calculator()`
// again after each notification.
class CalcEnvironment : public Observable {
public:
  CalcEnvironment(ExchangeRates &rates, CalcSettingsSource &settings, CalcClock clock);
  ~CalcEnvironment() override;

  [[nodiscard]] const std::shared_ptr<Calculator> &calculator() const { return m_calculator; }
  // Shares the current calculator's unit table.
  [[nodiscard]] const std::shared_ptr<CalcLineScanner> &lineScanner() const { return m_lineScanner; }
  void dispose();

private:
  void rebuild();
  void onSettingsChanged();
  void onRatesChanged();

  ExchangeRates &m_rates;
  CalcSettingsSource &m_settings;
  CalcClock m_clock;
  qint64 m_lastRatesStamp = -1;
  DigitGrouping m_grouping;
  std::optional<QString> m_timeZone;
  std::shared_ptr<Calculator> m_calculator;
  std::shared_ptr<CalcLineScanner> m_lineScanner;
  QMetaObject::Connection m_ratesConnection;
  QMetaObject::Connection m_settingsConnection;
};

}  // namespace tuvo
