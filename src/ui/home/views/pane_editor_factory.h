#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tuvo {

// What the panes area knows when it asks for the editor of a note.
struct PaneEditorInputs {
  QString noteId;
  bool active = false;
  bool wide = true;  // the layout flag handed down by the pane layout
  // Makes the pane active; empty for the single editor of a special collection.
  std::function<void()> activate;
};

// Makes and updates the editor widget a pane shows. The panes area keeps one widget per
// note while the note stays on screen and moves it between panes, so that a note's editor
// keeps its caret and scroll position when panes are reordered.
class PaneEditorFactory {
public:
  virtual ~PaneEditorFactory() = default;
  [[nodiscard]] virtual QWidget *createEditor(const PaneEditorInputs &inputs, QWidget *parent) = 0;
  // The pane was rebuilt (active flag, width or the note itself changed).
  virtual void updateEditor(QWidget *editor, const PaneEditorInputs &inputs) = 0;
  // Gives the editor the keyboard focus, ready to type.
  virtual void focusEditor(QWidget *editor) = 0;
  // Focuses the editor ready to type a new line (the title of a fresh note selected).
  virtual void prepareEditor(QWidget *editor) { focusEditor(editor); }
  // Takes the keyboard focus away from the editor without closing it.
  virtual void releaseEditor(QWidget *editor) = 0;
};

}  // namespace tuvo
