#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

class EmptyPane;
class HomeLibrary;
class HomeWorkspace;
class PaneDropTargets;
class PaneEditorFactory;
class PaneSplitter;
class RecentlyDeletedBanner;
class WorkspaceEmptyState;
struct HomeNote;

struct PanesAreaServices {
  HomeLibrary *library = nullptr;
  PaneEditorFactory *editors = nullptr;
  std::function<QString()> closeTabShortcut;
  std::function<QString()> newNoteShortcut;
  std::function<bool()> drawingsDestination;
  std::function<bool()> notesListOpen;
  std::function<void(bool)> setNotesListOpen;
  std::function<void()> newNote;
  std::function<QWidget *(const QString &folderId, QWidget *existing, QWidget *parent)> folderPage;
};

// The editor area: the active tab's panes side by side, or the note of a special
// collection, or an empty state. Views are kept by pane id and editors by note id across
// rebuilds, so that a rebuild never loses an editor's state.
class PanesArea final : public QWidget {
  Q_OBJECT

public:
  PanesArea(HomeWorkspace &home, PanesAreaServices services, QWidget *parent = nullptr);
  ~PanesArea() override;

  void rebuild(bool wide = true);

  [[nodiscard]] PaneSplitter *splitter() const { return m_splitter; }
  // The panes of the split in order; empty while something else is shown.
  [[nodiscard]] QList<PaneDropTargets *> panes() const;
  [[nodiscard]] WorkspaceEmptyState *emptyState() const;
  [[nodiscard]] QWidget *shownView() const { return m_shown; }
  // The note's editor, or its drawing pane for a drawing note.
  [[nodiscard]] QWidget *editorOf(const QString &noteId) const { return m_editors.value(noteId); }
  // The bar over a trashed note of Recently deleted; null while none is shown.
  [[nodiscard]] RecentlyDeletedBanner *banner() const;

  void focusNoteEditor(const QString &noteId);
  void prepareNoteEditor(const QString &noteId);
  void releaseNoteEditor(const QString &noteId);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  [[nodiscard]] bool showsNote(const QString &noteId) const;
  [[nodiscard]] QString titleOf(const QString &noteId) const;
  QWidget *editorFor(const QString &noteId, bool active, std::function<void()> activate);
  QWidget *singlePaneContent();
  QWidget *emptyStateFor(bool drawingMode);
  void buildSplit(bool &anyEditor);
  void present(QWidget *view);
  void showBanner(const QString &trashedNoteId);
  void place();
  void dropUnused(const QSet<QString> &notes, const QSet<int> &paneIds);

  HomeWorkspace &m_home;
  PanesAreaServices m_services;
  bool m_wide = true;
  PaneSplitter *m_splitter = nullptr;
  QPointer<WorkspaceEmptyState> m_emptyState;
  QPointer<QWidget> m_folderPage;
  QPointer<QWidget> m_shown;
  QPointer<RecentlyDeletedBanner> m_banner;
  QHash<int, QPointer<PaneDropTargets>> m_targets;   // by pane id
  QHash<QString, QPointer<QWidget>> m_editors;       // by note id
};

}  // namespace tuvo
