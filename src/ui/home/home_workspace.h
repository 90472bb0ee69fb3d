#pragma once

#include "app/workspace/editor_workspace.h"
#include "app/workspace/pane_drop.h"
#include "core/time/scheduler.h"
#include "ui/home/home_ports.h"
#include "ui/home/launch_intent.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tuvo {

class WorkspaceStorage;

enum class NotesShow { all, hidden, archive, trash };

struct HomePorts {
  HomeLibrary *library = nullptr;
  HomeSettings *settings = nullptr;
  HomeRecorder *recorder = nullptr;
  HomeEditors *editors = nullptr;
  HomeToasts *toasts = nullptr;
  HomeDialogs *dialogs = nullptr;
  HomeLock *lock = nullptr;
  HomeCalendar *calendar = nullptr;
  Scheduler *scheduler = nullptr;  // "after the frame" and micro-tasks: a 0 ms callback
};

// The payload of every note drag.
struct NoteDragData {
  QString noteId;
  QString label;
  QStringList ids;  // all dragged notes; empty when only noteId is dragged

  [[nodiscard]] QStringList dragged() const { return ids.isEmpty() ? QStringList{noteId} : ids; }
};

// The main window's workspace without widgets: the selected note, opening, tabs, panes
// and drops over the editor workspace model. Views read it and call its operations; it
// tells them to rebuild with one changed() per batch of changes.
//
// Every step that waits (a recording stopping, a frame, a picker, the lock) checks on
// return that the workspace is still on screen and that its note and pane still exist.
class HomeWorkspace : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kReopenToastDuration{7000};

  HomeWorkspace(HomePorts ports, WorkspaceStorage &storage, QString launchNoteId, LaunchIntent intent,
                QObject *parent = nullptr);
  ~HomeWorkspace() override;

  // Loads the tabs, rolls them over to today when the day changed, reconciles, and after
  // the first frame stores the selection and carries out the launch intent.
  void start();
  // Leaves the screen: every continuation still waiting is dropped.
  void dispose();
  [[nodiscard]] bool isOnScreen() const { return m_onScreen; }

  [[nodiscard]] EditorWorkspace &workspace() { return m_workspace; }
  [[nodiscard]] const EditorWorkspace &workspace() const { return m_workspace; }
  [[nodiscard]] const QString &activeNoteId() const { return m_activeNoteId; }
  [[nodiscard]] NotesShow collection() const { return m_collection; }
  [[nodiscard]] bool autofocusBlocked() const { return m_autofocusBlocked; }
  [[nodiscard]] const QSet<QString> &blankCandidates() const { return m_blankCandidates; }

  // ---- selection and opening
  void syncSelection(const QString &previous, bool preview = false);
  void selectNote(const QString &noteId, bool preview = false);
  void openNote(const QString &noteId, bool preview = false, bool focus = true);
  void openNoteById(const QString &noteId);
  void openIntentNote(const QString &noteId);
  // A note picked in the find palette.
  void pickNote(const QString &noteId);
  QString createNote();
  void showCollection(NotesShow show);
  void afterRecordingStops(const QStringList &noteIds, std::function<void()> action);
  void rememberSelection(bool focus = true);
  void scheduleEditorFocus();
  void suppressAutofocus();
  void sweepBlankNotes();
  void checkNewDay();
  void handleLaunchIntent();
  // The note store changed.
  void onNotesChanged();
  [[nodiscard]] bool isThrowawayNote(const QString &noteId) const;

  // ---- tabs; tabs are named by their id as decimal text
  [[nodiscard]] int tabIndexOf(const QString &tabId) const;
  void focusTab(const QString &tabId);
  void closeTab(const QString &tabId);
  void closeOtherTabs(const QString &tabId);
  void reopenClosedTab();
  bool stepTab(bool forward);
  void runTabChange(const QStringList &leaving, std::function<bool()> change, bool focus = true);
  [[nodiscard]] bool isThrowawayTab(const WorkspaceTab &tab) const;
  [[nodiscard]] QString tabTitle(const WorkspaceTab &tab) const;

  // ---- panes
  void focusPane(int index);
  void tapPaneHeader(int index);
  [[nodiscard]] bool canSplit() const;
  void splitPane();
  void openBeside(const QString &noteId);
  void closePane(int index);
  [[nodiscard]] QList<double> paneWeights() const;
  // Widths (or fractions) from the splitter; stored with the delayed write and, as the
  // splitter already shows them, without a rebuild.
  void setPaneWidths(const QList<double> &widths);
  void equalisePanes();
  [[nodiscard]] std::optional<PaneDrop> previewDrop(const NoteDragData &data, int paneIndex, PaneDropZone zone) const;
  void dropOnPane(const NoteDragData &data, int paneIndex, PaneDropZone zone);

signals:
  void changed();

private:
  class Rebuild;
  friend class Rebuild;

  [[nodiscard]] bool noteExists(const QString &noteId) const;
  [[nodiscard]] bool inCollection(const HomeNote &note) const;
  [[nodiscard]] bool isLiveNote(const QString &noteId) const;
  [[nodiscard]] bool reusableBlank(const QString &noteId) const;
  [[nodiscard]] QStringList activeTabNotes() const;
  [[nodiscard]] QString rememberedNote() const;
  void reconcile();
  void afterFrame(std::function<void()> action);
  void startNewDay(const QString &previous);
  void markChanged();

  HomePorts m_ports;
  EditorWorkspace m_workspace;
  QString m_launchNoteId;
  LaunchIntent m_intent;
  NotesShow m_collection = NotesShow::all;
  QString m_activeNoteId;
  QString m_previewReturnNoteId;
  QSet<QString> m_blankCandidates;
  bool m_blankSweepScheduled = false;
  quint64 m_openRequest = 0;
  bool m_autofocusBlocked = false;
  bool m_focusCheckPending = false;
  bool m_hiddenLockBusy = false;
  bool m_onScreen = false;
  int m_batchDepth = 0;
  // Shared with every waiting continuation, so that one arriving after the workspace is
  // gone finds it cleared instead of touching freed memory.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::vector<TimerHandle> m_frames;
};

// Changes inside one rebuild reach the views as one changed().
class HomeWorkspace::Rebuild {
public:
  explicit Rebuild(HomeWorkspace &home) : m_home(home) { ++m_home.m_batchDepth; }
  ~Rebuild() {
    if (--m_home.m_batchDepth == 0) emit m_home.changed();
  }
  Rebuild(const Rebuild &) = delete;
  Rebuild &operator=(const Rebuild &) = delete;

private:
  HomeWorkspace &m_home;
};

}  // namespace tuvo
