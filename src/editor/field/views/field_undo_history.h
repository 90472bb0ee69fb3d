#pragma once

#include "editor/markdown/editing/editor_text_value.h"

#include <QList>

#include <optional>

namespace tuvo {

// The field's own undo history over the editing value: one entry per change of text, none
// while a composition is open, so an input method's steps undo as what it committed.
class FieldUndoHistory {
public:
  using Value = markdown::EditorTextValue;
  static constexpr qsizetype kMaxEntries = 200;

  void record(const Value &value);
  // The value to restore, or none at either end.
  [[nodiscard]] std::optional<Value> undo();
  [[nodiscard]] std::optional<Value> redo();
  [[nodiscard]] bool canUndo() const { return m_index > 0; }
  [[nodiscard]] bool canRedo() const { return m_index + 1 < m_entries.size(); }

  // Where the caret goes when `restored` replaces `current`: after the changed stretch,
  // never between the halves of a surrogate pair; the stored selection when only the
  // selection differs.
  [[nodiscard]] static markdown::EditorSelection caretAfterRestore(const Value &current, const Value &restored);

private:
  QList<Value> m_entries;
  qsizetype m_index = -1;
};

}  // namespace tuvo
