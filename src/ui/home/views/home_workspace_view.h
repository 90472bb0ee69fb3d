#pragma once

#include "ui/home/home_ports.h"
#include "ui/home/pane_rules.h"

#include <QWidget>

#include <functional>

class QSplitter;
class QLabel;

namespace tuvo {

class HomeEditorsRelay;
class HomeWorkspace;
class PaneEditorFactory;
class PanesArea;
class WorkspaceTabStrip;

// What the main window's workspace needs beside the headless model. Every member may be
// left empty; the view then offers less (no sidebar, no shortcut hints, plain editors).
struct HomeViewServices {
  HomeLibrary *library = nullptr;  // required: titles and existence of notes
  PaneEditorFactory *editors = nullptr;
  // The notes list shown in the sidebar; the view takes ownership.
  QWidget *notesList = nullptr;
  // "sidebar.v1": read once, written on every divider drag.
  std::function<double()> sidebarWidth;
  std::function<void(double)> setSidebarWidth;
  std::function<bool()> notesListOpen;
  std::function<void(bool)> setNotesListOpen;
  // Display texts of the bound key combinations ("Ctrl + W"), empty when unbound.
  std::function<QString()> closeTabShortcut;
  std::function<QString()> newNoteShortcut;
  // True while the Drawings destination is shown.
  std::function<bool()> drawingsDestination;
  // The workspace's new-note operation; by default the model's createNote().
  std::function<void()> newNote;
  // Pointed at the panes area while the view lives.
  HomeEditorsRelay *editorsRelay = nullptr;
};

// The main window's content: the sidebar split, the page header, the tab strip and the
// panes area, rebuilt from the home workspace whenever it changes.
class HomeWorkspaceView final : public QWidget {
  Q_OBJECT

public:
  static constexpr double kSidebarMin = 150;
  static constexpr double kSidebarMax = 420;
  static constexpr double kSidebarDefault = 344;

  HomeWorkspaceView(HomeWorkspace &home, HomeViewServices services, QWidget *parent = nullptr);
  ~HomeWorkspaceView() override;

  [[nodiscard]] PanesArea *panesArea() const { return m_panes; }
  [[nodiscard]] WorkspaceTabStrip *tabStrip() const { return m_tabs; }
  [[nodiscard]] bool isWide() const { return isWideWindow(width()); }

  // A stored sidebar width as the split uses it: 150 ... 420, 344 for a broken value.
  [[nodiscard]] static double clampSidebarWidth(double width);

  void rebuild();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void layoutSidebar();
  void onSplitterMoved();

  HomeWorkspace &m_home;
  HomeViewServices m_services;
  QSplitter *m_split = nullptr;
  QWidget *m_sidebar = nullptr;
  QWidget *m_main = nullptr;
  QLabel *m_title = nullptr;
  WorkspaceTabStrip *m_tabs = nullptr;
  PanesArea *m_panes = nullptr;
  double m_storedSidebarWidth = kSidebarDefault;
};

}  // namespace tuvo
