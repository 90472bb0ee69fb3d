/*
 * Forwards editor calls: the focus calls go to the current panes area, held by a pointer that
 * turns null when the area is destroyed, while the file and note-view calls go to callbacks that
 * may be unset.
 */
#include "ui/home/views/home_editors_relay.h"

#include "ui/home/views/panes_area.h"

namespace tuvo {

void HomeEditorsRelay::setTarget(PanesArea *area) { m_area = area; }

void HomeEditorsRelay::activate(const QString &noteId) {
  if (m_area) m_area->focusNoteEditor(noteId);
}

void HomeEditorsRelay::releaseFocus(const QString &noteId) {
  if (m_area) m_area->releaseNoteEditor(noteId);
}

void HomeEditorsRelay::readyToType(const QString &noteId) {
  if (m_area) m_area->prepareNoteEditor(noteId);
}

void HomeEditorsRelay::insertFiles(const QString &noteId, const QStringList &paths) {
  if (onInsertFiles) onInsertFiles(noteId, paths);
}

void HomeEditorsRelay::showNoteView() {
  if (onShowNoteView) onShowNoteView();
}

}  // namespace tuvo
