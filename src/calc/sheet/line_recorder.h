#pragma once

#include "calc/eval/calc_value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace tuvo {

struct ParsedLine;

// Stands for one set of variable names: a sheet takes a new token whenever a name comes or
// goes, so a sheet holding the token a line recorded has the names that line saw.
using NamesToken = std::shared_ptr<const char>;

// What one line read from and wrote to the sheet, so that a cached outcome can be
// checked against a later sheet and replayed.
struct LineRecorder {
  NamesToken namesBefore;
  NamesToken namesAfter;
  QHash<QString, bool> existence;
  QHash<QString, CalcValue> values;
  QHash<QString, std::optional<CalcValue>> writes;  // nothing = removed
  QHash<QString, bool> labelChecks;
  QHash<QString, bool> labelWrites;
  bool readsPrevious = false;
  std::optional<CalcValue> previous;
  bool readsTotal = false;
  std::optional<CalcValue> total;
  bool readsCount = false;
  int count = 0;
  bool uncacheable = false;
  // Where the line stood before its tree was evaluated, when the tree read what may change.
  std::shared_ptr<const ParsedLine> parsed;

  [[nodiscard]] bool usesRunningState() const { return readsPrevious || readsTotal || readsCount; }
};

}  // namespace tuvo
