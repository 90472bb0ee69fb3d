/*
 * Turns the tabs of the editor workspace into a row of buttons that scrolls sideways. The row
 * stays empty until rebuild() is called, which takes a fresh list of entries, drops the old tab
 * widgets and makes new ones. Clicks and menu choices go back to the workspace by tab id, not by
 * widget or index, so they still name the right tab after the row has changed. The stored entries
 * also serve the tab menu. Scrolling to the active tab waits for the event loop, since a new tab
 * has no final position before the layout has run.
 */
#include "ui/home/views/workspace_tab_strip.h"

#include "ui/home/home_workspace.h"
#include "ui/home/views/home_view_helpers.h"
#include "ui/kit/icon_glyph.h"
#include "ui/kit/icon_set.h"
#include "ui/kit/menu_model.h"
#include "ui/kit/views/menu_view.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace tuvo {

namespace {

// A tab whose right click opens the strip's tab menu.
class TabCell final : public QWidget {
public:
  TabCell(std::function<void(QPoint)> onMenu, QWidget *parent) : QWidget(parent), m_onMenu(std::move(onMenu)) {}

protected:
  // A right click on the label or the close button ends up here too: those widgets leave the event
  // alone and Qt passes it on to their parent. Accepting it keeps it from going further up.
  void contextMenuEvent(QContextMenuEvent *event) override {
    event->accept();
    m_onMenu(event->globalPos());
  }

private:
  std::function<void(QPoint)> m_onMenu;
};

// The row of tabs scrolls sideways instead of asking the window for room: its minimum width
// never depends on how many tabs are open. A vertical wheel scrolls it too.
class TabRowScroller final : public QScrollArea {
public:
  explicit TabRowScroller(QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is stretched to the viewport while it fits. Once its tabs need more, it keeps its
    // minimum width and the hidden scroll bar gets a range to move in.
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The scroller covers the whole strip, so it has to be see-through for the divider line
    // painted by the strip to show.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
  void wheelEvent(QWheelEvent *event) override {
    const QPoint delta = event->angleDelta();
    // Sideways movement wins when there is any. One notch of a common wheel is 120, which moves
    // the row by 60 pixels; turning the wheel up moves it left. The scroll bar keeps the value
    // within its range.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    bar->setValue(bar->value() - step / 2);
    event->accept();
  }
};

// Tab titles are cut at this width (with the full title as the tooltip).
constexpr int kTabTitleWidth = 160;

}  // namespace

// Entries may be fewer than the tabs, so an index into this list is not a tab index. If the active
// tab is the one left out, no entry is active.
QList<WorkspaceTabEntry> workspaceTabEntries(const HomeWorkspace &home, const HomeLibrary &library) {
  QList<WorkspaceTabEntry> out;
  const EditorWorkspace &ws = home.workspace();
  const bool dayShown = ws.dayInTabs().has_value();
  // Pins matter only while a day is shown as tabs; otherwise the set stays empty and dayPinned is
  // never filled.
  const QSet<QString> pinned = dayShown ? home.pinnedDayNotes() : QSet<QString>();
  for (int i = 0; i < ws.tabs().size(); ++i) {
    const WorkspaceTab &tab = ws.tabs()[i];
    WorkspaceTabEntry entry;
    entry.id = QString::number(tab.id);
    entry.active = i == ws.activeIndex();
    if (tab.isFolderTab()) {
      entry.label = library.folderName(tab.folder);
      entry.folder = true;
      // An empty name is taken to mean that the folder is gone.
      if (entry.label.isEmpty()) continue;
    } else {
      const std::optional<HomeNote> note = library.note(tab.activeNoteId());
      if (!note) continue;
      entry.label = note->title;
      entry.shared = note->inSpace;
      const QStringList notes = tab.noteIds();
      // A tab with two notes side by side fails the size check and keeps dayPinned at none, even
      // if both belong to the day.
      if (dayShown && notes.size() == 1 && ws.dayNotes().contains(notes.first())) {
        entry.dayPinned = pinned.contains(notes.first());
      }
    }
    out.append(entry);
  }
  return out;
}

// The count is that of the entries, not of the open tabs: with two tabs, one of them for a deleted
// note, it is 1 and the strip stays hidden.
bool WorkspaceTabStrip::shownFor(const HomeWorkspace &home, int entryCount) {
  return home.collection() == NotesShow::all && entryCount >= 2;
}

WorkspaceTabStrip::WorkspaceTabStrip(HomeWorkspace &home, HomeLibrary &library, QWidget *parent)
    : QWidget(parent), m_home(home), m_library(library) {
  setObjectName(QStringLiteral("workspace-tab-strip"));
  setFixedHeight(34);
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_scroller = new TabRowScroller(this);
  auto *rowHost = new QWidget(m_scroller);
  rowHost->setObjectName(QStringLiteral("workspace-tab-row"));
  rowHost->setAutoFillBackground(false);
  m_row = new QHBoxLayout(rowHost);
  m_row->setContentsMargins(8, 3, 8, 3);
  m_row->setSpacing(4);
  m_scroller->setWidget(rowHost);
  outer->addWidget(m_scroller);
  // The row grows after the tabs are laid out: the active tab is brought into view then.
  rowHost->installEventFilter(this);
}

bool WorkspaceTabStrip::eventFilter(QObject *watched, QEvent *event) {
  // Only watches and never swallows the event: the row host still has to handle its own resize.
  if (watched == m_scroller->widget() && event->type() == QEvent::Resize) revealActiveTabLater();
  return QWidget::eventFilter(watched, event);
}

void WorkspaceTabStrip::revealActiveTabLater() {
  // The strip is the timer's context, so nothing runs if it is destroyed first. The tab is read
  // when the timer fires, so several queued calls all go to the latest active tab, and a deleted
  // one reads as null.
  QTimer::singleShot(0, this, [this] {
    if (QWidget *tab = m_activeTab.data()) m_scroller->ensureWidgetVisible(tab, 8, 0);
  });
}

QSize WorkspaceTabStrip::minimumSizeHint() const { return {0, height()}; }

void WorkspaceTabStrip::rebuild() {
  m_entries = workspaceTabEntries(m_home, m_library);
  setVisible(shownFor(m_home, int(m_entries.size())));
  // Later: the tab being clicked may be what asked for this rebuild.
  while (QLayoutItem *item = m_row->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      // Taking the item out of the layout leaves the widget a child of the row, so without hiding
      // it the old tab would be drawn among the new ones until it is deleted.
      w->hide();
      w->deleteLater();
    }
    // The layout gives up the item when it is taken, and deleting the item does not delete its
    // widget. The stretch at the end is an item without a widget and goes here too.
    delete item;
  }
  // A hidden strip holds no tab widgets, but its entries are kept up to date.
  if (!shownFor(m_home, int(m_entries.size()))) return;
  const UiTheme &ui = currentUiTheme(this);
  QWidget *rowHost = m_scroller->widget();
  QWidget *activeTab = nullptr;
  for (const WorkspaceTabEntry &entry : std::as_const(m_entries)) {
    auto *tab = new TabCell([this, id = entry.id](QPoint at) { showTabMenu(id, at); }, rowHost);
    if (entry.active) activeTab = tab;
    tab->setObjectName(QStringLiteral("tab-") + entry.id);
    auto *h = new QHBoxLayout(tab);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The first match wins: a shared note pinned to the day gets the pin, not the people icon.
    const IconGlyph &glyph = entry.dayPinned.value_or(false) ? iconPin()
                             : entry.folder                   ? iconFolder()
                             : entry.shared                   ? iconUsers()
                                                              : iconNote();
    auto *label = new QPushButton(
        glyphQIcon(glyph, entry.active ? ui.text.toQColor() : ui.textMuted.toQColor(), 14), QString(), tab);
    label->setObjectName(QStringLiteral("tab-label-") + entry.id);
    label->setProperty("buttonKind", QStringLiteral("text"));
    label->setCheckable(true);
    label->setChecked(entry.active);
    setTextSize(label, 12, false, entry.active ? 600 : 400);
    // Measured after the size and weight are set: the active tab is bolder, so the same title may
    // be cut there and fit when inactive.
    const QString shown = label->fontMetrics().elidedText(entry.label, Qt::ElideRight, kTabTitleWidth);
    label->setText(shown);
    if (shown != entry.label) label->setToolTip(entry.label);
    // Only the active tab stands out: its title in the primary text colour on the selected
    // row fill; the others are secondary until hovered.
    const Colour title = entry.active ? ui.text : ui.textSecondary;
    const Colour fill = ui.rowFill(false, entry.active);
    label->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; } QPushButton:hover { color: %3; }")
                             .arg(title.toQColor().name(QColor::HexArgb), fill.toQColor().name(QColor::HexArgb),
                                  ui.text.toQColor().name(QColor::HexArgb)));
    const QString id = entry.id;
    connect(label, &QPushButton::clicked, this, [this, id] { m_home.focusTab(id); });
    auto *close = new QToolButton(tab);
    close->setIcon(glyphQIcon(iconClose(), ui.textMuted.toQColor(), 12));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close tab"));
    close->setObjectName(QStringLiteral("close-tab-") + id);
    connect(close, &QToolButton::clicked, this, [this, id] { m_home.closeTab(id); });
    h->addWidget(label);
    h->addWidget(close);
    m_row->addWidget(tab);
  }
  // Takes up the spare width, so a few tabs sit at the left instead of spreading out.
  m_row->addStretch(1);
  m_activeTab = activeTab;
  revealActiveTabLater();
}

QPointer<MenuView> WorkspaceTabStrip::showTabMenu(const QString &tabId, QPoint globalPosition) {
  const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(),
                               [&](const WorkspaceTabEntry &e) { return e.id == tabId; });
  // The id may be from a row that has since been rebuilt; then there is no menu and the result is
  // null.
  if (it == m_entries.cend()) return nullptr;
  // Copied, because the entry may be gone by the time the user chooses. The choice then does what
  // its label said: "Unpin tab" asks for unpinned even if the pin changed meanwhile.
  const std::optional<bool> pinned = it->dayPinned;
  QList<MenuAction> actions;
  if (pinned) {
    actions.append({QStringLiteral("pin"), *pinned ? QStringLiteral("Unpin tab") : QStringLiteral("Pin tab"), iconPin(),
                    std::nullopt, false, true, std::nullopt});
  }
  actions.append({QStringLiteral("close"), QStringLiteral("Close tab"), iconClose(), std::nullopt, false, true,
                  std::nullopt});
  actions.append({QStringLiteral("others"), QStringLiteral("Close other tabs"), iconClose(), std::nullopt, false,
                  true, std::nullopt});
  ContextMenuConfig menu;
  menu.globalPosition = globalPosition;
  menu.entries = groupMenuEntries({actions}, std::nullopt,
                                  [](const QString &id) { return QStringLiteral("tab-menu-") + id; });
  // The workspace may be rebuilt while the menu is open: the tab is found again by its id.
  menu.onResult = [workspace = QPointer<HomeWorkspace>(&m_home), tabId, pinned](std::optional<QString> id) {
    HomeWorkspace *home = workspace.data();
    // No id means that the menu closed without a choice.
    if (!id || home == nullptr) return;
    if (*id == QStringLiteral("close")) home->closeTab(tabId);
    else if (*id == QStringLiteral("others")) home->closeOtherTabs(tabId);
    else if (*id == QStringLiteral("pin") && pinned) home->togglePinnedTab(tabId, !*pinned);
  };
  return showContextMenu(this, std::move(menu));
}

void WorkspaceTabStrip::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(QRectF(0, height() - 1, width(), 1), currentUiTheme(this).divider.toQColor());
}

}  // namespace tuvo
