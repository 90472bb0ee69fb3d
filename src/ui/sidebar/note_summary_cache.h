#pragma once

#include "model/note.h"
#include "ui/sidebar/note_row_texts.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace tuvo {

// The calculator a list evaluates previews with. Its identity is the cache key: the app root
// makes a new one when the calculator's settings change, and every summary goes stale then.
using PreviewCalculatorRef = std::shared_ptr<const PreviewCalculator>;

// Summaries per note object and calculator. Notes are immutable, so an edit is a new object
// and only that note is summarised again.
class NoteSummaryCache {
public:
  [[nodiscard]] const NoteSummary &summaryOf(const Note &note, const PreviewCalculatorRef &calculator);
  // Drops the notes that left the list.
  void retainOnly(const QSet<QString> &noteIds);
  void clear() { m_entries.clear(); }

  [[nodiscard]] qsizetype size() const { return m_entries.size(); }
  // How many summaries were computed, for tests and benchmarks of reuse.
  [[nodiscard]] qint64 computations() const { return m_computations; }

private:
  struct Entry {
    Note note;
    PreviewCalculatorRef calculator;  // held, so a freed context's address is never reused as a key
    NoteSummary summary;
  };
  QHash<QString, Entry> m_entries;
  qint64 m_computations = 0;
};

}  // namespace tuvo
