#pragma once

#include "ui/home/note_tab_layout.h"

namespace tuvo {

class HomeLibrary;
class HomeWorkspace;

// One item per workspace tab in tab order; a tab whose note or folder is gone has none.
[[nodiscard]] QList<NoteTabItem> noteTabItems(const HomeWorkspace &home, const HomeLibrary &library);

// The strip's inputs over the workspace's operations. Hints are the shortcut labels.
[[nodiscard]] NoteTabStripInputs noteTabStripInputs(HomeWorkspace &home, const HomeLibrary &library,
                                                    const QString &closeTabLabel = {},
                                                    const QString &newTabLabel = {});

// The strip shows while the notes list shows all notes, outside the Tasks destination, and
// there are two tabs or more.
[[nodiscard]] bool noteTabStripShown(const HomeWorkspace &home, qsizetype itemCount);

// Control-click on a note named in a path line opens it beside the active note; a plain
// click shows it in the active pane.
void openNotePathLink(HomeWorkspace &home, const QString &noteId, bool controlHeld);

}  // namespace tuvo
