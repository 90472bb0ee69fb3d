/*
 * Keeps the window's overlays in step with the core's controllers. A controller's change signal
 * runs the matching sync step, which creates, updates or drops the widget, and then a frame is
 * requested. Closing goes the other way: lost focus, Escape or a hidden editor acts on the
 * controller, not on the widget. Weak pointers hold the widgets, because the window they sit on
 * can be destroyed first.
 */
#include "editor/note/views/note_overlays.h"

#include "editor/field/link_editor_panel.h"
#include "editor/field/slash_command_menu.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/selection_toolbar_overlay.h"
#include "editor/field/views/slash_menu_frame.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_formatting_bridge.h"

#include <QApplication>

namespace tuvo {

NoteOverlays::NoteOverlays(QWidget &editor, NoteEditorCore &core, NoteFormattingBridge &bridge,
                           EditorTextField &field, LineCommandInputs lineInputs, std::function<void()> requestFrame)
    : QObject(&editor), m_editor(editor), m_core(core), m_bridge(bridge), m_field(field),
      m_requestFrame(std::move(requestFrame)),
      m_lineCommands(std::make_unique<LineCommandButtons>(field, std::move(lineInputs))) {
  // The controllers' after-frame steps (focus into the search or link field) need a frame
  // even when the change came from a press on an overlay rather than from the note.
  connect(&core.slashMenu(), &Observable::changed, this, [this] {
    syncSlash();
    m_lineCommands->refresh();
    if (m_requestFrame) m_requestFrame();
  });
  editor.installEventFilter(this);
  connect(&core.linkPanel(), &Observable::changed, this, [this] {
    syncToolbar();
    if (m_requestFrame) m_requestFrame();
  });
}

// Takes the frame out of the bridge before deleting it, so the bridge keeps no pointer to a dead
// widget. The core and the bridge must still be alive here. Widgets that are already gone read as
// null, and deleting null does nothing.
NoteOverlays::~NoteOverlays() {
  m_bridge.setEntryView(&m_core.slashMenu(), nullptr);
  delete m_slashFrame.data();
  delete m_toolbar.data();
  delete m_flash.data();
  m_lineCommands.reset();
}

void NoteOverlays::syncSlash() {
  SlashCommandMenu &menu = m_core.slashMenu();
  QWidget *window = m_editor.window();
  SlashMenuFrame *frame = m_slashFrame.data();
  // An editor moved to another window needs a new frame there, even though the menu is still
  // shown.
  if (frame && (!menu.isShown() || frame->parentWidget() != window)) {
    m_bridge.setEntryView(&menu, nullptr);
    frame->hide();
    // Deferred, since the change may come from a press inside this very frame; hiding it first
    // takes it off the screen at once.
    frame->deleteLater();
    m_slashFrame.clear();
    frame = nullptr;
  }
  if (!menu.isShown()) return;
  if (frame) {
    frame->sync();
    return;
  }
  // Shown only once it is known: showing it under the pointer can change the model again.
  frame = new SlashMenuFrame(menu, window);
  // Stored before show(), so a nested call finds the frame and only syncs it instead of building a
  // second.
  m_slashFrame = frame;
  m_bridge.setEntryView(&menu, frame);
  frame->show();
  frame->raise();
}

void NoteOverlays::syncToolbar() {
  LinkEditorPanel &panel = m_core.linkPanel();
  SelectionToolbarOverlay *toolbar = m_toolbar.data();
  if (!panel.isShown() || (toolbar && toolbar->parent() == m_editor.window())) return;
  delete toolbar;
  m_toolbar = new SelectionToolbarOverlay(panel, m_editor.window());
}

void NoteOverlays::showFlash(const FlashTarget &target, QColor colour) {
  if (FlashHighlight *old = m_flash.data()) {
    // A repeated request for the same target keeps the running flash, and the new colour is
    // ignored.
    if (old->target() == target) return;
    old->hide();
    old->deleteLater();
  }
  EditorTextField *field = &m_field;
  m_flash = new FlashHighlight(
      m_field, target, [field, target] { return flashBandRect(*field, target.range, target.text); }, colour);
}

void NoteOverlays::noteFocusLost() {
  SlashCommandMenu &menu = m_core.slashMenu();
  if (!menu.isShown()) return;
  if (menu.request().focusSearch) return;
  // Clicking into the card moves the focus there and must not close it. With no focus widget in
  // the application, the menu closes.
  const QWidget *focus = QApplication::focusWidget();
  SlashMenuFrame *frame = m_slashFrame.data();
  if (frame && focus && frame->isAncestorOf(focus)) return;
  menu.close(false);
}

bool NoteOverlays::slashMenuOpenedByButton() const {
  const SlashCommandMenu &menu = m_core.slashMenu();
  return menu.isShown() && menu.request().focusSearch;
}

void NoteOverlays::hideToolbar() {
  LinkEditorPanel &panel = m_core.linkPanel();
  if (panel.isShown() && !panel.linkEditorOpen()) panel.hide();
}

}  // namespace tuvo

namespace tuvo {

// The overlays live on the window: they go when the editor leaves the screen (another tab).
bool NoteOverlays::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &m_editor && event->type() == QEvent::Hide) {
    if (m_core.slashMenu().isShown()) m_core.slashMenu().close(false);
    // Unlike hideToolbar, this also hides a panel whose link field is open.
    if (m_core.linkPanel().isShown()) m_core.linkPanel().hide();
  }
  return QObject::eventFilter(watched, event);
}

bool NoteOverlays::escapeToolbar() {
  LinkEditorPanel &panel = m_core.linkPanel();
  if (!panel.isShown() || panel.linkEditorOpen()) return false;
  panel.stepBack();
  return true;
}

}  // namespace tuvo
