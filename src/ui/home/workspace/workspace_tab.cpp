/*
 * Looks up notes among a tab's panes, and keeps the weights and the active index in step when
 * panes change.
 */
#include "ui/home/workspace/workspace_tab.h"

#include <cmath>

namespace tuvo {

bool isValidWeight(double weight) { return std::isfinite(weight) && weight > 0; }

QStringList WorkspaceTab::noteIds() const {
  QStringList ids;
  for (const WorkspacePane &pane : panes) {
    if (!pane.noteId.isEmpty()) ids.append(pane.noteId);
  }
  return ids;
}

int WorkspaceTab::paneIndexOf(const QString &noteId) const {
  // An empty id means no note; without this check it would match the first empty pane.
  if (noteId.isEmpty()) return -1;
  for (int i = 0; i < panes.size(); ++i) {
    if (panes[i].noteId == noteId) return i;
  }
  return -1;
}

QString WorkspaceTab::activeNoteId() const {
  if (active >= 0 && active < panes.size() && !panes[active].noteId.isEmpty()) return panes[active].noteId;
  const QStringList ids = noteIds();
  return ids.isEmpty() ? QString() : ids.first();
}

void WorkspaceTab::removePane(int index) {
  if (index < 0 || index >= panes.size()) return;
  panes.removeAt(index);
  if (index < weights.size()) weights.removeAt(index);
  // The remaining panes share the width equally, so sizes set earlier are lost.
  equalizeWeights();
  if (index == active) {
    // The left neighbour takes over: removing active pane 2 activates 1. Removing pane 0 keeps
    // index 0, now the pane that followed.
    active = index > 0 ? index - 1 : 0;
  } else if (index < active) {
    --active;
  }
  if (active >= panes.size()) active = panes.isEmpty() ? 0 : int(panes.size()) - 1;
}

void WorkspaceTab::equalizeWeights() {
  weights = QList<double>(panes.size(), panes.isEmpty() ? 0.0 : 1.0 / double(panes.size()));
}

void WorkspaceTab::normalizeWeights() {
  if (weights.size() != panes.size()) {
    equalizeWeights();
    return;
  }
  double sum = 0;
  for (double w : weights) sum += w;
  // Written as a negation so that a NaN sum also falls back to equal shares.
  if (!(sum > 0) || !std::isfinite(sum)) {
    equalizeWeights();
    return;
  }
  for (double &w : weights) w /= sum;
}

}  // namespace tuvo
