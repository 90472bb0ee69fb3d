#pragma once

#include "ui/sidebar/folder_page_grouping.h"
#include "ui/sidebar/views/note_context_menu_view.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMimeData;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

class AddNotesToFolderSheet;
class NotesListView;

// What the workspace hands a folder's page on every rebuild.
struct FolderPageConfig {
  FolderTree tree;
  QString folderId;
  QList<Note> allNotes;    // every note folders can hold
  QList<Note> shownNotes;  // the same after the list's filters
  FolderPageGroupNotes groupNotes;
  SidebarRowContext rows;  // how the note rows draw
  double textScale = 1;
  std::function<void(const QString &noteId)> openNote;
  std::function<void(const QString &noteId)> openNoteInNewTab;
  std::function<void(const QString &folderId, bool newTab)> showFolder;
  // A subfolder card's menu; none: cards have no menu.
  std::function<void(const FolderNode &folder, QPoint globalPos)> openCardMenu;
  std::function<void(const QStringList &noteIds, const QString &folderId, bool added)> fileNotes;
  bool addNotesShown = true;
  std::function<void(bool shown)> setAddNotesShown;
  std::function<QString(const Note &)> noteDateLabel;
  // The notes a drag carries, read from its data; none: not a note drag.
  std::function<std::optional<QStringList>(const QMimeData *)> draggedNotes;
  // Carries out a drag of notes out of the page; none: nothing is dragged.
  std::function<void(const SidebarDragData &data, QWidget *source)> dragNotes;
  // The rows' menu: the notes list's menu for these notes and the callbacks behind it (its
  // notes are the page's own); none: rows have no menu.
  std::optional<SidebarConfig> noteMenu;
  // The workspace's controls for the notes shown (its filter menu), built once per page.
  std::function<QWidget *(QWidget *parent)> makeHeaderControls;
};

// One subfolder on a folder's page: its name and the shown notes in and below it.
class FolderCard final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 224;
  static constexpr int kGap = 12;

  FolderCard(FolderNode node, int noteCount, double textScale, QWidget *parent = nullptr);

  std::function<void(bool newTab)> onOpen;
  std::function<void(QPoint globalPos)> onMenu;

  [[nodiscard]] const FolderNode &node() const { return m_node; }
  [[nodiscard]] bool isDragOver() const { return m_dragOver; }
  void setDragOver(bool over);
  [[nodiscard]] QSize sizeHint() const override;
  // What a screen reader says: the folder's name and its note count.
  [[nodiscard]] QString accessibleText() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  FolderNode m_node;
  int m_count;
  double m_textScale;
  bool m_hovered = false;
  bool m_dragOver = false;
};

// A folder's page: its name and summary, its subfolders as cards, its notes grouped like the
// notes list, and the Add notes panel docked beside it or floating over it. Notes dropped on
// the page or on a card are filed there.
class FolderPage final : public QWidget, public NoteMenuHost {
  Q_OBJECT

public:
  explicit FolderPage(FolderPageConfig config, QWidget *parent = nullptr);
  ~FolderPage() override;

  void setConfig(FolderPageConfig config);
  [[nodiscard]] const FolderPageConfig &config() const { return m_config; }
  [[nodiscard]] const FolderPageContent &content() const { return m_content; }
  [[nodiscard]] AddNotesToFolderSheet *addNotesSheet() const;
  [[nodiscard]] bool addNotesDocked() const;
  [[nodiscard]] int cardColumns() const { return m_columns; }
  [[nodiscard]] NotesListView *notesList() const { return m_list; }

  [[nodiscard]] QWidget *noteMenuOwner() override { return this; }
  [[nodiscard]] const SidebarModel &noteMenuModel() const override { return *m_menuModel; }
  [[nodiscard]] const SidebarConfig &noteMenuConfig() const override { return m_menuConfig; }
  [[nodiscard]] NotesListView *noteMenuList() const override { return m_list; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void rebuild();
  void rebuildCards();
  void rebuildNotes();
  void place();
  [[nodiscard]] int contentWidth() const;
  // The notes of a drag that a drop on `folderId` would file; empty: refused.
  [[nodiscard]] QStringList fileable(const QMimeData *mime, const QString &folderId, bool includeSubfolders) const;

  FolderPageConfig m_config;
  FolderPageContent m_content;
  QWidget *m_area;           // the drop target: everything but the panel
  QScrollArea *m_scroll;
  QWidget *m_column;
  QVBoxLayout *m_layout;
  QWidget *m_header;
  QLabel *m_title;
  QWidget *m_controls = nullptr;
  QPushButton *m_addButton;
  QLabel *m_summary;
  QLabel *m_empty;
  QLabel *m_hint;
  QWidget *m_grid;
  QList<FolderCard *> m_cards;
  NotesListView *m_list;
  SidebarNoteRowModel *m_rows;
  QWidget *m_dropOverlay;
  QPointer<AddNotesToFolderSheet> m_sheet;
  SidebarConfig m_menuConfig;
  std::unique_ptr<SidebarModel> m_menuModel;
  int m_columns = 1;
};

}  // namespace tuvo
