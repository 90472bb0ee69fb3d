#include "ui/sidebar/views/sidebar.h"

#include "ui/sidebar/sidebar_texts.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar_search_box.h"
#include "ui/theme/font_library.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QLabel *emptyLabel(const QString &text, const QString &key, const QFont &font, const QColor &colour, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(key);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

Sidebar::Sidebar(SidebarConfig config, QWidget *parent) : QWidget(parent) {
  setObjectName(u"notes-sidebar"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_header = new NotesListHeader({}, this);
  column->addWidget(m_header);
  m_search = new SidebarSearchBox({}, this);
  auto *searchRow = new QVBoxLayout;
  searchRow->setContentsMargins(10, 0, 10, 8);
  searchRow->addWidget(m_search);
  column->addLayout(searchRow);
  m_stack = new QStackedWidget(this);
  m_list = new NotesListView(m_stack);
  m_rows = new SidebarNoteRowModel(m_list);
  m_list->setModel(m_rows);
  m_list->setItemDelegate(new SidebarNoteRowDelegate(m_list));
  m_stack->addWidget(m_list);
  m_empty = new QWidget(m_stack);
  m_empty->setObjectName(u"sidebar-empty-state"_s);
  m_stack->addWidget(m_empty);
  column->addWidget(m_stack, 1);
  setConfig(std::move(config));
}

Sidebar::~Sidebar() = default;

void Sidebar::setConfig(SidebarConfig config) {
  m_config = std::move(config);
  m_header->setConfig(m_config.header);
  SidebarSearchBoxConfig search;
  search.onOpen = m_config.openFinder;
  search.query = m_config.rows.query;
  search.onClear = m_config.clearSearch;
  search.shortcut = m_config.findShortcut;
  search.hint = m_config.searchPlaceholder;
  // Without a finder the box could only be pressed in vain.
  m_search->setVisible(bool(search.onOpen) || !search.query.trimmed().isEmpty());
  m_search->setConfig(std::move(search));
  m_rows->setNotes(m_config.notes, m_config.rows);
  applyKeys();
  if (m_config.notes.isEmpty()) {
    rebuildEmptyState();
    m_stack->setCurrentWidget(m_empty);
  } else {
    m_stack->setCurrentWidget(m_list);
  }
  // The active row comes into view when it changes, not on every rebuild.
  if (m_config.rows.activeNoteId != m_shownActive) {
    m_shownActive = m_config.rows.activeNoteId;
    m_list->showNote(m_shownActive);
  }
}

QStringList Sidebar::visibleNoteIds() const {
  QStringList ids;
  ids.reserve(m_config.notes.size());
  for (const Note &note : m_config.notes) ids.append(note->id);
  return ids;
}

std::optional<Note> Sidebar::activeNote() const {
  const int row = m_rows->rowOf(m_config.rows.activeNoteId);
  if (row < 0) return std::nullopt;
  return m_config.notes[row];
}

void Sidebar::moveCursor(int step) {
  const QList<Note> &notes = m_config.notes;
  if (notes.isEmpty() || selectionMode() || !m_config.previewNote) return;
  const qsizetype count = notes.size();
  const int active = m_rows->rowOf(m_config.rows.activeNoteId);
  qsizetype target = 0;
  if (active < 0) target = step > 0 ? 0 : count - 1;
  else target = ((active + step) % count + count) % count;
  if (target == active) return;
  m_config.previewNote(notes[target]->id);
}

void Sidebar::applyKeys() {
  NotesListKeys keys;
  keys.onMove = [this](int step) { moveCursor(step); };
  keys.onEnter = m_config.commitPreview;
  keys.onOpenInNewTab = collectionShown() ? std::function<void()>() : m_config.openPreviewInNewTab;
  keys.onOpenRow = [this](const QString &noteId) {
    if (!selectionMode()) {
      if (m_config.openNote) m_config.openNote(noteId);
    } else if (m_config.toggleSelected) {
      m_config.toggleSelected(noteId);
    }
  };
  keys.onToggleRow = m_config.toggleSelected;
  keys.onRangeRow = m_config.selectRange;
  keys.onExtend = m_config.extendSelection;
  keys.onSelectAll = m_config.selectAll;
  const bool selectionMode = this->selectionMode();
  if (selectionMode && m_config.clearSelection) keys.onEscape = m_config.clearSelection;
  else if (m_config.pinnedOnly && m_config.showPinnedOnly) keys.onEscape = [this] { m_config.showPinnedOnly(false); };
  // Without sharing, only the person's own notes (no space) may be changed from here.
  const std::optional<Note> active = activeNote();
  const bool mayChange = active && !(*active)->spaceId && !selectionMode;
  if (collectionShown() && mayChange && m_config.deleteNote) {
    keys.onRemove = [this, id = (*active)->id] { m_config.deleteNote(id); };
  } else if (!collectionShown() && mayChange && m_config.archive) {
    keys.onArchive = [this, id = (*active)->id] { m_config.archive(id); };
  }
  keys.removeBinding = m_config.deleteNoteBinding;
  m_list->setKeys(std::move(keys));
}

void Sidebar::rebuildEmptyState() {
  for (QWidget *child : m_empty->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
  delete m_empty->layout();
  SidebarEmptyInputs in;
  in.query = m_config.rows.query;
  in.whenPhrase = m_config.whenPhrase;
  in.drawingsSpace = m_config.drawingsSpace;
  in.showingArchive = m_config.showingArchive;
  in.showingHidden = m_config.showingHidden;
  in.showingTrash = m_config.showingTrash;
  in.sharedTabShown = m_config.sharedTabShown;
  in.canStartSharing = bool(m_config.startSharing);
  const SidebarEmptyTexts texts = sidebarEmptyState(in);
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(m_empty);
  column->setContentsMargins(24, 24, 24, 48);
  column->setSpacing(8);
  column->addStretch(1);
  const QFont titleFont = texts.prominent ? FontLibrary::fontFor(ui.handwrittenStyle())
                                          : FontLibrary::fontFor(makeTextStyle(ui.textSecondary, std::nullopt, 13, 400));
  column->addWidget(emptyLabel(texts.title, u"sidebar-empty-title"_s, titleFont,
                               (texts.prominent ? ui.text : ui.textSecondary).toQColor(), m_empty));
  if (texts.detail) {
    column->addWidget(emptyLabel(*texts.detail, u"sidebar-empty-detail"_s,
                                 FontLibrary::fontFor(makeTextStyle(ui.textFaint, std::nullopt, 12.5, 400)),
                                 ui.textFaint.toQColor(), m_empty));
  }
  std::function<void()> action;
  switch (texts.action) {
    case SidebarEmptyAction::anyTime:
      action = m_config.setAnyTime;
      break;
    case SidebarEmptyAction::createDrawing:
      action = m_config.createDrawing;
      break;
    case SidebarEmptyAction::startSharing:
      action = m_config.startSharing;
      break;
    case SidebarEmptyAction::none:
      break;
  }
  if (action) {
    auto *button = new QPushButton(texts.actionLabel, m_empty);
    button->setObjectName(texts.actionKey);
    button->setProperty("buttonKind", u"filled"_s);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(30, 30);
    connect(button, &QPushButton::clicked, m_empty, [action] { action(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
}

}  // namespace tuvo
