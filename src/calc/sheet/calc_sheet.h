#pragma once

#include "calc/eval/calc_node.h"
#include "calc/sheet/line_recorder.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

struct CalcNote {
  QString text;
  bool leftOut = false;
};

struct SheetEntry {
  int line = 0;
  CalcValue value;
  std::optional<QString> name;
  bool loose = false;
  bool counted = true;
  bool added = true;
  std::optional<CalcNote> note;
  Dimension dimension;  // of a quantity's unit, kept: the totals compare it often
  qsizetype index = 0;  // in the sheet's entries
  quint64 owner = 0;    // the sheet that may change it; copies share the others
};
using SheetEntryPtr = std::shared_ptr<SheetEntry>;

struct LineAnalysis {
  std::optional<CalcValue> amount;
  std::optional<QString> name;
  bool replaces = false;
  QList<std::pair<QString, QString>> roles;  // name → "base" | "rate" | "count", in order
  QStringList restates;
  QStringList factors;
  std::optional<QString> note;
};

// One evaluation's variables, labels and running total: which lines count, in one unit,
// and why the others were left out.
class CalcSheet {
public:
  CalcSheet();
  [[nodiscard]] bool hasVariable(const QString &name);
  [[nodiscard]] std::optional<CalcValue> variable(const QString &name);
  void setVariable(const QString &name, const CalcValue &value);
  void removeVariable(const QString &name);
  void setLabel(const QString &name, bool on);
  [[nodiscard]] bool isLabel(const QString &name);
  [[nodiscard]] QString namesSignature();
  [[nodiscard]] const NamesToken &namesToken() const { return m_namesToken; }
  // After a replay of a line that saw the same names: its names are those it left.
  void adoptNamesToken(NamesToken token) { m_namesToken = std::move(token); }

  // A copy without a recorder. The two share their entries until either changes one (later
  // lines mark the entries they use), which then gets a copy of its own.
  [[nodiscard]] std::unique_ptr<CalcSheet> clone();
  [[nodiscard]] qsizetype size() const { return m_entries.size() + m_variables.size(); }
  // Nothing read or written yet that a later line could see: no amounts, names, labels or
  // previous line.
  [[nodiscard]] bool pristine() const {
    return m_entries.isEmpty() && m_variables.isEmpty() && m_labels.isEmpty() && !m_previous && m_notes.isEmpty() &&
           m_byName.isEmpty();
  }

  void addLine(int line, const CalcValue &value, const LineAnalysis &analysis, bool salvaged);
  [[nodiscard]] QList<SheetEntryPtr> entriesFor(const QString &name) const;

  [[nodiscard]] std::optional<CalcValue> total();
  [[nodiscard]] std::optional<CalcValue> previous();
  [[nodiscard]] int count();
  [[nodiscard]] std::optional<CalcValue> average();
  [[nodiscard]] bool hasExcluded();
  [[nodiscard]] QList<SheetEntryPtr> totalEntries();
  [[nodiscard]] QMap<int, CalcNote> notes();

  // Present values without reporting to a recorder, for the cache's validation.
  [[nodiscard]] std::optional<CalcValue> peekTotal();
  [[nodiscard]] std::optional<CalcValue> peekPrevious() const { return m_previous; }
  [[nodiscard]] int peekCount();

  void setRecorder(LineRecorder *recorder) { m_recorder = recorder; }
  [[nodiscard]] LineRecorder *recorder() const { return m_recorder; }
  void makeUncacheable() {
    if (m_recorder) m_recorder->uncacheable = true;
  }

private:
  void addToTotals(const SheetEntryPtr &entry);
  [[nodiscard]] SheetEntryPtr own(SheetEntryPtr entry);
  [[nodiscard]] SheetEntryPtr current(SheetEntryPtr entry) const;
  void rebuildTotals();
  void rebuildIfDirty();

  QHash<TextKey, CalcValue> m_variables;
  std::optional<CalcValue> m_previous;
  QList<SheetEntryPtr> m_entries;
  QHash<TextKey, QList<SheetEntryPtr>> m_byName;
  QMap<int, CalcNote> m_notes;
  // The running sums over the counted entries, in their order.
  struct Fold {
    std::optional<Quantity> quantityTotal;
    Dimension quantityDimension;
    int quantityCount = 0;
    std::optional<CalcValue> plainTotal;
    int plainCount = 0;
    std::optional<CalcValue> joiningTotal;
    int joiningCount = 0;
  };
  static constexpr qsizetype kFoldStride = 32;
  void markDirty(const SheetEntry &from);
  void keepFoldMark(qsizetype index);

  Fold m_fold;
  // m_foldMarks[k]: the fold before entry k × kFoldStride, under the base entry m_foldBase;
  // a total that changes at one entry is summed again from the mark before it.
  QList<Fold> m_foldMarks;
  qsizetype m_foldBase = -1;
  quint64 m_id = 0;
  // Entries this sheet copied before changing them, by the entry the lists of names still hold
  // (kept alive with its copy, so that no new entry takes its address).
  QHash<const SheetEntry *, std::pair<SheetEntryPtr, SheetEntryPtr>> m_owned;
  bool m_dirty = false;
  qsizetype m_dirtyFrom = 0;
  QSet<TextKey> m_labels;
  std::optional<QString> m_namesSignature = QString();
  NamesToken m_namesToken;
  LineRecorder *m_recorder = nullptr;
};

using VariableProbe = std::function<bool(const QString &)>;
using EntriesProbe = std::function<QList<SheetEntryPtr>(const QString &)>;

// What a line means for the total (tree may be null for lines without one).
[[nodiscard]] LineAnalysis analyseLine(const CalcNodePtr &tree, const CalcValue &value,
                                       const VariableProbe &hasVariable, const EntriesProbe &entriesFor,
                                       bool usesRunningState);

}  // namespace tuvo
