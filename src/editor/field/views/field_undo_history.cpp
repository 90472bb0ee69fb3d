/*
 * Keeps whole editing values in a list with an index on the current one; undo and redo move the
 * index, while recording cuts off what lies beyond it and appends.
 */
#include "editor/field/views/field_undo_history.h"

#include <algorithm>

namespace tuvo {

using markdown::EditorSelection;

void FieldUndoHistory::record(const Value &value) {
  if (!value.selection.isValid()) {
    return;
  }
  if (m_index >= 0) {
    const Value &last = m_entries[m_index];
    // Compared with the entry at the index, so recording the value that undo just restored changes
    // nothing and leaves the redo entries in place.
    if (value.hasComposing() || (value.text == last.text && value.composing == last.composing)) {
      return;
    }
  }
  m_entries.resize(m_index + 1);
  m_entries.append(value);
  if (m_entries.size() > kMaxEntries) {
    m_entries.removeFirst();
  }
  m_index = m_entries.size() - 1;
}

std::optional<FieldUndoHistory::Value> FieldUndoHistory::undo() {
  if (!canUndo()) {
    return std::nullopt;
  }
  return m_entries[--m_index];
}

std::optional<FieldUndoHistory::Value> FieldUndoHistory::redo() {
  if (!canRedo()) {
    return std::nullopt;
  }
  return m_entries[++m_index];
}

EditorSelection FieldUndoHistory::caretAfterRestore(const Value &current, const Value &restored) {
  const QString &v = current.text;
  const QString &r = restored.text;
  if (v == r) {
    return restored.selection;
  }
  if (v.size() == r.size() && current.selection.isValid()) {
    return current.selection;
  }
  const qsizetype shorter = std::min(v.size(), r.size());
  qsizetype p = 0;
  while (p < shorter && v.at(p) == r.at(p)) {
    ++p;
  }
  qsizetype s = 0;
  // The bound keeps prefix and suffix from overlapping: from "aaa" back to "aa" the prefix takes
  // 2, the suffix 0, and the caret lands at 2 instead of 0.
  while (s < shorter - p && v.at(v.size() - 1 - s) == r.at(r.size() - 1 - s)) {
    ++s;
  }
  qsizetype caret = r.size() - s;
  if (caret > 0 && caret < r.size() && r.at(caret).isLowSurrogate()) {
    ++caret;
  }
  return EditorSelection::caret(caret);
}

}  // namespace tuvo
