/*
 * Keeps a multi-selection as an ordered list plus a set of the same ids: the list gives the
 * picking order, the set quick lookup. A third set, the base, holds what stood before the current
 * range, and rangeStep rebuilds list and set from it at each step, so a range can shrink as well
 * as grow. The public methods change state first and notify last; setAnchor changes state without
 * notifying.
 */
#include "ui/home/workspace_selection.h"

#include <algorithm>

namespace tuvo {

void WorkspaceSelection::add(const QString &id) {
  if (m_set.contains(id)) return;
  m_set.insert(id);
  m_selected << id;
}

void WorkspaceSelection::reset() {
  m_explicit = false;
  m_active = false;
  m_selected.clear();
  m_set.clear();
  m_base.clear();
  m_anchor.reset();
  m_last.reset();
}

void WorkspaceSelection::toggle(const QString &id, const std::optional<QString> &seed) {
  if (!m_active && seed) add(*seed);
  m_active = true;
  if (m_set.contains(id)) {
    m_set.remove(id);
    m_selected.removeOne(id);
  } else {
    add(id);
  }
  m_anchor = id;
  m_last = id;
  m_base = m_set;
  // Runs after the anchor is set, so emptying an implicit selection drops that anchor too, while
  // an explicit one stays on and keeps it.
  if (m_selected.isEmpty() && !m_explicit) reset();
  notifyChanged();
}

void WorkspaceSelection::rangeStep(const QStringList &list, const QString &target) {
  // The base keeps its picking order; the range follows the list's order.
  QStringList kept;
  for (const QString &id : std::as_const(m_selected)) {
    if (m_base.contains(id)) kept << id;
  }
  m_selected = kept;
  // List and set must name the same ids here, because add() skips what the set already holds.
  m_set = m_base;
  const qsizetype a = m_anchor ? list.indexOf(*m_anchor) : -1;
  const qsizetype t = list.indexOf(target);
  if (a < 0 || t < 0) {
    add(target);
  } else {
    for (qsizetype i = std::min(a, t); i <= std::max(a, t); ++i) add(list[i]);
  }
}

void WorkspaceSelection::selectRange(const QStringList &list, const QString &target,
                                     const std::optional<QString> &anchorCandidate) {
  if (!m_active) {
    m_anchor = anchorCandidate && list.contains(*anchorCandidate) ? *anchorCandidate : target;
    m_base.clear();
    m_active = true;
  }
  if (!m_anchor) m_anchor = target;
  rangeStep(list, target);
  m_last = target;
  notifyChanged();
}

void WorkspaceSelection::extendSelection(const QStringList &list, int step, const std::optional<QString> &activeId) {
  if (list.isEmpty()) return;
  // In a list a to e with b active and the mode off, step +1 gives c and selectRange anchors at b;
  // the next step starts from m_last, c.
  const std::optional<QString> end = m_active && m_last ? m_last : activeId;
  const qsizetype at = end ? list.indexOf(*end) : -1;
  QString next;
  if (at < 0) {
    next = step < 0 ? list.last() : list.first();
  } else {
    next = list[std::clamp<qsizetype>(at + (step < 0 ? -1 : 1), 0, list.size() - 1)];
  }
  selectRange(list, next, activeId);
}

void WorkspaceSelection::selectAll(const QStringList &ids) {
  if (ids.isEmpty()) return;
  m_active = true;
  for (const QString &id : ids) add(id);
  m_base = m_set;
  notifyChanged();
}

void WorkspaceSelection::startExplicit() {
  if (m_active) return;
  m_explicit = true;
  m_active = true;
  notifyChanged();
}

void WorkspaceSelection::setAnchor(const QString &id) {
  m_base = m_active ? m_set : QSet<QString>{};
  m_anchor = id;
  m_last = id;
}

void WorkspaceSelection::dragTo(const QStringList &list, const QString &id) {
  if (!m_active && m_anchor == id) return;
  m_active = true;
  rangeStep(list, id);
  notifyChanged();
}

void WorkspaceSelection::remove(const QStringList &ids) {
  bool any = false;
  for (const QString &id : ids) {
    if (!m_set.contains(id)) continue;
    any = true;
    m_set.remove(id);
    m_selected.removeOne(id);
    // An id left in the base would return to the set, but not to the list, at the next rangeStep.
    m_base.remove(id);
  }
  if (!any) return;
  if (m_selected.isEmpty()) reset();
  notifyChanged();
}

void WorkspaceSelection::clear() {
  if (!m_active && m_selected.isEmpty()) return;
  reset();
  notifyChanged();
}

}  // namespace tuvo
