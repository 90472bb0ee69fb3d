/*
 * Evaluates a note line by line and builds its results, its total and the text that explains the
 * total. An evaluation runs as begin, advance until it answers true, then finish; the state in
 * between lives in a Run, and finish turns it into the reference for the next edit. Each line is
 * cleaned, tried as a whole and then cut down by CalcSalvage, while the line cache stands in front
 * of that work. After an edit, comparing lines and covers with the last finished evaluation
 * decides which checkpoint to start from and whether the end of the note can be skipped. The sheet
 * carries variables and entries from line to line, so lines must be taken in order.
 */
#include "calc/notes/calculator.h"

#include "calc/calc_words.h"
#include "calc/eval/calc_parser.h"
#include "calc/eval/number_system.h"
#include "calc/eval/result_format.h"
#include "calc/notes/calc_salvage.h"
#include "calc/text/calc_number_words.h"
#include "core/regex/regex.h"
#include "core/text/number_text.h"

#include <QSet>

#include <limits>

namespace tuvo {
namespace {

// Accepts the word alone or with a target unit and an equals sign at either end, such as "= total
// in EUR" or "sum =". Anything longer than 24 characters is refused before the pattern is tried.
bool isTotalLine(QStringView trimmed) {
  static const Regex re(uR"(^=?\s*(?:total|sum)(?:\s+(?:in|to|as|into)\s+\S+)?\s*=?$)", Regex::CaseInsensitive);
  if (trimmed.size() > 24) return false;
  // Most lines start with neither word: they need no match.
  qsizetype k = trimmed.startsWith(u'=') ? 1 : 0;
  while (k < trimmed.size() && trimmed[k].isSpace()) ++k;
  // A lone "=" or an empty line ends here, which also keeps the index below within the text.
  if (k == trimmed.size()) return false;
  const char16_t first = trimmed[k].toCaseFolded().unicode();
  if (first != u't' && first != u's') return false;
  // The word alone, a ledger's every twentieth line, needs no match either.
  if (k == 0 && (trimmed.compare(u"total", Qt::CaseInsensitive) == 0 || trimmed.compare(u"sum", Qt::CaseInsensitive) == 0))
    return true;
  return re.test(trimmed);
}

// The lines a split takes over from the last one share their text, so most compare at once.
bool sameText(const QString &a, const QString &b) {
  // Equal data pointers mean that both strings share one buffer, so the characters are compared
  // only when the buffers differ.
  return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Turns "1.25000000" into "1.25" and "3.00000000" into "3". The test for a point matters: without
// it "100" would lose its zeros and become "1".
QString trimZeros(QString s) {
  static const Regex re(uR"(\.?0+$)");
  if (s.contains(u'.')) s = re.replace(s, QString());
  return s;
}

// Both flags only ever go from false to true, so the caller must start them at false; a null child
// is passed over.
void scanNames(const CalcNode &node, bool &reads, bool &assigns) {
  reads = reads || node.is(CalcNode::Kind::Name);
  assigns = assigns || node.is(CalcNode::Kind::Assign);
  for (const CalcNodePtr &child : node.children)
    if (child) scanNames(*child, reads, assigns);
}

// The tree reads names (variables, the running total, prev) and sets none: evaluated again
// on another sheet, it changes nothing there.
bool readsWithoutAssigning(const CalcNode &tree) {
  bool reads = false;
  bool assigns = false;
  scanNames(tree, reads, assigns);
  return reads && !assigns;
}

// The list holds at most the first 20 items while count is the full number: with 23 entries the
// text ends in "and 3 more".
QString moreItems(QStringList items, qsizetype count) {
  if (count > 20) items.append(u"and "_qs + QString::number(count - 20) + u" more"_qs);
  return items.join(u", "_qs);
}

}  // namespace

QString CalcLineResult::description() const {
  QString text = describeValue(value, grouping);
  if (explanation) text += u'\n' + explanation->text;
  return text;
}

QList<CalcToken> significantTokens(QStringView text) {
  QList<CalcToken> out;
  for (CalcToken &t : tokenize(text))
    if (t.type != TokenType::Whitespace && t.type != TokenType::Comment && t.type != TokenType::Eof)
      out.append(std::move(t));
  return out;
}

// Tells the "x" of "5 x 3" from a variable of that name by what follows it: a number, a currency
// sign or an opening parenthesis. An index that is negative or at the last token gives false,
// since there is no next token to look at.
bool startsTimesX(const QList<CalcToken> &tokens, qsizetype k) {
  if (k < 0 || k + 1 >= tokens.size()) return false;
  const CalcToken &t = tokens[k];
  const TokenType next = tokens[k + 1].type;
  return t.type == TokenType::Identifier && t.text.toLower() == u"x" &&
         (next == TokenType::Number || next == TokenType::CurrencySymbol || next == TokenType::LParen);
}

bool isArithmeticTail(const QList<CalcToken> &tokens, qsizetype from,
                      const std::function<bool(const QString &)> &isVariable) {
  static const QSet<TextKey> ops = {u"+"_qs, u"-"_qs, u"*"_qs, u"/"_qs, u"^"_qs, u"×"_qs, u"÷"_qs, u"−"_qs};
  for (qsizetype k = from; k < tokens.size(); ++k) {
    const CalcToken &t = tokens[k];
    // An operator in first place may be a sign, so "-5" is no arithmetic while "-5 + 2" is. A
    // variable or a times-x counts in first place too.
    if (k > from && t.type == TokenType::Operator && ops.contains(t.text)) return true;
    if (t.type == TokenType::Identifier && isVariable(t.text)) return true;
    if (startsTimesX(tokens, k)) return true;
  }
  return false;
}

// One step up the note: line j's cover, given whether a total line waits below it before a
// blank one; returns that for the line above.
static bool coverLine(const QStringList &lines, qsizetype j, QStringView trimmed, bool below, QList<Cover> &covers) {
  if (trimmed.isEmpty()) return false;
  if (below) covers[j] = (j <= 1 || QStringView(lines[j - 1]).trimmed().isEmpty()) ? Cover::Top : Cover::Inside;
  return below || isTotalLine(trimmed);
}

// Goes from the bottom up, since a cover depends on what stands below. For "Lunch", "Coffee 3",
// "Tea 2", "total" the covers are Top, Top, Inside, None.
QList<Cover> lineCovers(const QStringList &lines) {
  QList<Cover> covers(lines.size(), Cover::None);
  bool below = false;
  for (qsizetype j = lines.size() - 1; j >= 0; --j)
    below = coverLine(lines, j, QStringView(lines[j]).trimmed(), below, covers);
  return covers;
}

QList<Cover> lineCoversAfterEdit(const QStringList &lines, const QStringList &before, const QList<Cover> &coversBefore) {
  const qsizetype n = lines.size();
  const qsizetype m = before.size();
  // Covers that don't match the old lines one to one can't be reused, so everything is worked out
  // again.
  if (m == 0 || coversBefore.size() != m) return lineCovers(lines);
  const auto same = sameText;
  const qsizetype common = std::min(n, m);
  qsizetype prefix = 0;
  while (prefix < common && same(lines[prefix], before[prefix])) ++prefix;
  // The suffix may not reach into the prefix, or a repeated line would be counted twice. Going
  // from "a, a" to "a, a, a" gives a prefix of 2 and a suffix of 0.
  qsizetype suffix = 0;
  while (suffix < common - prefix && same(lines[n - 1 - suffix], before[m - 1 - suffix])) ++suffix;
  if (suffix == 0) return lineCovers(lines);
  const auto blank = [&lines](qsizetype j) { return QStringView(lines[j]).trimmed().isEmpty(); };
  const qsizetype shift = m - n;  // a line of the suffix stood this much further down before
  const qsizetype first = n - suffix;
  // The suffix keeps its covers: what lies below it is the same. A cover tells whether a total
  // line waits below before a blank one; only Top against Inside reads the line above, which
  // is new for the first line of the suffix, and the place, for the first lines of the note.
  QList<Cover> covers(n, Cover::None);
  // Index first + shift is m - suffix, the place where the same run of lines began before the
  // edit.
  std::copy(coversBefore.cbegin() + first + shift, coversBefore.cend(), covers.begin() + first);
  const auto placed = [&](qsizetype j) {
    if (covers[j] != Cover::None) covers[j] = (j <= 1 || blank(j - 1)) ? Cover::Top : Cover::Inside;
  };
  placed(first);
  for (qsizetype j = first + 1; j < n && (j <= 2 || j + shift <= 2); ++j) placed(j);
  // Above it, what the first line of the suffix leaves for the lines above.
  const QStringView firstTrimmed = QStringView(lines[first]).trimmed();
  // A line that isn't blank has a cover exactly when a total waits below it, so its old cover
  // stands in for walking the suffix again.
  bool below = !firstTrimmed.isEmpty() && (isTotalLine(firstTrimmed) || coversBefore[first + shift] != Cover::None);
  for (qsizetype j = first - 1; j >= 0; --j) {
    const QStringView trimmed = QStringView(lines[j]).trimmed();
    if (j < prefix) {
      // A line the edit left, reached in the state it was reached in before: it and every line
      // above it keep their covers.
      if (trimmed.isEmpty() || below == (coversBefore[j] != Cover::None)) {
        // Their places and the lines above them are unchanged as well, so Top and Inside still
        // hold.
        std::copy(coversBefore.cbegin(), coversBefore.cbegin() + j + 1, covers.begin());
        break;
      }
    }
    below = coverLine(lines, j, trimmed, below, covers);
  }
  return covers;
}

// An empty rates date is stored as none, so that the explanation of a total doesn't print an empty
// date.
Calculator::Calculator(DigitGrouping grouping, CalcClock clock, std::optional<QString> ratesDate,
                       const CurrencyRates &rates, std::optional<QString> timeZone)
    : m_grouping(grouping), m_clock(std::move(clock)),
      m_ratesDate(ratesDate && !ratesDate->isEmpty() ? ratesDate : std::nullopt), m_timeZone(std::move(timeZone)),
      m_catalogue(buildUnitTable(rates)) {}

// Takes over the finished unit table instead of building it from rates again. The line cache, the
// checkpoints and the last lines are not taken over, so the first evaluation of a sibling starts
// from the top.
Calculator::Calculator(SiblingOf of)
    : m_grouping(of.source.m_grouping), m_clock(of.clock ? std::move(of.clock) : of.source.m_clock),
      m_ratesDate(of.source.m_ratesDate),
      m_timeZone(of.source.m_timeZone), m_catalogue(of.source.m_catalogue), m_seed(of.source.m_seed) {}

// Uses new because the constructor is private and make_unique could not call it. The empty clock
// makes the constructor take the source's.
std::unique_ptr<Calculator> Calculator::sibling() const { return std::unique_ptr<Calculator>(new Calculator(SiblingOf{*this, {}})); }

std::unique_ptr<Calculator> Calculator::sibling(CalcClock clock) const {
  return std::unique_ptr<Calculator>(new Calculator(SiblingOf{*this, std::move(clock)}));
}

// Made on first use and then kept, so a note that never gets this far doesn't pay for it.
const TimeZoneResolver &Calculator::resolver() {
  if (!m_resolver) m_resolver = std::make_unique<TimeZoneResolver>(m_clock, m_timeZone);
  return *m_resolver;
}

const CalcRewriter &Calculator::rewriter() {
  if (!m_rewriter) m_rewriter = std::make_unique<CalcRewriter>(m_catalogue, m_clock, m_timeZone);
  return *m_rewriter;
}

// Needs m_sheet, which is set only while advance runs. The answer depends on the lines gone
// through so far: a name set further down is no variable yet.
bool Calculator::isVariable(const QString &name) {
  return !calcwords::isTypographicName(name.toLower()) && m_sheet->hasVariable(name);
}

int Calculator::firstChange(const LineSplit &split, const QList<Cover> &covers) const {
  const qsizetype common = std::min(split.lines.size(), m_lastLines.size());
  int j = 0;
  while (j < common && covers[j] == m_lastCovers[j] && sameText(split.lines[j], m_lastLines[j])) ++j;
  return std::min(j, m_lastSteady);
}

// Everything one evaluation builds up. It stays apart from the m_last members until finish, so an
// evaluation dropped halfway leaves the reference for the next one as it was.
struct Calculator::Run {
  LineSplit split;
  QList<Cover> covers;
  int changed = 0;
  // From this line on the lines and their covers are those of the last evaluation, which
  // stood `shift` lines further down there.
  int sameFrom = std::numeric_limits<int>::max();
  qsizetype shift = 0;
  int quietFrom = -1;  // as Calculator::m_lastQuietFrom, for this evaluation so far
  // Shared because the explanation of the total, made on demand, still reads the sheet after the
  // run is gone.
  std::shared_ptr<CalcSheet> sheet;
  std::unique_ptr<CalcEvaluator> evaluator;
  QMap<int, CalcLineResult> results;
  int next = 0;
  // The first uncacheable line met so far, or the number of lines if there is none.
  int steady = 0;
  bool along = false;
  int stride = 0;
  // Sheet sizes added up over the staged checkpoints, held against kCheckpointBudget.
  qsizetype kept = 0;
  std::vector<Checkpoint> staged;
};

// Defaulted here and not in the header because the unique_ptr to Run needs the complete type.
Calculator::~Calculator() = default;
Calculator::Calculator(Calculator &&) noexcept = default;

CalcDocumentResult Calculator::evaluate(const QString &text) {
  begin(text);
  (void)advance(std::numeric_limits<int>::max());
  return finish();
}

// Sets up a run without evaluating a line. It compares with the last finished evaluation, not with
// one that was dropped.
void Calculator::begin(const QString &text) {
  auto run = std::make_unique<Run>();
  run->split = m_cache.split(text);
  run->covers = lineCoversAfterEdit(run->split.lines, m_lastLines, m_lastCovers);
  m_cache.reserveFor(int(run->split.lines.size()));
  run->changed = firstChange(run->split, run->covers);
  if (m_lastQuietFrom >= 0) {
    const qsizetype n = run->split.lines.size();
    const qsizetype m = m_lastLines.size();
    qsizetype same = 0;
    // Counts equal lines from the end. With one line inserted at index 10 of a 100-line note, 90
    // lines match, so sameFrom is 11 and shift is -1.
    while (same < std::min(n, m) && run->covers[n - 1 - same] == m_lastCovers[m - 1 - same] &&
           sameText(run->split.lines[n - 1 - same], m_lastLines[m - 1 - same]))
      ++same;
    run->sameFrom = int(n - same);
    run->shift = m - n;
  }

  // Everything above the first changed line stands as it did: start from the sheet as it was
  // there when a checkpoint at or above it is kept, else from the top.
  std::erase_if(m_checkpoints, [&run](const Checkpoint &c) { return c.line > run->changed; });
  if (!m_checkpoints.empty()) {
    const Checkpoint &c = m_checkpoints.back();
    // The sheet is cloned because the run goes on changing it, while the checkpoint must serve
    // later edits too.
    run->sheet = c.sheet->clone();
    run->results = c.results;
    run->next = c.line;
  } else {
    run->sheet = std::make_shared<CalcSheet>();
  }
  // Only a run from the top leaves checkpoints along the note; one that starts at a checkpoint
  // adds just the one at the edit.
  run->along = run->next == 0;
  // A note of 10,000 lines gets a stride of 1250; one of 2000 lines would get 250 and is raised to
  // 512.
  run->stride = std::max<int>(512, int(run->split.lines.size() / kCheckpointsAlong));
  run->evaluator = std::make_unique<CalcEvaluator>(m_catalogue, *run->sheet, m_clock, m_timeZone);
  if (m_seed) run->evaluator->setRandomSeed(*m_seed);
  run->steady = int(run->split.lines.size());
  run->quietFrom = run->sheet->pristine() ? run->next : -1;
  // Counts the whole rest of the note for now; advance takes off what it skips.
  m_linesVisited = int(run->split.lines.size()) - run->next;
  m_run = std::move(run);
  ++m_runId;
}

// Needs a begin before it. Evaluates up to the given number of lines and answers true once the end
// of the note is reached; zero or a negative number evaluates nothing.
bool Calculator::advance(int lines) {
  Run &run = *m_run;
  m_sheet = run.sheet.get();
  m_evaluator = run.evaluator.get();
  CalcSheet &sheet = *run.sheet;
  // The sum is made in qsizetype, since evaluate passes the largest int and adding to that as an
  // int would overflow.
  const int end = int(std::min<qsizetype>(run.split.lines.size(), qsizetype(run.next) + std::max(lines, 0)));
  for (; run.next < end; ++run.next) {
    const int j = run.next;
    // This one can be kept at once, even if the run is dropped later: the lines above the change
    // are those of the last finished evaluation. When the run started from a checkpoint at this
    // very line there is nothing to add.
    if (j == run.changed && (m_checkpoints.empty() || m_checkpoints.back().line != j)) {
      std::erase_if(m_checkpoints, [](const Checkpoint &c) { return !c.alongTheNote; });
      m_checkpoints.push_back(Checkpoint{j, sheet.clone(), run.results, false});
    } else if (run.along && j > run.changed && j % run.stride == 0 && run.kept + sheet.size() <= kCheckpointBudget) {
      // Held back until the evaluation is finished: an unfinished one's text is no reference.
      run.kept += sheet.size();
      run.staged.push_back(Checkpoint{j, sheet.clone(), run.results, true});
    }
    // Three things must hold: the lines from here on are the old ones, their old place lay in the
    // quiet part, and the sheet is empty now. A variable set above would break the last, and a
    // line that gave nothing before might then give a result.
    if (j >= run.sameFrom && j + run.shift >= m_lastQuietFrom && sheet.pristine()) {
      // The rest of the note stands as it did when it gave nothing, and meets the same empty
      // sheet: it gives nothing again (a note without calculations costs its edited lines).
      if (run.quietFrom < 0) run.quietFrom = j;
      m_linesVisited -= int(run.split.lines.size()) - j;
      run.next = int(run.split.lines.size());
      break;
    }
    // The cache gets two ways to work a line out: from its text, or from a tree parsed earlier.
    const LineOutcome *outcome = m_cache.outcome(
        run.split, j, run.covers[j], sheet,
        [this](int line, const QString &raw, Cover c) {
          m_line = line;
          ++m_lineEvaluations;
          return oneLine(line, raw, c);
        },
        [this](int line, const ParsedLine &parsed) { return resumeParsed(line, parsed); });
    if (m_cache.lastUncacheable()) run.steady = std::min(run.steady, j);
    // A result, a dependence on the moment or anything left on the sheet ends the quiet stretch.
    // It starts again at j + 1, the first line known to meet an empty sheet.
    if (outcome || m_cache.lastUncacheable() || !sheet.pristine())
      run.quietFrom = -1;
    else if (run.quietFrom < 0)
      run.quietFrom = j + 1;
    // The first line is evaluated like the others, but its outcome is neither shown nor added to
    // the sheet.
    if (!outcome || j == 0) continue;
    // A kept outcome tells the line it was made on.
    run.results.insert(run.results.cend(), j, outcome->result)->line = j;
    // A line that only names an aggregate shows its result but is no entry, or its value would
    // stand on the sheet beside the amounts it was made from.
    if (outcome->aggregateReference) continue;
    const LineAnalysis analysis = analyseLine(
        outcome->tree, outcome->result.value, [&sheet](const QString &n) { return sheet.hasVariable(n); },
        [&sheet](const QString &n) { return sheet.entriesFor(n); }, outcome->usesRunningState);
    sheet.addLine(j, outcome->result.value, analysis, outcome->salvaged);
  }
  // The helpers that read these two work only during advance; between slices the pointers are
  // null.
  m_sheet = nullptr;
  m_evaluator = nullptr;
  return run.next >= run.split.lines.size();
}

int Calculator::linesDone() const { return m_run ? m_run->next : 0; }

// The reference points into the run, so finish or a new begin ends its use. Without a run it is a
// shared empty map.
const QMap<int, CalcLineResult> &Calculator::resultsSoFar() const {
  static const QMap<int, CalcLineResult> none;
  return m_run ? m_run->results : none;
}

// Ends the run and makes its lines, covers and checkpoints the reference for the next begin. It
// needs a run in progress.
CalcDocumentResult Calculator::finish() {
  const std::unique_ptr<Run> run = std::move(m_run);
  // A line above the start was steady (or it would have been the start).
  m_lastSteady = run->steady;
  // An evaluation finished before its last line can't vouch for the lines it didn't reach, so it
  // claims no quiet part.
  m_lastQuietFrom = run->next >= run->split.lines.size() ? run->quietFrom : -1;
  for (Checkpoint &c : run->staged) m_checkpoints.push_back(std::move(c));
  // The state below an uncacheable line may be different next time, so no checkpoint from there is
  // kept. Staged ones all lie below the changed line, which keeps the list in order by line.
  std::erase_if(m_checkpoints, [this](const Checkpoint &c) { return c.line > m_lastSteady; });
  m_lastLines = run->split.lines;
  m_lastCovers = run->covers;
  m_cache.remember(run->split);
  const std::shared_ptr<CalcSheet> sheet = run->sheet;
  QMap<int, CalcLineResult> results = std::move(run->results);

  CalcDocumentResult doc;
  doc.grouping = m_grouping;
  const QMap<int, CalcNote> notes = sheet->notes();
  const std::optional<CalcValue> total = sheet->total();
  if (total) {
    // Only a caller that asks pays for this text. The captured sheet pointer and the copied notes
    // keep it usable after later evaluations.
    doc.totalExplanation = [sheet, notes, grouping = m_grouping, date = m_ratesDate] {
      return totalExplanationText(*sheet, notes, grouping, date);
    };
  }
  for (auto it = notes.cbegin(); it != notes.cend(); ++it)
    if (auto r = results.find(it.key()); r != results.end()) r->explanation = it.value();
  doc.uncounted = sheet->hasExcluded();
  bool anyTotalLine = false;
  std::optional<CalcNote> totalNote;
  for (CalcLineResult &r : results) {
    if (!r.refersToTotal) continue;
    anyTotalLine = true;
    // Made once for all total lines: a result is a plain value that outlives the evaluation.
    if (doc.totalExplanation && !totalNote) totalNote = CalcNote{doc.totalExplanation(), doc.uncounted};
    r.explanation = totalNote;
  }
  doc.lines = results;
  // A note that shows its total in a line of its own gets no second one from the document.
  if (!anyTotalLine) doc.total = total;
  return doc;
}

// Tries the whole line first, then the salvage steps in turn, and the first that gives an outcome
// wins. Only the last step looks at the cover.
std::optional<LineOutcome> Calculator::oneLine(int line, const QString &text, Cover cover) {
  m_line = line;
  const auto prepared = prepare(text);
  if (!prepared) return std::nullopt;
  const QString expression = normalizeNumberWords(*prepared).value_or(*prepared);
  if (auto out = attempt(expression, true)) {
    flagLabel(expression);
    return out;
  }
  // A salvaged line is no parsed one.
  if (LineRecorder *recorder = m_sheet->recorder()) recorder->parsed.reset();
  CalcSalvage salvage(*this);
  if (auto out = salvage.assignment(expression)) return out;
  if (auto out = salvage.separator(expression)) return out;
  if (auto out = salvage.strayWords(expression, QString())) return out;
  return salvage.trailingAmount(expression, QString(), cover);
}

// Strips what is layout and not calculation, in a fixed order: "- = 5 + 3 =" loses its bullet,
// then the leading and the trailing equals sign, and leaves "5 + 3". Returns nothing for blank
// lines, comments and text that doesn't look like a calculation.
std::optional<QString> Calculator::prepare(const QString &text) {
  QString t = text.trimmed();
  if (t.isEmpty() || t.startsWith(u"//") || t.startsWith(u'#')) return std::nullopt;
  // A bullet marker ("- ", "* ") is part of the note's layout, not an operator: without
  // this "- 300 EUR" entered the total negated and "* 3 kg" squared the previous line.
  if (t.startsWith(u"- "_qs) || t.startsWith(u"* "_qs)) t = t.mid(2).trimmed();
  if (t.startsWith(u'=') && !t.startsWith(u"==")) t = t.mid(1).trimmed();
  if (t.endsWith(u'=') && !t.endsWith(u"==")) t = t.chopped(1).trimmed();
  if (t.isEmpty()) return std::nullopt;
  static const QString continuations = u"+*/^×÷"_qs;
  // A line that starts with an operator goes on from the previous value: "+ 5" becomes "prev + 5".
  // Minus is not in the list, so "-5" stays a negative number.
  if (t.size() >= 2 && continuations.contains(t[0])) {
    if (m_sheet->previous()) t = u"prev "_qs + t;
  }
  if (!looksLikeCalculation(t, [this](const QString &n) { return isVariable(n); })) return std::nullopt;
  return t;
}

CalcLineResult Calculator::makeResult(const CalcValue &value, bool computed, bool refersToTotal) const {
  CalcLineResult r;
  r.line = m_line;
  r.value = value;
  r.display = displayText(value, m_grouping);
  r.plain = plainText(value);
  r.grouping = m_grouping;
  r.refersToTotal = refersToTotal;
  r.computed = computed;
  return r;
}

// Catches CalcError only; any other exception goes on to the caller, and attempt turns it into no
// result.
std::optional<CalcValue> Calculator::evaluateText(const QString &text) {
  try {
    CalcParser parser(text, m_catalogue, [this](const QString &n) { return isVariable(n); });
    return m_evaluator->evaluate(parser.parseLine());
  } catch (const CalcError &) {
    return std::nullopt;
  }
}

std::optional<LineOutcome> Calculator::resumeParsed(int line, const ParsedLine &parsed) {
  m_line = line;
  std::optional<LineOutcome> out;
  try {
    out = outcomeOf(parsed.tree);
  } catch (...) {  // the whole line is tried again, salvage included
    return std::nullopt;
  }
  // The label is flagged after the parse, so it isn't part of the kept tree and has to be set
  // again here.
  flagLabel(parsed.expression);
  // Counted only on success: after a failure the line is evaluated from its text, and that is
  // counted there.
  ++m_lineEvaluations;
  ++m_treeEvaluations;
  return out;
}

// Must run before the tree is evaluated, while the recorder holds only what parsing did. "a * 2"
// is kept; "b = a * 2" sets a name and "3 + 4" reads none, so neither is.
void Calculator::keepParsed(const QString &expression, const CalcNodePtr &tree) {
  LineRecorder *recorder = m_sheet->recorder();
  if (!recorder || !tree || !recorder->writes.isEmpty() || !recorder->labelWrites.isEmpty() ||
      !readsWithoutAssigning(*tree))
    return;
  ParsedLine parsed{*recorder, expression, tree};
  parsed.readsBefore.flatten();
  recorder->parsed = std::make_shared<const ParsedLine>(std::move(parsed));
}

LineOutcome Calculator::outcomeOf(CalcNodePtr tree) {
  const CalcValue value = m_evaluator->evaluate(tree);
  // A date and time without a zone marks the line as one that must be worked out again each time.
  if (const auto *dt = value.get<DateTimeValue>(); dt && !dt->zone) m_sheet->makeUncacheable();
  LineOutcome out;
  // Both tests on the tree come before it is moved into the outcome.
  out.result = makeResult(value, isComputed(tree), isFreeWordIn(tree, true));
  out.aggregateReference = isFreeWordIn(tree, false);
  out.tree = std::move(tree);
  return out;
}

// The order decides: time zone questions first, then the rewriter, then the parser. Outcomes of
// the first two carry no tree. Salvage passes parts of a line, for which wholeLine stays false and
// no tree is kept.
std::optional<LineOutcome> Calculator::attempt(const QString &expression, bool wholeLine) {
  try {
    if (auto v = resolver().resolve(expression)) {
      m_sheet->makeUncacheable();
      LineOutcome out;
      out.result = makeResult(*v, !v->is<DateTimeValue>(), false);
      return out;
    }
    const auto evaluate = [this](const QString &t) { return evaluateText(t); };
    const auto uncacheable = [this] { m_sheet->makeUncacheable(); };
    if (auto v = rewriter().rewrite(expression, evaluate, uncacheable)) {
      LineOutcome out;
      out.result = makeResult(*v, true, false);
      return out;
    }
    CalcParser parser(expression, m_catalogue, [this](const QString &n) { return isVariable(n); });
    CalcNodePtr tree = parser.parseLine();
    if (wholeLine) keepParsed(expression, tree);
    return outcomeOf(std::move(tree));
  } catch (...) {  // every failure of one attempt only means "no result"
    return std::nullopt;
  }
}

// Looks through one unit conversion, so "total in EUR" counts like "total". A variable of that
// name takes precedence, and the word is then no longer free.
bool Calculator::isFreeWordIn(const CalcNodePtr &tree, bool totalsOnly) {
  CalcNodePtr e = tree;
  if (e && e->is(CalcNode::Kind::ToUnit)) e = e->a();
  if (!e || !e->is(CalcNode::Kind::Name)) return false;
  const QString lower = e->text.toLower();
  const bool word = totalsOnly ? calcwords::isTotalWord(lower) : calcwords::isAggregateWord(lower);
  return word && !isVariable(e->text);
}

// Tells a worked-out value from one that was merely typed. "5 kg", "-5", "x = 5" and a variable
// alone are not computed; "2 + 3" and an aggregate word are. A missing tree counts as computed.
bool Calculator::isComputed(const CalcNodePtr &tree) {
  if (!tree) return true;
  switch (tree->kind) {
  case CalcNode::Kind::Number:
    return false;
  case CalcNode::Kind::Name:
    return calcwords::isAggregateWord(tree->text.toLower());
  case CalcNode::Kind::Unit:
  case CalcNode::Kind::Percent:
  case CalcNode::Kind::Assign:
    return isComputed(tree->a());
  case CalcNode::Kind::Unary:
    return tree->text == u"not" ? true : isComputed(tree->a());
  default:
    return true;
  }
}

// Marks the name in a line like "Rent: 500" as a label. With "Rent: 500 + 20" the part after the
// colon is arithmetic and the name stays an ordinary variable.
void Calculator::flagLabel(const QString &expression) {
  if (!expression.contains(u':')) return;
  const QList<CalcToken> tokens = significantTokens(expression);
  if (tokens.size() < 3 || tokens[0].type != TokenType::Identifier || tokens[1].type != TokenType::Operator ||
      tokens[1].text != u":" || !calcwords::isAssignmentStart(tokens[0].text, tokens[1].text))
    return;
  if (isArithmeticTail(tokens.mid(2), 0, [this](const QString &n) { return m_sheet->hasVariable(n); })) return;
  m_sheet->setLabel(tokens[0].text, true);
}

QString totalExplanationText(CalcSheet &sheet, const QMap<int, CalcNote> &notes, DigitGrouping grouping,
                             const std::optional<QString> &ratesDate) {
  const QList<SheetEntryPtr> entries = sheet.totalEntries();
  const std::optional<CalcValue> total = sheet.peekTotal();
  // Null when there is no total or it is no quantity; the unit and the rates are then left out.
  const Quantity *totalQuantity = total ? total->get<Quantity>() : nullptr;
  QStringList head{QString::number(entries.size()) + (entries.size() == 1 ? u" amount"_qs : u" amounts"_qs)};
  if (totalQuantity) head.append(unitText(totalQuantity->unit));
  QStringList firstLine{head.join(u" · "_qs)};
  if (totalQuantity && totalQuantity->unit.isCurrency()) {
    QStringList units;
    QStringList conversions;
    const QString totalUnit = unitText(totalQuantity->unit);
    for (const SheetEntryPtr &e : entries) {
      const Quantity *q = e->value.get<Quantity>();
      if (!q) continue;
      const QString unit = unitText(q->unit);
      // Each foreign currency is listed once, however many entries use it.
      if (unit == totalUnit || units.contains(unit)) continue;
      units.append(unit);
      try {
        const CalcValue one = convertToUnit(Quantity{1, totalQuantity->unit, 0, 0}, q->unit);
        conversions.append(u"1 "_qs + totalUnit + u" = "_qs + trimZeros(numbertext::fixed(toNumber(one), 8)) + u' ' +
                           unit);
      } catch (const CalcError &) {
        // Takes back the unit whose conversion failed, so that units and conversions stay paired.
        units.removeLast();
      }
    }
    if (!conversions.isEmpty()) {
      QString rates = units.join(u", "_qs) + u" converted at "_qs + conversions.join(u", "_qs);
      if (ratesDate) rates += u" (rates of "_qs + *ratesDate + u')';
      firstLine.append(rates);
    }
  }
  QStringList items;
  for (qsizetype k = 0; k < entries.size() && k < 20; ++k) {
    const SheetEntry &e = *entries[k];
    // Lines count from 0 inside and from 1 for the reader.
    const QString who = e.name ? *e.name : u"line "_qs + QString::number(e.line + 1);
    items.append(who + u' ' + displayText(e.value, grouping));
  }
  QStringList lines{firstLine.join(u" · "_qs), moreItems(items, entries.size())};
  QStringList leftOut;
  qsizetype leftCount = 0;
  for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
    if (!it->leftOut) continue;
    // Goes on counting past 20 so that the text can say how many more there are.
    if (++leftCount > 20) continue;
    QString note = it->text;
    // 18 is the length of that prefix, which is cut because the joined line below already opens
    // with it.
    if (note.startsWith(u"Not in the total: "_qs)) note = note.mid(18);
    leftOut.append(u"line "_qs + QString::number(it.key() + 1) + u" ("_qs + note + u')');
  }
  if (leftCount > 0) lines.append(u"Not in the total: "_qs + moreItems(leftOut, leftCount));
  return lines.join(u'\n');
}

}  // namespace tuvo
