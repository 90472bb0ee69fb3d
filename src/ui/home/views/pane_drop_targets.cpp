/*
 * Stacks a pane's header, content and highlight, and turns note drags into previews and drops. The
 * drag events decode their data and hand it with the x position to dragMovedTo and droppedAt,
 * which pick a zone from the pane's width and call the config's preview and onDrop. m_current is
 * the drop under the pointer; m_lastShown keeps the last one so that the highlight can still draw
 * it while fading out.
 */
#include "ui/home/views/pane_drop_targets.h"

#include "ui/home/views/note_drag_mime.h"
#include "ui/home/views/pane_drop_highlight.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>

namespace tuvo {

PaneDropTargets::PaneDropTargets(PaneDropTargetsConfig config, QWidget *parent) : QWidget(parent) {
  setAcceptDrops(true);
  m_highlight = new PaneDropHighlight({}, this);
  m_highlight->onFadedOut = [this] {
    if (!m_current) m_lastShown.reset();
  };
  // Presses anywhere in the pane make it active without taking the press from the child.
  qApp->installEventFilter(this);
  // Needs m_highlight to exist, because setConfig ends in place(), which positions it.
  setConfig(std::move(config));
}

PaneDropTargets::~PaneDropTargets() { qApp->removeEventFilter(this); }

void PaneDropTargets::setConfig(PaneDropTargetsConfig config) {
  m_config = std::move(config);
  setObjectName(QStringLiteral("editor-pane-%1").arg(m_config.paneId));
  if (m_config.onClose) {
    PaneHeaderConfig h;
    h.index = m_config.index;
    h.count = m_config.count;
    h.title = m_config.title;
    h.shared = m_config.shared;
    h.active = m_config.active;
    h.drag = m_config.drag;
    h.onTap = m_config.onHeaderTap;
    h.onClose = m_config.onClose;
    h.closeHint = m_config.closeHint;
    if (PaneHeader *header = m_header) {
      header->setConfig(std::move(h));
    } else {
      m_header = new PaneHeader(std::move(h), {}, this);
      m_header->show();
    }
  } else if (PaneHeader *header = m_header) {
    // Deleting clears the QPointer, so place() below gives the content the full height.
    delete header;
  }
  place();
}

QWidget *PaneDropTargets::setContent(QWidget *content) {
  QWidget *previous = m_content;
  if (previous == content) return nullptr;
  // The old content may already have moved to another parent, and then must not be hidden. It is
  // not deleted: the caller gets it back.
  if (previous && previous->parentWidget() == this) previous->hide();
  m_content = content;
  if (content) {
    if (content->parentWidget() != this) content->setParent(this);
    // setParent hides a widget, so it has to be shown again.
    content->show();
  }
  place();
  return previous;
}

void PaneDropTargets::resizeEvent(QResizeEvent *) { place(); }

void PaneDropTargets::place() {
  int top = 0;
  if (PaneHeader *header = m_header) {
    header->setGeometry(0, 0, width(), header->sizeHint().height());
    top = header->height();
  }
  if (QWidget *content = m_content) content->setGeometry(0, top, width(), std::max(0, height() - top));
  m_highlight->setGeometry(rect());
  // A header or content added later would be stacked above the highlight, so it is raised on each
  // layout.
  m_highlight->raise();
}

bool PaneDropTargets::eventFilter(QObject *watched, QEvent *event) {
  // The filter sits on the application, so presses outside this pane arrive too and are sorted out
  // here. isAncestorOf is false for the pane itself, hence the separate test.
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto *w = static_cast<QWidget *>(watched);
    if ((w == this || isAncestorOf(w)) && m_config.onPointerDown) m_config.onPointerDown();
  }
  return false;
}

void PaneDropTargets::showPreview() {
  // A view not yet shown gets its resize event late: lay out before drawing the preview.
  m_highlight->setGeometry(rect());
  m_highlight->preview(m_current, m_lastShown);
}

void PaneDropTargets::dragMovedTo(const NoteDragData &data, double x) {
  std::optional<PaneDrop> next;
  if (const auto zone = dropZoneAt(width(), x); zone && m_config.preview) next = m_config.preview(data, *zone);
  // Moves that change nothing stop here. Without a zone or a preview callback next is empty, which
  // fades the box out.
  if (next == m_current) return;
  m_current = next;
  if (next) m_lastShown = next;
  showPreview();
}

void PaneDropTargets::dragLeft() {
  m_current.reset();
  showPreview();
}

void PaneDropTargets::droppedAt(const NoteDragData &data, double x) {
  // With both cleared the highlight has nothing to draw, so the box vanishes at once instead of
  // fading.
  m_current.reset();
  m_lastShown.reset();
  showPreview();
  const auto zone = dropZoneAt(width(), x);
  if (zone && m_config.onDrop) m_config.onDrop(data, *zone);
}

void PaneDropTargets::dragEnterEvent(QDragEnterEvent *event) {
  if (const auto data = noteDragFromMime(event->mimeData())) {
    event->acceptProposedAction();
    dragMovedTo(*data, event->position().x());
  }
}

void PaneDropTargets::dragMoveEvent(QDragMoveEvent *event) {
  const auto data = noteDragFromMime(event->mimeData());
  if (!data) return;
  event->acceptProposedAction();
  dragMovedTo(*data, event->position().x());
}

void PaneDropTargets::dragLeaveEvent(QDragLeaveEvent *) { dragLeft(); }

void PaneDropTargets::dropEvent(QDropEvent *event) {
  const auto data = noteDragFromMime(event->mimeData());
  if (!data) return;
  event->acceptProposedAction();
  // The drop rebuilds the panes, which may delete this very view: finish first.
  const double x = event->position().x();
  droppedAt(*data, x);
}

}  // namespace tuvo
