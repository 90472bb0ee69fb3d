/*
 * Turns mouse, touch and keyboard input on the notes list into calls on the callbacks in m_keys,
 * leaving the decisions to their owner. A left press on a note can end as a click, a long-press
 * menu, a range selection or a note drag; the press handler arms these, the move handler and the
 * timer narrow them down, and the release handler reports a click if nothing else took the press.
 * Keys go through handleKey, which first serves the focused "View all" link and then the notes.
 * Geometry and hover state come from the SidebarNoteRowModel, and with another kind of model the
 * lookups return empty results. The hover button and the bottom fade are child widgets laid over
 * the painted rows.
 */
#include "ui/sidebar/views/notes_list_view.h"

#include "kit/views/app_icon_button.h"
#include "kit/views/overlay_layer.h"
#include "ui/sidebar/note_context_menu.h"
#include "ui/sidebar/views/notes_list_accessibility.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QScroller>
#include <QTimer>

namespace tuvo {

namespace {

// The keypad flag is left out on purpose: Qt may set it for keypad Enter or for arrow keys, and
// those must still match the unmodified cases.
constexpr Qt::KeyboardModifiers kChordKeys = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;

bool isArrow(int key) { return key == Qt::Key_Up || key == Qt::Key_Down; }

// Only a real mouse selects by dragging; touch, pens and touchpads scroll or drag notes.
DragPointerKind pointerKindOf(const QMouseEvent &event) {
  // Mouse events that were made from touch input count as touch, whatever device they name.
  if (event.source() != Qt::MouseEventNotSynthesized) return DragPointerKind::touch;
  const QPointingDevice *device = event.pointingDevice();
  if (!device) return DragPointerKind::mouse;
  switch (device->type()) {
    case QInputDevice::DeviceType::Mouse:
      return DragPointerKind::mouse;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
      return DragPointerKind::pen;
    default:
      return DragPointerKind::touch;
  }
}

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
    // Both stops share one colour and differ in alpha alone, so the fade does not pass through a
    // foreign grey halfway.
    base.setAlpha(0);
    fade.setColorAt(0, base);
    base.setAlpha(255);
    fade.setColorAt(1, base);
    p.fillRect(rect(), fade);
  }
};

}  // namespace

// The recognizer's callbacks read m_keys when they run, so setKeys may be called after
// construction or again later. An empty id from noteAt becomes nullopt, the recognizer's form of
// "no note here".
NotesListView::NotesListView(QWidget *parent)
    : QListView(parent),
      m_dragSelect({[this](QPointF p) -> std::optional<QString> {
                      const QString id = noteAt(p.toPoint());
                      return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
                    },
                    [this](const QString &id) {
                      if (m_keys.onDragSelectStart) m_keys.onDragSelectStart(id);
                    },
                    [this](const QString &id) {
                      if (m_keys.onDragSelectExtend) m_keys.onDragSelectExtend(id);
                    }}) {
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
  // Without tracking, moves arrive just while a button is held, and updateHover would miss plain
  // pointer travel.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_Hover);
  // A finger scrolls the list; only a mouse selects rows by dragging.
  QScroller::grabGesture(viewport(), QScroller::TouchGesture);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  // A child of the view, not of the viewport: scrolling the viewport moves its children along, and
  // the fade has to stay at the bottom edge.
  m_fade = new NotesListFade(this);
}

void NotesListView::resizeEvent(QResizeEvent *event) {
  QListView::resizeEvent(event);
  const QRect area = viewport()->geometry();
  // QRect::bottom() is the last row of pixels, hence the + 1. A viewport 400 high starting at 0
  // has bottom 399, so the fade starts at 372 and covers 372 to 399.
  m_fade->setGeometry(area.left(), area.bottom() + 1 - kFadeHeight, area.width(), kFadeHeight);
  m_fade->raise();
}

bool NotesListView::onLink(QPoint pos) const {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  const QModelIndex at = indexAt(pos);
  if (!rows || !at.isValid()) return false;
  // Model rows and items share their numbering, so an index row can be used directly in items().
  const SidebarItem &item = rows->items()[at.row()];
  return item.kind == SidebarItemKind::pinnedHeading && item.viewAllPinned &&
         viewAllLinkRect(QRectF(visualRect(at)), *item.viewAllPinned, m_textScale).contains(QPointF(pos));
}

QRectF NotesListView::recapMarkAt(QPoint pos) const {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  const QModelIndex at = indexAt(pos);
  if (!rows || !at.isValid()) return {};
  const QRectF mark = recapMarkRect(QRectF(visualRect(at)), rows->items()[at.row()]);
  return mark.contains(QPointF(pos)) ? mark : QRectF();
}

void NotesListView::setModel(QAbstractItemModel *model) {
  QListView::setModel(model);
  auto *rows = qobject_cast<SidebarNoteRowModel *>(model);
  if (!rows) return;
  // The walk starts at the later of the first changed row and the top visible one, and stops at
  // the first row below the viewport. With rows 0 to 500 changed and row 40 at the top, it starts
  // at 40 and visits about one screenful.
  connect(rows, &SidebarNoteRowModel::repaintRows, this, [this](int first, int last) {
    // Only the rows in view are painted, however many changed.
    const QRect shown = viewport()->rect();
    QRect dirty;
    const QModelIndex top = indexAt(shown.topLeft());
    const int from = std::max(first, top.isValid() ? top.row() : first);
    for (int row = from; row <= last; ++row) {
      const QRect box = visualRect(this->model()->index(row, 0));
      if (box.top() > shown.bottom()) break;
      dirty |= box.intersected(shown);
    }
    if (!dirty.isEmpty()) viewport()->update(dirty);
  });
}

void NotesListView::showNote(const QString &noteId, ScrollHint hint) {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  if (!rows) return;
  const int row = rows->rowOf(noteId);
  if (row < 0) return;
  const QModelIndex at = model()->index(row, 0);
  // The current row also serves cursorNote() as a fallback when the active note is not listed.
  setCurrentIndex(at);
  scrollTo(at, hint);
}

int NotesListView::viewAllRow() const {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  if (!rows) return -1;
  for (int i = 0; i < int(rows->items().size()); ++i) {
    const SidebarItem &item = rows->items()[i];
    // The first pinned heading settles the answer; the items after it are not searched.
    if (item.kind == SidebarItemKind::pinnedHeading) return item.viewAllPinned ? i : -1;
  }
  return -1;
}

// The widget focus stays on the list; m_linkFocused merely redirects Enter and Space. Asking for
// focus when there is no link counts as turning it off, and an unchanged state returns early.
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

// Tab goes from the list to the link and then to the next widget; Shift+Tab on the link returns to
// the list first. Returning true tells Qt that the step is done and the widget focus stays here.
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

// Returns true when the key is used up; false lets keyPressEvent pass it on to QWidget. The order
// matters: the link comes before the notes, and the configurable remove binding comes last, so a
// fixed key wins over an equal binding when its action is present.
bool NotesListView::handleKey(QKeyEvent *event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers() & kChordKeys;
  const bool repeat = event->isAutoRepeat();
  // Held arrows keep moving, but a held Enter or remove key must not act on one note after
  // another.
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
    // Opening a note may move the focus elsewhere; this brings it back to the list once the event
    // is done.
    requestFocusSoon();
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
  // Modifiers are not checked here, so Shift+Escape ends up in the same action.
  if (key == Qt::Key_Escape && m_keys.onEscape) {
    m_keys.onEscape();
    return true;
  }
  // Plain arrows are consumed even without onMove, unlike the actions above, which let the key go
  // on when they are absent.
  if (isArrow(key) && mods == Qt::NoModifier) {
    if (m_keys.onMove) m_keys.onMove(key == Qt::Key_Up ? -1 : 1);
    requestFocusSoon();
    return true;
  }
  // The menu key and Shift+F10 open the cursor row's menu under the row's corner.
  if ((key == Qt::Key_Menu && mods == Qt::NoModifier) || (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
    const QString id = cursorNote();
    if (id.isEmpty() || !m_keys.onMenu || !m_keys.hasMenu || !m_keys.hasMenu(id)) return false;
    // Scrolled first, because noteRect gives viewport coordinates and the menu would otherwise
    // open at a spot out of view. A non-empty id also means that the model cast succeeds, since
    // cursorNote returns empty without that model.
    scrollTo(model()->index(qobject_cast<const SidebarNoteRowModel *>(model())->rowOf(id), 0));
    m_keys.onMenu(id, viewport()->mapToGlobal(noteRect(id).bottomRight()));
    return true;
  }
  // The pressed key forms a sequence of one combination, so a binding of several successive
  // combinations does not match. Removing is preferred to archiving when both are offered.
  if (m_keys.removeBinding && !m_keys.removeBinding->isEmpty() &&
      QKeySequence(QKeyCombination(mods, Qt::Key(key))) == *m_keys.removeBinding) {
    if (m_keys.onRemove) m_keys.onRemove();
    else if (m_keys.onArchive) m_keys.onArchive();
    else return false;
    requestFocusSoon();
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
  // A row's recap icon is pressed like its link: the pointer over it tints it.
  const bool link = onLink(pos) || !recapMarkAt(pos).isEmpty();
  const QString note = noteAt(pos);
  // The item's key and the note are passed separately, because one item can hold a line of several
  // cards.
  rows->setHover(at.isValid() ? at.data(SidebarNoteRowModel::KeyRole).toString() : QString(), note, link);
  placeActionsButton(note);
  // Rows are pressed like buttons: the clicking hand over every note.
  if (link || !note.isEmpty()) viewport()->setCursor(Qt::PointingHandCursor);
  else viewport()->unsetCursor();
}

void NotesListView::mouseMoveEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  updateHover(pos);
  // Past this point a left press on a note is still undecided. Plain hovering, presses on headings
  // and presses already taken go to the base class.
  if (!(event->buttons() & Qt::LeftButton) || m_pressedNote.isEmpty() || m_pressConsumed) {
    QListView::mouseMoveEvent(event);
    return;
  }
  const bool pastStart = (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance();
  // Small jitter keeps the long press alive. With a start distance of 10, a move of (6, 5)
  // measures 11 and cancels it.
  if (pastStart) m_longPress.cancel();
  // A press already marked for dragging is not fed to the recognizer. Otherwise its rejection of
  // the gesture as a selection turns the press into a note drag.
  if (!m_noteDrag && m_dragSelect.move(pos) == DragSelectRecognizer::State::rejected) m_noteDrag = true;
  if (m_noteDrag && pastStart) {
    // A sideways move, or a press on a picked note: the notes travel to a pane or a folder.
    m_noteDrag = false;
    m_pressConsumed = true;
    m_dragSelect.release();
    // The gesture state is settled and the id copied before the call, because onDragNote returns
    // when the drag ends and the members may have changed by then.
    const QString id = m_pressedNote;
    if (m_keys.onDragNote) m_keys.onDragNote(id);
  }
  event->accept();
}

void NotesListView::leaveEvent(QEvent *event) {
  if (auto *rows = qobject_cast<SidebarNoteRowModel *>(model())) rows->setHover({}, {});
  // The pointer may have gone onto the actions button itself, which keeps it.
  QWidget *button = m_actions.data();
  if (!button || !button->underMouse()) placeActionsButton({});
  QListView::leaveEvent(event);
}

void NotesListView::contextMenuEvent(QContextMenuEvent *event) {
  // The right press already opened the row's menu.
  event->accept();
}

QWidget *NotesListView::actionsButton() const {
  QWidget *button = m_actions.data();
  // isHidden() tests the button's own hidden state, so it is still returned while a parent or the
  // window is not shown.
  return button && !button->isHidden() ? button : nullptr;
}

QRect NotesListView::noteRect(const QString &noteId) const {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  const int row = rows ? rows->rowOf(noteId) : -1;
  if (row < 0) return {};
  QRect rect = visualRect(model()->index(row, 0));
  const SidebarItem &item = rows->items()[row];
  // A line of cards shares one model row, so the note's place in noteIds picks its card: for ids
  // a, b, c, note b takes cards[1]. A plain row with a single note keeps the full row rectangle,
  // and an unlisted note gives an empty one.
  if (item.noteIds.size() > 1 || item.kind != SidebarItemKind::row) {
    const QList<QRectF> cards = rows->cardRects(item, QRectF(rect));
    const qsizetype index = item.noteIds.indexOf(noteId);
    if (index >= 0 && index < cards.size()) rect = cards[index].toAlignedRect();
  }
  return rect;
}

QString NotesListView::cursorNote() const {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  if (!rows) return {};
  const QString &active = rows->context().activeNoteId;
  if (!active.isEmpty() && rows->rowOf(active) >= 0) return active;
  const QModelIndex current = currentIndex();
  // A current row without notes, such as a heading, falls through to the first note in the list.
  if (current.isValid() && current.row() < rows->items().size() && !rows->items()[current.row()].noteIds.isEmpty())
    return rows->items()[current.row()].noteIds.first();
  for (const SidebarItem &item : rows->items()) {
    if (!item.noteIds.isEmpty()) return item.noteIds.first();
  }
  return {};
}

// One button serves the whole list: it is created on first need, then moved, renamed and hidden.
// m_actionsNote holds the note it stands for and is emptied on hiding.
void NotesListView::placeActionsButton(const QString &noteId) {
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(model());
  const bool shows = rows && !noteId.isEmpty() && m_keys.hasActionsButton && m_keys.hasActionsButton(noteId);
  QWidget *button = m_actions.data();
  if (!shows) {
    if (button) button->hide();
    m_actionsNote.clear();
    return;
  }
  if (!button) {
    AppIconButtonConfig config;
    config.icon = iconMoreVertical();
    config.tooltip = QStringLiteral("Note actions");
    // The note is read at press time, not captured, since the same button moves from row to row.
    config.onPressed = [this] {
      QWidget *self = m_actions.data();
      if (!self || m_actionsNote.isEmpty() || !m_keys.onMenu) return;
      m_keys.onMenu(m_actionsNote, self->mapToGlobal(self->rect().bottomRight()));
    };
    // As a child of the viewport the button uses the same coordinates as noteRect, so no mapping
    // is needed.
    button = new AppIconButton(std::move(config), viewport());
    button->resize(button->sizeHint());
    m_actions = button;
  }
  const QRect rect = noteRect(noteId);
  m_actionsNote = noteId;
  button->setObjectName(noteActionsButtonKey(noteId));
  button->move(rect.right() - button->width() - 6, rect.top() + 6);
  button->show();
  button->raise();
}

void NotesListView::startLongPress(const QString &noteId, QPoint globalPos) {
  Scheduler &scheduler = m_scheduler ? *m_scheduler : QtScheduler::instance();
  // A release or a new press cancels the handle. The callback still compares the pressed note and
  // asks hasMenu again, as either may have changed during the wait; with no menu to open, the
  // press stays a possible click.
  m_longPress = scheduler.schedule(std::chrono::milliseconds(kLongPressMs), this, [this, noteId, globalPos] {
    if (m_pressedNote != noteId || !m_keys.hasMenu || !m_keys.hasMenu(noteId) || !m_keys.onMenu) return;
    m_pressConsumed = true;
    m_noteDrag = false;
    m_dragSelect.release();
    m_keys.onMenu(noteId, globalPos);
  });
}

// Looks at the topmost barrier of the window's overlay layer. A list inside that barrier is on the
// front page and counts as uncovered, as does one in a window without a layer or barrier.
bool NotesListView::underAnotherPage() const {
  const QWidget *top = window();
  const auto *layer = top ? top->findChild<OverlayLayer *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  const OverlayBarrier *barrier = layer ? layer->top() : nullptr;
  return barrier && !barrier->isAncestorOf(this);
}

void NotesListView::requestFocusSoon() {
  QTimer::singleShot(0, this, [this] {
    // Tested when the timer fires, because the event that asked for focus may itself have hidden
    // the list or opened a page over it.
    if (isVisible() && !underAnotherPage()) setFocus(Qt::OtherFocusReason);
  });
}

void NotesListView::mousePressEvent(QMouseEvent *event) {
  // A press anywhere in the list makes the keyboard act on it.
  requestFocusSoon();
  const QPoint pos = event->position().toPoint();
  // Kept as a persistent index, so rows inserted or removed before the release do not make another
  // item look pressed. Other buttons leave both press fields empty, which also calls off a left
  // press still being held.
  m_pressed = event->button() == Qt::LeftButton ? indexAt(pos) : QModelIndex();
  m_pressedNote = event->button() == Qt::LeftButton ? noteAt(pos) : QString();
  m_pressPos = pos;
  m_pressConsumed = false;
  m_noteDrag = false;
  m_longPress.cancel();
  m_dragSelect.release();
  const Qt::KeyboardModifiers mods = event->modifiers() & kChordKeys;
  if (event->button() == Qt::RightButton) {
    const QString id = noteAt(pos);
    if (!id.isEmpty() && m_keys.hasMenu && m_keys.hasMenu(id) && m_keys.onMenu)
      m_keys.onMenu(id, event->globalPosition().toPoint());
  }
  if (!m_pressedNote.isEmpty()) {
    startLongPress(m_pressedNote, event->globalPosition().toPoint());
    // A picked note skips the recognizer and waits for the drag distance; for other notes the
    // recognizer tells a range selection from a drag.
    if (m_keys.dragsPicked && m_keys.dragsPicked(m_pressedNote)) m_noteDrag = true;
    else m_dragSelect.press(QPointF(pos), pointerKindOf(*event));
  }
  if (event->button() == Qt::MiddleButton && mods == Qt::NoModifier && m_keys.onMiddleRow) {
    if (const QString id = noteAt(pos); !id.isEmpty()) m_keys.onMiddleRow(id);
  }
  // The base class is not called, so Qt does not move the current row by itself.
  event->accept();
}

void NotesListView::mouseReleaseEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex at = indexAt(pos);
  const Qt::KeyboardModifiers mods = event->modifiers() & kChordKeys;
  // A menu, a note drag or a range over other rows took the press: no click.
  const bool clicked = !m_pressConsumed && !m_dragSelect.extended();
  m_longPress.cancel();
  m_dragSelect.release();
  m_noteDrag = false;
  m_pressConsumed = false;
  if (clicked && event->button() == Qt::LeftButton && at.isValid() && m_pressed == at) {
    const QString id = noteAt(pos);
    if (id.isEmpty()) {
      const auto kind = SidebarItemKind(at.data(SidebarNoteRowModel::KindRole).toInt());
      // A pinned heading reacts on its link alone; the other items without a note react over their
      // whole area.
      const bool pressable = kind != SidebarItemKind::pinnedHeading || onLink(pos);
      const QRectF mark = recapMarkAt(pos);
      // The mark opens the period's recap; the rest of a card opens or folds it.
      if (m_pressedNote.isEmpty() && !mark.isEmpty() && m_keys.onRecapMark) {
        m_keys.onRecapMark(at.data(SidebarNoteRowModel::KeyRole).toString(),
                           QRectF(viewport()->mapToGlobal(mark.topLeft().toPoint()), mark.size()));
      } else if (m_pressedNote.isEmpty() && pressable && m_keys.onItem) {
        m_keys.onItem(at.data(SidebarNoteRowModel::KeyRole).toString());
      }
    } else if (id == m_pressedNote) {
      // Modifiers must match exactly, so Ctrl+Shift+click triggers none of these.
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
