#include "ui/sidebar/views/notes_list_view.h"

#include "ui/sidebar/views/sidebar_note_row.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tuvo {

namespace {

constexpr Qt::KeyboardModifiers kChordKeys = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;

bool isArrow(int key) { return key == Qt::Key_Up || key == Qt::Key_Down; }

}  // namespace

NotesListView::NotesListView(QWidget *parent) : QListView(parent) {
  setObjectName(QStringLiteral("notes-list"));
  setAccessibleName(QStringLiteral("Notes list"));
  // Equal rows let the view place 5,000 notes without measuring each.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
}

void NotesListView::showNote(const QString &noteId) {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  if (!rows) return;
  const int row = rows->rowOf(noteId);
  if (row < 0) return;
  const QModelIndex at = model()->index(row, 0);
  setCurrentIndex(at);
  scrollTo(at, QAbstractItemView::EnsureVisible);
}

bool NotesListView::handleKey(QKeyEvent *event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers() & kChordKeys;
  const bool repeat = event->isAutoRepeat();
  if (repeat && !isArrow(key)) return false;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && mods == Qt::ControlModifier) {
    if (!m_keys.onOpenInNewTab) return false;
    m_keys.onOpenInNewTab();
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  // Enter ends the preview as Arrow Right does: the list's cursor note becomes the edited one.
  if ((key == Qt::Key_Right || enter) && mods == Qt::NoModifier) {
    if (m_keys.onEnter) m_keys.onEnter();
    return bool(m_keys.onEnter);
  }
  if (key == Qt::Key_A && mods == Qt::ControlModifier && m_keys.onSelectAll) {
    m_keys.onSelectAll();
    return true;
  }
  if (isArrow(key) && mods == Qt::ShiftModifier && m_keys.onExtend) {
    m_keys.onExtend(key == Qt::Key_Up ? -1 : 1);
    return true;
  }
  if (key == Qt::Key_Escape && m_keys.onEscape) {
    m_keys.onEscape();
    return true;
  }
  if (isArrow(key) && mods == Qt::NoModifier) {
    if (m_keys.onMove) m_keys.onMove(key == Qt::Key_Up ? -1 : 1);
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (m_keys.removeBinding && !m_keys.removeBinding->isEmpty() &&
      QKeySequence(QKeyCombination(mods, Qt::Key(key))) == *m_keys.removeBinding) {
    if (m_keys.onRemove) m_keys.onRemove();
    else if (m_keys.onArchive) m_keys.onArchive();
    else return false;
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

void NotesListView::keyPressEvent(QKeyEvent *event) {
  if (handleKey(event)) {
    event->accept();
    return;
  }
  // Qt's own cursor keys would move a current row the workspace does not know about.
  QWidget::keyPressEvent(event);
}

void NotesListView::mousePressEvent(QMouseEvent *event) {
  // A press anywhere in the list makes the keyboard act on it.
  setFocus(Qt::MouseFocusReason);
  m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
  event->accept();
}

void NotesListView::mouseReleaseEvent(QMouseEvent *event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  const bool plain = (event->modifiers() & kChordKeys) == Qt::NoModifier;
  const Qt::KeyboardModifiers mods = event->modifiers() & kChordKeys;
  if (event->button() == Qt::LeftButton && at.isValid() && m_pressed == at) {
    const QString id = at.data(SidebarNoteRowModel::NoteIdRole).toString();
    if (plain && m_keys.onOpenRow) m_keys.onOpenRow(id);
    else if (mods == Qt::ControlModifier && m_keys.onToggleRow) m_keys.onToggleRow(id);
    else if (mods == Qt::ShiftModifier && m_keys.onRangeRow) m_keys.onRangeRow(id);
  }
  m_pressed = QModelIndex();
  event->accept();
}

}  // namespace tuvo
