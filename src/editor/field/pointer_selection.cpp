/*
 * Turns presses, moves and releases into carets and selections, which go to the FieldHost as an
 * edited copy of its value. A primary press goes through ClickCounter, whose count picks position,
 * word or line selection, and the drag that follows uses the same count. Events arrive in viewport
 * coordinates while hit tests use content coordinates, so toContent comes first. Calls must run
 * press, move, release: without a primary press, moves and the primary release do nothing.
 */
#include "editor/field/pointer_selection.h"

#include "editor/field/text_boundaries.h"

#include <cmath>

namespace tuvo {
namespace {

qsizetype lineStartOf(const QString &text, qsizetype offset) {
  while (offset > 0 && text[offset - 1] != u'\n') --offset;
  return offset;
}

qsizetype lineEndOf(const QString &text, qsizetype offset) {
  while (offset < text.size() && text[offset] != u'\n') ++offset;
  return offset;
}

}  // namespace

int ClickCounter::press(QPointF point, qint64 timestampMs) {
  const QPointF d = point - m_lastPoint;
  // Each press is compared with the one before it, not with the first. The slop applies to each
  // axis, so with 4 a shift of (4, 4) still continues the sequence, while a timestamp that runs
  // backwards starts a new one at 1.
  const bool continues = m_count > 0 && timestampMs - m_lastTime <= m_intervalMs && timestampMs >= m_lastTime &&
                         std::abs(d.x()) <= m_slop && std::abs(d.y()) <= m_slop;
  m_count = continues ? m_count + 1 : 1;
  m_lastTime = timestampMs;
  m_lastPoint = point;
  return m_count;
}

SelectionGestureHandler::SelectionGestureHandler(FieldHost &host, ClickCounter counter)
    : m_host(host), m_counter(counter) {}

QPointF SelectionGestureHandler::toContent(QPointF local) const { return {local.x(), local.y() + m_host.scrollOffset()}; }

void SelectionGestureHandler::press(QPointF local, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                    qint64 timestampMs, PointerKind kind) {
  const QPointF point = toContent(local);
  // A secondary press records where it happened; the release toggles the toolbar. Clearing
  // m_buttonDown also stops a primary drag in progress from following further moves.
  if (button == Qt::RightButton) {
    m_lastSecondaryTap = point;
    m_showToolbarOnGesture = true;
    m_showHandles = kind != PointerKind::mouse;
    m_buttonDown = false;
    return;
  }
  if (button != Qt::LeftButton) return;
  const int raw = m_counter.press(local, timestampMs);
  // Shift is read on the first click alone, so pressing it or letting it go later in the sequence
  // or during the drag changes nothing.
  if (raw == 1) m_shiftHeld = modifiers.testFlag(Qt::ShiftModifier);  // a new tap sequence
  m_buttonDown = true;
  m_dragging = false;
  m_pressLocal = local;
  m_lastSecondaryTap.reset();
  m_showToolbarOnGesture = kind == PointerKind::touch || kind == PointerKind::stylus;
  m_showHandles = m_showToolbarOnGesture;
  m_host.hideToolbar(true);
  const EditorSelection &s = m_host.value().selection;
  if (m_shiftHeld && s.isValid()) {
    extendSelection(point, SelectionCause::tap);
  } else {
    selectPosition(point, std::nullopt, SelectionCause::tap);
  }
  // The caret or extension set above comes first for every count; a second or third click then
  // replaces it. Raw count 4 acts as a single click again and 5 as a double one.
  switch (ClickCounter::effectiveCount(raw)) {
    case 2:
      selectWords(point, std::nullopt, SelectionCause::doubleTap);
      if (m_showToolbarOnGesture) m_host.showToolbar();
      break;
    case 3:
      selectLines(point, std::nullopt, SelectionCause::tap);
      if (m_showToolbarOnGesture) m_host.showToolbar();
      break;
    default:
      break;
  }
}

void SelectionGestureHandler::move(QPointF local, Qt::KeyboardModifiers) {
  if (!m_buttonDown) return;
  if (!m_dragging) {
    const QPointF d = local - m_pressLocal;
    // Movement within the slop stays a click. The drag then starts from the press point, not the
    // current one, so the text passed over while waiting is included.
    if (std::hypot(d.x(), d.y()) < m_dragSlop) return;
    dragStart(m_pressLocal);
  }
  dragMove(local);
}

void SelectionGestureHandler::release(QPointF, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    if (!m_lastSecondaryTap) return;
    // An unfocused field first gets a caret at the tap; a focused one keeps its selection, so the
    // toolbar can act on it. The tap stays recorded for contextMenuAnchors until the next primary
    // press.
    if (!m_host.hasFocus()) selectPosition(*m_lastSecondaryTap, std::nullopt, SelectionCause::tap);
    if (m_host.toolbarShown()) {
      m_host.hideToolbar(true);
    } else {
      m_host.showToolbar();
    }
    return;
  }
  if (button != Qt::LeftButton || !m_buttonDown) return;
  m_buttonDown = false;
  if (m_dragging) {
    dragEnd();
    return;
  }
  if (clickCount() == 1) m_host.requestKeyboard();
}

void SelectionGestureHandler::dragStart(QPointF local) {
  m_dragging = true;
  m_showToolbarOnGesture = false;
  m_showHandles = false;
  m_dragStartSelection = m_host.value().selection;
  m_dragStartScroll = m_host.scrollOffset();
  // A double or triple click already selected its word or line on press, and a plain position here
  // would collapse it.
  if (clickCount() >= 2) return;
  const QPointF point = toContent(local);
  if (m_shiftHeld && m_host.value().selection.isValid()) {
    extendSelection(point, SelectionCause::drag);
  } else {
    selectPosition(point, std::nullopt, SelectionCause::drag);
  }
}

void SelectionGestureHandler::dragMove(QPointF local) {
  const QPointF point = toContent(local);
  if (m_shiftHeld) {
    extendSelection(point, SelectionCause::drag);
    return;
  }
  // The origin in content coordinates stays on the text where the drag began, however far
  // the view scrolled since.
  const QPointF origin(m_pressLocal.x(), m_pressLocal.y() + m_dragStartScroll);
  switch (clickCount()) {
    case 2:
      selectWords(origin, point, SelectionCause::drag);
      break;
    case 3:
      selectLines(origin, point, SelectionCause::drag);
      break;
    default:
      selectPosition(origin, point, SelectionCause::drag);
      break;
  }
}

void SelectionGestureHandler::dragEnd() {
  m_dragging = false;
  if (clickCount() == 2 && m_showToolbarOnGesture) m_host.showToolbar();
  if (m_shiftHeld) m_dragStartSelection.reset();
}

void SelectionGestureHandler::longPressStart(QPointF local) {
  m_longPressOrigin = toContent(local);
  m_dragStartScroll = m_host.scrollOffset();
  m_showToolbarOnGesture = true;
  m_showHandles = true;
  selectWords(*m_longPressOrigin, std::nullopt, SelectionCause::longPress);
}

void SelectionGestureHandler::longPressMove(QPointF local) {
  if (!m_longPressOrigin) return;
  selectWords(*m_longPressOrigin, toContent(local), SelectionCause::longPress);
}

void SelectionGestureHandler::longPressEnd(bool cancelled) {
  m_longPressOrigin.reset();
  m_dragStartScroll = 0;
  if (!cancelled && m_showToolbarOnGesture) m_host.showToolbar();
}

void SelectionGestureHandler::selectPosition(QPointF from, std::optional<QPointF> to, SelectionCause cause) {
  const TextPosition a = positionAt(from);
  const TextPosition b = to ? positionAt(*to) : a;
  EditorTextValue value = m_host.value();
  value.selection = EditorSelection::range(a.offset, b.offset);
  value.selection.affinity = a.affinity;
  m_host.applyEditingValue(value, cause);
}

void SelectionGestureHandler::selectWords(QPointF from, std::optional<QPointF> to, SelectionCause cause) {
  const TextPosition a = positionAt(from);
  const EditorSelection w1 = wordAt(a);
  EditorSelection w2 = w1;
  if (to) {
    const TextPosition b = positionAt(*to);
    if (b.offset != a.offset) w2 = wordAt(b);
  }
  EditorTextValue value = m_host.value();
  // The word where the drag began stays selected in both directions. In "one two three", starting
  // from "two" (4 to 7), dragging to "three" gives 4 to 13, and dragging back to "one" gives base
  // 7 and extent 0.
  if (w1.start() < w2.end()) {
    value.selection = EditorSelection::range(w1.base, w2.extent);
  } else {
    value.selection = EditorSelection::range(w1.extent, w2.base);
  }
  value.selection.affinity = w1.affinity;
  m_host.applyEditingValue(value, cause);
}

void SelectionGestureHandler::selectLines(QPointF from, std::optional<QPointF> to, SelectionCause cause) {
  const TextRange r1 = lineRangeAt(positionAt(from).offset);
  const TextRange r2 = to ? lineRangeAt(positionAt(*to).offset) : r1;
  EditorTextValue value = m_host.value();
  value.selection =
      r1.start < r2.end ? EditorSelection::range(r1.start, r2.end) : EditorSelection::range(r1.end, r2.start);
  m_host.applyEditingValue(value, cause);
}

void SelectionGestureHandler::extendSelection(QPointF to, SelectionCause cause) {
  EditorTextValue value = m_host.value();
  if (!value.selection.isValid()) {
    selectPosition(to, std::nullopt, cause);
    return;
  }
  const TextPosition p = positionAt(to);
  // The base is left alone, so repeated Shift clicks and drags turn around the same anchor.
  value.selection.extent = p.offset;
  value.selection.affinity = p.affinity;
  m_host.applyEditingValue(value, cause);
}

EditorSelection SelectionGestureHandler::wordAt(TextPosition position) {
  const QString &text = m_host.value().text;
  if (position.offset >= text.size()) {
    EditorSelection end = EditorSelection::caret(text.size());
    end.affinity = TextAffinity::Upstream;
    return end;
  }
  const qsizetype offset = std::max<qsizetype>(position.offset, 0);
  // The word search sees a single line, so a word cannot cross a newline, and its result is
  // shifted back: in "ab cd\nef", offset 7 becomes 1 in the line starting at 6, and a range of 0
  // to 2 becomes 6 to 8.
  const qsizetype start = lineStartOf(text, offset);
  const QStringView line = QStringView(text).mid(start, lineEndOf(text, offset) - start);
  const TextRange word = wordRangeIn(line, offset - start);
  return EditorSelection::range(start + word.start, start + word.end);
}

TextRange SelectionGestureHandler::lineRangeAt(qsizetype offset) const {
  const qsizetype length = m_host.value().text.size();
  const LineEdgeBoundary edges(m_host, length);
  const qsizetype at = std::clamp<qsizetype>(offset, 0, length);
  // At the very end of the text the leading edge is looked up from the offset before. A missing
  // edge falls back to the text's own limits, and the max keeps the range from running backwards.
  const qsizetype start = edges.leadingAt(at == length ? at - 1 : at).value_or(0);
  const qsizetype end = edges.trailingAt(at).value_or(length);
  return {start, std::max(start, end)};
}

QList<QRectF> SelectionGestureHandler::selectionRects(TextRange range) const { return m_host.textBoxesFor(range); }

QList<QPointF> SelectionGestureHandler::contextMenuAnchors() const {
  if (m_lastSecondaryTap) return {*m_lastSecondaryTap};
  const EditorSelection &s = m_host.value().selection;
  if (!s.isValid()) return {};
  QList<QPointF> anchors;
  const auto pointAt = [&](qsizetype offset) {
    // An offset without a caret rectangle adds no anchor, so even a real selection may give fewer
    // than two points, or none.
    if (const std::optional<QRectF> caret = m_host.caretRectFor({offset, TextAffinity::Downstream})) {
      anchors.append(caret->bottomLeft());
    }
  };
  pointAt(s.start());
  if (!s.isCollapsed()) pointAt(s.end());
  return anchors;
}

}  // namespace tuvo
