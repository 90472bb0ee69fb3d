#pragma once

#include "calc/eval/calc_value.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tuvo {

// What one line read from and wrote to the sheet, so that a cached outcome can be
// checked against a later sheet and replayed.
struct LineRecorder {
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

  [[nodiscard]] bool usesRunningState() const { return readsPrevious || readsTotal || readsCount; }
};

}  // namespace tuvo
