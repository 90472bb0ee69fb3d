#pragma once

#include "core/time/scheduler.h"
#include "kit/menu_model.h"
#include "ui/sidebar/drag_selection.h"

#include <QKeySequence>
#include <QListView>
#include <QPointer>

#include <functional>
#include <optional>

namespace tuvo {

// What the list's keys do; each absent action leaves its key to other handlers.
struct NotesListKeys {
  std::function<void(int step)> onMove;  // Up: -1, Down: +1
  std::function<void()> onSelectAll;
  std::function<void(int step)> onExtend;
  std::function<void()> onEscape;
  std::function<void()> onEnter;  // ends the keyboard preview: the note is edited
  std::function<void()> onOpenInNewTab;
  std::function<void()> onRemove;
  std::function<void()> onArchive;
  std::optional<QKeySequence> removeBinding;
  // A row clicked without modifiers.
  std::function<void(const QString &noteId)> onOpenRow;
  // A row clicked with Ctrl, and with Shift: the selection's gestures.
  std::function<void(const QString &noteId)> onToggleRow;
  std::function<void(const QString &noteId)> onRangeRow;
  // Alt+click: beside the active pane; middle press: a tab of its own. Each decides itself
  // whether the note may go there.
  std::function<void(const QString &noteId)> onAltRow;
  std::function<void(const QString &noteId)> onMiddleRow;
  // A click on an item that is not a note (a heading, a period card).
  std::function<void(const QString &key)> onItem;
  // A click on a period's recap mark, with the mark's box in global coordinates.
  std::function<void(const QString &key, const QRectF &mark)> onRecapMark;
  // A row's menu: whether a right press or a long press opens it, whether the hover button
  // shows, opening it at a global position, and its entries for assistive technology.
  std::function<bool(const QString &noteId)> hasMenu;
  std::function<bool(const QString &noteId)> hasActionsButton;
  std::function<void(const QString &noteId, QPoint globalPos)> onMenu;
  std::function<QList<MenuAction>(const QString &noteId)> menuEntries;
  std::function<void(const QString &noteId, const QString &entryId)> onMenuEntry;
  // A mouse drag over rows: the pressed row, then each new row reached.
  std::function<void(const QString &noteId)> onDragSelectStart;
  std::function<void(const QString &noteId)> onDragSelectExtend;
  // Drags the note of a row (and the picked notes with it); returns when the drag ends.
  std::function<void(const QString &noteId)> onDragNote;
  // In selection mode a press on a picked note drags the picked notes.
  std::function<bool(const QString &noteId)> dragsPicked;
};

// The notes list: painted rows over a lazily laid out list, driven from the keyboard.
// The cursor is the active note, which the workspace moves; the view only reports keys.
class NotesListView final : public QListView {
  Q_OBJECT

public:
  explicit NotesListView(QWidget *parent = nullptr);
  void setModel(QAbstractItemModel *model) override;

  void setKeys(NotesListKeys keys) { m_keys = std::move(keys); }
  [[nodiscard]] const NotesListKeys &keys() const { return m_keys; }
  // Shows the row of a note, scrolling only when it is out of view.
  void showNote(const QString &noteId, ScrollHint hint = EnsureVisible);
  // The scale the items are drawn at: where the pinned heading's link lies depends on it.
  void setTextScale(double scale) {
    if (scale == m_textScale) return;
    m_textScale = scale;
    scheduleDelayedItemsLayout();  // the rows' heights follow the scale
  }
  // The pinned heading's "View all" link holds the keyboard focus: Tab from the list moves it
  // there, Return or Space then follows it.
  [[nodiscard]] bool viewAllFocused() const { return m_linkFocused; }
  // The timer of the long press; the application's by default.
  void setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }
  // The "Note actions" button over the hovered row, or null while none shows.
  [[nodiscard]] QWidget *actionsButton() const;
  // Asks for the keyboard focus after the current frame, unless the list is hidden by then or
  // another page lies over it.
  void requestFocusSoon();
  [[nodiscard]] bool underAnotherPage() const;

  static constexpr int kLongPressMs = 500;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool focusNextPrevChild(bool next) override;

private:
  [[nodiscard]] bool handleKey(QKeyEvent *event);
  [[nodiscard]] QString noteAt(QPoint pos) const;
  // Over the pinned heading's "View all" link: only it turns the all-pinned view on.
  [[nodiscard]] bool onLink(QPoint pos) const;
  // The recap mark of the item under `pos` when `pos` lies on it; empty otherwise.
  [[nodiscard]] QRectF recapMarkAt(QPoint pos) const;
  void updateHover(QPoint pos);
  // The row of the pinned heading when it carries the "View all" link; -1 otherwise.
  [[nodiscard]] int viewAllRow() const;
  void setViewAllFocused(bool focused);
  void placeActionsButton(const QString &noteId);
  // A note's rectangle in the viewport: its row, or its card in a line of cards.
  [[nodiscard]] QRect noteRect(const QString &noteId) const;
  // The note the menu key acts on: the active note when listed, else the current row's, else
  // the first.
  [[nodiscard]] QString cursorNote() const;
  void startLongPress(const QString &noteId, QPoint globalPos);

  NotesListKeys m_keys;
  DragSelectRecognizer m_dragSelect;
  Scheduler *m_scheduler = nullptr;
  TimerHandle m_longPress;
  QPoint m_pressPos;
  bool m_pressConsumed = false;  // a menu or a drag took the press: the release is no click
  bool m_noteDrag = false;       // the press waits to drag its note
  QPointer<QWidget> m_actions;
  QString m_actionsNote;
  QPersistentModelIndex m_pressed;
  QString m_pressedNote;
  double m_textScale = 1;
  bool m_linkFocused = false;
  QWidget *m_fade = nullptr;
};

}  // namespace tuvo
