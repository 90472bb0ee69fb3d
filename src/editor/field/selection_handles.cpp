/*
 * Places the selection handles, decides which of them show and turns a handle drag into new
 * selections. Caret rectangles come from FieldHost, and where it has none the helpers yield no
 * point or a height of 0. HandleDrag must be started before update gives results; update reads the
 * host's current selection and returns a proposal without applying it, so the next step builds on
 * whatever the host holds by then.
 */
#include "editor/field/selection_handles.h"

#include <cmath>

namespace tuvo {
namespace {

std::optional<QPointF> endpointAt(const FieldHost &host, qsizetype offset, TextAffinity affinity) {
  const std::optional<QRectF> caret = host.caretRectFor({offset, affinity});
  if (!caret) return std::nullopt;
  return QPointF(caret->center().x(), caret->bottom());
}

bool pointShown(const FieldHost &host, qsizetype offset, TextAffinity affinity, const QRectF &bounds) {
  const std::optional<QRectF> caret = host.caretRectFor({offset, affinity});
  return caret && bounds.contains(caret->center());
}

}  // namespace

QList<QPointF> selectionEndpoints(const FieldHost &host, const EditorSelection &selection) {
  QList<QPointF> points;
  if (!selection.isValid()) return points;
  // At a soft wrap, Downstream asks for the row that opens at the start and Upstream for the row
  // that closes at the end. An end without a caret is left out.
  if (const auto start = endpointAt(host, selection.start(), TextAffinity::Downstream)) points.append(*start);
  if (!selection.isCollapsed()) {
    if (const auto end = endpointAt(host, selection.end(), TextAffinity::Upstream)) points.append(*end);
  }
  return points;
}

double lineHeightAt(const FieldHost &host, qsizetype offset) {
  if (const std::optional<QRectF> caret = host.caretRectFor({offset, TextAffinity::Downstream})) {
    return caret->height();
  }
  return 0;
}

HandleVisibility handleVisibility(const FieldHost &host, bool showHandles, bool contextBarVisible,
                                  QRectF visibleBox) {
  const EditorSelection &s = host.value().selection;
  if (!s.isValid()) return {};
  const QRectF bounds = visibleBox.adjusted(-0.5, -0.5, 0.5, 0.5);
  const bool startShown = pointShown(host, s.start(), s.affinity, bounds);
  const bool endShown = pointShown(host, s.end(), s.affinity, bounds);
  if (!showHandles && !contextBarVisible) return {false, false, startShown || endShown};
  return {showHandles && startShown, showHandles && endShown, startShown || endShown};
}

void HandleDrag::start(const FieldHost &host, bool isStartHandle, QPointF pointer) {
  const EditorSelection &s = host.value().selection;
  const QList<QPointF> endpoints = selectionEndpoints(host, s);
  // Without a caret point nothing is stored, so a fresh drag stays inactive.
  if (endpoints.isEmpty()) return;
  m_isStart = isStartHandle;
  const QPointF endpoint = isStartHandle ? endpoints.first() : endpoints.last();
  const double h = lineHeightAt(host, isStartHandle ? s.start() : s.end());
  const double lineCentre = endpoint.y() - h / 2;
  m_dragLineY = pointer.y();
  // The fixed lead from pointer to line centre: with the caret's bottom at 60, height 20 and the
  // pointer at 45, it is 50 - 45 = 5.
  m_dragTarget = lineCentre - m_dragLineY;
  m_active = true;
}

std::optional<EditorSelection> HandleDrag::update(const FieldHost &host, QPointF pointer) {
  if (!m_active) return std::nullopt;
  const EditorSelection &s = host.value().selection;
  if (!s.isValid()) return std::nullopt;
  const double h = lineHeightAt(host, m_isStart ? s.start() : s.end());
  // Written as a negation so that NaN is refused along with 0; h divides below.
  if (!(h > 0)) return std::nullopt;
  const double distance = pointer.y() - m_dragLineY;
  if (!std::isfinite(distance)) return std::nullopt;
  // The handle jumps a whole line once the pointer moved a whole line height.
  const double lines = std::copysign(std::floor(std::abs(distance) / h), distance);
  // Moves by whole lines only, so the rest of the distance counts towards the next step: 39 px
  // with 20 px lines is one line, 19 left over. It moves even if the new position is refused
  // below.
  m_dragLineY += lines * h;
  const TextPosition p = host.positionAt(QPointF(pointer.x(), m_dragLineY + m_dragTarget));
  EditorSelection next;
  if (s.isCollapsed()) {
    next = EditorSelection::caret(p.offset);
    next.affinity = p.affinity;
  } else if (m_isStart) {
    if (p.offset >= s.end()) return std::nullopt;
    next = EditorSelection::range(p.offset, s.end());
  } else {
    if (s.start() >= p.offset) return std::nullopt;
    next = EditorSelection::range(s.start(), p.offset);
  }
  if (next == s) return std::nullopt;
  return next;
}

}  // namespace tuvo
