#pragma once

// One row of an acceptance table: an input and the text it shows ("" = no result).
// Rows marked as quirks keep a documented oddity of the calculator visible.

namespace tuvo::calctest {

enum class Mark { Plain, Quirk, Mended };

struct CorpusRow {
  const char16_t *input;
  const char16_t *expected;
  Mark mark = Mark::Plain;
};

}  // namespace tuvo::calctest
