// After any edit, a calculator that has seen the note before gives what a fresh one gives.
#include "testing/calc/calc_notes_testing.h"

#include <gtest/gtest.h>

#include <random>

namespace tuvo {
namespace {

using calctest::pinnedCalculator;

// Names defined, replaced and read further down, running totals, units and conversions.
const char16_t *const kPool[] = {
    u"rent = 1200 EUR", u"food = 300",       u"rent + food",     u"total",           u"sum",
    u"average",         u"prev * 2",         u"5 km to miles",   u"3 m * 4 m",       u"$40 + 25 EUR",
    u"Coffee: 12.40",   u"v = 10 kg",        u"v in lb",         u"v * 2",           u"x = 5",
    u"x = x + 1",       u"",                 u"Call the bank",   u"+ 10",            u"10 USD",
    u"20 GBP in EUR",   u"salary = 5000 EUR", u"salary / 12",    u"hours = 40",      u"rate = 25 USD",
    u"pay = hours * rate", u"total in USD",  u"count",           u"- 300 EUR",       u"20% of rent",
    u"food: 120",       u"rent = 900 EUR",   u"2 kg + 300 g",    u"x * food",        u"100 cm in m",
};

QString poolLine(std::mt19937 &rng) {
  return QString::fromUtf16(kPool[std::uniform_int_distribution<size_t>(0, std::size(kPool) - 1)(rng)]);
}

// Everything a person sees of an evaluation, as one text.
QString seen(const CalcDocumentResult &doc) {
  QStringList out;
  for (auto it = doc.lines.cbegin(); it != doc.lines.cend(); ++it) {
    const CalcLineResult &r = it.value();
    out.append(QString::number(it.key()) + u'=' + r.display + u'|' + r.plain + (r.refersToTotal ? u"|T"_qs : u""_qs) +
               (r.computed ? u"|c"_qs : u""_qs) +
               (r.explanation ? u"|"_qs + r.explanation->text + (r.explanation->leftOut ? u"!"_qs : u""_qs)
                              : QString()));
  }
  out.append(u"total="_qs + (doc.total ? displayText(*doc.total, doc.grouping) : u"-"_qs));
  out.append(doc.uncounted ? u"uncounted"_qs : u"all counted"_qs);
  if (doc.totalExplanation) out.append(doc.totalExplanation());
  return out.join(u'\n');
}

enum class Edit { TypeInLine, DeleteInLine, InsertLine, RemoveLine, ReplaceLine, TypeDigits };

void applyEdit(QStringList &lines, std::mt19937 &rng) {
  const auto pick = [&rng](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
  const auto edit = static_cast<Edit>(pick(6));
  const qsizetype j = 1 + pick(std::max<qsizetype>(lines.size() - 1, 1));
  if (j >= lines.size()) lines.append(QString());
  QString &line = lines[j];
  switch (edit) {
  case Edit::TypeInLine:
    line.insert(pick(line.size() + 1), QStringView(u"0123456789 +-*/=%aeksx").at(pick(22)));
    break;
  case Edit::DeleteInLine:
    if (!line.isEmpty()) line.remove(pick(line.size()), 1);
    break;
  case Edit::InsertLine:
    lines.insert(j, poolLine(rng));
    break;
  case Edit::RemoveLine:
    if (lines.size() > 2) lines.removeAt(j);
    break;
  case Edit::ReplaceLine:
    line = poolLine(rng);
    break;
  case Edit::TypeDigits:
    line += QString::number(pick(1000));
    break;
  }
}

struct Script {
  unsigned seed;
  int lines;
  int edits;
};

TEST(CalcIncremental, AfterRandomEditsTheResultsEqualAFreshEvaluation) {
  const Script scripts[] = {{1, 12, 80}, {2, 30, 80}, {3, 60, 60}, {4, 8, 120}, {5, 45, 60}, {6, 90, 40}, {7, 25, 100}, {8, 400, 40}, {9, 1500, 12}};
  for (const Script &script : scripts) {
    SCOPED_TRACE(::testing::Message() << "seed " << script.seed);
    std::mt19937 rng(script.seed);
    QStringList lines{u"Budget"_qs};
    for (int k = 1; k < script.lines; ++k) lines.append(poolLine(rng));
    Calculator kept = pinnedCalculator();
    for (int step = 0; step < script.edits; ++step) {
      const QString text = lines.join(u'\n');
      Calculator fresh = pinnedCalculator();
      const QString expected = seen(fresh.evaluate(text));
      // Every other evaluation a few lines at a time, as a long note is.
      QString got;
      if (step % 2) {
        kept.begin(text);
        while (!kept.advance(7)) {
        }
        got = seen(kept.finish());
      } else {
        got = seen(kept.evaluate(text));
      }
      ASSERT_EQ(got, expected) << "after " << step << " edits of\n" << text.toStdString();
      applyEdit(lines, rng);
    }
  }
}

TEST(CalcIncremental, TotalsLeaveOutEntriesUsedByLaterLinesAnywhereInALongNote) {
  // Each "aK * 2" takes aK out of the total and adds its own amount.
  const QList<QList<int>> rows = {{3}, {40, 64}, {65, 99, 1}, {32, 33, 96, 97, 100}, {}};
  for (const QList<int> &used : rows) {
    QStringList lines{u"Sums"_qs};
    int expected = 0;
    for (int k = 1; k <= 100; ++k) {
      lines.append(u"a%1 = %1"_qs.arg(k));
      expected += k;
    }
    for (int k : used) {
      lines.append(u"a%1 * 2"_qs.arg(k));
      expected += k;
    }
    Calculator calc = pinnedCalculator();
    const CalcDocumentResult doc = calc.evaluate(lines.join(u'\n'));
    ASSERT_TRUE(doc.total);
    EXPECT_EQ(displayText(*doc.total, doc.grouping).remove(u','), QString::number(expected)) << used.size();
  }
}

TEST(CalcIncremental, LinesThatAnswerByTheClockAreAskedAgainAfterAnEditBelow) {
  Instant now = calctest::pinnedClock();
  const auto make = [&now] {
    return Calculator(DigitGrouping::international, [&now] { return now; }, u"20 Dec 2025"_qs,
                      calctest::pinnedRates(), u"UTC"_qs);
  };
  QStringList lines{u"Day"_qs, u"start = now"_qs, u"time in Tokyo"_qs};
  for (int k = 0; k < 600; ++k) lines.append(u"Coffee: %1"_qs.arg(k));
  lines.append(u"now + 2 hours"_qs);
  Calculator kept = make();
  (void)kept.evaluate(lines.join(u'\n'));
  lines[500] = u"Coffee: 7"_qs;
  (void)kept.evaluate(lines.join(u'\n'));
  now = now + std::chrono::minutes(90);
  lines[500] = u"Coffee: 75"_qs;
  Calculator fresh = make();
  EXPECT_EQ(seen(kept.evaluate(lines.join(u'\n'))), seen(fresh.evaluate(lines.join(u'\n'))));
}

TEST(CalcIncremental, AnEditGoesThroughTheLinesBelowItNotThoseAbove) {
  QStringList lines{u"Budget"_qs};
  for (int k = 1; k < 2000; ++k) lines.append(k % 4 ? u"Coffee: %1"_qs.arg(k) : u"Call the bank"_qs);
  lines.append(u"rent = 1200 EUR"_qs);
  lines.append(u"rent / 12"_qs);
  lines.append(u"total"_qs);
  Calculator calc = pinnedCalculator();
  (void)calc.evaluate(lines.join(u'\n'));
  EXPECT_EQ(calc.linesVisited(), 2003);
  // The first key in a line starts from the nearest place a first evaluation kept above it.
  lines[2000] = u"rent = 130 EUR"_qs;
  (void)calc.evaluate(lines.join(u'\n'));
  EXPECT_LE(calc.linesVisited(), 2003 - 1500);
  // The next keys in that line start at it.
  const int before = calc.lineEvaluations();
  lines[2000] = u"rent = 1300 EUR"_qs;
  const CalcDocumentResult doc = calc.evaluate(lines.join(u'\n'));
  // The edited line, the one reading its name and the total.
  EXPECT_EQ(calc.lineEvaluations() - before, 3);
  EXPECT_EQ(calc.linesVisited(), 3);
  EXPECT_EQ(doc.lines.value(2001).display, u"108.33 EUR"_qs);
  Calculator fresh = pinnedCalculator();
  EXPECT_EQ(seen(doc), seen(fresh.evaluate(lines.join(u'\n'))));
  // Above it again: from a place kept above that line, not from the top.
  lines[700] = u"Coffee: 1"_qs;
  EXPECT_EQ(seen(calc.evaluate(lines.join(u'\n'))), seen(fresh.evaluate(lines.join(u'\n'))));
  EXPECT_LE(calc.linesVisited(), 2003 - 512);
}

// Ledgers without blank lines: a change near the top reaches every running total below.
TEST(CalcIncremental, DigitsTypedAboveTotalsAndNamesGiveWhatAFreshEvaluationGives) {
  static const char16_t *const kReads[] = {u"total", u"sum", u"average", u"total in USD", u"prev * 2",
                                           u"a1 * 2", u"a1 + 5 EUR", u"count", u"avg"};
  const Script scripts[] = {{11, 60, 40}, {12, 200, 30}, {13, 35, 60}};
  for (const Script &script : scripts) {
    SCOPED_TRACE(::testing::Message() << "seed " << script.seed);
    std::mt19937 rng(script.seed);
    const auto pick = [&rng](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
    QStringList lines{u"Ledger"_qs, u"a1 = 10 EUR"_qs};
    for (int k = 2; k < script.lines; ++k)
      lines.append(k % 5 == 0 ? QString::fromUtf16(kReads[pick(std::size(kReads))]) : u"%1 EUR"_qs.arg(k));
    Calculator kept = pinnedCalculator();
    for (int step = 0; step < script.edits; ++step) {
      const QString text = lines.join(u'\n');
      Calculator fresh = pinnedCalculator();
      ASSERT_EQ(seen(kept.evaluate(text)), seen(fresh.evaluate(text))) << "after " << step << " edits of\n"
                                                                       << text.toStdString();
      // A digit typed into or taken out of an amount in the first lines, or a line made another.
      const qsizetype j = 1 + pick(std::min<qsizetype>(8, lines.size() - 1));
      QString &line = lines[j];
      switch (pick(4)) {
      case 0:
        line.insert(line.indexOf(u' ') < 0 ? line.size() : line.indexOf(u' '), QChar(char16_t(u'0' + pick(10))));
        break;
      case 1:
        if (line.size() > 1 && line[0].isDigit()) line.remove(0, 1);
        break;
      case 2:
        line = QString::fromUtf16(kReads[pick(std::size(kReads))]);
        break;
      default:
        line = u"a1 = %1"_qs.arg(pick(100));
        break;
      }
    }
  }
}

TEST(CalcIncremental, TotalsBelowAChangedAmountEvaluateTheirKeptTreesAgain) {
  QStringList lines{u"Ledger"_qs, u"a1 = 10 EUR"_qs};
  for (int k = 2; k < 400; ++k) lines.append(k % 20 == 0 ? u"total"_qs : k % 20 == 10 ? u"a1 * 2"_qs : u"Coffee 3 EUR"_qs);
  Calculator calc = pinnedCalculator();
  (void)calc.evaluate(lines.join(u'\n'));
  lines[1] = u"a1 = 170 EUR"_qs;
  const int evaluated = calc.lineEvaluations();
  const int trees = calc.treeEvaluations();
  const CalcDocumentResult doc = calc.evaluate(lines.join(u'\n'));
  // Only the edited line went through its text; the 19 totals and the lines reading a1 (after
  // the first, found evaluated with the new a1) evaluated their trees again.
  EXPECT_EQ(calc.lineEvaluations() - evaluated - (calc.treeEvaluations() - trees), 1);
  EXPECT_GE(calc.treeEvaluations() - trees, 20);
  Calculator fresh = pinnedCalculator();
  EXPECT_EQ(seen(doc), seen(fresh.evaluate(lines.join(u'\n'))));
}

// A ledger without blank lines whose left-out lines come in several units (and none), with
// totals written in other cases and blanks: digits typed near the top and lines put in or
// taken out there, so that kept outcomes meet other line numbers. Each result names its line.
TEST(CalcIncremental, EditsNearTheTopOfALedgerOfManyUnitsGiveWhatAFreshEvaluationGives) {
  static const char16_t *const kLedger[] = {u"Coffee: 12.40", u"5 km to miles", u"3 m * 4 m", u"2 kg + 300 g",
                                            u"12",            u"10 USD",        u"TOTAL",     u"Sum",
                                            u" total ",       u"total =",       u"Call the bank", u"v1 * 2"};
  std::mt19937 rng(142);
  const auto pick = [&rng](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
  QStringList lines{u"Ledger"_qs, u"v1 = 8 EUR"_qs};
  for (int k = 2; k < 300; ++k) lines.append(k % 20 == 19 ? u"total"_qs : QString::fromUtf16(kLedger[pick(std::size(kLedger))]));
  Calculator kept = pinnedCalculator();
  for (int step = 0; step < 60; ++step) {
    const QString text = lines.join(u'\n');
    const CalcDocumentResult got = kept.evaluate(text);
    Calculator fresh = pinnedCalculator();
    ASSERT_EQ(seen(got), seen(fresh.evaluate(text))) << "after " << step << " edits of\n" << text.toStdString();
    for (auto it = got.lines.cbegin(); it != got.lines.cend(); ++it) ASSERT_EQ(it.value().line, it.key()) << step;
    const qsizetype j = 1 + pick(6);
    switch (pick(3)) {
    case 0:
      lines[j].append(QChar(char16_t(u'0' + pick(10))));
      break;
    case 1:
      lines.insert(j, QString::fromUtf16(kLedger[pick(std::size(kLedger))]));
      break;
    default:
      lines.removeAt(j);
      break;
    }
  }
}

// The same texts in many places, between lines that define, redefine and drop names (some
// defined only late in the note): each place sees other names, and an edit above changes
// which names the places below it see, or only their values.
TEST(CalcIncremental, TextsRepeatedBetweenDefinitionsGiveWhatAFreshEvaluationGivesAfterEditsAbove) {
  static const char16_t *const kRepeated[] = {u"Call the bank", u"c + 1",   u"a * 2",  u"total", u"b in USD",
                                              u"Coffee: 3",     u"c",       u"a",      u"sum",   u"4 EUR"};
  static const char16_t *const kNames[] = {u"a = 5 EUR", u"b = 2 GBP", u"c = 7", u"a = a + 1", u"c: 9", u"b"};
  const Script scripts[] = {{21, 80, 40}, {22, 300, 25}, {23, 40, 60}};
  for (const Script &script : scripts) {
    SCOPED_TRACE(::testing::Message() << "seed " << script.seed);
    std::mt19937 rng(script.seed);
    const auto pick = [&rng](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
    QStringList lines{u"Ledger"_qs};
    for (int k = 1; k < script.lines; ++k) {
      const bool late = k > script.lines * 3 / 4;
      lines.append(k % 7 == 3 ? QString::fromUtf16(kNames[pick(late ? std::size(kNames) : 3)])
                              : QString::fromUtf16(kRepeated[pick(std::size(kRepeated))]));
    }
    Calculator kept = pinnedCalculator();
    for (int step = 0; step < script.edits; ++step) {
      const QString text = lines.join(u'\n');
      const CalcDocumentResult got = kept.evaluate(text);
      Calculator fresh = pinnedCalculator();
      ASSERT_EQ(seen(got), seen(fresh.evaluate(text))) << "after " << step << " edits of\n" << text.toStdString();
      for (auto it = got.lines.cbegin(); it != got.lines.cend(); ++it) ASSERT_EQ(it.value().line, it.key()) << step;
      // Near the top: a name defined or dropped (the line made prose), a digit typed, a line
      // put in or taken out.
      const qsizetype j = 1 + pick(std::min<qsizetype>(10, lines.size() - 1));
      switch (pick(5)) {
      case 0:
        lines[j] = QString::fromUtf16(kNames[pick(std::size(kNames))]);
        break;
      case 1:
        lines[j] = u"Call the bank"_qs;
        break;
      case 2:
        lines[j].append(QChar(char16_t(u'0' + pick(10))));
        break;
      case 3:
        lines.insert(j, QString::fromUtf16(kRepeated[pick(std::size(kRepeated))]));
        break;
      default:
        if (lines.size() > 3) lines.removeAt(j);
        break;
      }
    }
  }
}

}  // namespace
TEST(CalcIncremental, CoversAfterAnEditEqualThoseOfTheWholeNote) {
  // Blank lines, totals and a few amounts: the covers turn on and off across the edits, also
  // in the first lines, whose place decides Top against Inside.
  const char16_t *const kLines[] = {u"", u"  ", u"total", u"sum in EUR", u"= total =", u"3 EUR", u"x = 4", u"Call"};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const auto pick = [&rng](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
    const auto line = [&] { return QString::fromUtf16(kLines[pick(qsizetype(std::size(kLines)))]); };
    QStringList lines;
    for (int k = 0, n = 1 + int(pick(seed * 10)); k < n; ++k) lines.append(line());
    QList<Cover> covers = lineCovers(lines);
    for (int step = 0; step < 400; ++step) {
      QStringList next = lines;
      const qsizetype j = pick(next.size() + 1);
      switch (pick(4)) {
      case 0:
        next.insert(j, line());
        break;
      case 1:
        if (next.size() > 1) next.removeAt(std::min(j, next.size() - 1));
        break;
      case 2:  // a paste of a few lines
        for (qsizetype k = pick(4); k >= 0; --k) next.insert(j, line());
        break;
      default:
        next[std::min(j, next.size() - 1)] = line();
      }
      const QList<Cover> got = lineCoversAfterEdit(next, lines, covers);
      ASSERT_EQ(got, lineCovers(next)) << "step " << step << ":\n" << next.join(u'|').toStdString();
      lines = next;
      covers = got;
    }
  }
}

TEST(CalcIncremental, ANoteWithoutCalculationsGoesThroughTheEditedLinesOnlyAndStaysEqualToAFreshEvaluation) {
  // Mostly prose; keys now and then make a line a calculation, a name, a label or a total
  // line, and take it back: the lines below are skipped only while nothing above or below
  // counts.
  const char16_t *const kProse[] = {u"Call the bank", u"", u"Meeting notes", u"- buy milk", u"plan the trip",
                                    u"total", u"# heading", u"see you at", u"3 + 4", u"x = 2", u"Coffee: 12", u"sum"};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const auto pick = [&rng](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
    QStringList lines{u"Plans"_qs};
    // The calculations last in the list, rare: most keys meet a note with one or none.
    const auto anyLine = [&] { return QString::fromUtf16(kProse[pick(12) ? pick(8) : 8 + pick(4)]); };
    for (int k = 1; k < 200; ++k) lines.append(pick(4) ? QString::fromUtf16(kProse[pick(8)]) : QString());
    if (seed % 2) lines[100] = u"3 + 4"_qs;
    Calculator kept = pinnedCalculator();
    for (int step = 0; step < 300; ++step) {
      const QString text = lines.join(u'\n');
      Calculator fresh = pinnedCalculator();
      ASSERT_EQ(seen(kept.evaluate(text)), seen(fresh.evaluate(text))) << "step " << step << ":\n"
                                                                       << text.toStdString();
      QString &line = lines[1 + pick(lines.size() - 1)];
      switch (pick(5)) {
      case 0:
        line.insert(pick(line.size() + 1), QStringView(u"0123456789 +=:x").at(pick(15)));
        break;
      case 1:
        if (!line.isEmpty()) line.remove(pick(line.size()), 1);
        break;
      case 2:
        line = anyLine();
        break;
      case 3:
        lines.insert(1 + pick(lines.size() - 1), anyLine());
        break;
      default:
        line += u" and more"_qs;
      }
    }
  }
  QStringList prose{u"Plans"_qs};
  for (int k = 1; k < 3000; ++k) prose.append(k % 7 ? u"Call the bank about %1 things"_qs.arg(k % 5 ? u"many"_qs : u"few"_qs) : QString());
  Calculator calc = pinnedCalculator();
  (void)calc.evaluate(prose.join(u'\n'));
  prose[1500] += u" today"_qs;
  EXPECT_TRUE(calc.evaluate(prose.join(u'\n')).lines.isEmpty());
  prose[1500] += u"!"_qs;
  (void)calc.evaluate(prose.join(u'\n'));
  EXPECT_LE(calc.linesVisited(), 2);
}

}  // namespace tuvo
