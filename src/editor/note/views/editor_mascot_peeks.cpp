/*
 * Runs two mascot displays over an editor's window: an overlay at the caret after an idle wait,
 * and a widget at the body's lower right corner. armCaretPeek clears the current overlay and
 * starts a timer; caretPeekDue then tests the conditions again, since they may have changed during
 * the wait, and keeps the removal action in m_removePeek. Both displays are children of the
 * window, which may delete them first, so QPointers track them.
 */
#include "editor/note/views/editor_mascot_peeks.h"

#include "ai/views/caret_peek_overlay.h"
#include "ai/views/page_mascot_peek.h"
#include "editor/note/views/editor_body_layout.h"
#include "kit/views/popover_card.h"

#include <QWidget>

namespace tuvo {

std::function<void()> showCaretPeek(QWidget *window, QPointF caretTop) {
  if (!window || animationsDisabled(window)) return {};
  // The overlay needs its removal action before it exists, so the action shares a holder that is
  // filled afterwards. Once the overlay is gone the holder is null and a repeated call does
  // nothing.
  auto shown = std::make_shared<QPointer<CaretPeekOverlay>>();
  auto remove = [shown] {
    if (*shown) {
      (*shown)->hide();
      (*shown)->deleteLater();
    }
    *shown = nullptr;
  };
  *shown = new CaretPeekOverlay(caretTop, remove, window);
  return remove;
}

EditorMascotPeeks::EditorMascotPeeks(Inputs inputs) : m_in(std::move(inputs)) {}

EditorMascotPeeks::~EditorMascotPeeks() {
  m_timer.cancel();
  if (m_removePeek) m_removePeek();
  delete m_page.data();
}

void EditorMascotPeeks::armCaretPeek() {
  m_timer.cancel();
  // Emptied before the call and the early returns below, so no stale action stays behind when no
  // new wait starts.
  if (auto remove = std::exchange(m_removePeek, nullptr)) remove();
  QWidget *editor = m_in.editor;
  if (!editor || !editor->isVisible() || !m_in.scheduler) return;
  if (!(m_in.editable && m_in.editable()) || !(m_in.focused && m_in.focused())) return;
  if (animationsDisabled(editor)) return;
  m_timer = m_in.scheduler->schedule(kCaretIdle, editor, [this] { caretPeekDue(); });
}

void EditorMascotPeeks::caretPeekDue() {
  m_timer = {};
  QWidget *editor = m_in.editor;
  if (!editor || !editor->isVisible() || !(m_in.focused && m_in.focused())) return;
  if (!(m_in.selectionCollapsed && m_in.selectionCollapsed())) return;
  const std::optional<QRectF> caret = m_in.caretRect ? m_in.caretRect() : std::nullopt;
  if (!caret) return;
  QWidget *window = editor->window();
  const QPointF top = QPointF(editor->mapTo(window, QPoint(0, 0))) + QPointF(caret->center().x(), caret->top());
  m_removePeek = showCaretPeek(window, top);
}

bool EditorMascotPeeks::caretPeekShown() const { return caretPeek() != nullptr; }

CaretPeekOverlay *EditorMascotPeeks::caretPeek() const {
  // An overlay removed by armCaretPeek stays a child until its deferred delete; the empty
  // m_removePeek hides it from callers at once.
  if (!m_removePeek || !m_in.editor) return nullptr;
  const auto overlays = m_in.editor->window()->findChildren<CaretPeekOverlay *>(Qt::FindDirectChildrenOnly);
  return overlays.isEmpty() ? nullptr : overlays.back();
}

PageMascotPeek *EditorMascotPeeks::pagePeek() const { return m_page.data(); }

void EditorMascotPeeks::placePagePeek(const QRectF &body) {
  QWidget *editor = m_in.editor;
  if (!editor || !m_in.scheduler) return;
  if (!showsAssistantCorner(editor->width())) {
    delete m_page.data();
    return;
  }
  // It stands 6 px past the body's edge, which the editor would cut off: it lives over the
  // editor's window instead, as the caret peek does.
  QWidget *window = editor->window();
  // Deleting clears the QPointer, so the next test builds a new peek in the editor's present
  // window.
  if (m_page && m_page->parentWidget() != window) delete m_page.data();
  if (!m_page) {
    m_page = new PageMascotPeek(*m_in.scheduler, m_in.assistantBusy, m_in.activity, window);
    m_page->raise();
  }
  m_page->follow(editor, QPointF(body.right() + 6, body.bottom()));
}

}  // namespace tuvo
