/*
 * Turns a pointer position over a pane into a left, centre or right zone, and remembers the last
 * drop so that callers learn when it changes.
 */
#include "ui/home/workspace/pane_drop.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

QString paneDropZoneText(PaneDropZone zone) {
  switch (zone) {
    case PaneDropZone::left: return QStringLiteral("PaneDropZone.left");
    case PaneDropZone::center: return QStringLiteral("PaneDropZone.center");
    case PaneDropZone::right: return QStringLiteral("PaneDropZone.right");
  }
  return {};
}

QString paneDropActionText(PaneDropAction action) {
  switch (action) {
    case PaneDropAction::replace: return QStringLiteral("PaneDropAction.replace");
    case PaneDropAction::swap: return QStringLiteral("PaneDropAction.swap");
    case PaneDropAction::insert: return QStringLiteral("PaneDropAction.insert");
    case PaneDropAction::move: return QStringLiteral("PaneDropAction.move");
  }
  return {};
}

std::optional<PaneDropZone> dropZoneAt(double width, double x) {
  if (!std::isfinite(width) || width <= 0 || !std::isfinite(x)) return std::nullopt;
  // A pane 400 wide gets edge bands of 120; at 1000 the cap gives 180 instead of 300. A band is at
  // most 30% of the width, so a centre always remains.
  const double band = std::min(kDropEdgeFraction * width, kDropEdgeMax);
  if (x < band) return PaneDropZone::left;
  if (x > width - band) return PaneDropZone::right;
  return PaneDropZone::center;
}

bool DropHover::update(double width, double x, const Ask &ask) {
  std::optional<PaneDrop> next;
  // With no zone or no callback, next stays empty, which takes down a drop that was showing and
  // returns true once.
  if (const auto zone = dropZoneAt(width, x); zone && ask) next = ask(*zone);
  if (next == m_shown) return false;
  m_shown = next;
  return true;
}

}  // namespace tuvo
