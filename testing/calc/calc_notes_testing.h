#pragma once

// Pinned context for the driver's tests: Sat 2025-12-20 10:00 UTC, zone UTC, fixture rates.

#include "calc/notes/calculator.h"
#include "testing/calc/calc_harness.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <initializer_list>

namespace tuvo::calctest {

inline Instant clockAt(int y, int m, int d, int h = 10) {
  return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc()));
}

inline Calculator pinnedCalculator(Instant now = pinnedClock(), std::optional<QString> zone = u"UTC"_qs,
                                   DigitGrouping grouping = DigitGrouping::international) {
  Calculator calc(grouping, [now] { return now; }, u"20 Dec 2025"_qs, pinnedRates(), std::move(zone));
  calc.setRandomSeed(1);
  return calc;
}

// The display of a text as line 1 under the title "T"; "—" for no result.
inline QString lineOf(Calculator &calc, const QString &text) {
  const CalcDocumentResult doc = calc.evaluate(u"T\n"_qs + text);
  return doc.lines.contains(1) ? doc.lines.value(1).display : u"—"_qs;
}

struct Row {
  const char16_t *input;
  const char16_t *expected;
};

inline void expectRows(Calculator &calc, std::initializer_list<Row> rows) {
  for (const Row &row : rows)
    EXPECT_EQ(lineOf(calc, QString::fromUtf16(row.input)), QString::fromUtf16(row.expected))
        << QString::fromUtf16(row.input).toStdString();
}

}  // namespace tuvo::calctest
