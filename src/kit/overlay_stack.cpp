/*
 * Keeps the open layers in a list whose last element is the top one. Escape and permitted outside
 * taps both end in closeTop, while remove takes a layer out by id.
 */
#include "kit/overlay_stack.h"

namespace tuvo {

int OverlayStack::push(bool barrierDismissible, std::function<void()> close) {
  const int id = m_nextId++;
  m_layers.append({id, barrierDismissible, std::move(close)});
  return id;
}

void OverlayStack::remove(int id) {
  // An id that is already gone matches nothing, so a close callback may still call this for its
  // own layer.
  m_layers.removeIf([id](const Layer &layer) { return layer.id == id; });
}

bool OverlayStack::closeTop() {
  if (m_layers.isEmpty()) return false;
  // Taken off first: the callback may destroy the caller or open a new layer.
  Layer top = m_layers.takeLast();
  if (top.close) top.close();
  return true;
}

bool OverlayStack::escape() {
  return closeTop();
}

void OverlayStack::setBarrierDismissible(int id, bool dismissible) {
  for (Layer &layer : m_layers)
    if (layer.id == id) layer.barrierDismissible = dismissible;
}

bool OverlayStack::tapOutside() {
  if (m_layers.isEmpty() || !m_layers.last().barrierDismissible) return false;
  return closeTop();
}

}  // namespace tuvo
