/*
 * Describes the notes list to assistive technology as a tree: the list, one item per model row
 * and, inside some items, note cards or a single small button. Qt asks the installed factory for
 * the list's interface, the list makes row objects, and a row makes its children when they are
 * first asked for. These objects remember row and card numbers rather than item data and look the
 * item up in the model on each call, so after a rebuild they describe what now stands at that
 * place or report nothing. Presses and menu choices leave through the callbacks in the list's
 * keys().
 */
#include "ui/sidebar/views/notes_list_accessibility.h"

#include "ai/recaps/recap_rows.h"

#include "kit/views/accessible_list.h"
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/share_group_heading.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QHash>

namespace tuvo {

namespace {

// The item at a row of the list's model, or none when the row is gone after a rebuild.
const SidebarItem *listItemAt(const NotesListView *list, int row) {
  if (list == nullptr) return nullptr;
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(list->model());
  if (rows == nullptr || row < 0 || row >= rows->items().size()) return nullptr;
  // Points into the model's rows, so use it within one call and do not store it: a rebuild can
  // leave it dangling.
  return &rows->items()[row];
}

// Decides for rows other than plain notes whether they answer a press. The action list and
// doAction both ask it, and so does the role of a share heading, which is pressable only while its
// look has a chevron; keep the three in agreement by changing the rule here.
bool listItemPressable(const SidebarItem &item) {
  switch (item.kind) {
    case SidebarItemKind::shareHeading:
      return item.share && shareHeadingLook(*item.share).chevron;
    case SidebarItemKind::timelineCard:
    case SidebarItemKind::hiddenRow:
      return true;
    default:
      return false;
  }
}

// The pinned heading's "View all" link, a button of its own inside the heading.
class AccessibleViewAllLink final : public AccessibleActionListRow {
public:
  AccessibleViewAllLink(NotesListView *list, int row, QAccessibleInterface *heading)
      : AccessibleActionListRow(list, row), m_heading(heading) {}

  // The row number may stand for another kind of item after a rebuild, so both the kind and the
  // count are checked again.
  [[nodiscard]] bool isValid() const override {
    const SidebarItem *it = listItemAt(list(), row());
    return it != nullptr && it->kind == SidebarItemKind::pinnedHeading && it->viewAllPinned;
  }
  [[nodiscard]] QWindow *window() const override { return m_heading->window(); }
  [[nodiscard]] QAccessibleInterface *parent() const override { return m_heading; }
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const SidebarItem *it = listItemAt(list(), row());
    if (t != QAccessible::Name || it == nullptr || !it->viewAllPinned) return {};
    // A count of 12 is read as "View all 12 pinned notes".
    return QStringLiteral("View all %1 pinned notes").arg(*it->viewAllPinned);
  }
  [[nodiscard]] QRect rect() const override {
    const NotesListView *l = list();
    const SidebarItem *it = listItemAt(l, row());
    if (it == nullptr || !it->viewAllPinned) return {};
    // visualRect answers in viewport coordinates, so the link's part of the row is mapped to the
    // screen through the viewport rather than the list widget.
    return onScreen(*l->viewport(),
                    viewAllLinkRect(QRectF(l->visualRect(l->model()->index(row(), 0))), *it->viewAllPinned).toRect());
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }
  [[nodiscard]] QAccessible::State state() const override { return {}; }
  [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString &name) override {
    NotesListView *l = list();
    const SidebarItem *it = listItemAt(l, row());
    // A found item implies a list, because listItemAt returns none for a null list; that is why l
    // has no check of its own here.
    if (it != nullptr && name == pressAction() && l->keys().onItem) l->keys().onItem(it->viewKey());
  }

private:
  [[nodiscard]] NotesListView *list() const { return listAs<NotesListView>(); }

  QAccessibleInterface *m_heading;
};

// These kinds show one card per entry of noteIds. childCount, child and the card's own noteId go
// by this test, so a new kind of card row has to be added here.
bool holdsCards(const SidebarItem &item) {
  return item.kind == SidebarItemKind::cardPair || item.kind == SidebarItemKind::pinnedRow;
}

// One card of a row of cards (pinned notes, the grid of Shared and Drawings): a note of its
// own for assistive technology, as a row is.
bool hasRecapIcon(const SidebarItem &item) {
  // The entry is tested before its icon is read. The recap button's isValid and text rely on this
  // check before they use the entry.
  return (item.kind == SidebarItemKind::timelineHeading || item.kind == SidebarItemKind::timelineCard) && item.entry &&
         item.entry->icon;
}

// A recap heading's or group's icon, a button of its own that opens the period's recap sheet.
class AccessibleRecapIcon final : public AccessibleActionListRow {
public:
  AccessibleRecapIcon(NotesListView *list, int row, QAccessibleInterface *item)
      : AccessibleActionListRow(list, row), m_item(item) {}

  [[nodiscard]] bool isValid() const override {
    const SidebarItem *it = listItemAt(list(), row());
    return it != nullptr && hasRecapIcon(*it);
  }
  [[nodiscard]] QWindow *window() const override { return m_item->window(); }
  [[nodiscard]] QAccessibleInterface *parent() const override { return m_item; }
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const SidebarItem *it = listItemAt(list(), row());
    if (t != QAccessible::Name || it == nullptr || !hasRecapIcon(*it)) return {};
    return it->entry->iconLabel;
  }
  [[nodiscard]] QRect rect() const override {
    const NotesListView *l = list();
    const QRectF mark = markRect();
    // An empty mark gives an empty rectangle instead of a mapped one, so a hit test cannot land on
    // a button that is not there.
    return l != nullptr && !mark.isEmpty() ? onScreen(*l->viewport(), mark.toRect()) : QRect();
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }
  [[nodiscard]] QAccessible::State state() const override { return {}; }
  [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString &name) override {
    NotesListView *l = list();
    const SidebarItem *it = listItemAt(l, row());
    if (it == nullptr || name != pressAction() || !l->keys().onRecapMark) return;
    const QRectF mark = markRect();
    // The callback gets the mark in screen coordinates: with the viewport's origin at (100, 200),
    // a 16 by 16 mark at (10, 30) is passed as (110, 230) with its size unchanged.
    l->keys().onRecapMark(it->viewKey(), QRectF(l->viewport()->mapToGlobal(mark.topLeft().toPoint()), mark.size()));
  }

private:
  [[nodiscard]] NotesListView *list() const { return listAs<NotesListView>(); }
  [[nodiscard]] QRectF markRect() const {
    const NotesListView *l = list();
    const SidebarItem *it = listItemAt(l, row());
    if (it == nullptr) return {};
    return recapMarkRect(QRectF(l->visualRect(l->model()->index(row(), 0))), *it);
  }

  QAccessibleInterface *m_item;
};

// Identified by its row and its position in that row, not by a note id, so it follows whatever
// note a rebuild puts there. noteId() is the gate for the other methods: once it is empty, the
// card is invalid and has no name, rectangle or actions.
class AccessibleNoteCard final : public AccessibleActionListRow {
public:
  AccessibleNoteCard(NotesListView *list, int row, int card, QAccessibleInterface *item)
      : AccessibleActionListRow(list, row), m_card(card), m_item(item) {}

  [[nodiscard]] bool isValid() const override { return !noteId().isEmpty(); }
  [[nodiscard]] QWindow *window() const override { return m_item->window(); }
  [[nodiscard]] QAccessibleInterface *parent() const override { return m_item; }
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const auto *rows = model();
    if (t != QAccessible::Name || rows == nullptr) return {};
    const std::optional<Note> note = rows->noteById(noteId());
    return note ? rows->spokenText(*note) : QString();
  }
  [[nodiscard]] QRect rect() const override {
    const NotesListView *l = list();
    const SidebarItem *it = listItemAt(l, row());
    if (it == nullptr || noteId().isEmpty()) return {};
    // model() needs no null check: an item was found above, which takes a model of this type.
    const QList<QRectF> cards = model()->cardRects(*it, QRectF(l->visualRect(l->model()->index(row(), 0))));
    // There may be fewer rectangles than note ids, so the position is checked before it is used.
    return m_card < cards.size() ? onScreen(*l->viewport(), cards[m_card].toRect()) : QRect();
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s;
    const auto *rows = model();
    if (rows == nullptr || noteId().isEmpty()) return s;
    s.selectable = true;
    s.active = rows->context().activeNoteId == noteId();
    s.selected = rows->context().selection.contains(noteId()) || bool(s.active);
    return s;
  }
  [[nodiscard]] QStringList actionNames() const override {
    const NotesListView *l = list();
    if (noteId().isEmpty()) return {};
    // The press action comes first, then the labels of the note's menu. The labels double as
    // action names, and doAction finds the entry again by them.
    QStringList names{pressAction()};
    if (l->keys().menuEntries)
      for (const MenuAction &entry : l->keys().menuEntries(noteId())) names << entry.label;
    return names;
  }
  void doAction(const QString &name) override {
    const QString id = noteId();
    if (id.isEmpty()) return;
    const NotesListKeys &keys = list()->keys();
    if (name == pressAction()) {
      if (keys.onOpenRow) keys.onOpenRow(id);
      return;
    }
    if (!keys.menuEntries || !keys.onMenuEntry) return;
    // The menu is asked for again and matched by label, so an entry that has gone since the names
    // were listed does nothing. If two entries share a label, the first one runs.
    for (const MenuAction &entry : keys.menuEntries(id)) {
      if (entry.label != name) continue;
      keys.onMenuEntry(id, entry.id);
      return;
    }
  }

private:
  [[nodiscard]] NotesListView *list() const { return listAs<NotesListView>(); }
  [[nodiscard]] const SidebarNoteRowModel *model() const {
    const NotesListView *l = list();
    return l != nullptr ? qobject_cast<const SidebarNoteRowModel *>(l->model()) : nullptr;
  }
  // The card's note, or empty once a rebuild left the row without it.
  [[nodiscard]] QString noteId() const {
    const SidebarItem *it = listItemAt(list(), row());
    // value() gives an empty string when m_card is past the end, as for card 3 of a row that now
    // has two notes.
    return it != nullptr && holdsCards(*it) ? it->noteIds.value(m_card) : QString();
  }

  int m_card;
  QAccessibleInterface *m_item;
};

// One row of the list. Its kind decides its children, and the kinds do not mix: a card for each
// note id, one recap icon, one "View all" link, or none. Children are registered with Qt when
// first asked for and kept by id, so later calls return the same object.
class AccessibleListItem final : public AccessibleActionListRow {
public:
  AccessibleListItem(NotesListView *list, int row) : AccessibleActionListRow(list, row) {}
  ~AccessibleListItem() override {
    // The children hold a plain pointer to this row as their parent, so they have to go with it.
    // An id of 0 means that child was never made.
    if (m_link != 0) QAccessible::deleteAccessibleInterface(m_link);
    if (m_icon != 0) QAccessible::deleteAccessibleInterface(m_icon);
    for (QAccessible::Id card : std::as_const(m_cards)) QAccessible::deleteAccessibleInterface(card);
  }

  [[nodiscard]] bool isValid() const override { return item() != nullptr; }
  // The heading's "View all" link, or the cards of a row of cards.
  [[nodiscard]] QAccessibleInterface *child(int index) const override {
    const SidebarItem *it = item();
    // childCount has the last word on which children exist. The link at the end needs no test of
    // its own, since an item that is neither cards nor an icon counts a child only as a pinned
    // heading with a "View all" count.
    if (it == nullptr || index < 0 || index >= childCount()) return nullptr;
    auto *self = const_cast<AccessibleListItem *>(this);
    if (holdsCards(*it)) {
      // The lookup inserts 0 for a position not seen before, which the next line takes as "not
      // made yet". Asking for card 2 first makes that card alone.
      QAccessible::Id &card = m_cards[index];
      if (card == 0) card = QAccessible::registerAccessibleInterface(new AccessibleNoteCard(list(), row(), index, self));
      return QAccessible::accessibleInterface(card);
    }
    if (hasRecapIcon(*it)) {
      if (m_icon == 0) m_icon = QAccessible::registerAccessibleInterface(new AccessibleRecapIcon(list(), row(), self));
      return QAccessible::accessibleInterface(m_icon);
    }
    if (m_link == 0) m_link = QAccessible::registerAccessibleInterface(new AccessibleViewAllLink(list(), row(), self));
    return QAccessible::accessibleInterface(m_link);
  }
  [[nodiscard]] int childCount() const override {
    const SidebarItem *it = item();
    if (it == nullptr) return 0;
    if (holdsCards(*it)) return int(it->noteIds.size());
    if (hasRecapIcon(*it)) return 1;
    return it->kind == SidebarItemKind::pinnedHeading && it->viewAllPinned ? 1 : 0;
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *c) const override {
    if (m_link != 0 && c == QAccessible::accessibleInterface(m_link)) return 0;
    if (m_icon != 0 && c == QAccessible::accessibleInterface(m_icon)) return 0;
    // Cards made for a longer row stay registered after a rebuild. One made at position 3 is
    // reported as -1 once the row has only two notes, in keeping with childCount.
    for (auto at = m_cards.cbegin(); at != m_cards.cend(); ++at)
      if (c == QAccessible::accessibleInterface(at.value())) return at.key() < childCount() ? at.key() : -1;
    return -1;
  }
  [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override {
    // x and y are screen coordinates, as are the rectangles compared with them. Asking for each
    // child creates it if needed; a point on the row but outside its children gives none.
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface *c = child(i); c != nullptr && c->rect().contains(x, y)) return c;
    return nullptr;
  }

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const SidebarItem *it = item();
    const NotesListView *l = list();
    if (it == nullptr || l == nullptr) return {};
    if (t == QAccessible::Name) {
      // The model supplies the spoken name. A recap group is the exception: its label is built
      // from the period, the counts and whether it is open.
      const QString spoken = l->model()->index(row(), 0).data(Qt::AccessibleTextRole).toString();
      if (const RecapPeriodRow *group = it->kind == SidebarItemKind::timelineCard ? it->recapGroup() : nullptr)
        return recapGroupSpokenLabel(group->period, group->counts, group->open);
      return spoken;
    }
    if (t == QAccessible::Description && it->kind == SidebarItemKind::timelineCard && it->recapGroup())
      return it->recapOpen() ? QStringLiteral("Double-tap to fold.") : QStringLiteral("Double-tap to open.");
    return {};
  }
  [[nodiscard]] QRect rect() const override {
    const NotesListView *l = list();
    if (l == nullptr) return {};
    return onScreen(*l->viewport(), l->visualRect(l->model()->index(row(), 0)));
  }
  [[nodiscard]] QAccessible::Role role() const override {
    const SidebarItem *it = item();
    if (it == nullptr) return QAccessible::NoRole;
    switch (it->kind) {
      case SidebarItemKind::row:
      case SidebarItemKind::pinnedRow:
      case SidebarItemKind::cardPair:
        return QAccessible::ListItem;
      case SidebarItemKind::timelineCard:
      case SidebarItemKind::hiddenRow:
        return QAccessible::Button;
      case SidebarItemKind::shareHeading:
        // The same test decides the press action, so a heading announced as a button can also be
        // pressed.
        return listItemPressable(*it) ? QAccessible::Button : QAccessible::Heading;
      case SidebarItemKind::pinnedHeading:
      case SidebarItemKind::groupHeading:
      case SidebarItemKind::timelineHeading:
        return QAccessible::Heading;
    }
    // Reached only by a kind the switch does not list, which is then announced as a plain list
    // item.
    return QAccessible::ListItem;
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s;
    const SidebarItem *it = item();
    const NotesListView *l = list();
    if (it == nullptr || l == nullptr) return s;
    if (it->kind == SidebarItemKind::timelineCard && it->recapGroup()) {
      // Only a recap group can fold, so other rows leave all three flags unset. Expanded and
      // collapsed are kept opposite.
      s.expandable = true;
      s.expanded = it->recapOpen();
      s.collapsed = !it->recapOpen();
    }
    if (it->kind == SidebarItemKind::row) {
      const QModelIndex at = l->model()->index(row(), 0);
      s.selectable = true;
      s.active = at.data(SidebarNoteRowModel::ActiveRole).toBool();
      // Selected: picked while selecting, else the note being edited.
      const auto *rows = qobject_cast<const SidebarNoteRowModel *>(l->model());
      // Either the mode flag or a non-empty selection counts as selecting. With the mode on and
      // nothing picked yet, the edited note therefore takes its answer from SelectedRole, not from
      // being active.
      const bool selecting = rows && (rows->context().selectionActive || !rows->context().selection.isEmpty());
      s.selected = selecting ? at.data(SidebarNoteRowModel::SelectedRole).toBool() : bool(s.active);
      // Keyboard focus belongs to the list widget, so the active row counts as focused only while
      // the list has it.
      s.focused = s.active && l->hasFocus();
    }
    return s;
  }

  [[nodiscard]] QStringList actionNames() const override {
    const SidebarItem *it = item();
    if (it == nullptr) return {};
    if (it->kind == SidebarItemKind::row) {
      // Every entry of the row's menu is an action of its own, named by its label.
      QStringList names{pressAction()};
      for (const MenuAction &entry : menuEntries(*it)) names << entry.label;
      return names;
    }
    if (listItemPressable(*it)) return {pressAction()};
    return {};
  }
  void doAction(const QString &name) override {
    const SidebarItem *it = item();
    NotesListView *l = list();
    if (it == nullptr || l == nullptr) return;
    const NotesListKeys &keys = l->keys();
    if (name != pressAction()) {
      // A name other than the press action is taken as a menu label, and an unknown one does
      // nothing. Calling first() below is sound because menuEntries returns entries only for an
      // item that has a note id.
      for (const MenuAction &entry : menuEntries(*it)) {
        if (entry.label != name || !keys.onMenuEntry) continue;
        keys.onMenuEntry(it->noteIds.first(), entry.id);
        return;
      }
      return;
    }
    if (it->kind == SidebarItemKind::row) {
      // A plain row opens its note by id; the pressable kinds are reported by view key, as the
      // "View all" link is.
      if (keys.onOpenRow && !it->noteIds.isEmpty()) keys.onOpenRow(it->noteIds.first());
    } else if (listItemPressable(*it) && keys.onItem) {
      keys.onItem(it->viewKey());
    }
  }

private:
  [[nodiscard]] NotesListView *list() const { return listAs<NotesListView>(); }
  [[nodiscard]] const SidebarItem *item() const { return listItemAt(list(), row()); }
  [[nodiscard]] QList<MenuAction> menuEntries(const SidebarItem &it) const {
    const NotesListView *l = list();
    // Returns an empty list when the item has no note or no menu callback is set, so callers can
    // loop over the result without checks.
    if (l == nullptr || it.noteIds.isEmpty() || !l->keys().menuEntries) return {};
    return l->keys().menuEntries(it.noteIds.first());
  }

  // Mutable because child() is const yet fills them in on first use. The hash is keyed by card
  // position, not by note.
  mutable QAccessible::Id m_link = 0;
  mutable QAccessible::Id m_icon = 0;
  mutable QHash<int, QAccessible::Id> m_cards;
};

class AccessibleNotesList final : public AccessibleList {
public:
  explicit AccessibleNotesList(NotesListView *list) : AccessibleList(list, QAccessible::List) {}

  [[nodiscard]] int childCount() const override {
    // A list without a model counts as empty.
    const QAbstractItemModel *m = list()->model();
    return m != nullptr ? m->rowCount() : 0;
  }
  [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override {
    NotesListView *l = list();
    // The point arrives in screen coordinates, while indexAt expects viewport ones. Empty space
    // below the last row gives an invalid index and so no child.
    const QModelIndex at = l->indexAt(l->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
  }
  [[nodiscard]] QAccessibleInterface *focusChild() const override {
    NotesListView *l = list();
    const QModelIndex current = l->currentIndex();
    // The current row is reported only while the list has the keyboard focus; otherwise it would
    // be announced as focused when it is not.
    return l->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
  }

protected:
  [[nodiscard]] QAccessibleInterface *makeRow(int index) const override {
    return new AccessibleListItem(list(), index);
  }

private:
  // The cast holds because the constructor accepts nothing but a NotesListView.
  [[nodiscard]] NotesListView *list() const { return static_cast<NotesListView *>(widget()); }
};

// Goes by the object's type and ignores the class name Qt passes. Null for other objects leaves
// them to the remaining factories.
QAccessibleInterface *notesListFactory(const QString &, QObject *object) {
  if (auto *list = qobject_cast<NotesListView *>(object)) return new AccessibleNotesList(list);
  return nullptr;
}

}  // namespace

// Call this before a list's interface is first asked for: Qt keeps the interface it has made for
// an object, so a factory added later is not consulted for it.
void installNotesListAccessibility() { installAccessibleFactoryOnce<notesListFactory>(); }

}  // namespace tuvo
