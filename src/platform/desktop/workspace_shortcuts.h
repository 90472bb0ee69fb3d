#pragma once

#include "platform/desktop/key_combo.h"

#include <QList>

#include <array>
#include <functional>

namespace tuvo {

class ShortcutSettings;

// What the workspace hands its shortcut layer. An empty callback means the workspace has no
// such operation: its binding adds no entry. The callbacks that answer a bool say whether
// they handled the key; when they did not, the key goes on to whoever wants it next.
struct WorkspaceShortcutActions {
  using Action = std::function<void()>;
  using KeyAction = std::function<bool()>;

  Action newNote;
  KeyAction ctrlReturn;
  Action findNotes;
  Action findInNote;
  Action newTask;
  Action newDrawing;
  Action showNotes;
  Action showTasks;
  Action showDrawings;
  Action showShared;
  bool hasTasks = false;   // the Tasks destination exists
  bool hasShared = false;  // the Shared destination exists
  Action showArchive;
  Action newNoteInNewTab;
  Action nextTab;
  Action previousTab;
  Action splitEditor;
  Action closeTab;
  Action reopenTab;
  Action goBack;
  Action goForward;
  std::array<Action, 3> focusPane;
  Action openSettings;
  Action zoomIn;
  Action zoomOut;
  Action resetZoom;
  Action insertImage;
  Action recordVoiceNote;
  Action toggleSidebar;
  Action toggleHiddenFolder;
  Action toggleResults;
  Action toggleAlwaysOnTop;
  Action deleteNote;
  // The delete key was taken by the focused field as its own (a cut of the selection).
  Action deleteKeyTaken;
  Action toggleTuvoAi;
  // The panel's key is held from anywhere only while the tray icon shows; in the window it
  // opens the panel rather than typing a blank.
  Action openMenuBarPanel;

  // Bare keys, only when no text field or other control wants them.
  KeyAction arrowLeft;
  KeyAction arrowRight;
  KeyAction escapeOrReturn;
};

struct WorkspaceShortcut {
  KeyCombo combo;
  WorkspaceShortcutActions::KeyAction run;
};

// The in-window bindings in their order of precedence: on a combination bound twice only the
// earlier entry ever runs.
[[nodiscard]] QList<WorkspaceShortcut> workspaceShortcuts(const WorkspaceShortcutActions &actions,
                                                          const ShortcutSettings &settings);

// "New Note", or "New Note  Ctrl + N" with the binding's label after two blanks.
[[nodiscard]] QString shortcutMenuLabel(const QString &thing, const std::optional<KeyCombo> &binding);

}  // namespace tuvo
