#include "ui/sidebar/note_summary_cache.h"

namespace tuvo {

const NoteSummary &NoteSummaryCache::summaryOf(const Note &note, const PreviewCalculatorRef &calculator) {
  auto it = m_entries.find(note->id);
  if (it != m_entries.end() && it->note.isSameObject(note) && it->calculator == calculator) return it->summary;
  ++m_computations;
  Entry entry{note, calculator, summarizeNote(note, calculator ? *calculator : PreviewCalculator{})};
  it = m_entries.insert(note->id, std::move(entry));
  return it->summary;
}

void NoteSummaryCache::retainOnly(const QSet<QString> &noteIds) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    it = noteIds.contains(it.key()) ? std::next(it) : m_entries.erase(it);
  }
}

}  // namespace tuvo
