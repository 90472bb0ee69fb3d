/*
 * Paints folders and their filed notes as one tree in a scroll area, and turns mouse, keyboard and
 * drag events into calls on the callbacks in its inputs. New inputs or a store change run
 * rebuild(), which makes the entries, then the rows that index them; layoutRows() then turns the
 * rows into pixel offsets. Painting, hit tests and keys all work on row numbers from that result.
 * folderAt() and noteAt() point into the entries, so what they return lasts only until the next
 * rebuild, which a callback may cause. The name field is the one real widget among the rows, laid
 * over the row kept for it.
 */
#include "ui/sidebar/views/folder_tree_view.h"

#include "model/records/folder_store.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/views/folder_name_field.h"
#include "ui/sidebar/views/folder_tree_view_accessibility.h"
#include "ui/sidebar/views/note_row_painter.h"
#include "ui/sidebar/views/small_sidebar_views.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The name field's box lines up with the search field and the New folder button above the tree
// (10 px in from the sidebar's edges) while its icon keeps the folder icons' place.
int nameFieldInset() {
  return interfaceScale().lengthPx(10) - int(FolderNameDialog::kBoxInset);
}

// Sizes inside a folder row. They stay fixed, while the row height and the fonts follow the
// inputs' text scale.
constexpr double kTreeChevronBox = 20;
constexpr double kTreeIcon = 16;
constexpr double kTreeIconGap = 8;
constexpr double kTreeActionsBox = 24;
constexpr double kTreeRightPad = 8;

}  // namespace

FolderTreeView::FolderTreeView(FolderTreeInputs inputs, QWidget *parent) : QAbstractScrollArea(parent) {
  setObjectName(u"folders-tab"_s);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // Moves must arrive with no button held, for the hover fill, the cursor and the tooltips.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAccessibleName(u"Folders"_s);
  installFolderTreeAccessibility();
  m_empty = new SidebarEmptyState(kNoFoldersTitle, false, kNoFoldersDetail, nullptr, viewport());
  m_empty->setObjectName(u"folders-empty"_s);
  m_empty->hide();
  // Last, because it rebuilds, and the rebuild shows or hides the empty state made above.
  setInputs(std::move(inputs));
}

FolderTreeView::~FolderTreeView() = default;

FolderNameDialog *FolderTreeView::nameField() const {
  return m_field.data();
}

void FolderTreeView::setInputs(FolderTreeInputs inputs) {
  // Compared before the move overwrites the old inputs. With the same store the connection is
  // kept; with another one the old store must no longer trigger rebuilds.
  const bool newStore = inputs.folderStore != m_in.folderStore;
  m_in = std::move(inputs);
  if (newStore) {
    disconnect(m_storeWatch);
    if (m_in.folderStore) m_storeWatch = connect(m_in.folderStore, &Observable::changed, this, [this] { rebuild(); });
  }
  rebuild();
}

int FolderTreeView::rowHeight() const {
  // Cut to whole pixels, so the row offsets add up without fractions.
  return int(scaledSize(m_in.textScale, 32));
}

// Derives everything from the inputs and the field state, in a fixed order: entries, rows, name
// field, then layout, which needs the field's height. It can run in the middle of a callback,
// including one from the name field itself.
void FolderTreeView::rebuild() {
  if (m_in.folderStore) {
    const FolderTree &tree = m_in.folderStore->tree();
    // A folder renamed or opened for a subfolder that went away meanwhile closes the field.
    if (m_fieldState.renamingId && !tree.node(*m_fieldState.renamingId)) m_fieldState = {};
    // A new folder at the top level has no parent that could vanish, so its field stays open.
    if (m_fieldState.creating && m_fieldState.newParentId && !tree.node(*m_fieldState.newParentId)) m_fieldState = {};
    m_entries = folderTreeEntries(tree, m_in.notes, m_in.openFolders);
  } else {
    m_entries.clear();
  }
  // Rows refer to entries by index, so the two lists must be replaced together. The field state
  // adds or swaps in the row for the name field.
  m_rows = folderTreeRows(m_entries, m_fieldState);

  // The name field lives as long as its place; another place gets a new field.
  QString fieldFor;
  double fieldIndent = 0;
  QString initialName;
  for (const FolderTreeRow &row : m_rows.rows) {
    if (row.kind == FolderTreeRow::Kind::newFolderField) {
      // The key names the field's place, such as "new:" plus the parent's id or "rename:" plus the
      // folder's id. It decides below whether the present field can stay.
      fieldFor = u"new:"_s + m_fieldState.newParentId.value_or(QString());
      fieldIndent = row.indent;
    } else if (row.kind == FolderTreeRow::Kind::renameField) {
      const auto &node = std::get<TreeFolderEntry>(m_entries[row.entry]).node;
      fieldFor = u"rename:"_s + node.id;
      fieldIndent = row.indent;
      initialName = node.name;
    }
  }
  // With an unchanged key the field is left alone, so a store change does not wipe half-typed
  // text. The second test makes a new one when the widget has gone but its place remains.
  if (fieldFor != m_fieldFor || (m_field.isNull() && !fieldFor.isEmpty())) {
    if (FolderNameDialog *old = m_field.data()) {
      // Hidden now, as the deletion waits for the event loop. It has to wait: a submit reaches
      // this point from inside the field's own callback.
      old->hide();
      old->deleteLater();
    }
    m_field.clear();
    m_fieldFor = fieldFor;
    if (!fieldFor.isEmpty()) {
      auto *field = new FolderNameDialog(
          fieldIndent - nameFieldInset(), initialName, [this](const QString &name) { return submitFolderName(name); },
          [this] { closeNameField(); }, m_in.textScale, viewport());
      m_field = field;
      field->show();
      field->setFocus(Qt::OtherFocusReason);
    }
  }

  m_empty->setVisible(m_rows.emptyState);
  // The focus is kept as a row number. A shorter list pulls it back to the last row, and an empty
  // list makes it -1, meaning no row.
  if (m_focusRow >= m_rows.rows.size()) m_focusRow = int(m_rows.rows.size()) - 1;
  layoutRows();
  // The row under the pointer keeps its hover across a rebuild.
  m_hoverRow = viewport()->underMouse() ? rowAt(viewport()->mapFromGlobal(QCursor::pos())) : -1;
}

// Fills m_tops with the top of each row plus the bottom of the last, one value more than there are
// rows. Three rows of 32 whose second holds a field 50 high give 0, 32, 82, 114.
void FolderTreeView::layoutRows() {
  m_tops.clear();
  m_tops.reserve(m_rows.rows.size() + 1);
  int y = 0;
  const int h = rowHeight();
  for (const FolderTreeRow &row : m_rows.rows) {
    m_tops.append(y);
    const bool field = row.kind == FolderTreeRow::Kind::newFolderField || row.kind == FolderTreeRow::Kind::renameField;
    // The field's row grows with the field but never gets lower than a normal row.
    y += field && m_field ? std::max(h, m_field->sizeHint().height()) : h;
  }
  m_tops.append(y);
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(h);
  verticalScrollBar()->setRange(0, std::max(0, y - viewport()->height()));
  m_empty->setGeometry(viewport()->rect());
  // After the range is set, since a smaller range can move the scroll value that the field's
  // position depends on.
  placeField();
  viewport()->update();
}

// Lays the field over its row. The search stops at the first match, as the state describes one
// field at a time.
void FolderTreeView::placeField() {
  FolderNameDialog *field = m_field.data();
  if (!field) return;
  for (int i = 0; i < m_rows.rows.size(); ++i) {
    const auto kind = m_rows.rows[i].kind;
    if (kind != FolderTreeRow::Kind::newFolderField && kind != FolderTreeRow::Kind::renameField) continue;
    const int inset = nameFieldInset();
    field->setGeometry(rowRect(i).adjusted(inset, 0, -inset, 0));
    return;
  }
}

void FolderTreeView::resizeEvent(QResizeEvent *event) {
  QAbstractScrollArea::resizeEvent(event);
  // The height changes the scroll range, and the width changes the field and the empty state.
  layoutRows();
}

bool FolderTreeView::viewportEvent(QEvent *event) {
  // The field grows when it shows a refusal: the rows below make room.
  if (event->type() == QEvent::LayoutRequest) layoutRows();
  return QAbstractScrollArea::viewportEvent(event);
}

// In viewport coordinates, so a row scrolled out above has a negative top. A row outside the list,
// -1 included, gives a null rectangle, and callers rely on that instead of checking first.
QRect FolderTreeView::rowRect(int row) const {
  if (row < 0 || row + 1 >= m_tops.size()) return {};
  const int top = m_tops[row] - verticalScrollBar()->value();
  return {0, top, viewport()->width(), m_tops[row + 1] - m_tops[row]};
}

// The reverse of rowRect(): the row under a viewport point, or -1 above the first or below the
// last.
int FolderTreeView::rowAt(QPoint pos) const {
  const int y = pos.y() + verticalScrollBar()->value();
  if (y < 0 || m_tops.size() < 2 || y >= m_tops.last()) return -1;
  // Finds the first offset greater than y; the row before it holds the point. With offsets 0, 32,
  // 64, y = 40 finds 64 at index 2 and gives row 1, and y = 32 gives row 1 too.
  const auto it = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
  return int(it - m_tops.cbegin()) - 1;
}

// Null for a note, for the name field's row and for a number outside the list, so the result of
// rowAt() can be passed in unchecked and a null test tells the kinds apart.
const TreeFolderEntry *FolderTreeView::folderAt(int row) const {
  if (row < 0 || row >= m_rows.rows.size() || m_rows.rows[row].kind != FolderTreeRow::Kind::folder) return nullptr;
  return std::get_if<TreeFolderEntry>(&m_entries[m_rows.rows[row].entry]);
}

const TreeNoteEntry *FolderTreeView::noteAt(int row) const {
  if (row < 0 || row >= m_rows.rows.size() || m_rows.rows[row].kind != FolderTreeRow::Kind::note) return nullptr;
  return std::get_if<TreeNoteEntry>(&m_entries[m_rows.rows[row].entry]);
}

// A name for a row that does not depend on its position. The prefixes keep a folder and a note
// apart should their ids be equal, and the field's row has one fixed key.
QString FolderTreeView::rowKey(int row) const {
  if (const TreeFolderEntry *f = folderAt(row)) return u"folder-"_s + f->node.id;
  if (const TreeNoteEntry *n = noteAt(row)) return u"note-"_s + n->note->id;
  if (row >= 0 && row < m_rows.rows.size()) return u"folder-name-field"_s;
  return {};
}

int FolderTreeView::rowIndexOf(const QString &key) const {
  for (int i = 0; i < m_rows.rows.size(); ++i) {
    if (rowKey(i) == key) return i;
  }
  return -1;
}

// A folder without contents has no chevron. The null rectangle contains no point, so clicks there
// fall through to the row itself.
QRect FolderTreeView::chevronRect(int row) const {
  const TreeFolderEntry *f = folderAt(row);
  if (!f || f->empty) return {};
  const QRect r = rowRect(row);
  const double x = folderRowContentStart(f->node.depth);
  // Centred in the row: at a height of 32 the box of 20 starts 6 below the top.
  return QRectF(x, r.top() + (r.height() - kTreeChevronBox) / 2, kTreeChevronBox, kTreeChevronBox).toRect();
}

// Gives the place whether or not the button is drawn; callers that care check the hover
// themselves.
QRect FolderTreeView::actionsButtonRect(int row) const {
  if (!folderAt(row)) return {};
  const QRect r = rowRect(row);
  // QRect::right() is the last pixel inside. In a viewport 248 wide it is 247, which puts the
  // button's left edge at 247 - 8 - 24 + 4 = 219.
  return QRectF(r.right() - kTreeRightPad - kTreeActionsBox + 4, r.top() + (r.height() - kTreeActionsBox) / 2,
                kTreeActionsBox, kTreeActionsBox)
      .toRect();
}

bool FolderTreeView::dragging() const {
  return m_in.noteDragInProgress && m_in.noteDragInProgress();
}

// In order from top to bottom, including rows that are scrolled out of view.
QStringList FolderTreeView::visibleNoteIds() const {
  QStringList out;
  for (int i = 0; i < m_rows.rows.size(); ++i) {
    if (const TreeNoteEntry *n = noteAt(i)) out.append(n->note->id);
  }
  return out;
}

void FolderTreeView::paintEvent(QPaintEvent *event) {
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const UiTheme &theme = currentUiTheme(this);
  if (!m_rows.emptyState && m_tops.size() > 1) {
    // One panel under every row: the tree reads as one card.
    const QRectF panel(0, -verticalScrollBar()->value(), viewport()->width(), m_tops.last());
    p.setPen(Qt::NoPen);
    p.setBrush(theme.card.toQColor());
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }
  // Starts at the first row touched by the damaged area. A point below the last row gives -1,
  // which becomes 0.
  const int first = std::max(0, rowAt(event->rect().topLeft()));
  for (int i = first; i < m_rows.rows.size(); ++i) {
    const QRect r = rowRect(i);
    if (r.top() > event->rect().bottom()) break;
    // The name field's row matches neither kind and is left to the widget lying on it.
    if (const TreeFolderEntry *f = folderAt(i)) paintFolderRow(p, i, *f);
    else if (const TreeNoteEntry *n = noteAt(i)) paintNoteRow(p, i, *n);
  }
}

// Draws from the outside in: fill, focus outline, chevron and icon, then the right-hand item, and
// last the name in what remains.
void FolderTreeView::paintFolderRow(QPainter &p, int row, const TreeFolderEntry &entry) const {
  const UiTheme &theme = currentUiTheme(this);
  const QRect r = rowRect(row);
  // The row that would take a drop looks just like the selected one.
  const bool selected = m_in.selectedFolderId == entry.node.id || m_dropRow == row;
  // No hover during a note drag, so the only changing fill is the one that marks the drop row.
  const bool hovered = m_hoverRow == row && !dragging();
  if (selected || hovered) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme.rowFill(hovered, selected).toQColor());
    p.drawRoundedRect(QRectF(r).adjusted(4, 1, -4, -1), 6, 6);
  }
  if (m_focusRow == row && hasFocus()) {
    p.setPen(QPen(theme.focusOutline.toQColor(), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r).adjusted(4, 1, -4, -1), 6, 6);
  }
  const QColor ink = (selected ? theme.text : theme.textSecondary).toQColor();
  if (const QRect chevron = chevronRect(row); !chevron.isNull())
    paintGlyph(p, entry.open ? iconChevronDown() : iconChevronRight(), QRectF(chevron).adjusted(3, 3, -3, -3), ink);
  const double iconX = folderTreeIndent(entry.node.depth);
  paintGlyph(p, iconFolder(), QRectF(iconX, r.center().y() - kTreeIcon / 2 + 0.5, kTreeIcon, kTreeIcon), ink);
  const double textX = iconX + kTreeIcon + kTreeIconGap;
  double right = r.right() - kTreeRightPad;
  const QFont font = fontOf(makeTextStyle(theme.text, std::nullopt, 14 * m_in.textScale, selected ? 600 : 400));
  // The actions button takes the count's place on hover, and either one moves the right edge that
  // the name is cut at.
  if (hovered) {
    const QRect button = actionsButtonRect(row);
    paintGlyph(p, iconMoreVertical(), QRectF(button).adjusted(4, 4, -4, -4), theme.text.toQColor());
    right = button.left() - 4;
  } else if (entry.count > 0) {
    TextStyle countStyle = makeTextStyle(theme.textMuted, std::nullopt, 12 * m_in.textScale, 400);
    // Digits of equal width, so counts line up from row to row.
    countStyle.features.append(FontFeature{u"tnum"_s, 1});
    const QFont countFont = fontOf(countStyle);
    p.setFont(countFont);
    const QString count = QString::number(entry.count);
    // Measured in the same font it is drawn in. With the right edge at 239 and a count 14 wide,
    // the count starts at 225 and the name must end by 217.
    const double w = QFontMetricsF(countFont).horizontalAdvance(count);
    p.setPen(theme.textMuted.toQColor());
    p.drawText(QRectF(right - w, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::AlignRight, count);
    right -= w + 8;
  }
  p.setFont(font);
  p.setPen(theme.text.toQColor());
  // Names come from other devices: drawn as plain text, never rich text or mnemonics.
  const QString name = QFontMetricsF(font).elidedText(entry.node.name, Qt::ElideRight, std::max(0.0, right - textX));
  p.drawText(QRectF(textX, r.top(), std::max(0.0, right - textX), r.height()), Qt::AlignVCenter | Qt::AlignLeft,
             name);
}

void FolderTreeView::paintNoteRow(QPainter &p, int row, const TreeNoteEntry &entry) const {
  const UiTheme &theme = currentUiTheme(this);
  const QRect r = rowRect(row);
  // Drawn as the notes list draws its rows: the active note selected, the other notes shown
  // in the tab's panes outlined.
  NoteRowPaint paint(entry.note, NoteRowStyle::filed);
  paint.active = m_in.activeNoteId == entry.note->id;
  // A note that belongs to the shown day gets the hover look as well, without the pointer.
  paint.hovered = (m_hoverRow == row && !dragging()) || (m_in.inShownDay && m_in.inShownDay(entry.note->id));
  // The active note has its own look, so it is left out of the outlined ones.
  paint.outlined = !paint.active && m_in.shownNoteIds.contains(entry.note->id);
  paint.indent = int(folderTreeIndent(entry.depth));
  paint.textScale = m_in.textScale;
  // The qualifier is needed: inside the class the plain name finds this member and hides the free
  // function.
  tuvo::paintNoteRow(p, QRectF(r), paint, theme);
  if (m_focusRow == row && hasFocus()) {
    p.setPen(QPen(theme.focusOutline.toQColor(), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r).adjusted(4, 1, -4, -1), 6, 6);
  }
}

void FolderTreeView::mouseMoveEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  // A drag needs the left button, a press on a row and enough travel, counted as horizontal plus
  // vertical distance: 3 across and 4 down make 7. Shorter moves still end as a click.
  if ((event->buttons() & Qt::LeftButton) && !m_dragStarted && m_pressRow >= 0 &&
      (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
    if (const TreeNoteEntry *n = noteAt(m_pressRow); n && m_in.dragNote) {
      // The press is settled before the callback runs, so a later move cannot start a second drag
      // and the release does not open the note.
      m_dragStarted = true;
      const QString id = n->note->id;
      m_pressRow = -1;
      // Copied first, as the callback may lead to new inputs that replace the one being called.
      const auto drag = m_in.dragNote;
      drag(id, this);
      return;
    }
  }
  const int row = rowAt(pos);
  if (row != m_hoverRow) {
    m_hoverRow = row;
    viewport()->update();
  }
  const bool clickable = folderAt(row) || noteAt(row);
  viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The actions button is tested before the chevron. A chevron rectangle that contains the pointer
  // belongs to a folder row, so the folder lookups in the second branch do not give null.
  if (folderAt(row) && actionsButtonRect(row).contains(pos)) viewport()->setToolTip(u"Folder actions"_s);
  else if (chevronRect(row).contains(pos)) viewport()->setToolTip(folderChevronLabel(folderAt(row)->node.name, folderAt(row)->open));
  else viewport()->setToolTip(QString());
}

void FolderTreeView::leaveEvent(QEvent *event) {
  m_hoverRow = -1;
  viewport()->update();
  QAbstractScrollArea::leaveEvent(event);
}

// Remembers where the press began; most actions wait for the release, which compares rows. Middle
// clicks on folders and right clicks on notes act at once.
void FolderTreeView::mousePressEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  m_pressRow = rowAt(pos);
  m_pressPos = pos;
  m_dragStarted = false;
  // The name field's row does not take the tree's row focus.
  if (m_pressRow >= 0 && (folderAt(m_pressRow) || noteAt(m_pressRow))) setFocusRow(m_pressRow);
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::MiddleButton) {
    if (const TreeFolderEntry *f = folderAt(m_pressRow)) openFolderRow(*f, true);
  }
  // A filed note's menu opens as the button goes down, as in the notes list.
  if (event->button() == Qt::RightButton && noteAt(m_pressRow)) {
    // The id is copied because the menu callback may cause a rebuild that frees the entry.
    const QString id = noteAt(m_pressRow)->note->id;
    // Forgets the press, so the coming release finds no matching row and does nothing more.
    m_pressRow = -1;
    openNoteRowMenu(id, event->globalPosition().toPoint());
  }
}

void FolderTreeView::openNoteRowMenu(const QString &noteId, QPoint globalPos) {
  const auto has = m_in.noteHasMenu;
  const auto open = m_in.openNoteMenu;
  // Without a noteHasMenu callback every note counts as having a menu.
  if (open && (!has || has(noteId))) open(noteId, globalPos);
}

void FolderTreeView::mouseReleaseEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  const int row = rowAt(pos);
  const int pressed = m_pressRow;
  m_pressRow = -1;
  // A click counts only when it ends on the row where it began: pressed on row 2 and released on
  // row 3, nothing happens.
  if (row != pressed || row < 0 || m_dragStarted) return;
  if (event->button() == Qt::RightButton) {
    // Folder menus open on release at the pointer, unlike note menus, which the press has already
    // opened.
    if (const TreeFolderEntry *f = folderAt(row)) openFolderMenu(event->globalPosition().toPoint(), f->node);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (const TreeFolderEntry *f = folderAt(row)) {
    // The smaller targets come first; the rest of the row opens the folder.
    if (chevronRect(row).contains(pos)) return toggle(*f);
    // The button takes the click only while it is drawn, under the same conditions as in
    // paintFolderRow(). Otherwise the click opens the folder.
    if (m_hoverRow == row && !dragging() && actionsButtonRect(row).contains(pos)) {
      const QRect button = actionsButtonRect(row);
      return openFolderMenu(viewport()->mapToGlobal(button.bottomRight()), f->node);
    }
    return openFolderRow(*f, event->modifiers().testFlag(Qt::ControlModifier));
  }
  if (const TreeNoteEntry *n = noteAt(row); n && m_in.openNote) {
    const auto open = m_in.openNote;
    open(n->note->id);
  }
}

// Does for a row number what a left click on the row does, without a pointer position. The new-tab
// choice affects folders only.
void FolderTreeView::activateRow(int row, bool newTab) {
  if (const TreeFolderEntry *f = folderAt(row)) return openFolderRow(*f, newTab);
  if (const TreeNoteEntry *n = noteAt(row)) {
    if (const auto open = m_in.openNote) open(n->note->id);
  }
}

void FolderTreeView::toggleRow(int row) {
  if (const TreeFolderEntry *f = folderAt(row); f && !f->empty) toggle(*f);
}

// With no pointer to go by, the menu hangs from the row: at the corner of the actions button for a
// folder, at the row's lower right corner for a note.
void FolderTreeView::openRowMenu(int row) {
  if (const TreeFolderEntry *f = folderAt(row))
    openFolderMenu(viewport()->mapToGlobal(actionsButtonRect(row).bottomRight()), f->node);
  else if (const TreeNoteEntry *n = noteAt(row))
    openNoteRowMenu(n->note->id, viewport()->mapToGlobal(rowRect(row).bottomRight()));
}

QString FolderTreeView::rowAccessibleName(int row) const {
  // The count is added only above zero, so a folder without notes is read out by name alone.
  if (const TreeFolderEntry *f = folderAt(row))
    return f->count > 0 ? f->node.name + u", "_s + formatNoteCount(f->count) : f->node.name;
  if (const TreeNoteEntry *n = noteAt(row)) return n->note.displayTitle();
  return {};
}

bool FolderTreeView::rowExpandable(int row) const {
  const TreeFolderEntry *f = folderAt(row);
  return f && !f->empty;
}

// The open flag of an empty folder is ignored, as there is nothing to show beneath it.
bool FolderTreeView::rowExpanded(int row) const {
  const TreeFolderEntry *f = folderAt(row);
  return f && !f->empty && f->open;
}

// Follows the selected folder and the active note from the inputs, not the keyboard focus, which
// is tracked separately in m_focusRow.
bool FolderTreeView::rowSelected(int row) const {
  if (const TreeFolderEntry *f = folderAt(row)) return m_in.selectedFolderId == f->node.id;
  if (const TreeNoteEntry *n = noteAt(row)) return m_in.activeNoteId == n->note->id;
  return false;
}

// Asks the owner for the opposite state and changes nothing here; the tree follows once inputs
// with other open folders arrive.
void FolderTreeView::toggle(const TreeFolderEntry &entry) {
  // The callbacks may hand the tree new inputs: each is copied before it runs.
  if (const auto set = m_in.setFolderOpen) set(entry.node.id, !entry.open);
}

void FolderTreeView::openFolderRow(const TreeFolderEntry &entry, bool newTab) {
  // The id and the decision are taken from the entry up front: the first callback may rebuild the
  // tree and free the entry before the second one runs.
  const QString id = entry.node.id;
  const bool alsoOpen = folderOpensInTreeOnClick(entry, newTab);
  if (const auto set = m_in.setFolderOpen; alsoOpen && set) set(id, true);
  if (const auto show = m_in.showFolder) show(id, newTab);
}

void FolderTreeView::setFocusRow(int row) {
  // The same row again does not scroll, so clicking the focused row leaves the view still.
  if (row == m_focusRow) return;
  m_focusRow = row;
  ensureVisible(row);
  viewport()->update();
}

// Scrolls by the smallest amount that brings the row in. In a view 100 high, a row from 90 to 121
// scrolls by 121 - 100 + 1 = 22 and then ends on the last visible pixel, 99.
void FolderTreeView::ensureVisible(int row) {
  const QRect r = rowRect(row);
  if (r.isNull()) return;
  QScrollBar *bar = verticalScrollBar();
  if (r.top() < 0) bar->setValue(bar->value() + r.top());
  else if (r.bottom() > viewport()->height()) bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1);
}

void FolderTreeView::focusInEvent(QFocusEvent *event) {
  QAbstractScrollArea::focusInEvent(event);
  // Coming in by keyboard needs a row to start from; an earlier focus row is kept.
  if (m_focusRow < 0 && !m_rows.rows.isEmpty()) m_focusRow = 0;
  viewport()->update();
}

void FolderTreeView::keyPressEvent(QKeyEvent *event) {
  const int count = int(m_rows.rows.size());
  if (count == 0) return QAbstractScrollArea::keyPressEvent(event);
  // A focus of -1 is treated as row 0, so the lookups below have a row to work on.
  const int row = std::clamp(m_focusRow, 0, count - 1);
  const TreeFolderEntry *folder = folderAt(row);
  const TreeNoteEntry *note = noteAt(row);
  switch (event->key()) {
    case Qt::Key_Down: setFocusRow(std::min(row + 1, count - 1)); return;
    case Qt::Key_Up: setFocusRow(std::max(row - 1, 0)); return;
    case Qt::Key_Home: setFocusRow(0); return;
    case Qt::Key_End: setFocusRow(count - 1); return;
    case Qt::Key_Right:
      // Right opens a closed folder, and on an open one steps to the row below. A closed empty
      // folder and a note ignore it.
      if (folder && !folder->empty && !folder->open) toggle(*folder);
      else if (folder && folder->open) setFocusRow(std::min(row + 1, count - 1));
      return;
    case Qt::Key_Left: {
      if (folder && folder->open) return toggle(*folder);
      // Else to the folder that holds this row.
      const int depth = folder ? folder->node.depth : note ? note->depth : 1;
      for (int i = row - 1; i >= 0; --i) {
        if (const TreeFolderEntry *up = folderAt(i); up && up->node.depth < depth) return setFocusRow(i);
      }
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
      // Control asks for a new tab, for folders only; a note opens the same way with or without
      // it.
      const bool newTab = event->modifiers().testFlag(Qt::ControlModifier);
      if (folder) openFolderRow(*folder, newTab);
      else if (const auto open = m_in.openNote; note && open) open(note->note->id);
      return;
    }
    case Qt::Key_F2:
      if (folder) startRename(folder->node.id);
      return;
    case Qt::Key_Menu: openRowMenu(row); return;
    case Qt::Key_F10:
      // Only Shift+F10 opens the menu; plain F10 goes on to the base class.
      if ((folder || note) && event->modifiers().testFlag(Qt::ShiftModifier)) return openRowMenu(row);
      break;
    default: break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// The notes from a drag that the row's folder would take. An empty list means no: not a folder, no
// store, not a note drag, or nothing to file. Moves and drops both ask here, so the highlight and
// the drop agree.
QStringList FolderTreeView::filingFor(const QMimeData *mime, int row) const {
  const TreeFolderEntry *f = folderAt(row);
  if (!f || !m_in.folderStore || !m_in.draggedIds) return {};
  const std::optional<QStringList> ids = m_in.draggedIds(mime);
  if (!ids) return {};
  return notesToFileInFolder(m_in.folderStore->tree(), f->node.id, false, *ids);
}

void FolderTreeView::dragEnterEvent(QDragEnterEvent *event) {
  // Every note drag is taken in, so that the moves over other rows keep coming; each move
  // then says whether its row takes the notes.
  if (m_in.draggedIds && m_in.draggedIds(event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void FolderTreeView::dragMoveEvent(QDragMoveEvent *event) {
  const int row = rowAt(event->position().toPoint());
  const bool accepted = !filingFor(event->mimeData(), row).isEmpty();
  // Over a row that refuses, -1 clears the mark; repainting is needed only when the marked row
  // changes.
  const int dropRow = accepted ? row : -1;
  if (dropRow != m_dropRow) {
    m_dropRow = dropRow;
    viewport()->update();
  }
  // The rectangle given with a refusal tells Qt that the answer holds for the whole row, so moves
  // inside it need not be asked about again.
  if (accepted) event->acceptProposedAction();
  else event->ignore(rowRect(row));
}

void FolderTreeView::dragLeaveEvent(QDragLeaveEvent *) {
  m_dropRow = -1;
  viewport()->update();
}

void FolderTreeView::dropEvent(QDropEvent *event) {
  const int row = rowAt(event->position().toPoint());
  // Worked out afresh at the drop point, not taken from the last move, as the tree may have
  // changed in between.
  const QStringList ids = filingFor(event->mimeData(), row);
  m_dropRow = -1;
  viewport()->update();
  const TreeFolderEntry *f = folderAt(row);
  if (ids.isEmpty() || !f || !m_in.folderStore) return event->ignore();
  event->acceptProposedAction();
  // The toast is shown once the Undo is known; a later refusal of the Undo comes on its own.
  auto first = std::make_shared<std::optional<FilingToast>>();
  // Copied, because filing changes the store and may bring new inputs before the toast is shown.
  const FolderToast toast = m_in.actions.toast;
  std::function<void()> undo =
      fileNotesWithUndo(*m_in.folderStore, ids, f->node.id, [first, toast](const FilingToast &shown) {
        // The first message can arrive while the filing call is still running, before its Undo has
        // been returned, so it is held back. Later ones are shown directly, with no Undo.
        if (!*first) {
          *first = shown;
          return;
        }
        if (toast) toast(shown.text, shown.error, {});
      });
  // Showing the held message leaves an empty toast in its place, not an empty optional, so the
  // callback still sees the first one as handled.
  if (*first && toast) {
    const FilingToast shown = **first;
    **first = FilingToast{};
    toast(shown.text, shown.error, shown.undoable ? std::move(undo) : std::function<void()>());
  }
}

void FolderTreeView::startNewFolder(const std::optional<QString> &parentId) {
  if (const auto set = m_in.setFolderOpen; parentId && set) set(*parentId, true);
  // Also noted in the tree's own inputs, so the rebuild below shows the parent open even if the
  // owner has not answered yet. It follows the callback, which may have replaced the inputs.
  if (parentId) m_in.openFolders.insert(*parentId);
  m_fieldState = FolderNameFieldState::newFolder(parentId);
  rebuild();
}

void FolderTreeView::startRename(const QString &folderId) {
  // Replaces whatever field was open; the different key makes rebuild() swap the widget.
  m_fieldState = FolderNameFieldState::rename(folderId);
  rebuild();
}

void FolderTreeView::closeNameField() {
  m_fieldState = FolderNameFieldState::closed();
  rebuild();
  // After the rebuild has hidden the field, so the arrow keys work in the tree again.
  setFocus(Qt::OtherFocusReason);
}

// Called by the name field with the typed name. A refusal goes back to the field, which stays
// open; success closes it and returns nothing.
std::optional<FolderRefusal> FolderTreeView::submitFolderName(const QString &name) {
  if (!m_in.folderStore) return FolderRefusal::gone;
  // Reads the field state to tell a new folder from a rename, so the field must not be closed
  // before this call.
  const FolderNameSubmission result = tuvo::submitFolderName(*m_in.folderStore, m_fieldState, name);
  if (result.refusal) return result.refusal;
  closeNameField();
  // Runs after the field has closed, so whatever the owner does with the new folder meets a tree
  // with no open field. A rename gives no created id and skips it.
  if (const auto created = m_in.onFolderCreated; result.createdId && created) created(*result.createdId);
  return std::nullopt;
}

void FolderTreeView::openFolderMenu(QPoint globalPosition, const FolderNode &node) {
  // The menu answers later, when the tree may be gone. The callback therefore holds a guarded
  // pointer and its own copy of the node.
  QPointer<FolderTreeView> self(this);
  showFolderActionsMenu(this, globalPosition, node, true,
                        [self, node](std::optional<QString> choice, const MenuGeometry &anchor) {
                          FolderTreeView *tree = self.data();
                          // Nothing happens when the menu closes without a choice, or when the
                          // tree was deleted or hidden in the meantime.
                          if (!choice || !tree || !tree->isVisible()) return;
                          // Rename and new folder use the field inside the tree, so they are
                          // handled here; other choices go to runFolderAction(), which needs the
                          // store.
                          if (*choice == u"rename") return tree->startRename(node.id);
                          if (*choice == u"new") return tree->startNewFolder(node.id);
                          if (!tree->m_in.folderStore) return;
                          runFolderAction(tree, *choice, anchor, node, tree->m_in.notes, *tree->m_in.folderStore,
                                          tree->m_in.actions);
                        });
}

}  // namespace tuvo
