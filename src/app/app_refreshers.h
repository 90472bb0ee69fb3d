#pragma once

#include "app/root_ports.h"
#include "app/stored_exchange_rates.h"
#include "app/update_checker.h"

namespace tuvo {

// The root's periodic fetches: the exchange rates and the daily update check.
class AppRefreshers final : public RootRefreshers {
public:
  AppRefreshers(StoredExchangeRates &rates, UpdateChecker &updates) : m_rates(rates), m_updates(updates) {}
  void refreshRatesIfDue() override { (void)m_rates.maybeRefresh(); }
  void startUpdateCheck() override { (void)m_updates.start(); }

private:
  StoredExchangeRates &m_rates;
  UpdateChecker &m_updates;
};

}  // namespace tuvo
