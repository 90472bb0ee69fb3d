/*
 * Follows one mouse press at a time from waiting to accepted or rejected, and reports the range
 * through the callbacks. press arms it, move decides and then extends, and release must come
 * before another press is taken; until then a rejected press stays rejected.
 */
#include "ui/sidebar/drag_selection.h"

#include <cmath>

namespace tuvo {

bool DragSelectRecognizer::press(QPointF pos, DragPointerKind kind) {
  if (m_state != State::idle || kind != DragPointerKind::mouse || !m_callbacks.rowAt) return false;
  const std::optional<QString> row = m_callbacks.rowAt(pos);
  if (!row) return false;
  m_state = State::waiting;
  m_pressPos = pos;
  m_pressedNote = *row;
  m_lastReported = *row;
  m_extended = false;
  return true;
}

DragSelectRecognizer::State DragSelectRecognizer::move(QPointF pos) {
  if (m_state == State::waiting) {
    const double dx = std::abs(pos.x() - m_pressPos.x());
    const double dy = std::abs(pos.y() - m_pressPos.y());
    if (dx <= kSlop && dy <= kSlop) return m_state;
    // A tie, such as 3 px each way, counts as vertical and is accepted.
    if (dx > dy) {
      m_state = State::rejected;
      return m_state;
    }
    m_state = State::accepted;
    if (m_callbacks.onStart) m_callbacks.onStart(m_pressedNote);
  }
  // The accepting move goes on to the row check, so onStart and onExtend can both run in one call,
  // in that order.
  if (m_state != State::accepted) return m_state;
  const std::optional<QString> row = m_callbacks.rowAt ? m_callbacks.rowAt(pos) : std::nullopt;
  if (row && *row != m_lastReported) {
    m_lastReported = *row;
    // Stays true once set, even when the pointer returns to the pressed row.
    m_extended = m_extended || *row != m_pressedNote;
    if (m_callbacks.onExtend) m_callbacks.onExtend(*row);
  }
  return m_state;
}

void DragSelectRecognizer::release() {
  // m_extended is not reset here but at the next accepted press, so it can still be read after the
  // release.
  m_state = State::idle;
  m_pressedNote.clear();
  m_lastReported.clear();
}

}  // namespace tuvo
