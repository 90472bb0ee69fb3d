#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// Note and folder ids are texts; an empty text stands for "none" throughout the workspace.
struct WorkspacePane {
  int id = 0;
  QString noteId;

  friend bool operator==(const WorkspacePane &, const WorkspacePane &) = default;
};

struct WorkspaceTab {
  int id = 0;
  QList<WorkspacePane> panes;
  QList<double> weights;  // one per pane, summing to 1
  int active = 0;         // index into panes
  QString folder;         // set: a folder tab, made with one empty pane

  [[nodiscard]] bool isFolderTab() const { return !folder.isEmpty(); }
  // The notes of the panes in pane order, empty panes skipped.
  [[nodiscard]] QStringList noteIds() const;
  [[nodiscard]] int paneIndexOf(const QString &noteId) const;
  // The active pane's note; when that pane is empty, the first note of the tab.
  [[nodiscard]] QString activeNoteId() const;

  void removePane(int index);
  void equalizeWeights();
  void normalizeWeights();

  friend bool operator==(const WorkspaceTab &, const WorkspaceTab &) = default;
};

struct WorkspaceVisit {
  bool isFolder = false;
  QString id;

  friend bool operator==(const WorkspaceVisit &, const WorkspaceVisit &) = default;
};

struct ClosedTab {
  std::optional<int> position;  // the tab's index when it was closed
  QString folder;
  QStringList notes;

  friend bool operator==(const ClosedTab &, const ClosedTab &) = default;
};

// The ordinary tabs, set aside while the tabs show the notes of one day.
struct KeptTabs {
  int tab = -1;          // id of the tab that was active, -1 when it is gone
  QList<int> recent;     // tab ids, most recently used first
  QList<WorkspaceTab> tabs;
};

[[nodiscard]] bool isValidWeight(double weight);

}  // namespace tuvo
