// Any line through lexer, parser and evaluator: no crash, no hang, only CalcErrors.
#include "calc/eval/number_system.h"
#include "calc/testing/calc_harness.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const tuvo::calctest::CalcHarness kHarness;
  // A few lines deep is enough to reach variables and totals; longer inputs add nothing.
  if (size > 4096) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const auto outcome = kHarness.runNote(text);
  for (const auto &line : outcome.lines) {
    if (line.value) (void)tuvo::describeValue(*line.value, tuvo::DigitGrouping::indian);
  }
  (void)tuvo::tokenize(text);
  return 0;
}
