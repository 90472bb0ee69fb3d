#pragma once

#include "calc/notes/calc_line_cache.h"
#include "calc/notes/calc_line_outcome.h"
#include "calc/notes/calc_rewriter.h"
#include "calc/notes/time_zone_resolver.h"
#include "calc/text/calc_lexer.h"
#include "calc/units/unit_table.h"

#include <memory>
#include <optional>
#include <vector>

namespace tuvo {

// Turns the text of a note into its line results and total. One calculator serves one set
// of rates, grouping and time zone; it keeps a line cache so that an edit costs about as
// much as the lines it touches. Not re-entrant.
class Calculator {
public:
  Calculator(DigitGrouping grouping, CalcClock clock, std::optional<QString> ratesDate, const CurrencyRates &rates,
             std::optional<QString> timeZone);

  ~Calculator();
  Calculator(Calculator &&) noexcept;

  // A calculator of the same rates, grouping, clock and time zone with a cache of its own:
  // it can evaluate on another thread while this one serves its own callers.
  [[nodiscard]] std::unique_ptr<Calculator> sibling() const;
  // The same with a clock of its own, for a sibling that may outlive the source's clock.
  [[nodiscard]] std::unique_ptr<Calculator> sibling(CalcClock clock) const;
  // The time the calculator's clock tells now.
  [[nodiscard]] Instant now() const { return m_clock ? m_clock() : Instant(); }

  [[nodiscard]] CalcDocumentResult evaluate(const QString &text);
  // The same evaluation a slice of lines at a time: begin, advance until it answers true,
  // finish. A new begin drops an unfinished one.
  void begin(const QString &text);
  [[nodiscard]] bool advance(int lines);
  [[nodiscard]] CalcDocumentResult finish();
  [[nodiscard]] bool running() const { return m_run != nullptr; }
  // Tells whose evaluation is in progress when several callers share the calculator.
  [[nodiscard]] quint64 runId() const { return m_runId; }
  // Lines of the evaluation in progress gone through, and their results so far.
  [[nodiscard]] int linesDone() const;
  [[nodiscard]] const QMap<int, CalcLineResult> &resultsSoFar() const;
  [[nodiscard]] QMap<int, CalcLineResult> lineResults(const QString &text) { return evaluate(text).lines; }

  [[nodiscard]] const UnitTable &catalogue() const { return m_catalogue; }
  [[nodiscard]] DigitGrouping grouping() const { return m_grouping; }
  [[nodiscard]] const std::optional<QString> &ratesDate() const { return m_ratesDate; }
  [[nodiscard]] const std::optional<QString> &timeZone() const { return m_timeZone; }

  // How many lines were evaluated rather than taken from the cache (for tests and benchmarks).
  [[nodiscard]] int lineEvaluations() const { return m_lineEvaluations; }
  // How many of those only evaluated the tree kept from their text again.
  [[nodiscard]] int treeEvaluations() const { return m_treeEvaluations; }
  // How many lines the last evaluation went through, evaluated or not.
  [[nodiscard]] int linesVisited() const { return m_linesVisited; }
  // Repeatable random() draws for tests.
  void setRandomSeed(quint64 seed) { m_seed = seed; }

private:
  friend class CalcSalvage;
  struct SiblingOf {
    const Calculator &source;
    CalcClock clock;
  };
  explicit Calculator(SiblingOf of);

  [[nodiscard]] std::optional<LineOutcome> oneLine(int line, const QString &text, Cover cover);
  [[nodiscard]] std::optional<QString> prepare(const QString &text);
  // `wholeLine`: the expression is the line's own, whose parsed tree the cache may keep.
  [[nodiscard]] std::optional<LineOutcome> attempt(const QString &expression, bool wholeLine = false);
  [[nodiscard]] LineOutcome outcomeOf(CalcNodePtr tree);
  void keepParsed(const QString &expression, const CalcNodePtr &tree);
  [[nodiscard]] std::optional<LineOutcome> resumeParsed(int line, const ParsedLine &parsed);
  [[nodiscard]] std::optional<CalcValue> evaluateText(const QString &text);
  void flagLabel(const QString &expression);
  [[nodiscard]] CalcLineResult makeResult(const CalcValue &value, bool computed, bool refersToTotal) const;
  [[nodiscard]] bool isVariable(const QString &name);
  [[nodiscard]] bool isFreeWordIn(const CalcNodePtr &tree, bool totalsOnly);
  [[nodiscard]] static bool isComputed(const CalcNodePtr &tree);
  [[nodiscard]] const TimeZoneResolver &resolver();
  [[nodiscard]] const CalcRewriter &rewriter();

  // The sheet as it stood before one line of the last evaluation, and the results above it:
  // an edit below that line starts there instead of at the top.
  // Besides the one at the last edit, a first evaluation leaves a few along the note, so that
  // the first key in another line does not go through the note from the top either.
  struct Checkpoint {
    int line = 0;
    std::unique_ptr<CalcSheet> sheet;
    QMap<int, CalcLineResult> results;
    bool alongTheNote = false;
  };
  static constexpr int kCheckpointsAlong = 8;
  static constexpr qsizetype kCheckpointBudget = 100'000;  // sheet entries and names kept in those
  [[nodiscard]] int firstChange(const LineSplit &split, const QList<Cover> &covers) const;

  DigitGrouping m_grouping;
  CalcClock m_clock;
  std::optional<QString> m_ratesDate;
  std::optional<QString> m_timeZone;
  UnitTable m_catalogue;
  std::unique_ptr<TimeZoneResolver> m_resolver;
  std::unique_ptr<CalcRewriter> m_rewriter;
  CalcLineCache m_cache;
  std::optional<quint64> m_seed;
  int m_lineEvaluations = 0;
  int m_treeEvaluations = 0;
  int m_linesVisited = 0;
  struct Run;
  std::unique_ptr<Run> m_run;
  quint64 m_runId = 0;
  std::vector<Checkpoint> m_checkpoints;  // by line
  QStringList m_lastLines;
  QList<Cover> m_lastCovers;
  int m_lastSteady = 0;  // lines before the first that may answer differently at another time
  // From this line on the last evaluation's lines gave nothing and left the sheet as empty as
  // it was before them (-1: not so at the end).
  int m_lastQuietFrom = -1;

  // The evaluation in progress.
  CalcSheet *m_sheet = nullptr;
  CalcEvaluator *m_evaluator = nullptr;
  int m_line = 0;
};

// The explanation text of a total: counts, unit, rates used and the entries.
[[nodiscard]] QString totalExplanationText(CalcSheet &sheet, const QMap<int, CalcNote> &notes,
                                           DigitGrouping grouping, const std::optional<QString> &ratesDate);

// Which lines sit in a block that ends in a total line.
[[nodiscard]] QList<Cover> lineCovers(const QStringList &lines);
// The same for the lines after an edit, from the lines and covers before it: only the lines
// around the edit, up to the blank line above it, are gone through again.
[[nodiscard]] QList<Cover> lineCoversAfterEdit(const QStringList &lines, const QStringList &before,
                                               const QList<Cover> &coversBefore);

// Tokens other than blanks, comments and the end.
[[nodiscard]] QList<CalcToken> significantTokens(QStringView text);
// Some token after the first is + - * / ^ × ÷ −, names a variable, or starts a times-x.
[[nodiscard]] bool isArithmeticTail(const QList<CalcToken> &tokens, qsizetype from,
                                    const std::function<bool(const QString &)> &isVariable);
[[nodiscard]] bool startsTimesX(const QList<CalcToken> &tokens, qsizetype k);

}  // namespace tuvo
