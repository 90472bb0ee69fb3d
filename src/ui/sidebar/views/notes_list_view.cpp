#include "ui/sidebar/views/notes_list_view.h"

#include "ui/sidebar/views/notes_list_accessibility.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace tuvo {

namespace {

constexpr Qt::KeyboardModifiers kChordKeys = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;

bool isArrow(int key) { return key == Qt::Key_Up || key == Qt::Key_Down; }

constexpr int kFadeHeight = 28;

// The list's bottom edge fading into the sidebar; the pointer goes through to the rows under it.
class NotesListFade final : public QWidget {
public:
  explicit NotesListFade(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notes-list-fade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    QColor base = palette().color(QPalette::Window);
    QLinearGradient fade(0, 0, 0, height());
    base.setAlpha(0);
    fade.setColorAt(0, base);
    base.setAlpha(255);
    fade.setColorAt(1, base);
    p.fillRect(rect(), fade);
  }
};

}  // namespace

NotesListView::NotesListView(QWidget *parent) : QListView(parent) {
  installNotesListAccessibility();
  setObjectName(QStringLiteral("notes-list"));
  setAccessibleName(QStringLiteral("Notes list"));
  // Headings, rows and card lines differ in height; each measures by its kind alone.
  setUniformItemSizes(false);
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
  m_fade = new NotesListFade(this);
}

void NotesListView::resizeEvent(QResizeEvent *event) {
  QListView::resizeEvent(event);
  const QRect area = viewport()->geometry();
  m_fade->setGeometry(area.left(), area.bottom() + 1 - kFadeHeight, area.width(), kFadeHeight);
  m_fade->raise();
}

bool NotesListView::onLink(QPoint pos) const {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  const QModelIndex at = indexAt(pos);
  if (!rows || !at.isValid()) return false;
  const SidebarItem &item = rows->items()[at.row()];
  return item.kind == SidebarItemKind::pinnedHeading && item.viewAllPinned &&
         viewAllLinkRect(QRectF(visualRect(at)), *item.viewAllPinned, m_textScale).contains(QPointF(pos));
}

void NotesListView::showNote(const QString &noteId, ScrollHint hint) {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  if (!rows) return;
  const int row = rows->rowOf(noteId);
  if (row < 0) return;
  const QModelIndex at = model()->index(row, 0);
  setCurrentIndex(at);
  scrollTo(at, hint);
}

int NotesListView::viewAllRow() const {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  if (!rows) return -1;
  for (int i = 0; i < int(rows->items().size()); ++i) {
    const SidebarItem &item = rows->items()[i];
    if (item.kind == SidebarItemKind::pinnedHeading) return item.viewAllPinned ? i : -1;
  }
  return -1;
}

void NotesListView::setViewAllFocused(bool focused) {
  auto *rows = qobject_cast<SidebarNoteRowModel *>(model());
  const int row = focused ? viewAllRow() : -1;
  focused = focused && row >= 0;
  if (focused == m_linkFocused) return;
  m_linkFocused = focused;
  if (!rows) return;
  // The focused link is drawn as the hovered one is.
  if (focused) {
    const QModelIndex at = model()->index(row, 0);
    rows->setHover(at.data(SidebarNoteRowModel::KeyRole).toString(), {}, true);
    scrollTo(at);
  } else if (rows->hoverOnLink()) {
    rows->setHover({}, {});
  }
}

bool NotesListView::focusNextPrevChild(bool next) {
  if (next && hasFocus() && !m_linkFocused && viewAllRow() >= 0) {
    setViewAllFocused(true);
    return true;
  }
  if (!next && m_linkFocused) {
    setViewAllFocused(false);
    return true;
  }
  setViewAllFocused(false);
  return QListView::focusNextPrevChild(next);
}

void NotesListView::focusOutEvent(QFocusEvent *event) {
  setViewAllFocused(false);
  QListView::focusOutEvent(event);
}

bool NotesListView::handleKey(QKeyEvent *event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers() & kChordKeys;
  const bool repeat = event->isAutoRepeat();
  if (repeat && !isArrow(key)) return false;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (m_linkFocused) {
    if ((enter || key == Qt::Key_Space) && mods == Qt::NoModifier) {
      const int row = viewAllRow();
      if (row >= 0 && m_keys.onItem) m_keys.onItem(model()->index(row, 0).data(SidebarNoteRowModel::KeyRole).toString());
      return true;
    }
    // Any other key acts on the notes again.
    setViewAllFocused(false);
  }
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

QString NotesListView::noteAt(QPoint pos) const {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  const QModelIndex at = indexAt(pos);
  if (!rows || !at.isValid()) return {};
  return rows->noteIdAt(at.row(), visualRect(at), pos);
}

void NotesListView::updateHover(QPoint pos) {
  auto *rows = qobject_cast<SidebarNoteRowModel *>(model());
  if (!rows) return;
  const QModelIndex at = indexAt(pos);
  const bool link = onLink(pos);
  rows->setHover(at.isValid() ? at.data(SidebarNoteRowModel::KeyRole).toString() : QString(), noteAt(pos), link);
  if (link) viewport()->setCursor(Qt::PointingHandCursor);
  else viewport()->unsetCursor();
}

void NotesListView::mouseMoveEvent(QMouseEvent *event) {
  updateHover(event->position().toPoint());
  QListView::mouseMoveEvent(event);
}

void NotesListView::leaveEvent(QEvent *event) {
  if (auto *rows = qobject_cast<SidebarNoteRowModel *>(model())) rows->setHover({}, {});
  QListView::leaveEvent(event);
}

void NotesListView::mousePressEvent(QMouseEvent *event) {
  // A press anywhere in the list makes the keyboard act on it.
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  m_pressed = event->button() == Qt::LeftButton ? indexAt(pos) : QModelIndex();
  m_pressedNote = event->button() == Qt::LeftButton ? noteAt(pos) : QString();
  const Qt::KeyboardModifiers mods = event->modifiers() & kChordKeys;
  if (event->button() == Qt::MiddleButton && mods == Qt::NoModifier && m_keys.onMiddleRow) {
    if (const QString id = noteAt(pos); !id.isEmpty()) m_keys.onMiddleRow(id);
  }
  event->accept();
}

void NotesListView::mouseReleaseEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex at = indexAt(pos);
  const Qt::KeyboardModifiers mods = event->modifiers() & kChordKeys;
  if (event->button() == Qt::LeftButton && at.isValid() && m_pressed == at) {
    const QString id = noteAt(pos);
    if (id.isEmpty()) {
      const auto kind = SidebarItemKind(at.data(SidebarNoteRowModel::KindRole).toInt());
      const bool pressable = kind != SidebarItemKind::pinnedHeading || onLink(pos);
      if (m_pressedNote.isEmpty() && pressable && m_keys.onItem)
        m_keys.onItem(at.data(SidebarNoteRowModel::KeyRole).toString());
    } else if (id == m_pressedNote) {
      if (mods == Qt::NoModifier && m_keys.onOpenRow) m_keys.onOpenRow(id);
      else if (mods == Qt::ControlModifier && m_keys.onToggleRow) m_keys.onToggleRow(id);
      else if (mods == Qt::ShiftModifier && m_keys.onRangeRow) m_keys.onRangeRow(id);
      else if (mods == Qt::AltModifier && m_keys.onAltRow) m_keys.onAltRow(id);
    }
  }
  m_pressed = QModelIndex();
  m_pressedNote.clear();
  event->accept();
}

}  // namespace tuvo
