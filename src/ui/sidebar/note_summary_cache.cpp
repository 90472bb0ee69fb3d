/*
 * Keeps one summary per note id and recomputes it when the note object or the calculator differs
 * from the entry's. A long body gets its preview at once while count runs on a worker; takeCount
 * then stores the figures back in the cache's own thread, or counts again if the note has changed
 * meanwhile.
 */
#include "ui/sidebar/note_summary_cache.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace tuvo {

NoteSummaryCache::NoteSummaryCache(std::function<void(const QString &noteId)> counted)
    : m_counted(std::move(counted)) {}

// The reference points into the hash, so a later summaryOf, retainOnly or clear can end its life.
const NoteSummary &NoteSummaryCache::summaryOf(const Note &note, const PreviewCalculatorRef &calculator) {
  auto it = m_entries.find(note->id);
  if (it != m_entries.end() && it->note.isSameObject(note) && it->calculator == calculator) return it->summary;
  ++m_computations;
  const bool onWorker = note->body.size() >= kCountOnWorkerFrom;
  Entry entry{note, calculator, summarizeNote(note, calculator ? *calculator : PreviewCalculator{}, !onWorker),
              !onWorker};
  if (onWorker && it != m_entries.end()) {
    entry.summary.doneCount = it->summary.doneCount;
    entry.summary.checklistCount = it->summary.checklistCount;
    // Only a new calculator for the same note object leaves the finished count valid.
    entry.counted = it->counted && it->note.isSameObject(note);
  }
  it = m_entries.insert(note->id, std::move(entry));
  if (!it->counted) count(note);
  return it->summary;
}

void NoteSummaryCache::count(const Note &note) {
  if (m_counting.contains(note->id)) return;
  m_counting.insert(note->id);
  auto *watcher = new QFutureWatcher<ChecklistCounts>(&m_workers);
  QObject::connect(watcher, &QFutureWatcherBase::finished, &m_workers, [this, watcher, note] {
    watcher->deleteLater();
    takeCount(note, watcher->result());
  });
  // Set after connecting, so an early finish is not missed.
  watcher->setFuture(QtConcurrent::run([note] { return countChecklistLines(note->body); }));
}

void NoteSummaryCache::takeCount(const Note &note, ChecklistCounts counts) {
  // Removed first, since count returns at once for an id still listed.
  m_counting.remove(note->id);
  const auto it = m_entries.find(note->id);
  if (it == m_entries.end() || it->counted) return;
  if (!it->note.isSameObject(note)) return count(it->note);
  it->summary.doneCount = counts.done;
  it->summary.checklistCount = counts.total;
  it->counted = true;
  if (m_counted) m_counted(note->id);
}

void NoteSummaryCache::retainOnly(const QSet<QString> &noteIds) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    it = noteIds.contains(it.key()) ? std::next(it) : m_entries.erase(it);
  }
}

}  // namespace tuvo
