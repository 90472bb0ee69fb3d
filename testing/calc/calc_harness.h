/*
 * Runs a whole note through the calculator engine, line by line, and collects what each line gave
 * and what the sheet holds at the end. The lines of a run share one sheet and one evaluator, so
 * earlier lines can affect later ones, while separate runs share only the unit table and settings.
 * Clock, rates and random seed have fixed defaults to keep results repeatable.
 */
#pragma once

// A small stand-in for the calculator driver, for the engine's tests and fuzz target:
// each line is lexed, parsed, evaluated against one sheet and offered to the total.

#include "calc/calc_words.h"
#include "calc/eval/calc_evaluator.h"
#include "calc/eval/calc_parser.h"
#include "calc/eval/result_format.h"
#include "calc/sheet/calc_sheet.h"
#include "calc/units/unit_table.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace tuvo::calctest {

// A line that fails with a CalcError has its message in `error` and no `value`.
struct LineOutcome {
  std::optional<CalcValue> value;
  QString display;  // empty when the line has no result
  QString plain;
  QString error;  // the CalcError message when it failed
};

// `lines` has one entry for each line of the text, the title included, so its index is the line
// number counted from 0.
struct NoteOutcome {
  QList<LineOutcome> lines;
  std::optional<CalcValue> total;
  QString totalText;
  QMap<int, CalcNote> notes;
  bool uncounted = false;
  int count = 0;
};

// Sat 2025-12-20 10:00:00 UTC.
inline Instant pinnedClock() {
  return Instant::fromDateTime(QDateTime(QDate(2025, 12, 20), QTime(10, 0), QTimeZone::utc()));
}

inline CurrencyRates pinnedRates() {
  return {{u"EUR"_qs, 0.92}, {u"GBP"_qs, 0.79}, {u"INR"_qs, 83}, {u"JPY"_qs, 150}, {u"TRY"_qs, 34}, {u"CNY"_qs, 7.2}};
}

class CalcHarness {
public:
  explicit CalcHarness(CurrencyRates rates = pinnedRates(), DigitGrouping grouping = DigitGrouping::international,
                       std::optional<QString> zone = std::nullopt, Instant clock = pinnedClock())
      : m_table(buildUnitTable(rates)), m_grouping(grouping), m_zone(std::move(zone)), m_clock(clock) {}

  [[nodiscard]] const UnitTable &table() const { return m_table; }

  NoteOutcome runNote(const QString &text, quint64 seed = 1) const {
    NoteOutcome out;
    CalcSheet sheet;
    const Instant now = m_clock;
    CalcEvaluator evaluator(
        m_table, sheet, [now] { return now; }, m_zone);
    evaluator.setRandomSeed(seed);
    // Asks the live sheet at each call, so the answer follows what the sheet holds by then.
    // Typographic names are refused to the parser even if the sheet has such a variable.
    auto isVariable = [&sheet](const QString &name) {
      return !calcwords::isTypographicName(name.toLower()) && sheet.hasVariable(name);
    };
    const QStringList lines = text.split(u'\n');
    for (qsizetype j = 0; j < lines.size(); ++j) {
      LineOutcome line;
      LineRecorder recorder;
      sheet.setRecorder(&recorder);
      // Declared outside the try block because the sheet step below needs the tree again.
      CalcNodePtr tree;
      try {
        CalcParser parser(lines[j], m_table, isVariable);
        tree = parser.parseLine();
        line.value = evaluator.evaluate(tree);
        line.display = displayText(*line.value, m_grouping);
        line.plain = plainText(*line.value);
      } catch (const CalcError &e) {
        line.error = e.message();
        // The value is set before it is formatted, so a failure in formatting would otherwise
        // leave it behind.
        line.value.reset();
      }
      // The recorder lives for one round of the loop and the sheet for all of them, so the sheet
      // must let go of it here.
      sheet.setRecorder(nullptr);
      if (line.value && j > 0 && !isAggregateLine(tree, sheet)) {
        const LineAnalysis analysis = analyseLine(
            tree, *line.value, [&sheet](const QString &n) { return sheet.hasVariable(n); },
            [&sheet](const QString &n) { return sheet.entriesFor(n); }, recorder.usesRunningState());
        sheet.addLine(static_cast<int>(j), *line.value, analysis, false);
      }
      out.lines.append(line);
    }
    out.total = sheet.peekTotal();
    if (out.total) out.totalText = displayText(*out.total, m_grouping);
    out.notes = sheet.notes();
    out.uncounted = sheet.hasExcluded();
    out.count = sheet.peekCount();
    return out;
  }

  // The display text of one line evaluated as line 1 under the title "T".
  [[nodiscard]] QString line(const QString &text) const { return runNote(u"T\n"_qs + text).lines.at(1).display; }
  // The title puts the text at index 1; if the text has several lines, only the first is reported.
  [[nodiscard]] QString error(const QString &text) const { return runNote(u"T\n"_qs + text).lines.at(1).error; }

private:
  // Looks through one unit conversion at the top, so an aggregate shown in another unit still
  // counts as one. A variable of the same name wins over the aggregate word.
  static bool isAggregateLine(const CalcNodePtr &tree, CalcSheet &sheet) {
    CalcNodePtr e = tree;
    if (e && e->is(CalcNode::Kind::ToUnit)) e = e->a();
    return e && e->is(CalcNode::Kind::Name) && calcwords::isAggregateWord(e->text.toLower()) &&
           !sheet.hasVariable(e->text);
  }

  UnitTable m_table;
  DigitGrouping m_grouping;
  std::optional<QString> m_zone;
  Instant m_clock;
};

}  // namespace tuvo::calctest
