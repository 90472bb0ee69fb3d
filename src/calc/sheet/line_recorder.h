#pragma once

#include "calc/eval/calc_value.h"
#include "calc/text/text_key.h"

#include <QHash>
#include <QString>

#include <QList>

#include <memory>
#include <optional>
#include <utility>

namespace tuvo {

struct ParsedLine;

// Stands for one set of variable names: a sheet takes another token whenever a name comes or
// goes, so a sheet holding the token a line recorded has the names that line saw. A name added
// to a token gives the same token every time, so an evaluation that adds the names of the last
// one in the same order meets the tokens its lines recorded.
struct NamesNode;
using NamesToken = std::shared_ptr<const NamesNode>;

// What one line read from and wrote to the sheet, so that a cached outcome can be
// checked against a later sheet and replayed.
struct LineRecorder {
  NamesToken namesBefore;
  NamesToken namesAfter;
  QHash<TextKey, bool> existence;
  QHash<TextKey, CalcValue> values;
  QHash<TextKey, std::optional<CalcValue>> writes;  // nothing = removed
  QHash<TextKey, bool> labelChecks;
  QHash<TextKey, bool> labelWrites;
  bool readsPrevious = false;
  std::optional<CalcValue> previous;
  bool readsTotal = false;
  std::optional<CalcValue> total;
  bool readsCount = false;
  int count = 0;
  bool uncacheable = false;
  // Where the line stood before its tree was evaluated, when the tree read what may change.
  std::shared_ptr<const ParsedLine> parsed;

  // The maps above as lists, made once the line is recorded: every later evaluation checks and
  // replays these, and walking a hash visits each of its buckets, however few names it holds.
  struct Flat {
    QList<std::pair<QString, bool>> existence;
    QList<std::pair<QString, CalcValue>> values;
    QList<std::pair<QString, bool>> labelChecks;
    QList<std::pair<QString, std::optional<CalcValue>>> writes;
    QList<std::pair<QString, bool>> labelWrites;
  };
  Flat flat;
  void flatten();

  [[nodiscard]] bool usesRunningState() const { return readsPrevious || readsTotal || readsCount; }
};

}  // namespace tuvo
