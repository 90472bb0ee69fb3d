/*
 * Decides from plain values whether the editor area shows the sync status and which label a pane
 * drop gets.
 */
#include "ui/home/pane_rules.h"

namespace tuvo {

bool inlineStatusShown(bool noteShown, bool folderPageShown, double width, bool notesListHidden, int linkedImages) {
  if (!noteShown || folderPageShown) return false;
  const double room = notesListHidden ? width - 32 : width;
  // At width 590 without linked images, a hidden notes list leaves 558, below 560, so the status
  // shows; with the list visible it does not.
  return room < (linkedImages > 0 ? 685 : 560);
}

QString paneDropLabel(const PaneDrop &drop) {
  switch (drop.action) {
    case PaneDropAction::replace: return QStringLiteral("Open here");
    case PaneDropAction::swap: return QStringLiteral("Swap places");
    case PaneDropAction::insert:
      // Any zone other than left reads as right here, the centre included.
      return drop.zone == PaneDropZone::left ? QStringLiteral("Open on the left") : QStringLiteral("Open on the right");
    case PaneDropAction::move:
      switch (drop.zone) {
        case PaneDropZone::left: return QStringLiteral("Move to the left");
        case PaneDropZone::center: return QStringLiteral("Move here");
        case PaneDropZone::right: return QStringLiteral("Move to the right");
      }
  }
  return {};
}

}  // namespace tuvo
