#pragma once

#include "ui/home/workspace/pane_drop.h"

#include <QString>

namespace tuvo {

inline constexpr double kWideWindowWidth = 720;

// The window is wide from 720 logical pixels on: the notes list then stands beside the page.
[[nodiscard]] constexpr bool isWideWindow(double width) { return width >= kWideWindowWidth; }

// Whether the editor area carries the sync status itself: a narrow area (less 32 while the
// notes list is hidden) below 560, or below 685 when the note holds linked images.
[[nodiscard]] bool inlineStatusShown(bool noteShown, bool folderPageShown, double width, bool notesListHidden,
                                     int linkedImages);

// The label of a drop's highlight ("Open here", "Move to the left", ...).
[[nodiscard]] QString paneDropLabel(const PaneDrop &drop);

}  // namespace tuvo
