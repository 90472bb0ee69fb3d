#pragma once

#include "model/note.h"
#include "kit/menu_placement.h"
#include "ui/sidebar/folder_operations.h"
#include "ui/sidebar/folder_tree_entries.h"
#include "ui/sidebar/views/folder_actions_view.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QMimeData;

namespace tuvo {

class FolderNameDialog;
class FolderStore;

// What the folder tree shows and whom it asks; handed in whole on every rebuild.
struct FolderTreeInputs {
  FolderStore *folderStore = nullptr;
  QList<Note> notes;  // the listed notes; drawings are left out by the tree
  QSet<QString> openFolders;
  std::function<void(const QString &folderId, bool open)> setFolderOpen;
  std::optional<QString> selectedFolderId;
  std::function<void(const QString &folderId, bool newTab)> showFolder;
  std::function<void(const QString &folderId)> onFolderCreated;
  // Filed note rows: the active note shows selected; a click opens, a drag carries the note.
  std::optional<QString> activeNoteId;
  // The other notes shown in the active tab's panes: outlined.
  QSet<QString> shownNoteIds;
  // The notes of the day whose tabs the editor shows: drawn as if hovered. None: no day.
  std::function<bool(const QString &noteId)> inShownDay;
  std::function<void(const QString &noteId)> openNote;
  std::function<void(const QString &noteId, QWidget *source)> dragNote;
  // A filed note's menu (the notes list's): whether the row has one, and opening it at a
  // global position; none: filed rows have no menu.
  std::function<bool(const QString &noteId)> noteHasMenu;
  std::function<void(const QString &noteId, QPoint globalPos)> openNoteMenu;
  // The fileable ids of a note drag; none: not a note drag.
  std::function<std::optional<QStringList>(const QMimeData *mime)> draggedIds;
  // Whether a note drag is under way anywhere: rows then hide their hover actions.
  std::function<bool()> noteDragInProgress;
  FolderActionServices actions;
  double textScale = 1;
};

// The sidebar's folder tree: folder rows with their counts, the notes of open folders and
// the inline name field, painted as one list of which only the rows in view are drawn.
// Notes dropped on a folder row are filed there with Undo.
class FolderTreeView final : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit FolderTreeView(FolderTreeInputs inputs, QWidget *parent = nullptr);
  ~FolderTreeView() override;

  void setInputs(FolderTreeInputs inputs);
  [[nodiscard]] const FolderTreeInputs &inputs() const { return m_in; }

  void startNewFolder(const std::optional<QString> &parentId);
  void startRename(const QString &folderId);
  void closeNameField();
  // Creates or renames from the open field; a refusal keeps it open.
  std::optional<FolderRefusal> submitFolderName(const QString &name);
  void openFolderMenu(QPoint globalPosition, const FolderNode &node);

  [[nodiscard]] const QList<FolderTreeEntry> &entries() const { return m_entries; }
  [[nodiscard]] const FolderTreeRows &rows() const { return m_rows; }
  [[nodiscard]] FolderNameDialog *nameField() const;
  [[nodiscard]] QWidget *emptyState() const { return m_empty; }
  // The key of a row ("folder-<id>", "note-<id>", "folder-name-field") and its place in
  // the viewport, for the keyboard and tests; -1 when no row has that key.
  [[nodiscard]] int rowIndexOf(const QString &key) const;
  [[nodiscard]] QString rowKey(int row) const;
  [[nodiscard]] QRect rowRect(int row) const;
  [[nodiscard]] QRect chevronRect(int row) const;
  [[nodiscard]] QRect actionsButtonRect(int row) const;
  [[nodiscard]] int focusedRow() const { return m_focusRow; }
  [[nodiscard]] int dropRow() const { return m_dropRow; }
  // What a row's press, chevron and menu do, for the keyboard and assistive technology. A
  // filed note's menu opens under its row.
  void activateRow(int row, bool newTab);
  void toggleRow(int row);
  void openRowMenu(int row);
  // A row's spoken name: a folder's name with its count, a note's title.
  [[nodiscard]] QString rowAccessibleName(int row) const;
  [[nodiscard]] bool rowIsFolder(int row) const { return folderAt(row) != nullptr; }
  [[nodiscard]] bool rowExpandable(int row) const;
  [[nodiscard]] bool rowExpanded(int row) const;
  [[nodiscard]] bool rowSelected(int row) const;
  // The notes in the order the tree shows them.
  [[nodiscard]] QStringList visibleNoteIds() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  bool viewportEvent(QEvent *event) override;

private:
  void rebuild();
  void layoutRows();
  void placeField();
  [[nodiscard]] int rowAt(QPoint viewportPos) const;
  [[nodiscard]] int rowHeight() const;
  [[nodiscard]] const TreeFolderEntry *folderAt(int row) const;
  [[nodiscard]] const TreeNoteEntry *noteAt(int row) const;
  [[nodiscard]] bool dragging() const;
  void toggle(const TreeFolderEntry &entry);
  void openFolderRow(const TreeFolderEntry &entry, bool newTab);
  void openNoteRowMenu(const QString &noteId, QPoint globalPos);
  void setFocusRow(int row);
  void ensureVisible(int row);
  [[nodiscard]] QStringList filingFor(const QMimeData *mime, int row) const;
  void paintFolderRow(QPainter &p, int row, const TreeFolderEntry &entry) const;
  void paintNoteRow(QPainter &p, int row, const TreeNoteEntry &entry) const;

  FolderTreeInputs m_in;
  QList<FolderTreeEntry> m_entries;
  FolderTreeRows m_rows;
  QList<int> m_tops;  // each row's top in content pixels, and the content height last
  FolderNameFieldState m_fieldState;
  QPointer<FolderNameDialog> m_field;
  QString m_fieldFor;  // which field m_field is: "new:<parent>" or "rename:<id>"
  QMetaObject::Connection m_storeWatch;
  QWidget *m_empty = nullptr;
  int m_hoverRow = -1;
  int m_focusRow = -1;
  int m_dropRow = -1;
  int m_pressRow = -1;
  QPoint m_pressPos;
  bool m_dragStarted = false;
};

}  // namespace tuvo
