// Any text through lexer, parser and evaluator, the number-word normalisation, the phrase
// rewriter, the whole-note driver with its cache and the line scanner: no crash, no hang.
#include "calc/eval/number_system.h"
#include "calc/notes/calc_line_scanner.h"
#include "calc/notes/calculator.h"
#include "calc/text/calc_number_words.h"
#include "testing/calc/calc_harness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const tuvo::calctest::CalcHarness kHarness;
  static tuvo::Calculator calculator = [] {
    tuvo::Calculator c(
        tuvo::DigitGrouping::international, [] { return tuvo::calctest::pinnedClock(); }, u"20 Dec 2025"_qs,
        tuvo::calctest::pinnedRates(), u"UTC"_qs);
    c.setRandomSeed(1);
    return c;
  }();
  // A few lines deep is enough to reach variables and totals; longer inputs add nothing.
  if (size > 4096) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const auto outcome = kHarness.runNote(text);
  for (const auto &line : outcome.lines) {
    if (line.value) (void)tuvo::describeValue(*line.value, tuvo::DigitGrouping::indian);
  }
  (void)tuvo::tokenize(text);
  (void)tuvo::normalizeNumberWords(text);
  (void)tuvo::matchesRewritePhrase(text);
  // Twice: the second evaluation goes through the cache that the first filled; the total
  // line below the text reaches covers, salvage of covered lines and the explanation.
  const QString note = text + u"\ntotal"_qs;
  for (int round = 0; round < 2; ++round) {
    const tuvo::CalcDocumentResult doc = calculator.evaluate(note);
    for (const auto &line : doc.lines) (void)line.description();
    if (doc.totalExplanation) (void)doc.totalExplanation();
  }
  // The scanner once whole, then incrementally against a one-character edit.
  static tuvo::CalcLineScanner scanner(calculator.catalogue());
  (void)scanner.scan(text);
  const QString edited = text.left(text.size() / 2) + u'x' + text.mid(text.size() / 2);
  const auto incremental = scanner.scan(edited);
  tuvo::CalcLineScanner fresh(calculator.catalogue());
  if (incremental != fresh.scan(edited)) std::abort();  // the incremental path must agree with a full scan
  return 0;
}
