/*
 * Shows one folder as a page: a header, cards for its subfolders and its notes in groups, with an
 * optional panel for adding notes. setConfig replaces the config, and rebuild derives the content
 * from it, fills the widgets in and ends with place, which sets the geometry. User actions go out
 * through the config's callbacks, and the page's content changes when a new config comes in. Drags
 * over the content area and the cards pass through one event filter, which lights up the target
 * and files the notes.
 */
#include "ui/sidebar/views/folder_page_view.h"

#include "kit/views/elided_label.h"
#include "kit/views/toast_inset_area.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "ui/sidebar/folder_tree_entries.h"
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/views/add_notes_panel.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/plain_label.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A folder card is announced as a button named by its folder and count, and opens on press.
class AccessibleFolderCard final : public QAccessibleWidget {
public:
  explicit AccessibleFolderCard(FolderCard *card) : QAccessibleWidget(card, QAccessible::Button) {}

  // Only the name is replaced, so the count is read out with it; other texts come from the base
  // class.
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return card()->accessibleText();
    return QAccessibleWidget::text(t);
  }
  [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString &name) override {
    if (name == pressAction() && card()->onOpen) card()->onOpen(false);
  }

private:
  [[nodiscard]] FolderCard *card() const { return static_cast<FolderCard *>(widget()); }
};

// Returns null for other objects, which tells Qt to try its other factories.
QAccessibleInterface *folderCardAccessible(const QString &, QObject *object) {
  if (auto *card = qobject_cast<FolderCard *>(object)) return new AccessibleFolderCard(card);
  return nullptr;
}

constexpr int kPageMargin = 40;
constexpr double kCardRowHeight = 52;
constexpr int kPageRowMaxWidth = 696;
constexpr int kPageControlsMax = 320;
constexpr int kFloatingInset = 12;
constexpr int kCardIcon = 16;
// The notes list fades out over its last 28 px: that much room under the last row.
constexpr int kPageListFadeRoom = 28;

QFont pageFont(double size, int weight = 400) {
  return fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, size, weight));
}

void tintPageLabel(QLabel *label, const Colour &colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(palette);
}

QIcon pageGlyphIcon(const IconGlyph &glyph, int size, const QColor &colour, double ratio) {
  // Draws at device resolution: 16 px at a ratio of 1.5 makes a 24 px pixmap, and the ratio set on
  // it lets the painter keep working in 16 px units.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlyph(p, glyph, QRectF(0, 0, size, size), colour);
  return QIcon(pixmap);
}

// The accent outline over the content while a drag that it would take hovers.
class FolderPageDropOverlay final : public QWidget {
public:
  explicit FolderPageDropOverlay(QWidget *parent) : QWidget(parent) {
    setObjectName(u"folder-page-drop"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ui.accent.withAlpha(0.06).toQColor());
    p.setPen(QPen(ui.accent.toQColor(), 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(6, 6, -6, -6), 12, 12);
  }
};

// The panel's surface: the page's fill when docked, a raised card when floating.
class FolderPagePanelFrame final : public QWidget {
public:
  // A panel along the page's side: the toast keeps out of its column.
  explicit FolderPagePanelFrame(QWidget *parent) : QWidget(parent) {
    addToastInsetAreaWhenShown(this, ToastInsetArea::Kind::side);
  }
  bool floating = false;

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (floating) {
      p.setPen(QPen(ui.borderSide().colour.toQColor(), 1));
      p.setBrush(ui.card.toQColor());
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    } else {
      p.fillRect(rect(), ui.panelFill().toQColor());
      // A 1 px divider on the left edge; the frame's layout leaves a 1 px left margin for it.
      p.fillRect(QRect(0, 0, 1, height()), ui.divider.toQColor());
    }
  }
};

// Lays the cards out in rows of equal columns, 12 px apart.
class FolderCardGrid final : public QWidget {
public:
  explicit FolderCardGrid(QWidget *parent) : QWidget(parent) { setObjectName(u"folder-page-cards"_s); }
  int columns = 1;
  int rowHeight = 52;

  void place() {
    const QList<FolderCard *> cards = findChildren<FolderCard *>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < cards.size(); ++i) {
      // Fills row by row: with 3 columns, index 4 goes to row 1, column 1. columns must be at
      // least 1, as it divides here.
      const int row = i / columns;
      const int col = i % columns;
      cards[i]->setGeometry(col * (FolderCard::kWidth + FolderCard::kGap), row * (rowHeight + FolderCard::kGap),
                            FolderCard::kWidth, rowHeight);
    }
    // Rounds up to whole rows, and the height below counts one gap fewer than rows: 5 cards in 2
    // columns take (5 + 1) / 2 = 3 rows and 2 gaps.
    const int rows = cards.isEmpty() ? 0 : int((cards.size() + columns - 1) / columns);
    setFixedHeight(rows == 0 ? 0 : rows * rowHeight + (rows - 1) * FolderCard::kGap);
  }
};

}  // namespace

FolderCard::FolderCard(FolderNode node, int noteCount, double textScale, QWidget *parent)
    : QWidget(parent), m_node(std::move(node)), m_count(noteCount), m_textScale(textScale) {
  // A static initialiser runs once, so the factory is installed with the first card and not again
  // for later ones.
  static const bool accessible = [] {
    QAccessible::installFactory(folderCardAccessible);
    return true;
  }();
  (void)accessible;
  setObjectName(u"folder-card-"_s + m_node.id);
  setAccessibleName(m_node.name);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setAcceptDrops(true);
}

// A folder with no notes is announced by its name alone, just as paintEvent leaves out a zero
// count.
QString FolderCard::accessibleText() const {
  return m_count > 0 ? m_node.name + u", "_s + formatNoteCount(m_count) : m_node.name;
}

QSize FolderCard::sizeHint() const {
  return {kWidth, int(scaledSize(m_textScale, kCardRowHeight))};
}

void FolderCard::setDragOver(bool over) {
  // Drag moves arrive in a stream with the same state, so an unchanged one costs no repaint.
  if (over == m_dragOver) return;
  m_dragOver = over;
  update();
}

void FolderCard::enterEvent(QEnterEvent *) {
  m_hovered = true;
  update();
}

void FolderCard::leaveEvent(QEvent *) {
  m_hovered = false;
  update();
}

// Acts on release, so moving off the card before letting go calls the click off. Ctrl with the
// left button and the middle button both pass true, which asks for a new tab.
void FolderCard::mouseReleaseEvent(QMouseEvent *event) {
  if (!rect().contains(event->position().toPoint())) return;
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  switch (event->button()) {
    case Qt::LeftButton:
      if (onOpen) onOpen(control);
      break;
    case Qt::MiddleButton:
      if (onOpen) onOpen(true);
      break;
    case Qt::RightButton:
      if (onMenu) onMenu(event->globalPosition().toPoint());
      break;
    default: break;
  }
}

void FolderCard::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(ui.borderSide().colour.toQColor(), 1));
  p.setBrush(ui.rowFill(m_hovered && !m_dragOver, m_dragOver).toQColor());
  p.drawRoundedRect(box, 10, 10);
  const double mid = height() / 2.0;
  double x = 14;
  paintGlyph(p, iconFolder(), QRectF(x, mid - kCardIcon / 2.0, kCardIcon, kCardIcon), ui.textSecondary.toQColor());
  x += kCardIcon + 10;
  double right = width() - 14;
  // The count is drawn first because its width decides where the name has to end: on a 200 px card
  // a 50 px count moves right from 186 to 126.
  if (m_count > 0) {
    const QFont meta = pageFont(12);
    const QString count = formatNoteCount(m_count);
    const double w = QFontMetricsF(meta).horizontalAdvance(count);
    p.setFont(meta);
    p.setPen(ui.textMuted.toQColor());
    p.drawText(QRectF(right - w, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignRight, count);
    right -= w + 10;
  }
  const QFont name = pageFont(13.5, 500);
  p.setFont(name);
  p.setPen(ui.text.toQColor());
  const double space = std::max(0.0, right - x);
  p.drawText(QRectF(x, 0, space, height()), Qt::AlignVCenter | Qt::TextSingleLine,
             QFontMetricsF(name).elidedText(m_node.name, Qt::ElideRight, space));
}

// Builds the widgets once and leaves most of their content to rebuild. The order in which they are
// added to the column is their order on the page.
FolderPage::FolderPage(FolderPageConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_menuModel(std::make_unique<SidebarModel>(SidebarModelInputs{})) {
  setObjectName(u"folder-page-"_s + m_config.folderId);
  const UiTheme &ui = currentUiTheme(this);
  m_area = new QWidget(this);
  m_area->setObjectName(u"folder-page-content"_s);
  m_area->setAcceptDrops(true);
  // The filter sees drags before the area does. Cards accept drops themselves, so a drag over one
  // goes to the card and not to the area.
  m_area->installEventFilter(this);
  auto *areaBox = new QVBoxLayout(m_area);
  areaBox->setContentsMargins(0, 0, 0, 0);
  m_scroll = new QScrollArea(m_area);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(true);
  m_scroll->viewport()->setAutoFillBackground(false);
  areaBox->addWidget(m_scroll);
  m_column = new QWidget;
  m_column->setAutoFillBackground(false);
  m_layout = new QVBoxLayout(m_column);
  setScaledMargins(*m_layout, kPageMargin, 24, kPageMargin, 40);
  setScaledSpacing(*m_layout, 8);

  m_header = new QWidget(m_column);
  auto *headerRow = new QHBoxLayout(m_header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*headerRow, 10);
  headerRow->addWidget(new GlyphIcon(iconFolder(), 22, ui.textSecondary.toQColor(), m_header));
  // Elided when drawn, against the width it has then.
  m_title = new ElidedLabel({}, m_header);
  m_title->setObjectName(u"folder-page-title"_s);
  setInterfaceFont(*m_title, makeTextStyle(currentUiTheme().text, std::nullopt, 22, 600));
  // Ignored width lets a long name shrink and elide; its full length would otherwise hold the
  // header wide.
  m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_title->setAccessibleDescription(u"heading"_s);
  headerRow->addWidget(m_title, 1);
  if (m_config.makeHeaderControls) {
    m_controls = m_config.makeHeaderControls(m_header);
    if (m_controls) headerRow->addWidget(m_controls, 0, Qt::AlignRight);
  }
  m_addButton = new QPushButton(u"Add notes"_s, m_header);
  m_addButton->setObjectName(u"folder-page-add-notes"_s);
  m_addButton->setIcon(pageGlyphIcon(iconNoteAdd(), 16, ui.textSecondary.toQColor(), devicePixelRatioF()));
  m_addButton->setProperty("buttonKind", u"outlined"_s);
  connect(m_addButton, &QPushButton::clicked, this, [this] {
    // Called through a copy: the callback may lead to setConfig, which replaces m_config and would
    // destroy the function while it runs. The card and note callbacks below are taken the same
    // way.
    if (const auto set = m_config.setAddNotesShown) set(true);
  });
  headerRow->addWidget(m_addButton);
  m_layout->addWidget(m_header);

  m_summary = plainLabel({}, m_column);
  m_summary->setObjectName(u"folder-page-holds"_s);
  setInterfaceFont(*m_summary, makeTextStyle(ui.text, std::nullopt, 13, 400));
  tintPageLabel(m_summary, ui.textMuted);
  m_layout->addWidget(m_summary);
  m_empty = plainLabel(kFolderPageEmptyText, m_column);
  m_empty->setObjectName(u"folder-page-empty"_s);
  setInterfaceFont(*m_empty, makeTextStyle(ui.text, std::nullopt, 15, 500));
  addScaledSpacing(*m_layout, 12);
  m_layout->addWidget(m_empty);
  m_hint = plainLabel({}, m_column);
  m_hint->setObjectName(u"folder-page-empty-hint"_s);
  m_hint->setWordWrap(true);
  tintPageLabel(m_hint, ui.textMuted);
  m_layout->addWidget(m_hint);
  m_grid = new FolderCardGrid(m_column);
  m_layout->addWidget(m_grid, 0, Qt::AlignLeft);

  m_list = new NotesListView(m_column);
  m_list->setObjectName(u"folder-page-notes"_s);
  m_rows = new SidebarNoteRowModel(m_list);
  m_list->setModel(m_rows);
  m_list->setItemDelegate(new SidebarNoteRowDelegate(m_list));
  // The list does not scroll by itself; rebuildNotes makes it as tall as its rows and m_scroll
  // moves the whole page.
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_list->setFrameShape(QFrame::NoFrame);
  setScaledMaximumWidth(*m_list, kPageRowMaxWidth);
  m_layout->addWidget(m_list, 0, Qt::AlignLeft);
  m_layout->addStretch(1);
  m_scroll->setWidget(m_column);

  // Kept out of the area's layout so that it can lie over the content; place gives it its
  // geometry.
  m_dropOverlay = new FolderPageDropOverlay(m_area);
  rebuild();
}

FolderPage::~FolderPage() = default;

void FolderPage::setConfig(FolderPageConfig config) {
  // Compared before the move, while the old folder id is still there.
  const bool sameFolder = config.folderId == m_config.folderId;
  m_config = std::move(config);
  if (!sameFolder) setObjectName(u"folder-page-"_s + m_config.folderId);
  rebuild();
}

AddNotesToFolderSheet *FolderPage::addNotesSheet() const {
  return m_sheet.data();
}

bool FolderPage::addNotesDocked() const {
  return addNotesPanelDocked(width());
}

int FolderPage::contentWidth() const {
  // A floating panel lies over the content and takes no width from it; a docked one does.
  const bool docked = m_sheet && addNotesDocked();
  return std::max(0, width() - (docked ? int(kAddNotesPanelWidth) : 0));
}

// The panel is settled before place runs, since the content width depends on whether m_sheet is
// set and docked.
void FolderPage::rebuild() {
  m_content = folderPageContent(m_config.tree, m_config.folderId, m_config.allNotes, m_config.shownNotes,
                                m_config.groupNotes);
  const bool exists = m_content.node.has_value();
  m_area->setVisible(exists);
  if (!exists) {
    // A vanished folder hides the panel without destroying it, so that it comes back as it was if
    // the folder returns with the panel still open.
    if (AddNotesToFolderSheet *sheet = m_sheet.data()) sheet->parentWidget()->hide();
    return;
  }
  const FolderNode &node = *m_content.node;
  m_title->setToolTip(node.name);
  m_title->setText(node.name);
  m_title->setAccessibleName(node.name);
  m_summary->setText(m_content.summary.value_or(QString()));
  m_summary->setVisible(m_content.summary.has_value());
  m_empty->setVisible(m_content.isEmpty);
  m_hint->setVisible(m_content.isEmpty);
  m_hint->setText(folderPageEmptyHint(!m_content.unfiledNotes.isEmpty(), m_config.addNotesShown));
  m_addButton->setVisible(!m_config.addNotesShown);

  // The panel keeps its picks and search while it stays open.
  AddNotesToFolderSheet *sheet = m_sheet.data();
  if (m_config.addNotesShown) {
    AddNotesSheetInputs in;
    in.folder = node;
    in.candidates = m_content.unfiledNotes;
    in.noteDateLabel = m_config.noteDateLabel;
    // Reads the folder id when notes are added, not now, so a sheet kept across a change of folder
    // files into the current one.
    in.onAdd = [this](const QStringList &ids) {
      if (const auto file = m_config.fileNotes) file(ids, m_config.folderId, true);
    };
    in.onClose = [this] {
      if (const auto set = m_config.setAddNotesShown) set(false);
    };
    in.dragNotes = m_config.dragNotes;
    in.textScale = m_config.textScale;
    if (sheet) {
      sheet->setInputs(std::move(in));
    } else {
      auto *frame = new FolderPagePanelFrame(this);
      frame->setObjectName(u"add-notes-panel"_s);
      auto *box = new QVBoxLayout(frame);
      setScaledMargins(*box, 1, 0, 0, 0);
      sheet = new AddNotesToFolderSheet(std::move(in), frame);
      box->addWidget(sheet);
      m_sheet = sheet;
      frame->show();
    }
    sheet->parentWidget()->show();
  } else if (sheet) {
    // Cleared at once so that place and contentWidth see no panel in this same pass. The frame
    // goes later, as the sheet's own close callback may have led here.
    m_sheet.clear();
    sheet->parentWidget()->hide();
    sheet->parentWidget()->deleteLater();
  }
  rebuildCards();
  rebuildNotes();
  place();
}

void FolderPage::rebuildCards() {
  for (FolderCard *card : std::as_const(m_cards)) {
    card->hide();
    card->deleteLater();
  }
  m_cards.clear();
  for (const FolderNode &sub : std::as_const(m_content.subfolders)) {
    auto *card = new FolderCard(sub, m_content.subfolderCounts.value(sub.id, 0), m_config.textScale, m_grid);
    const QString id = sub.id;
    card->onOpen = [this, id](bool newTab) {
      if (const auto show = m_config.showFolder) show(id, newTab);
    };
    if (m_config.openCardMenu) {
      card->onMenu = [this, sub](QPoint at) {
        if (const auto open = m_config.openCardMenu) open(sub, at);
      };
    }
    // Drops on the card are handled by the page's filter, which needs the card as the watched
    // object to know the target.
    card->installEventFilter(this);
    card->show();
    m_cards.append(card);
  }
  m_grid->setVisible(!m_cards.isEmpty());
}

void FolderPage::rebuildNotes() {
  QList<SidebarItem> items;
  // Flattens the groups into one list of headings and rows. A group of three notes gives a heading
  // and rows marked first, neither and last; a single note is both first and last.
  for (const NoteGroup &group : std::as_const(m_content.groups)) {
    SidebarItem heading;
    heading.kind = SidebarItemKind::groupHeading;
    heading.key = u"folder-group-"_s + group.label;
    heading.label = group.label;
    items.append(std::move(heading));
    for (qsizetype i = 0; i < group.notes.size(); ++i) {
      SidebarItem row;
      row.kind = SidebarItemKind::row;
      row.noteIds.append(group.notes[i]->id);
      row.showTime = group.day.has_value();
      row.firstInBlock = i == 0;
      row.lastInBlock = i + 1 == group.notes.size();
      items.append(std::move(row));
    }
  }
  m_rows->setItems(m_content.pageNotes, std::move(items), m_config.rows);
  if (auto *delegate = static_cast<SidebarNoteRowDelegate *>(m_list->itemDelegate()))
    delegate->setTextScale(m_config.textScale);
  m_list->setTextScale(m_config.textScale);
  NotesListKeys keys;
  keys.onOpenRow = [this](const QString &id) {
    if (const auto open = m_config.openNote) open(id);
  };
  keys.onMiddleRow = [this](const QString &id) {
    if (const auto open = m_config.openNoteInNewTab) open(id);
  };
  if (m_config.dragNotes) {
    keys.onDragNote = [this](const QString &id) {
      // The note may be missing from the model; the drag then carries its id with an empty title.
      const std::optional<Note> note = m_rows->noteById(id);
      const QString title = note ? note->displayTitle() : QString();
      if (const auto drag = m_config.dragNotes) drag(SidebarDragData{id, title, {}, {id}}, m_list);
    };
  }
  if (m_config.noteMenu) {
    // The rows offer the notes list's menu, read from the page's own notes.
    m_menuConfig = *m_config.noteMenu;
    m_menuConfig.notes = m_content.pageNotes;
    m_menuConfig.rows = m_config.rows;
    // Rebuilt from the page's own notes each time, before the menu keys are added, so the menu
    // does not work from the model of an earlier config.
    m_menuModel = std::make_unique<SidebarModel>(sidebarModelInputs(m_menuConfig, m_list->width()));
    addNoteRowMenuKeys(*this, keys);
  }
  m_list->setKeys(std::move(keys));
  // The page scrolls as a whole: the list is as tall as its rows, and paints only those in view.
  int height = 0;
  for (int i = 0; i < m_rows->rowCount(); ++i) height += m_list->sizeHintForRow(i);
  // Rows adding up to 400 px make a 428 px list. An empty list gets height 0 with no fade room,
  // and is hidden.
  m_list->setFixedHeight(height > 0 ? height + kPageListFadeRoom : 0);
  m_list->setVisible(height > 0);
}

// Sets the geometry after a rebuild and on a resize, from the page's size and the panel's state.
// It leaves the content alone, so it can run at any width without a rebuild.
void FolderPage::place() {
  const int w = width();
  const int h = height();
  AddNotesToFolderSheet *sheet = m_sheet.data();
  const bool docked = sheet && addNotesDocked();
  const int contentW = contentWidth();
  m_area->setGeometry(0, 0, contentW, h);
  m_dropOverlay->setGeometry(m_area->rect());
  if (sheet) {
    // The sheet was created with the frame as its parent, which this cast relies on.
    auto *frame = static_cast<FolderPagePanelFrame *>(sheet->parentWidget());
    frame->floating = !docked;
    const int panelW = int(kAddNotesPanelWidth);
    // Docked, the panel fills the right side from top to bottom. Floating, it keeps 12 px from the
    // top, right and bottom, so a 600 px high page gives it 576 px; on a narrow page it starts at
    // 0 and is no wider than the page.
    if (docked) frame->setGeometry(w - panelW, 0, panelW, h);
    else frame->setGeometry(std::max(0, w - panelW - kFloatingInset), kFloatingInset, std::min(panelW, w),
                            std::max(0, h - 2 * kFloatingInset));
    frame->raise();
    frame->update();
  }
  const int available = contentW - 2 * kPageMargin;
  m_columns = folderPageColumns(contentW);
  auto *grid = static_cast<FolderCardGrid *>(m_grid);
  grid->columns = m_columns;
  grid->rowHeight = int(scaledSize(m_config.textScale, kCardRowHeight));
  grid->setFixedWidth(m_columns * (FolderCard::kWidth + FolderCard::kGap) - FolderCard::kGap);
  grid->place();
  // Controls get at most half the room, so the title keeps some: 600 px of content leaves 600 - 80
  // = 520, and half of that, 260, is under the 320 limit.
  if (m_controls) m_controls->setMaximumWidth(std::min(kPageControlsMax, available / 2));
  m_list->setFixedWidth(std::max(0, std::min(kPageRowMaxWidth, available)));
}

void FolderPage::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  place();
}

// An empty result means the drag is refused. That covers a page without the two callbacks, a drag
// that carries no notes, and notes that notesToFileInFolder leaves out.
QStringList FolderPage::fileable(const QMimeData *mime, const QString &folderId, bool includeSubfolders) const {
  if (!m_config.draggedNotes || !m_config.fileNotes) return {};
  const std::optional<QStringList> dragged = m_config.draggedNotes(mime);
  if (!dragged) return {};
  return notesToFileInFolder(m_config.tree, folderId, includeSubfolders, *dragged);
}

bool FolderPage::eventFilter(QObject *watched, QEvent *event) {
  // Serves two kinds of target: the content area stands for the page's folder and checks with its
  // subfolders included, a card stands for its own folder without them.
  auto *card = qobject_cast<FolderCard *>(watched);
  if (watched != m_area && !card) return QWidget::eventFilter(watched, event);
  const QString target = card ? card->node().id : m_config.folderId;
  const bool subtree = !card;
  const auto light = [&](bool on) {
    if (card) card->setDragOver(on);
    else m_dropOverlay->setVisible(on);
    if (on && !card) m_dropOverlay->raise();
  };
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
      auto *drag = static_cast<QDragMoveEvent *>(event);
      if (fileable(drag->mimeData(), target, subtree).isEmpty()) {
        drag->ignore();
        // The target may be lit from an earlier move, so a refusal turns it off.
        light(false);
        return true;
      }
      drag->acceptProposedAction();
      light(true);
      return true;
    }
    case QEvent::DragLeave:
      light(false);
      return false;
    case QEvent::Drop: {
      auto *drop = static_cast<QDropEvent *>(event);
      // No leave event follows a drop, so the light has to be turned off here.
      light(false);
      const QStringList ids = fileable(drop->mimeData(), target, subtree);
      if (ids.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      if (const auto file = m_config.fileNotes) file(ids, target, false);
      return true;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
