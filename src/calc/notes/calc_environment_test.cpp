/*
 * Checks when the environment replaces its calculator, using in-memory rates and settings. Writing
 * a fake's field notifies nobody, so each test sets fields first and then calls refreshed() or
 * edited() to announce them. The fixture counts the notifications the environment sends in turn;
 * an unchanged count stands for a kept calculator.
 */
#include "calc/notes/calc_environment.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

class FakeRates : public ExchangeRates {
public:
  [[nodiscard]] std::optional<RatesSnapshot> current() const override { return snapshot; }
  [[nodiscard]] QString dateLabel() const override { return label; }
  void refreshed() { emit changed(); }
  std::optional<RatesSnapshot> snapshot;
  QString label;
};

class FakeSettings : public CalcSettingsSource {
public:
  [[nodiscard]] DigitGrouping digitGrouping() const override { return grouping; }
  [[nodiscard]] std::optional<QString> timeZone() const override { return zone; }
  void edited() { emit changed(); }
  DigitGrouping grouping = DigitGrouping::international;
  std::optional<QString> zone;
};

struct EnvironmentFixture : ::testing::Test {
  FakeRates rates;
  FakeSettings settings;
  // Declared after the two fakes so that it is destroyed before them, as it holds references to
  // both.
  std::unique_ptr<CalcEnvironment> env;
  int rebuilds = 0;

  void SetUp() override {
    env = std::make_unique<CalcEnvironment>(rates, settings, [] { return calctest::pinnedClock(); });
    QObject::connect(env.get(), &Observable::changed, [this] { ++rebuilds; });
  }
};

TEST_F(EnvironmentFixture, SettingsRebuildOnlyWhenGroupingOrZoneResolveDifferently) {
  // A copy of the shared pointer, not a reference to the member, keeps this calculator alive after
  // the rebuild replaces it.
  const auto first = env->calculator();
  settings.edited();  // e.g. only the theme changed
  EXPECT_EQ(rebuilds, 0);
  settings.grouping = DigitGrouping::indian;
  settings.edited();
  EXPECT_EQ(rebuilds, 1);
  EXPECT_NE(env->calculator(), first);
  EXPECT_EQ(calctest::lineOf(*env->calculator(), u"1234567"_qs), u"12,34,567"_qs);
  EXPECT_EQ(calctest::lineOf(*first, u"1234567"_qs), u"1,234,567"_qs);  // an old one keeps its settings
  settings.zone = u"Asia/Tokyo"_qs;
  settings.edited();
  // The zone is the same as at the previous call, so the two calls add one rebuild, from 1 to 2.
  settings.edited();
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(EnvironmentFixture, RatesRebuildOnNewFetchTimeOnly) {
  EXPECT_EQ(calctest::lineOf(*env->calculator(), u"5 EUR"_qs), u"—"_qs);  // no rates: dollars only
  rates.refreshed();  // failed refresh, still no record
  EXPECT_EQ(rebuilds, 0);
  rates.snapshot = RatesSnapshot{calctest::pinnedRates(), 1000};
  rates.label = u"20 Dec 2025"_qs;
  rates.refreshed();
  EXPECT_EQ(rebuilds, 1);
  rates.refreshed();  // same fetch time
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(calctest::lineOf(*env->calculator(), u"5 EUR"_qs), u"5.00 EUR"_qs);
  EXPECT_EQ(env->calculator()->ratesDate(), u"20 Dec 2025"_qs);
  env->dispose();
  // 2000 differs from the 1000 seen before, so without dispose() this refresh would raise the
  // count to 2.
  rates.snapshot->fetchedAtMillis = 2000;
  rates.refreshed();
  EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace tuvo
