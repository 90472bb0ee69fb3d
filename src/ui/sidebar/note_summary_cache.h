#pragma once

#include "model/note.h"
#include "ui/sidebar/note_row_texts.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace tuvo {

// The calculator a list evaluates previews with. Its identity is the cache key: the app root
// makes a new one when the calculator's settings change, and every summary goes stale then.
using PreviewCalculatorRef = std::shared_ptr<const PreviewCalculator>;

// Summaries per note object and calculator. Notes are immutable, so an edit is a new object
// and only that note is summarised again. A long note's checklist is counted on a worker, over
// the note object itself: until the figures come its summary keeps the note's last ones, and
// `counted` is told the note's id when they have come.
class NoteSummaryCache {
public:
  // Bodies this long or longer have their checklist counted on a worker.
  static constexpr qsizetype kCountOnWorkerFrom = 1 << 18;

  explicit NoteSummaryCache(std::function<void(const QString &noteId)> counted = {});

  [[nodiscard]] const NoteSummary &summaryOf(const Note &note, const PreviewCalculatorRef &calculator);
  // Drops the notes that left the list.
  void retainOnly(const QSet<QString> &noteIds);
  void clear() { m_entries.clear(); }

  [[nodiscard]] qsizetype size() const { return m_entries.size(); }
  // How many summaries were computed, for tests and benchmarks of reuse.
  [[nodiscard]] qint64 computations() const { return m_computations; }
  // Whether a worker still counts a note's checklist.
  [[nodiscard]] bool counting(const QString &noteId) const { return m_counting.contains(noteId); }

private:
  struct Entry {
    Note note;
    PreviewCalculatorRef calculator;  // held, so a freed context's address is never reused as a key
    NoteSummary summary;
    bool counted = true;  // the checklist figures are this note object's
  };
  // One count at a time per note: typing makes a new object every key, and the count that
  // ends goes on with the newest.
  void count(const Note &note);
  void takeCount(const Note &note, ChecklistCounts counts);

  QHash<QString, Entry> m_entries;
  QSet<QString> m_counting;
  std::function<void(const QString &)> m_counted;
  QObject m_workers;  // the watchers of the counts under way, gone with the cache
  qint64 m_computations = 0;
};

}  // namespace tuvo
