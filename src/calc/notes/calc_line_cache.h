#pragma once

#include "calc/notes/calc_line_outcome.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>

namespace tuvo {

struct CachedLine {
  LineRecorder recorder;
  Cover cover = Cover::None;
  std::optional<LineOutcome> outcome;
  int generation = 0;
};
using CachedLinePtr = std::shared_ptr<CachedLine>;

struct LineSplit {
  int generation = 0;
  QStringList lines;
  QList<CachedLinePtr> cached;
};

// Remembers every evaluated line with what it read from and wrote to the sheet, and hands
// the outcome back when the same text with the same cover meets a sheet on which those
// reads still give the same answers (replaying its writes instead of evaluating it).
class CalcLineCache {
public:
  using EvaluateLine = std::function<std::optional<LineOutcome>(int line, const QString &text, Cover cover)>;
  // Evaluates a kept tree again; nothing when it does not give a result that way.
  using ResumeLine = std::function<std::optional<LineOutcome>(int line, const ParsedLine &parsed)>;

  [[nodiscard]] LineSplit split(const QString &text);
  // A line whose reads changed only after its tree was made is resumed there when `resume`
  // is given; otherwise it is evaluated from its text. The outcome (null: none) is the one the
  // cache holds, read in place rather than copied for every line of a long note: it stays
  // until the cache is used again, and its result's line is the one it was made on.
  [[nodiscard]] const LineOutcome *outcome(LineSplit &split, int line, Cover cover, CalcSheet &sheet,
                                                   const EvaluateLine &evaluate, const ResumeLine &resume = {});
  void remember(const LineSplit &split);

  [[nodiscard]] int entryCount() const { return m_entryCount; }
  // The last outcome came from a line that can give another answer at another time.
  [[nodiscard]] bool lastUncacheable() const { return m_lastUncacheable; }
  // Keeps at least this many entries, so that a long note's lines all stay.
  void reserveFor(int lines) { m_trimAbove = std::max(kTrimAbove, 2 * lines); }

  static constexpr int kPerText = 4;
  static constexpr int kRecentSplits = 4;
  static constexpr int kTrimAbove = 10000;
  static constexpr int kKeepAfterTrim = 5000;

private:
  [[nodiscard]] CachedLinePtr lookup(LineSplit &split, int line, Cover cover, CalcSheet &sheet,
                                     CachedLinePtr &tried);
  [[nodiscard]] std::shared_ptr<const ParsedLine> resumable(const LineSplit &split, int line, Cover cover,
                                                            const CachedLinePtr &tried, CalcSheet &sheet) const;
  [[nodiscard]] static bool holds(const LineRecorder &r, CalcSheet &sheet);
  // The entry that stands for this place when its reads hold (replayed), else null. `shared`:
  // the entry was found under its text, and may stand for other places too.
  [[nodiscard]] static CachedLinePtr validateAndReplay(const CachedLinePtr &entry, CalcSheet &sheet, bool shared);
  void trim();

  QHash<TextKey, QList<CachedLinePtr>> m_entriesByText;
  int m_entryCount = 0;
  QList<LineSplit> m_recentSplits;
  int m_generation = 0;
  int m_trimAbove = kTrimAbove;
  bool m_lastUncacheable = false;
  std::optional<LineOutcome> m_uncached;  // the last outcome that may not be kept
};

}  // namespace tuvo
