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
  QString noteId;
  Drawing drawing;
  QString body;  // the title line
  QString editedLabel;
  bool readOnly = false;
  bool active = false;  // always true in a collection, which shows a single pane
  WritingFont writingFont = WritingFont::clean;
  std::function<void(const Drawing &drawing)> onDrawingChanged;
  std::function<void(const QString &body)> onBodyChanged;
};

}  // namespace tuvo
