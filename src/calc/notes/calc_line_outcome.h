#pragma once

#include "calc/eval/calc_node.h"
#include "calc/sheet/calc_sheet.h"
#include "settings/settings_enums.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

// The result of one line of a note.
struct CalcLineResult {
  int line = 0;
  CalcValue value;
  QString display;
  QString plain;
  DigitGrouping grouping = DigitGrouping::international;
  bool refersToTotal = false;
  std::optional<CalcNote> explanation;
  bool computed = false;

  // The value's description, then the explanation when there is one.
  [[nodiscard]] QString description() const;
};

// Where a line stands relative to a block that ends in a total line.
enum class Cover { None, Top, Inside };

// What evaluating one line yields inside the driver.
struct LineOutcome {
  CalcLineResult result;
  bool aggregateReference = false;
  CalcNodePtr tree;
  bool usesRunningState = false;
  bool salvaged = false;
};

// A line's evaluation as it stood with only its tree left to evaluate: what the line had
// read until then, and the expression and tree it had made of its text. While those reads
// still hold, the same text gives the same tree, and only the tree needs evaluating again.
struct ParsedLine {
  LineRecorder readsBefore;
  QString expression;
  CalcNodePtr tree;
};

struct CalcDocumentResult {
  QMap<int, CalcLineResult> lines;
  std::optional<CalcValue> total;
  std::function<QString()> totalExplanation;  // empty when the sheet has no total
  bool uncounted = false;
  DigitGrouping grouping = DigitGrouping::international;
};

}  // namespace tuvo
