/*
 * Opens the notes filter menu under an icon button, with its When and Tags submenus either beside
 * the menu or in its place when there is no room. togglePopover() opens an empty host panel, and
 * rebuildPanels() fills it from the inputs and the navigation state, again after every change.
 * toggleSubmenu() measures the standing menu to decide where the submenu goes before it rebuilds.
 * Choices of show, when and grouping close the popover and then report, while media and tag
 * choices report and leave it open.
 */
#include "ui/home/views/view_menu_button.h"

#include "ui/home/views/notes_filter_menu.h"
#include "kit/icon_set.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/tag_filter_menu_view.h"
#include "model/records/tag_store.h"
#include "ui/sidebar/views/small_sidebar_views.h"
#include "ui/sidebar/views/tag_actions_menu_view.h"
#include "ui/sidebar/views/tag_settings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

AppIconButtonConfig viewButtonConfig(std::function<void()> onPressed) {
  AppIconButtonConfig c;
  c.icon = iconSliders();
  c.tooltip = u"View"_s;
  c.onPressed = std::move(onPressed);
  return c;
}

PopoverCard *viewMenuCard(QWidget *content, QWidget *parent) {
  // The content has its own width; the card only wraps it.
  auto *card = new PopoverCard(content, QMargins(2, 4, 2, 4), 0, parent);
  // Focus given to the card lands on its content, so callers can focus the card without knowing
  // which menu is in it.
  card->setFocusProxy(content);
  return card;
}

}  // namespace

// The lambda takes this before the object is complete, which is fine because it is only stored
// here and runs on a press.
ViewMenuButton::ViewMenuButton(QWidget *parent)
    : AppIconButton(viewButtonConfig([this] { togglePopover(); }), parent) {
  setObjectName(u"notes-view"_s);
}

ViewMenuButton::~ViewMenuButton() {
  closePopover();
}

// New inputs reach an open menu at once. This is also how a media or tag choice shows up, when the
// owner answers the callback with changed inputs.
void ViewMenuButton::setInputs(ViewMenuInputs inputs) {
  m_in = std::move(inputs);
  if (isOpen()) rebuildPanels();
}

bool ViewMenuButton::isOpen() const {
  return !m_route.isNull();
}

QWidget *ViewMenuButton::menuPanel() const {
  return m_card.data();
}

QWidget *ViewMenuButton::submenuPanel() const {
  return m_side.data();
}

// Also null while a submenu has taken the menu's place in the card, so callers must check.
NotesFilterMenu *ViewMenuButton::filterMenu() const {
  QWidget *card = m_card.data();
  return card ? card->findChild<NotesFilterMenu *>() : nullptr;
}

void ViewMenuButton::togglePopover() {
  if (isOpen()) {
    closePopover();
    return;
  }
  QWidget *top = window();
  // The lower edge of the button in window coordinates, from which the greatest height of the menu
  // is worked out.
  const double bottom = mapTo(top, QPoint(0, height())).y();
  m_maxHeight = viewMenuMaxHeight(top->height(), bottom, 0);
  // A fresh opening starts at the main menu, whatever was open the last time.
  m_nav.reset();
  m_replaces = false;
  PopoverConfig config;
  config.barrierLabel = u"Close View menu"_s;
  // Only an empty host is built here. The cards are swapped inside it later, so the route keeps
  // the same panel through every rebuild.
  config.builder = [](PopoverRoute &) -> QWidget * {
    auto *host = new QWidget;
    host->setObjectName(u"view-menu-popover"_s);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return host;
  };
  config.onClosed = [self = QPointer<ViewMenuButton>(this)](const std::optional<QVariant> &) {
    ViewMenuButton *button = self.data();
    if (!button) return;
    // The submenu card hangs on the barrier and not on the host panel, so it is removed
    // separately.
    if (QWidget *side = button->m_side.data()) side->deleteLater();
    button->setSelected(false);
  };
  m_route = showPopover(this, std::move(config));
  PopoverRoute *route = m_route.data();
  if (!route) return;
  setSelected(true);
  // With the filter on the barrier, the mouse's back and forward buttons also work beside the
  // cards.
  if (OverlayBarrier *barrier = route->barrier()) barrier->installEventFilter(this);
  rebuildPanels();
  // Once laid out, the menu takes the keys and is cut across a row when it is too tall.
  QTimer::singleShot(0, this, [self = QPointer<ViewMenuButton>(this)] {
    ViewMenuButton *button = self.data();
    // The popover may have been closed, or the button destroyed, before this turn of the event
    // loop.
    if (!button || !button->isOpen()) return;
    if (QWidget *card = button->m_card.data()) card->setFocus(Qt::PopupFocusReason);
    button->fitHeight();
  });
}

// Does nothing to the screen when no popover is open. The pointer is cleared at once, so isOpen()
// is false right after the call.
void ViewMenuButton::closePopover() {
  if (PopoverRoute *route = m_route.data()) route->close();
  m_route.clear();
}

// Collects the top and height of the visible rows and lets viewMenuFittedHeight() pick the height
// from them. It needs a finished layout, as the rows' positions mean nothing before that, and it
// leaves a replacing submenu alone.
void ViewMenuButton::fitHeight() {
  NotesFilterMenu *menu = filterMenu();
  if (!menu) return;
  QList<MenuColumnChild> children;
  for (QWidget *child : menu->column()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isVisibleTo(menu->column())) children.append({double(child->y()), double(child->height())});
  }
  // Children are found in the order they were added, which need not be their order on screen.
  std::sort(children.begin(), children.end(), [](const MenuColumnChild &a, const MenuColumnChild &b) { return a.top < b.top; });
  // The fitted height replaces the limit, so later rebuilds of the same opening keep it. The next
  // opening measures afresh.
  m_maxHeight = viewMenuFittedHeight(m_maxHeight, menu->column()->sizeHint().height(), children);
  menu->setMaxHeight(int(m_maxHeight));
  if (QWidget *card = m_card.data()) card->adjustSize();
  placeMenuPanel();
}

void ViewMenuButton::placeMenuPanel() {
  PopoverRoute *route = m_route.data();
  QWidget *host = route ? route->panel() : nullptr;
  OverlayBarrier *barrier = route ? route->barrier() : nullptr;
  if (!host || !barrier) return;
  // Under the button's bottom-right corner, placed again when the menu grows or the window resizes.
  keepPlaced(host, [self = QPointer<ViewMenuButton>(this)](QWidget &shown, const QWidget &area) {
    const ViewMenuButton *button = self.data();
    if (!button) return;
    // The size is settled first, because the left edge is worked out from the width.
    shown.adjustSize();
    const QPointF corner = button->mapToGlobal(QPoint(button->width(), button->height()));
    const QPointF topLeft = viewMenuPanelTopLeft(corner, shown.width());
    QPoint local = area.mapFromGlobal(topLeft.toPoint());
    // A menu wider than the space to its left would start outside the area; an x of -30 becomes 0.
    local.setX(std::max(0, local.x()));
    shown.move(local);
  });
}

// The back row is asked for only when the submenu replaces the menu, as there is otherwise no way
// back to see. The result has no parent; the caller puts it into a card.
QWidget *ViewMenuButton::makeSubmenu(FilterSubmenu submenu, bool withBackRow) {
  QWidget *back = nullptr;
  if (withBackRow) {
    back = new ViewMenuBackRow(submenu == FilterSubmenu::when ? u"When"_s : u"Tags"_s,
                               [self = QPointer<ViewMenuButton>(this)] {
                                 ViewMenuButton *button = self.data();
                                 if (!button) return;
                                 button->m_nav.close();
                                 button->rebuildPanels();
                                 // The row that was pressed goes away with its card, so the focus
                                 // is moved to the new one.
                                 if (QWidget *card = button->m_card.data()) card->setFocus(Qt::OtherFocusReason);
                               });
  }
  if (submenu == FilterSubmenu::when) {
    return new NotesWhenMenu(m_in.when, m_in.today, [this](NotesWhen when) { chooseWhen(when); }, back);
  }
  auto *tags = new TagFilterMenuView(
      [self = QPointer<ViewMenuButton>(this)](const TagFilterSelection &filter) {
        ViewMenuButton *button = self.data();
        if (button && button->m_in.onTags) button->m_in.onTags(filter);
      },
      back);
  tags->setEntries(m_in.tagEntries, m_in.untaggedCount);
  tags->setFilter(m_in.tagFilter);
  // Without a tag store the menu only filters, with no actions and no renaming on its rows.
  if (TagStore *store = m_in.tagStore) {
    QPointer<TagFilterMenuView> view(tags);
    // The actions and the rename field can be used after the menu or the store is gone, so both
    // are held weakly and checked on each use.
    QPointer<TagStore> weakStore(store);
    tags->setTagActions(
        [view, weakStore, toast = m_in.undoToast](const TagFilterMenuEntry &entry, QPoint at) {
          TagStore *s = weakStore.data();
          TagFilterMenuView *v = view.data();
          if (!s || !v) return;
          const QList<Tag> all = s->tags();
          // The entry may be older than the store, so the tag is looked up again by its id. If it
          // has been deleted meanwhile, no menu opens.
          const auto it = std::find_if(all.cbegin(), all.cend(), [&](const Tag &t) { return t.id == entry.tagId; });
          if (it == all.cend()) return;
          showTagActionsMenu(v, {*it, entry.count},
                             [view, id = entry.tagId] {
                               if (TagFilterMenuView *shown = view.data()) shown->setRenaming(id, true);
                             },
                             at, *s, toast);
        },
        [weakStore](const TagFilterMenuEntry &entry, std::function<void()> done) -> QWidget * {
          return new TagNameField(
              entry.name,
              [weakStore, id = entry.tagId, done](const QString &name) {
                TagStore *s = weakStore.data();
                const bool accepted = s && s->renameTag(id, name);
                // done() runs here only for a name the store accepts; a refused name, or a store
                // that is gone, returns false.
                if (accepted) done();
                return accepted;
              },
              done);
        });
  }
  // Remembered so that rebuildPanels() can update this menu in place.
  m_tagMenu = tags;
  return tags;
}

// Has two ways. With the Tags submenu standing and still open, that submenu is updated in place
// and only the main menu beside it is made new. In all other cases the cards are dropped and built
// again from m_in, m_nav, m_replaces and m_offset, so these must be set before the call.
void ViewMenuButton::rebuildPanels() {
  PopoverRoute *route = m_route.data();
  QWidget *host = route ? route->panel() : nullptr;
  OverlayBarrier *barrier = route ? route->barrier() : nullptr;
  if (!host || !barrier) return;
  const std::optional<FilterSubmenu> open = m_nav.open();
  // The Tags submenu keeps its find text and focus while the filter changes under it.
  if (TagFilterMenuView *tags = m_tagMenu.data(); tags && open == FilterSubmenu::tags) {
    tags->setEntries(m_in.tagEntries, m_in.untaggedCount);
    tags->setFilter(m_in.tagFilter);
    // When Tags has replaced the menu, the card holds the submenu itself, and there is no main
    // menu to refresh.
    if (!m_replaces) {
      if (QWidget *card = m_card.data()) {
        // Only the summary of the main menu changes.
        auto *menu = new NotesFilterMenu(m_in, {[this](NotesShow s) { chooseShow(s); },
                                                [this](std::optional<NoteMedia> k) { chooseMedia(k); },
                                                [this] { toggleSubmenu(FilterSubmenu::when); },
                                                [this] { toggleSubmenu(FilterSubmenu::tags); },
                                                [this](NotesGrouping g) { chooseGrouping(g); }});
        menu->setMaxHeight(int(m_maxHeight));
        auto *fresh = viewMenuCard(menu, host);
        host->layout()->replaceWidget(card, fresh);
        card->hide();
        // Deleted later and not at once, because the rebuild is often started by a click on a row
        // inside this very card.
        card->deleteLater();
        m_card = fresh;
        fresh->show();
        placeMenuPanel();
      }
    }
    return;
  }
  if (QWidget *card = m_card.data()) {
    // Taken out of the layout and hidden right away, so the old card takes no space while it waits
    // for deletion.
    host->layout()->removeWidget(card);
    card->hide();
    card->deleteLater();
  }
  if (QWidget *side = m_side.data()) {
    side->hide();
    side->deleteLater();
  }
  // The old submenu still exists until the event loop deletes it. Without this, the next rebuild
  // could take it for the open one and update a hidden widget.
  m_tagMenu.clear();
  QWidget *content = nullptr;
  if (open && m_replaces) {
    content = makeSubmenu(*open, true);
  } else {
    auto *menu = new NotesFilterMenu(m_in, {[this](NotesShow s) { chooseShow(s); },
                                            [this](std::optional<NoteMedia> k) { chooseMedia(k); },
                                            [this] { toggleSubmenu(FilterSubmenu::when); },
                                            [this] { toggleSubmenu(FilterSubmenu::tags); },
                                            [this](NotesGrouping g) { chooseGrouping(g); }});
    menu->setMaxHeight(int(m_maxHeight));
    content = menu;
  }
  auto *card = viewMenuCard(content, host);
  card->installEventFilter(this);
  host->layout()->addWidget(card);
  m_card = card;
  card->show();
  placeMenuPanel();
  if (open && !m_replaces) {
    // A child of the barrier, so it can stand beside the menu and is not laid out in the host.
    auto *side = viewMenuCard(makeSubmenu(*open, false), barrier);
    side->setObjectName(u"view-submenu"_s);
    side->installEventFilter(this);
    // Kept 8 px inside the window, also when it grows.
    keepPlaced(side, [offset = m_offset](QWidget &shown, const QWidget &area) {
      shown.adjustSize();
      QPoint at = area.mapFromGlobal(offset.toPoint());
      // In an area of 600 px a submenu 200 px wide may start at 392 at most, so 450 becomes 392.
      // The inner max keeps the upper bound from falling below 8, which std::clamp requires when
      // the area is too narrow.
      at.setX(std::clamp(at.x(), 8, std::max(8, area.width() - shown.width() - 8)));
      at.setY(std::clamp(at.y(), 8, std::max(8, area.height() - shown.height() - 8)));
      shown.move(at);
    });
    side->show();
    side->raise();
    m_side = side;
  }
}

// The order matters: the row and the card are measured while they still stand, since
// rebuildPanels() replaces them. If the main menu is not in the card there is nothing to measure,
// and the last placement is kept.
void ViewMenuButton::toggleSubmenu(FilterSubmenu submenu) {
  m_nav.toggle(submenu);
  NotesFilterMenu *menu = filterMenu();
  QWidget *row = menu ? (submenu == FilterSubmenu::when ? static_cast<QWidget *>(menu->whenRow())
                                                        : static_cast<QWidget *>(menu->tagsRow()))
                      : nullptr;
  QWidget *card = m_card.data();
  PopoverRoute *route = m_route.data();
  OverlayBarrier *barrier = route ? route->barrier() : nullptr;
  if (row && card && barrier) {
    // The card's right edge, the row's top and the right end of the barrier are all in global
    // coordinates, so they can be compared.
    const double right = card->mapToGlobal(QPoint(card->width(), 0)).x();
    const double rowTop = row->mapToGlobal(QPoint(0, 0)).y();
    const double screenRight = barrier->mapToGlobal(QPoint(barrier->width(), 0)).x();
    const SubmenuPlacement placement = viewSubmenuPlacement(right, rowTop, screenRight);
    m_replaces = placement.replacesMenu;
    m_offset = placement.offset;
  }
  rebuildPanels();
  // The submenu has replaced the card that held the focus, so the new card takes it.
  if (m_replaces) {
    if (QWidget *c = m_card.data()) c->setFocus(Qt::OtherFocusReason);
  }
}

// Steps from a submenu back to the main menu. With nothing to step back from it changes nothing
// and returns false.
bool ViewMenuButton::pointerBack() {
  if (!m_nav.back()) return false;
  rebuildPanels();
  return true;
}

// Opens the submenu that was open last, but only while none is open.
bool ViewMenuButton::pointerForward() {
  const std::optional<FilterSubmenu> again = m_nav.last();
  if (!again || m_nav.open()) return false;
  // Opened again with its row, as a press on the row would.
  m_nav.reset();
  // Going through toggleSubmenu() measures the place again, as the window may have changed since.
  toggleSubmenu(*again);
  return true;
}

// The old value and the callback are copied before closing, so neither depends on m_in afterwards,
// and the owner hears of the choice with the menu already closed. Choosing the current value just
// closes the menu.
void ViewMenuButton::chooseShow(NotesShow show) {
  const NotesShow current = m_in.show;
  const auto onShow = m_in.onShow;
  closePopover();
  if (show != current && onShow) onShow(show);
}

void ViewMenuButton::chooseWhen(NotesWhen when) {
  const NotesWhen current = m_in.when;
  const auto onWhen = m_in.onWhen;
  closePopover();
  if (when != current && onWhen) onWhen(when);
}

void ViewMenuButton::chooseGrouping(NotesGrouping grouping) {
  const std::optional<NotesGrouping> current = m_in.grouping;
  const auto onGrouping = m_in.onGrouping;
  closePopover();
  // With no grouping set, every choice differs from the current one and is reported.
  if (current != grouping && onGrouping) onGrouping(grouping);
}

// Leaves the menu open, so several kinds can be chosen in a row. Nothing is reported when media is
// not offered or when the choice leads to no new set.
void ViewMenuButton::chooseMedia(std::optional<NoteMedia> kind) {
  if (!m_in.media) return;
  if (const std::optional<QSet<NoteMedia>> next = mediaAfterChoice(*m_in.media, kind); next && m_in.onMedia)
    m_in.onMedia(*next);
}

// Sees the events of the barrier and of the cards it was installed on: side buttons move between
// menu and submenu, and the arrow keys move the focus within a card.
bool ViewMenuButton::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
    // The press is consumed even when there is no step to take, so it does not reach anything
    // behind the menu.
    if (button == Qt::BackButton) return pointerBack() || true;
    if (button == Qt::ForwardButton) return pointerForward() || true;
  }
  // Keys pressed on the button itself are left to the base class.
  if (event->type() == QEvent::KeyPress && watched != this) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      if (auto *panel = qobject_cast<QWidget *>(watched)) return stepMenuFocus(panel, key == Qt::Key_Down ? 1 : -1);
    }
  }
  return AppIconButton::eventFilter(watched, event);
}

}  // namespace tuvo
