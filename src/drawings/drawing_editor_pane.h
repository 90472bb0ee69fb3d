#pragma once

#include "drawings/drawing.h"
#include "settings/settings_enums.h"

#include <QString>

#include <functional>

namespace tuvo {

// What the workspace hands the pane of a drawing note; a new one replaces the old at every
// rebuild of the pane.
struct DrawingEditorPane {
  QString key;  // "drawing-" + the note id
  Drawing drawing;
  QString title;  // the note's body, shown as the drawing's title
  std::function<void(const Drawing &drawing)> onChanged;
  std::function<void(const QString &title)> onTitleChanged;
  QString subtitle;  // the host's line about the last edit
  bool readOnly = false;
  std::function<void()> onActivate;
  WritingFont writingFont = WritingFont::clean;
  QString noteId;
  bool active = false;  // always true in a collection, which shows a single pane
};

}  // namespace tuvo
