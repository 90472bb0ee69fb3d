/*
 * Keeps a calculator and its line scanner in step with the exchange rates and the settings. Both
 * are built once at the start and built anew when a relevant change arrives; listeners are told
 * afterwards, so they find the new objects in place.
 */
#include "calc/notes/calc_environment.h"

namespace tuvo {

CalcEnvironment::CalcEnvironment(ExchangeRates &rates, CalcSettingsSource &settings, CalcClock clock)
    : m_rates(rates), m_settings(settings), m_clock(std::move(clock)), m_grouping(settings.digitGrouping()),
      m_timeZone(settings.timeZone()) {
  rebuild();
  m_ratesConnection = connect(&m_rates, &Observable::changed, this, [this] { onRatesChanged(); });
  m_settingsConnection = connect(&m_settings, &Observable::changed, this, [this] { onSettingsChanged(); });
}

CalcEnvironment::~CalcEnvironment() { dispose(); }

// Also run by the destructor; disconnecting a second time does nothing.
void CalcEnvironment::dispose() {
  disconnect(m_ratesConnection);
  disconnect(m_settingsConnection);
}

void CalcEnvironment::rebuild() {
  const std::optional<RatesSnapshot> snapshot = m_rates.current();
  const QString label = m_rates.dateLabel();
  // A new object replaces the old one, so whoever still shares the old calculator can finish with
  // it. Without a snapshot it gets empty rates.
  m_calculator = std::make_shared<Calculator>(m_grouping, m_clock,
                                              label.isEmpty() ? std::nullopt : std::optional<QString>(label),
                                              snapshot ? snapshot->rates : CurrencyRates{}, m_timeZone);
  // The scanner holds a reference to the table: it keeps the calculator alive with it.
  auto calculator = m_calculator;
  m_lineScanner = std::shared_ptr<CalcLineScanner>(new CalcLineScanner(calculator->catalogue()),
                                                   [calculator](CalcLineScanner *s) { delete s; });
}

void CalcEnvironment::onSettingsChanged() {
  const DigitGrouping grouping = m_settings.digitGrouping();
  std::optional<QString> zone = m_settings.timeZone();
  // The settings can change in ways that do not matter here, and a rebuild would be wasted.
  if (grouping == m_grouping && zone == m_timeZone) return;
  m_grouping = grouping;
  m_timeZone = std::move(zone);
  rebuild();
  notifyChanged();
}

void CalcEnvironment::onRatesChanged() {
  const std::optional<RatesSnapshot> snapshot = m_rates.current();
  // The fetch time identifies a snapshot, and -1 stands for having none; an unchanged stamp means
  // there is nothing to rebuild.
  const qint64 stamp = snapshot ? snapshot->fetchedAtMillis : -1;
  if (stamp == m_lastRatesStamp) return;
  m_lastRatesStamp = stamp;
  rebuild();
  notifyChanged();
}

}  // namespace tuvo
