/*
 * Keeps undo and redo as two stacks whose last elements are the next steps to use. record() merges
 * a typed step into the newest undo step when joins() allows it and appends it otherwise. undone()
 * and redone() move a step across and return a copy; changing the text is left to the caller.
 * Those moves and clear() set the sealed flag, so the next recorded step stays separate.
 */
#include "editor/note/edit_history.h"

namespace tuvo {
namespace {

bool isBlankChar(QChar c) { return c == u' ' || c == u'\t'; }

}  // namespace

bool EditHistory::joins(const HistoryStep &last, const HistoryStep &next) const {
  if (m_sealed || !last.typing || !next.typing) return false;
  // record() moves `at` forward on each merge, so the pause counts from the last key, not from the
  // group's start.
  if (next.at.micros() - last.at.micros() > kPauseMicros) return false;
  const bool lastInserts = last.removed.isEmpty() && !last.inserted.isEmpty();
  const bool nextInserts = next.removed.isEmpty() && !next.inserted.isEmpty();
  // Typed, not pasted: one character (or one surrogate pair) a step.
  if (next.inserted.size() > 2 || next.removed.size() > 2) return false;
  if (lastInserts && nextInserts) {
    if (next.start != last.start + last.inserted.size() || next.inserted.contains(u'\n') ||
        last.inserted.back() == u'\n')
      return false;
    // A word and the blanks after it: the first letter after a blank starts a new step.
    return !(isBlankChar(last.inserted.back()) && !isBlankChar(next.inserted.front()));
  }
  const bool lastDeletes = last.inserted.isEmpty() && !last.removed.isEmpty();
  const bool nextDeletes = next.inserted.isEmpty() && !next.removed.isEmpty();
  // Backspaces and forward deletes held down.
  return lastDeletes && nextDeletes &&
         (next.start + next.removed.size() == last.start || next.start == last.start) &&
         !next.removed.contains(u'\n');
}

void EditHistory::record(HistoryStep step) {
  m_redo.clear();
  if (!m_undo.isEmpty() && joins(m_undo.back(), step)) {
    HistoryStep &last = m_undo.back();
    if (step.removed.isEmpty()) {
      last.inserted += step.inserted;
    } else if (step.start < last.start) {
      // Backspacing "d" at 5 and then "c" at 4 leaves "cd" at 4.
      last.removed.prepend(step.removed);
      last.start = step.start;
    } else {
      last.removed += step.removed;
    }
    last.selectionAfter = step.selectionAfter;
    last.spansAfter = std::move(step.spansAfter);
    last.attachmentsAfter = std::move(step.attachmentsAfter);
    last.at = step.at;
    return;
  }
  // The seal is lifted only here, so later typing can join the new step.
  m_sealed = false;
  m_undo.append(std::move(step));
  if (m_undo.size() > kMaxSteps) m_undo.removeFirst();
}

void EditHistory::clear() {
  m_undo.clear();
  m_redo.clear();
  m_sealed = true;
}

HistoryStep EditHistory::undone() {
  // The list must not be empty, so check canUndo() first.
  HistoryStep step = m_undo.takeLast();
  m_redo.append(step);
  m_sealed = true;
  return step;
}

HistoryStep EditHistory::redone() {
  HistoryStep step = m_redo.takeLast();
  m_undo.append(step);
  m_sealed = true;
  return step;
}

}  // namespace tuvo
