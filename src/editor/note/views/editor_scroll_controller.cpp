/*
 * Tells listeners of a scroll move at once, but gathers extent changes into one queued
 * notification, guarded by m_updatePending.
 */
#include "editor/note/views/editor_scroll_controller.h"

#include <QPointer>

namespace tuvo {

void EditorScrollController::setOffset(double offset) {
  if (offset == m_offset || m_disposed) return;
  m_offset = offset;
  notifyChanged();
}

void EditorScrollController::setViewportExtent(double extent) {
  const std::optional<double> before = m_extent;
  m_extent = extent;
  // The first dimensions are no change.
  if (!before || *before == extent || m_updatePending || !m_afterFrame || m_disposed) return;
  m_updatePending = true;
  // The queued task may outlive the controller, hence the guarded pointer. It clears the pending
  // flag before notifying, so a listener's own extent change can queue again.
  QPointer<EditorScrollController> self(this);
  m_afterFrame([self] {
    EditorScrollController *position = self.data();
    if (!position) return;
    position->m_updatePending = false;
    if (!position->m_disposed) position->notifyChanged();
  });
}

}  // namespace tuvo
