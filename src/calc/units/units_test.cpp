/*
 * Tests units at three levels: lines and notes through CalcHarness, the name search of UnitTable,
 * and the arithmetic and equality of CompoundUnit and calculator values. The corpus fixes what a
 * user sees, while the later tests pin down rules that a rounded display would hide, such as
 * factors, term counts and whether two units are the same object.
 */
#include "calc/units/currencies.h"
#include "testing/calc/calc_harness.h"
#include "testing/calc/corpus_row.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using calctest::CalcHarness;
using calctest::CorpusRow;
using calctest::Mark;

// Group C of the acceptance corpus: units and conversions, pinned clock (Sat 20 Dec 2025 10:00 UTC) and rates.
const CorpusRow kGroupC[] = {
    {u"5 km to miles", u"3.11 mi"},
    {u"5 km in miles", u"3.11 mi"},
    {u"5 km -> miles", u"3.11 mi"},
    {u"5 km into miles", u"3.11 mi"},
    {u"5 km to", u""},
    {u"5 in", u"5 in"},
    {u"5 ft to in", u""},
    {u"5 ft to inches", u"60 in"},
    {u"2 m in ft", u"6.56 ft", Mark::Mended},  // read as "2 min·ft" before the mend
    {u"3 m in cm", u"300 cm", Mark::Mended},
    {u"2 km in ft", u"6,561.68 ft"},
    {u"10 km / 2", u"5 km"},
    {u"60 km / h", u"60 km/h"},
    {u"60 km per hour", u"60 km/h"},
    {u"60 mph to kph", u"96.56 km/h"},
    {u"5 ft 3 in", u"5.25 ft"},
    {u"1 h 30 min", u"1.5 h"},
    {u"5 ft 3 kg", u""},  // the driver's trailing-amount salvage gives 3 kg
    {u"3 m * 4 m", u"12 m²"},
    {u"6 m^2 / 2 m", u"3 m"},
    {u"1 km / 1 m", u"1,000"},
    {u"2 m / 4 cm", u"50"},
    {u"(2 m)^2", u"4 m²"},
    {u"(4 m)^0.5", u"2"},
    {u"2 m + 30 cm", u"2.3 m"},
    {u"30 cm + 2 m", u"230 cm"},
    {u"3 s + 2 m", u""},
    {u"5 m + 2", u"7 m"},
    {u"2 + 5 m", u"7 m"},
    {u"10 - 3 m", u"7 m"},
    {u"1 km to m", u"1,000 m"},
    {u"5 to m", u""},
    {u"1 kg to m", u""},
    {u"20 °C in K", u"293.15 K"},
    {u"20 c to f", u"68 °F"},
    {u"68 °F to °C", u"20 °C"},
    {u"1 year to months", u"12 month"},
    {u"1 month to days", u"30.42 day"},
    {u"3 lb to kg", u"1.36 kg"},
    {u"2 GB to MiB", u"1,907.35 MiB"},
    {u"1234.5678 m", u"1,234.5678 m"},
    {u"5 km", u"5 km"},
    {u"0.25 km", u"0.25 km"},
    {u"0.5 km", u"0.5 km"},
    {u"0.000123 kg", u"0.000123 kg"},
    {u"5 km²", u"", Mark::Quirk},  // "km²" is shown but is no alias
    {u"5 km^2", u"5 km²"},
    {u"5 sq km", u"5 km²"},
    {u"10 m / 2 s", u"5 m/s"},
    {u"1 m / 1 s / 1 kg", u"1 m/s·kg"},
    {u"1 / 2 s", u"0.5 1/s"},
    {u"5 pm", u""},  // a clock time for the resolver, not a unit
    {u"5 pm to nm", u"0.005 nm"},
    {u"1 nautical mile to m", u"1,852 m"},
    {u"1 kilowatt hour to kJ", u"3,600 kJ"},
    {u"1 light year to km", u"9,460,730,472,580 km"},
    {u"3 kilonewton", u"3 kN"},
    {u"2 Mg to kg", u"2,000 kg"},
    {u"1 dam to m", u"10 m"},
    {u"8 kb to B", u"1,000 B"},
    {u"1 are to m2", u"100 m²"},
    {u"sin(90 deg)", u"1"},
    {u"1 em to px", u"16 px"},
    {u"96 px to inches", u"1 in"},
    {u"72 pt to inch", u"1 in"},
    {u"2 days in hours", u"48 h"},
    {u"90 min to h", u"1.5 h"},
};

// An empty expected text stands for a line without a result. Results are compared as displayed, so
// rounding counts: 60 mph is 60 × 0.44704 / 0.27778 = 96.56 km/h.
TEST(CalcUnits, GroupCCorpus) {
  const CalcHarness harness;
  for (const CorpusRow &row : kGroupC) {
    const QString input = QString::fromUtf16(row.input);
    EXPECT_EQ(harness.line(input), QString::fromUtf16(row.expected))
        << "input: " << input.toStdString() << " error: " << harness.error(input).toStdString();
  }
}

TEST(CalcUnits, TypographicUnitsFollowTheNote) {
  const CalcHarness harness;
  // The em is given in px and asked for in px at the same ppi, so the 18 comes back unchanged.
  EXPECT_EQ(harness.runNote(u"T\nppi = 72\nem = 18 px\n1 em to px"_qs).lines[3].display, u"18 px"_qs);
  // The order of the lines matters. The em is fixed while 96 px make an inch, 18 / 96 = 0.1875 in;
  // at 72 ppi that length is 0.1875 × 72 = 13.5 px.
  EXPECT_EQ(harness.runNote(u"T\nem = 18 px\nppi = 72\n1 em to px"_qs).lines[3].display, u"13.5 px"_qs);
  // A ppi of 0 has no effect: 96 px are still one inch.
  EXPECT_EQ(harness.runNote(u"T\nppi = 0\n96 px to inches"_qs).lines[2].display, u"1 in"_qs);
}

// The factor is left out in rows that expect nothing and is not checked there.
struct LookupRow {
  const char16_t *name;
  const char16_t *symbol;  // "" = nothing
  double factor = 0;
};

// Rows that differ just in case or ending take different routes through lookup: "kb" splits into
// prefix and bit, "KB" is found folded, "hours" loses its "s". "mega" fails because nothing
// follows the prefix, and "a" because the unit shown as "a" is registered as "are".
TEST(UnitTable, LookupFindsAliasesPrefixesAndPlurals) {
  const UnitTable table = buildUnitTable(calctest::pinnedRates());
  const LookupRow rows[] = {
      {u"km", u"km", 1000},
      {u"KM", u"km", 1000},
      {u"Km", u"km", 1000},
      {u"kb", u"kb", 125},
      {u"kB", u"kB", 1000},
      {u"KB", u"kB", 1000},
      {u"Mg", u"Mg", 1000},
      {u"dam", u"dam", 10},
      {u"kilonewton", u"kN", 1000},
      {u"micrometre", u"µm", 1e-6},
      {u"inches", u"in", 0.0254},
      {u"hours", u"h", 3600},
      {u"mins", u"min", 60},
      {u"lbs", u"lb", 0.45359237},
      {u"pounds", u"lb", 0.45359237},
      {u"°C", u"°C", 1},
      {u"C", u"°C", 1},
      {u"celsius", u"°C", 1},
      {u"degc", u"°C", 1},
      {u"°F", u"°F", 0.5555555555555556},
      {u"a", u""},
      {u"are", u"a", 100},
      {u"km/h", u""},
      {u"kph", u"km/h", 0.2777777777777778},
      {u"kilo", u"kg", 1},
      {u"mega", u""},
      {u"L", u"L", 0.001},
      {u"TRY", u"TRY", 1 / 34.0},
      {u"try", u""},
      {u"lira", u"TRY", 1 / 34.0},
      {u"rs", u"INR", 1 / 83.0},
      {u"quid", u"GBP", 1 / 0.79},
      {u"rmb", u"CNY", 1 / 7.2},
      {u"cup", u"cup", 0.0002365882365},
      {u"CUP", u"cup", 0.0002365882365},
  };
  for (const LookupRow &row : rows) {
    const UnitPtr u = table.lookup(QString::fromUtf16(row.name));
    const QString name = QString::fromUtf16(row.name);
    // Expected misses end here, before the checks below that need a unit.
    if (QStringView(row.symbol).isEmpty()) {
      EXPECT_FALSE(u) << name.toStdString();
      continue;
    }
    // ASSERT leaves the test on a miss, so the next lines do not dereference null.
    ASSERT_TRUE(u) << name.toStdString();
    EXPECT_EQ(u->symbol, QString::fromUtf16(row.symbol)) << name.toStdString();
    // Compares with a tolerance of a few units in the last place, since prefixed and currency
    // factors are products and quotients.
    EXPECT_DOUBLE_EQ(u->factor, row.factor) << name.toStdString();
  }
  EXPECT_EQ(table.lookup(u"kilonewton")->category, u"force"_qs);
  // The same word without a dimension is lb, as the row above shows; asking for Currency skips the
  // mass.
  EXPECT_EQ(table.lookup(u"pound", Dimension::base(Dimension::Currency))->symbol, u"GBP"_qs);
  EXPECT_FALSE(table.lookup(u"cup", Dimension::base(Dimension::Currency)));  // no CUP rate here
  // Adding or removing a built-in row changes this count.
  EXPECT_EQ(UnitTable::builtinUnits().size(), 102);
}

// Terms merge when their symbols match: m times m is one term with exponent 2, while m times cm
// keeps two terms although both are lengths. Exponents that reach 0 leave no term behind.
TEST(CompoundUnit, NormalizesAndComparesBySymbol) {
  const UnitTable table = buildUnitTable({});
  const CompoundUnit m(table.lookup(u"m"));
  const CompoundUnit cm(table.lookup(u"cm"));
  EXPECT_EQ(CompoundUnit::times(m, m).terms().size(), 1);
  EXPECT_EQ(CompoundUnit::times(m, m).terms().front().exponent, 2);
  EXPECT_EQ(CompoundUnit::times(m, cm).terms().size(), 2);
  EXPECT_TRUE(CompoundUnit::over(m, m).isEmpty());
  EXPECT_TRUE(m.raisedTo(0).isEmpty());
  // A unit looked up anew must hash like the first one, or equal compounds would miss each other
  // in a hash.
  EXPECT_EQ(qHash(CompoundUnit(table.lookup(u"m"))), qHash(m));
  // An exponent this large is refused with an error instead of being stored.
  EXPECT_THROW((void)m.raisedTo(2000000), CalcError);
}

// Stricter than comparing numbers: 0 and -0.0 differ, and so do a 1 and a PercentValue of 1. NaN
// is unequal even to itself.
TEST(CalcValues, ValueEqualityIsStrict) {
  const UnitTable table = buildUnitTable({});
  const CompoundUnit km(table.lookup(u"km"));
  // Has the same content as km but is another object, which is enough to make two quantities of 5
  // unequal further down.
  auto copy = std::make_shared<Unit>(*table.lookup(u"km"));
  EXPECT_FALSE(valuesEqual(number(0), number(-0.0)));
  EXPECT_FALSE(valuesEqual(number(2, 0), number(2, 1)));
  EXPECT_FALSE(valuesEqual(number(std::nan("")), number(std::nan(""))));
  // Equal because both lookups of the built-in km return the same shared object.
  EXPECT_TRUE(valuesEqual(Quantity{5, km, 0, 0}, Quantity{5, CompoundUnit(table.lookup(u"km")), 0, 0}));
  EXPECT_FALSE(valuesEqual(Quantity{5, km, 0, 0}, Quantity{5, CompoundUnit(copy), 0, 0}));
  EXPECT_FALSE(valuesEqual(number(1), PercentValue{1}));
  EXPECT_TRUE(valuesEqual(DateTimeValue{5, std::nullopt, TemporalDisplay::Date},
                          DateTimeValue{5, std::nullopt, TemporalDisplay::Date}));
}

TEST(CalcValues, DatesMoveByDurations) {
  const UnitTable table = buildUnitTable({});
  // Dates are counted in microseconds: 86400000000 make a day, so this is ten days after zero.
  const DateTimeValue date{86400000000LL * 10, u"UTC"_qs, TemporalDisplay::Date};
  const Quantity twoDays{2, CompoundUnit(table.lookup(u"day")), 0, 0};
  const CalcValue moved = addValues(date, twoDays, 1);
  // Two days of 86400 s are 48 hours, and the zone must come through unchanged.
  EXPECT_EQ(moved.as<DateTimeValue>().micros - date.micros, 48LL * 3600 * 1000000);
  EXPECT_EQ(moved.as<DateTimeValue>().zone, date.zone);
  // A duration plus a date gives the same value as the date plus the duration.
  EXPECT_TRUE(valuesEqual(addValues(twoDays, date, 1), moved));
  const DateTimeValue earlier{date.micros - 24LL * 3600 * 1000000, u"UTC"_qs, TemporalDisplay::Date};
  // With -1 the second date is subtracted. The result is a quantity in hours, 24 and not 1 day.
  const CalcValue difference = addValues(date, earlier, -1);
  EXPECT_EQ(difference.as<Quantity>().value, 24);
  // Compares pointers: the unit has to be the very object hourUnit returns, not the table's hour.
  EXPECT_EQ(difference.as<Quantity>().unit.singleUnit(), hourUnit());
  // 1e300 years lie far outside what 64-bit microseconds can hold, so the sum must throw and not
  // wrap round.
  EXPECT_THROW((void)addValues(date, Quantity{1e300, CompoundUnit(table.lookup(u"year")), 0, 0}, 1), CalcError);
}

}  // namespace
}  // namespace tuvo
