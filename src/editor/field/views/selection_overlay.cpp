/*
 * Decides when the context toolbar of a text selection opens and closes, and turns handle drags
 * into selection changes on the host. Opening refreshes the clipboard status first and then builds
 * the entries, because the default builder reads that status. The bar is held weakly, so its
 * visibility is asked anew each time.
 */
#include "editor/field/views/selection_overlay.h"

#include "editor/field/field_clipboard.h"
#include "kit/views/editor_context_menu_bar.h"

namespace tuvo {

QList<ContextMenuItem> fieldToolbarItems(FieldHost &host, FieldClipboard &clipboard) {
  const bool offersPaste = !host.readOnly();
  // Until the clipboard is known, a paste entry could lie: show nothing yet.
  if (offersPaste && clipboard.status() == ClipboardStatus::unknown) return {};
  QList<ContextMenuItem> items;
  // The actions keep this pointer, so the clipboard must outlive any bar built from these entries.
  FieldClipboard *c = &clipboard;
  if (clipboard.cutEnabled()) {
    items.append({ContextMenuItem::Kind::cut, {}, [c] { c->cutSelection(SelectionCause::toolbar); }});
  }
  if (clipboard.copyEnabled()) {
    items.append({ContextMenuItem::Kind::copy, {}, [c] { c->copySelection(SelectionCause::toolbar); }});
  }
  if (offersPaste) items.append({ContextMenuItem::Kind::paste, {}, [c] { c->paste(SelectionCause::toolbar); }});
  if (clipboard.selectAllEnabled()) {
    items.append({ContextMenuItem::Kind::selectAll, {}, [c] { c->selectAll(SelectionCause::toolbar); }});
  }
  return items;
}

SelectionOverlay::SelectionOverlay(QWidget *field, FieldHost &host, FieldClipboard &clipboard)
    : QObject(field), m_field(field), m_host(host), m_clipboard(clipboard) {
  m_builder = [this] { return fieldToolbarItems(m_host, m_clipboard); };
}

SelectionOverlay::~SelectionOverlay() {
  if (EditorContextMenuBar *bar = m_bar.data()) bar->hideMenu();
}

void SelectionOverlay::update(QRectF visibleBox) {
  m_visibility = handleVisibility(m_host, m_showHandles, toolbarShown(), visibleBox);
}

EditorContextMenuBar *SelectionOverlay::toolbar() const { return m_bar.data(); }

bool SelectionOverlay::toolbarShown() const {
  const EditorContextMenuBar *bar = m_bar.data();
  return bar && bar->isVisible();
}

bool SelectionOverlay::showToolbar(QPointF fieldAnchor) {
  if (toolbarShown()) return false;
  m_clipboard.refreshStatus();
  const QPoint global = m_field->mapToGlobal(fieldAnchor.toPoint());
  m_bar = showEditorContextMenu(m_field, global, m_builder());
  // Asks the bar itself, so the caller learns whether one is really visible.
  return toolbarShown();
}

void SelectionOverlay::hideToolbar(bool hideHandles) {
  // Handles stay off until the next update() works them out again.
  if (hideHandles) m_visibility = {};
  if (EditorContextMenuBar *bar = m_bar.data()) bar->hideMenu();
  m_bar.clear();
}

void SelectionOverlay::toggleToolbar(QPointF fieldAnchor) {
  if (toolbarShown()) {
    hideToolbar(true);
  } else {
    showToolbar(fieldAnchor);
  }
}

void SelectionOverlay::handleTapped(QPointF fieldAnchor) {
  // With a range selected, a tap on a handle leaves the toolbar as it is.
  if (m_host.value().selection.isCollapsed()) toggleToolbar(fieldAnchor);
}

void SelectionOverlay::handleDragStart(bool isStart, QPointF pointer) { m_drag.start(m_host, isStart, pointer); }

void SelectionOverlay::handleDragUpdate(QPointF pointer) {
  // No result means the drag changes nothing, and the host is then not called.
  if (const std::optional<EditorSelection> next = m_drag.update(m_host, pointer)) {
    // Works on a copy of the whole value, so the text goes back unchanged with the new selection.
    EditorTextValue value = m_host.value();
    value.selection = *next;
    m_host.applyEditingValue(value, SelectionCause::drag);
  }
}

void SelectionOverlay::handleDragEnd(QPointF fieldAnchor) {
  m_drag.end();
  const EditorSelection &s = m_host.value().selection;
  // A drag that ends on a bare caret opens no toolbar.
  if (s.isValid() && !s.isCollapsed()) showToolbar(fieldAnchor);
}

}  // namespace tuvo
