#pragma once

#include "core/json/json_value.h"
#include "ui/home/workspace/pane_drop.h"
#include "ui/home/workspace/workspace_tab.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace tuvo {

class WorkspaceStorage;

// The model behind the editor's tabs: which notes and folders are open in which tabs and
// panes, the tab order of last use, the Back/Forward history, the closed tabs that can be
// reopened and the day-in-tabs view. Not observable: its owner rebuilds after operations.
//
// Invariants: a note is shown by at most one pane of all tabs, a folder by at most one tab,
// and a tab has one to three panes. recent holds every tab exactly once.
class EditorWorkspace {
public:
  static constexpr int kMaxHistory = 50;
  static constexpr int kMaxClosed = 20;
  static constexpr int kMaxPanes = 3;
  static constexpr int kMaxDayNotes = 12;

  explicit EditorWorkspace(WorkspaceStorage &storage);

  // ---- queries
  [[nodiscard]] const QList<WorkspaceTab> &tabs() const { return m_tabs; }
  [[nodiscard]] QList<WorkspaceTab> recentTabs() const;
  [[nodiscard]] int activeIndex() const { return m_active; }
  [[nodiscard]] std::optional<WorkspaceTab> activeTab() const;
  [[nodiscard]] QString activeNoteId() const;
  [[nodiscard]] int activePaneIndex() const;
  [[nodiscard]] QList<WorkspacePane> activePanes() const;
  [[nodiscard]] QSet<QString> noteIdsInTabs() const;
  [[nodiscard]] QSet<QString> keptNoteIds() const;
  [[nodiscard]] int tabIndexOfNote(const QString &noteId) const;
  [[nodiscard]] int tabIndexOfFolder(const QString &folderId) const;
  [[nodiscard]] bool canReopen() const { return !m_closed.isEmpty(); }
  [[nodiscard]] QString backNoteId() const;
  [[nodiscard]] QString forwardNoteId() const;
  [[nodiscard]] const QList<WorkspaceVisit> &history() const { return m_history; }
  [[nodiscard]] int cursor() const { return m_cursor; }
  [[nodiscard]] const QList<ClosedTab> &closed() const { return m_closed; }
  [[nodiscard]] std::optional<qint64> day() const { return m_day; }
  [[nodiscard]] std::optional<QDate> dayInTabs() const { return m_dayInTabs; }
  [[nodiscard]] const QStringList &dayNotes() const { return m_dayNotes; }
  [[nodiscard]] const std::optional<KeptTabs> &kept() const { return m_kept; }
  [[nodiscard]] const QString &draft() const { return m_draft; }

  // ---- opening, showing, closing and reopening
  bool openInActivePane(const QString &noteId);
  bool openInNewTab(const QString &noteId, bool activate = false);
  bool openFolderInNewTab(const QString &folderId, bool activate = false);
  void showFolder(const QString &folderId);
  void closeNote(const QString &noteId);
  void closeTab(int index);
  void rememberClosedTab(const WorkspaceTab &tab);
  bool reopenClosedTab();
  bool goBack();
  bool goForward();

  // ---- operations the home workspace drives
  bool activateTab(int index);
  bool closeTabAt(int index, bool remember);
  void closeOtherTabs(int index);
  bool openFolder(const QString &folderId);
  bool openInSplit(const QString &noteId);
  bool addEmptyPane();
  bool closePane(int index);
  bool applyDrop(const QString &noteId, int paneIndex, PaneDropZone zone);
  // True when some weight moved by more than 1e-9 (then saved with the delayed write).
  bool setWeights(const QList<double> &weights);
  int showDayInTabs(const QDate &day, const QStringList &noteIds);
  bool leaveDayInTabs();

  // ---- panes
  bool activatePane(int index);
  void insertPane(int tabIndex, int index, const QString &noteId);
  void equalizeWeights();
  [[nodiscard]] std::optional<PaneDrop> dropAction(const QString &noteId, int paneIndex, PaneDropZone zone) const;

  // ---- clean-up and the calendar
  bool closeNotes(const QStringList &existingIds, const QString &fallback = {});
  // The same with the ids as a set; `firstExisting` opens when the fallback is gone too.
  bool closeNotes(const QSet<QString> &existing, const QString &firstExisting, const QString &fallback);
  bool closeNotes(const std::function<bool(const QString &)> &exists, const QString &firstExisting,
                  const QString &fallback);
  bool dropMissingFolders(const std::function<bool(const QString &)> &exists);
  bool orderDayTabs(const QStringList &orderedIds);
  void rememberNonDayTabs();
  // The note ids of the tabs that were closed, tab after tab; none for the same day.
  std::optional<QStringList> switchDay(qint64 day);
  void setDraft(const QString &noteId);

  // ---- building blocks
  void visit(const QString &id, bool isFolder = false);
  void commitPendingVisit();
  // Answers the index of the new tab in tabs.
  int newTab(const QStringList &noteIds, bool activate, const QString &folder = {});
  void showNote(const QString &noteId);
  bool focusNote(const QString &noteId);
  void revisitActive();
  void forgetClosedNote(const QString &noteId);
  void forgetClosedFolder(const QString &folderId);
  void showHistoryEntry(const WorkspaceVisit &visit);

  // ---- file format
  void save(bool now = true);
  // existingIds in the note store's order: the first one opens when nothing else does.
  void load(const QStringList &existingIds, const QString &noteToOpen, qint64 today);
  [[nodiscard]] json::Value toJson() const;
  // Each kept element's index in the list with its tab.
  std::map<int, WorkspaceTab> panesFromJson(const json::Array &list, const QSet<QString> &existing,
                                            QSet<QString> &placedNotes, QSet<QString> &placedFolders);
  [[nodiscard]] static QList<int> recentFromJson(const std::map<int, WorkspaceTab> &tabsBySavedIndex,
                                                 const json::Array &savedRecent, int activeTabId);

  // Throws std::logic_error naming the first broken invariant; for tests.
  void checkInvariants() const;

private:
  [[nodiscard]] int tabIndexById(int id) const;
  [[nodiscard]] int activeTabId() const;
  void moveToFrontOfRecent(int tabId);
  void removeFromRecent(int tabId);
  void clampCursor();
  void removeNoteVisits(const QSet<QString> &noteIds);
  void removeFolderVisit(const QString &folderId);
  void setActiveById(int tabId);

  WorkspaceStorage &m_storage;
  QList<WorkspaceTab> m_tabs;
  int m_active = 0;
  QList<int> m_recent;  // tab ids
  QList<WorkspaceVisit> m_history;
  int m_cursor = 0;
  QList<ClosedTab> m_closed;
  std::optional<qint64> m_day;
  std::optional<QDate> m_dayInTabs;
  QStringList m_dayNotes;
  std::optional<KeptTabs> m_kept;
  QString m_draft;
  int m_nextId = 0;
};

}  // namespace tuvo
