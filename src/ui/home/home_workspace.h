#pragma once

#include "ai/panel/assistant_panel_controller.h"
#include "core/time/scheduler.h"
#include "drawings/drawing_editor_pane.h"
#include "ui/home/home_list_filters.h"
#include "ui/home/home_ports.h"
#include "ui/home/home_session.h"
#include "ui/home/launch_intent.h"
#include "ui/home/note_list_filter.h"
#include "ui/home/workspace_selection.h"
#include "ui/home/workspace/editor_workspace.h"
#include "ui/home/workspace/pane_drop.h"
#include "kit/back_forward_router.h"
#include "tasks/task_list.h"
#include "ui/palette/palette_entry.h"

#include <QDate>
#include <QRectF>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tuvo {

class AssistantController;
class HomeActionSettings;
class VoiceCapture;
class PaletteTasks;
class TaskListController;
class WorkspaceStorage;
struct PageActionsInput;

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
  HomeDays *days = nullptr;        // none: no placed days and no saved day-tab order
  HomeSharing *sharing = nullptr;  // none: sharing is not available
  HomeActionSettings *actions = nullptr;  // none: the defaults (ask before deleting, no bindings)
  // The settings page at a section ("appearance", empty for its start) and a row; none: the
  // palette's settings picks do nothing.
  std::function<void(const QString &section, const std::optional<QString> &rowKey)> openSettings = {};
  // Makes the task controller over the app's notes and tracker; none: tasks are not available.
  std::function<std::unique_ptr<TaskListController>(std::function<bool(const Note &)> canEditNote)>
      makeTaskController = {};
  HomeSession *session = nullptr;  // none: no account, nothing syncs
  AssistantController *assistant = nullptr;  // none: no assistant
  // The keyboard focus is in a plain text input (a search box, a dialog's field; not a
  // note's text); none: never.
  std::function<bool()> typingInTextInput = {};
  // A dialog or another page lies over the workspace; none: never.
  std::function<bool()> pageCovered = {};
  // The account's and the note's space's attachment limits; none: neither is known.
  std::function<AttachmentLimits(const QString &noteId)> attachmentLimits = {};
};

// A live tag with the number of notes in scope carrying it.
struct TagCount {
  int count = 0;
  HomeTag tag;
};

// The payload of every note drag.
struct NoteDragData {
  QString noteId;
  QString label;
  QStringList ids;  // all dragged notes; empty when only noteId is dragged

  [[nodiscard]] QStringList dragged() const { return ids.isEmpty() ? QStringList{noteId} : ids; }
};

// What a new note is made with.
struct NewNote {
  bool drawing = false;
  bool placeholder = true;  // a text note without a body starts as "New Note"
  std::function<void(const QString &noteId)> onCreated = {};
  std::optional<QString> body = {};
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
  // A running recording is delivered first: true when the note waits for that, else
  // whether a new note was made (false: a blank note was reused).
  bool newNote(NewNote options = {});
  // Makes the note (or reuses the selected blank one), files it, shows it; its id.
  QString createNote(const NewNote &options = {});
  // A new note in a new tab in front, filed into the active folder tab's folder.
  void newNoteInTab();
  // The day view's new note: placed on the day once it holds something, filed when a folder
  // is given.
  void fileNewNoteOnDay(const QString &noteId, QDate day, const QString &folderId);
  // Lets the person pick a folder (or "My notes") for the notes and files them there.
  // From the find palette the picker stands where the palette stood.
  void moveNotesToFolder(const QStringList &ids, QRectF anchor = {}, bool atPalette = false);
  // Files the notes (none: out of every folder) with a toast offering Undo; `added` says
  // "Added" for notes gathered into a folder rather than moved.
  void fileNotesWithToast(const QStringList &ids, const std::optional<QString> &folderId, bool added = false);
  // A folder page's notes: the person's own live notes without a drawing that the view lets
  // through, and of them those the list's filters keep.
  struct FolderPageNotes {
    QStringList all;
    QStringList shown;
  };
  [[nodiscard]] FolderPageNotes folderPageNotes() const;
  // The compact layout shows the note rather than the list.
  void showNoteView();
  void showCollection(NotesShow show);
  void afterRecordingStops(const QStringList &noteIds, std::function<void()> action);
  void rememberSelection(bool focus = true);
  void scheduleEditorFocus();
  void suppressAutofocus();
  void sweepBlankNotes();
  // The person worked on the note with a key of its own (the delete key's cut): however blank
  // it is now, it is no throwaway for the blank-note sweep.
  void keepAsWritten(const QString &noteId) { m_blankCandidates.remove(noteId); }
  void checkNewDay();
  void handleLaunchIntent();
  // The note store changed.
  void onNotesChanged();
  [[nodiscard]] bool isThrowawayNote(const QString &noteId) const;

  // ---- destinations and collections
  [[nodiscard]] LibrarySpace currentSpace() const;
  [[nodiscard]] NotesShow currentCollection() const { return m_collection; }
  [[nodiscard]] QString pageTitleText() const;
  [[nodiscard]] bool sharingAvailable() const;
  [[nodiscard]] bool tasksShown() const { return m_tasksShown; }
  // The Tasks destination exists at all.
  [[nodiscard]] bool hasTasksView() const { return bool(m_ports.makeTaskController); }
  [[nodiscard]] bool drawingsShown() const { return m_drawingsShown; }
  [[nodiscard]] SidebarTab sidebarTab() const { return m_sidebarTab; }
  [[nodiscard]] PhoneTab phoneTab() const { return m_phoneTab; }
  [[nodiscard]] const QString &collectionReturnNoteId() const { return m_collectionReturnNoteId; }
  [[nodiscard]] const QString &collectionStandInNoteId() const { return m_collectionStandInNoteId; }
  [[nodiscard]] bool sharedSpaceShown() const;
  [[nodiscard]] bool folderViewShown() const;
  // The folder whose page the compact layout shows; empty when none or it was deleted.
  [[nodiscard]] QString openFolder() const;
  void setOpenFolderId(const QString &folderId);
  // The folder of the active tab in the collection all; empty for a note tab.
  [[nodiscard]] QString folderPage() const;
  void showSpace(LibrarySpace space);
  void toggleCollection(NotesShow kind);
  void alignToNote(const QString &noteId);
  // The application left or came back to the foreground.
  void onLifecycleChanged(bool resumed);
  void beginHiddenPicker() { ++m_hiddenPickerCount; }
  void endHiddenPicker() { m_hiddenPickerCount = std::max(0, m_hiddenPickerCount - 1); }
  [[nodiscard]] bool hiddenLockBusy() const { return m_hiddenLockBusy; }
  void onFoldersLoaded();
  void onFoldersChanged();
  [[nodiscard]] bool foldersLoaded() const { return m_foldersLoaded; }
  // The saved tab order of a day changed.
  void onDayTabsChanged();

  // ---- the assistant panel, which the workspace keeps for its whole life
  [[nodiscard]] AssistantPanelController &assistantPanel() { return m_assistantPanel; }
  [[nodiscard]] AssistantController *assistant() const { return m_ports.assistant; }
  // There is an assistant and the person has it on.
  [[nodiscard]] bool assistantEnabled() const;
  // About the active note unless told otherwise or a period is given; a question asked now
  // starts a new chat, one given while an answer is on its way waits in the ask box.
  void openAssistant(std::optional<QString> question = std::nullopt, bool useActiveNote = true,
                     std::optional<RecapPeriod> period = std::nullopt);
  void toggleAssistant();

  // ---- the window: a wide one shows the notes list beside the page, a narrow one over it
  [[nodiscard]] bool isWide() const;
  [[nodiscard]] bool notesListOpen() const;
  [[nodiscard]] bool sidebarOverlayOpen() const { return m_sidebarOverlayOpen; }
  void setNotesListOpen(bool open);
  void setWindowWidth(double width);

  // ---- the notes list
  [[nodiscard]] const QString &searchQuery() const { return m_searchQuery; }
  [[nodiscard]] const ListFilters &filters() const { return m_filters; }
  [[nodiscard]] bool pinnedOnly() const { return m_pinnedOnly; }
  // The notes picked for an action on several at once; changes to it rebuild the workspace.
  [[nodiscard]] const WorkspaceSelection &selection() const { return m_selection; }
  [[nodiscard]] WorkspaceSelection &selection() { return m_selection; }
  void setSearchQuery(const QString &query);
  void setFilters(const ListFilters &filters);
  void setPinnedOnly(bool pinnedOnly);
  // Replaces the picks with these notes (none: leaves selection mode).
  void setSelection(const QStringList &ids);
  void resetFilters();
  void showNotesWithTag(const QString &tagId);
  [[nodiscard]] bool filtersActive() const { return tuvo::filtersActive(m_collection, m_filters); }
  [[nodiscard]] bool canEdit(const QString &noteId) const;
  [[nodiscard]] bool isEditable(const QString &noteId) const;
  [[nodiscard]] bool inCollection(const HomeNote &note) const;
  [[nodiscard]] bool passesView(const HomeNote &note) const;
  [[nodiscard]] std::optional<HomeNote> visibleNote(const QString &noteId) const;
  [[nodiscard]] std::optional<QString> noteTitle(const QString &noteId) const;
  [[nodiscard]] QList<HomeNote> visibleNotes(const QList<HomeNote> &notes) const;
  // The tests visibleNotes and filteredNotes apply, for a caller that only reads the notes.
  [[nodiscard]] NoteVisibility visibleNote() const;
  [[nodiscard]] NoteListFilter filteredNote(bool ignoreDayRange) const;
  [[nodiscard]] QList<HomeNote> filteredNotes(const QList<HomeNote> &notes, bool ignoreDayRange = false) const;
  [[nodiscard]] QList<HomeNote> collectionNotes() const;
  // What the list shows for the current collection and filters.
  [[nodiscard]] QList<HomeNote> listedNotes() const;
  [[nodiscard]] bool listShowsNote(const HomeNote &note) const;
  [[nodiscard]] QSet<QString> scopeNoteIds() const;
  [[nodiscard]] QList<TagCount> tagCounts() const;
  [[nodiscard]] int untaggedCount() const;

  // ---- the day view
  // What the day strip is built from.
  struct DayStripInputs {
    QDate today;
    std::optional<QDate> shownDay;  // the day shown as tabs
    QStringList noteIds;            // the notes whose days the strip counts
    QHash<QString, QDate> placedDays;  // of those, the ones placed on a day
    bool compact = false;
    // Equal between two calls only when noteIds and placedDays are, and no note changed its day.
    quint64 notesRevision = 0;
  };
  // None where no strip is shown: outside the notes destination of the collection all,
  // unless a folder page is shown. Until start()'s first frame the strip shows its days
  // without notes: reading them walks every note, which that frame does not wait for.
  [[nodiscard]] std::optional<DayStripInputs> dayStripBar(bool compact = false) const;
  // A day chosen in the strip: the shown day is left, another day is shown as tabs.
  // focusInStrip: the keyboard focus is inside the day strip, so the editors leave it there.
  void pickDayInTabs(QDate day, const QStringList &noteIds, bool focusInStrip = false);
  // Puts the ordinary tabs back.
  void leaveDayTabs(bool focusInStrip = false);
  // Opens the day's notes as tabs once no recording runs in an open note.
  void showDayNotes(QDate day, const QStringList &noteIds, const QString &folderId, bool dayStripShown);
  QString newNoteOnDay(QDate day, const QString &folderId);
  // The day's notes among candidates, by creation time: notes still pending count on their
  // pending day only; ids of dayNotes count whatever their day now is.
  [[nodiscard]] QList<HomeNote> notesOfDay(QDate day, const QList<HomeNote> &candidates,
                                           const QStringList &dayNotes) const;
  [[nodiscard]] QStringList dayNoteIds(QDate day, const QStringList &dayNotes) const;
  // The notes whose tabs show as pinned for the shown day; empty outside day tabs.
  [[nodiscard]] QSet<QString> pinnedDayNotes() const;
  // Pins or unpins the leading note of a tab for the shown day; a refusal is an error toast.
  void togglePinnedTab(const QString &tabId, bool pin);
  // Orders the day's tabs by the shown day's saved order.
  void applyDayOrder();
  // Own written notes that are live and pass the list filter.
  [[nodiscard]] QList<HomeNote> ownNotesForDays(bool ignoreDayRange = false) const;
  void moveNoteToDay(const QString &noteId);
  bool clearNoteDay(const QString &noteId);
  [[nodiscard]] const QList<std::pair<QString, QDate>> &pendingNoteDays() const { return m_pendingNoteDays; }

  // ---- tabs; tabs are named by their id as decimal text
  [[nodiscard]] int tabIndexOf(const QString &tabId) const;
  void focusTab(const QString &tabId);
  void closeTab(const QString &tabId);
  void closeOtherTabs(const QString &tabId);
  void reopenClosedTab();
  bool stepTab(bool forward);
  // The tab `step` places on, wrapping at both ends; nothing in a collection or with one tab.
  void cycleTab(int step);
  // The shortcut's close: the active pane when the tab is split, else the active tab.
  [[nodiscard]] bool canCloseTabByKey() const;
  void closeTabByKey();
  // One step of the visit history in the active tab; false when it cannot move.
  bool stepHistory(bool back);
  // The mouse's back and forward buttons outside Tasks: up and down the folder list's
  // folders while it can be shown, else the visit history.
  bool onPointerStep(BackForwardStep step);
  [[nodiscard]] std::optional<BackForwardStep> lastNavigationStep() const { return m_lastNavigationStep; }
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

  // ---- drawing notes
  // A drawing note shows as a drawing in the Drawings destination, and elsewhere while its
  // text is at most a title line.
  [[nodiscard]] bool showsAsDrawing(const HomeNote &note) const;
  // None when the note is gone or has no drawing.
  [[nodiscard]] std::optional<DrawingEditorPane> drawingPane(const QString &noteId, bool active);
  // The drawing pane's edit: a new drawing, a new body, or both.
  void updateDrawingNote(const QString &noteId, const std::optional<Drawing> &drawing,
                         const std::optional<QString> &body);

  // ---- note actions
  // Takes the trashed notes the person may edit out of Recently deleted.
  void putBack(const QStringList &ids);
  // What the header's More menu is built from.
  [[nodiscard]] PageActionsInput pageActionsInput() const;
  // A chosen entry of the page's menu, run on a note. Entries that open a view next to the
  // menu ("share", "folder", "tags") are the view's.
  void runPageAction(const QString &id, const QString &noteId);
  // A note of a team space that the person does not own.
  [[nodiscard]] bool sharedWithPerson(const QString &noteId) const;
  [[nodiscard]] bool canDelete(const QString &noteId) const;
  [[nodiscard]] bool hideWaiting() const { return m_hideWaiting; }
  void setPinned(const QStringList &ids, bool pinned);
  void archiveNotes(const QStringList &ids);
  void viewArchivedNote(const QString &noteId);
  void restoreNotes(const QStringList &ids);
  // Waits for the Hidden Notes lock to exist first.
  void hideNotes(const QStringList &ids);
  void unhideNotes(const QStringList &ids);
  // The deletions below ask first (a single note only while "askBeforeDeleting.v1" is on).
  void confirmDelete(const QStringList &ids);
  void deleteOne(const QString &noteId);
  void confirmDeleteForGood(const QStringList &ids, bool includeShared = false);
  // Calls back with true only when the action was chosen; a ticked "Don’t ask again" then
  // turns the single-note question off.
  void askToConfirm(const HomeConfirm &question, std::function<void(bool)> done);
  // Moves to Recently deleted, deletes for good or removes, with an undo toast; the final
  // deletion waits for the toast to close.
  void deleteNotes(const QStringList &ids);

  // ---- voice notes (home_workspace_voice.cpp)
  // A start or a stop of a recording is under way; the panes' record buttons wait.
  [[nodiscard]] bool voiceBusy() const;
  // Starts a recording into the note (the selected one when empty), or stops the running one.
  void recordVoiceNote(const QString &noteId = {});
  // A pane's record button: its hook first, then the recording.
  void recordInto(const QString &noteId, const std::function<void()> &before = {});
  [[nodiscard]] VoiceCapture *voiceCapture() const { return m_voice.get(); }

  // ---- choosers and the camera for a note (home_workspace_pickers.cpp)
  // Runs the chooser for the note; a hidden note shown in Hidden keeps Hidden from locking
  // while the chooser is open. A failing chooser is logged and chooses nothing.
  void pickForNote(NotePicker kind, const QString &noteId, std::function<void(QStringList)> done);
  // The camera page for the note: the captured files, none when the note is gone.
  void openCamera(const QString &noteId, std::function<void(QStringList)> done);
  // The camera for an editable note; what it takes lands in that note while it is active.
  void openCameraForNote(const QString &noteId);
  // The largest camera recording the note takes: its space's limit, else 25 MiB.
  [[nodiscard]] qint64 attachmentLimit(const QString &noteId) const;

  // ---- account: the sync banner, the sharing gate and the recovery nudge
  // None while notes sync, or without an account.
  [[nodiscard]] std::optional<SyncBanner> syncBanner() const;
  // Opens the note's share dialog, or Settings at Account with why it cannot be shared yet.
  void shareNote(const QString &noteId);
  // Run whenever the session changes: once per account, a minute after the window opened,
  // never over a dialog or while the person types into a text input.
  void recoveryNudge();
  // The session's or the sync's state changed: the banner is drawn again and the nudge asked.
  void sessionChanged();
  static constexpr std::chrono::seconds kRecoveryNudgeDelay{60};

  // ---- find palette
  // Carries out a pick of the find palette. Picks whose feature is not built here
  // (settings, the assistant, moving to a folder, a new drawing) do nothing.
  void runFinderPick(const PaletteTarget &target);
  // A note whose body is the text, made like createNote().
  QString createNoteWithText(const QString &text);

  // ---- tasks (home_workspace_tasks.cpp)
  // Made on first use; null when tasks are not available.
  [[nodiscard]] TaskListController *taskController();
  // The same without making it: null until the task views first asked for it.
  [[nodiscard]] TaskListController *existingTaskController() const { return m_taskController.get(); }
  // The open tasks the palette lists; null when tasks are not available.
  [[nodiscard]] const PaletteTasks *paletteTasks();
  [[nodiscard]] const TaskFilter &taskFilter() const { return m_taskFilter; }
  void showDoneTasks();
  void selectTaskFilter(const TaskFilter &filter);
  // To the neighbouring filter choice; false when there is none (no wrap-around).
  bool stepTaskFilter(int delta);
  void showTasksOfNote(const QString &noteId);
  // Switches to Tasks and, with text, adds it as a task without waiting.
  void showTasksAndAdd(const QString &text = {});
  // The note's title, with " · " and its space's name when the note is in a named space.
  [[nodiscard]] QString sharedWithLabel(const Note &note) const;
  // The tasks whose note is placed on a day after today wait; none without placed days.
  [[nodiscard]] std::function<bool(const TaskItem &)> waitingTest() const;
  // The task list limited to tasks whose note is placed on today; the whole list without
  // placed days, an empty one without tasks.
  [[nodiscard]] TaskList tasksOfToday();

  // ---- the notes list's own actions
  // A click on a row: closes the list's drawer first in a narrow window.
  void openListedNote(const QString &noteId);
  // Arrow keys: shows the note, remembering the one open before the keyboard began.
  void previewNote(const QString &noteId);
  void commitPreview();
  // Shows the note from before the preview again and the previewed one in a background tab;
  // false when there is nothing to return to.
  bool returnFromPreview();
  [[nodiscard]] const QString &previewOrigin() const { return m_previewReturnNoteId; }
  void openListedBeside(const QString &noteId);
  void openInNewTabs(const QStringList &ids);
  void togglePin(const QString &noteId);
  void setSidebarTab(SidebarTab tab);
  // The header's count: by date, unpinned notes placed on a later day are not listed.
  [[nodiscard]] int listCount(bool byDate) const { return listCount(listedNotes(), byDate); }
  [[nodiscard]] int listCount(const QList<HomeNote> &listed, bool byDate) const;
  // Recently deleted with notes, or Archive with notes: the list offers to empty it.
  [[nodiscard]] bool canEmptyCollection() const;
  void emptyCollection();

signals:
  void changed();
  // The store changed notes' text and nothing changed() speaks for: what shows a note's text
  // and attachments (the panes' editors) follows it, the rest stands.
  void noteTextChanged();
  // Tasks was asked for with nothing to add: its add field takes the keyboard focus.
  void taskEntryFocusRequested();

private:
  class Rebuild;
  friend class Rebuild;

  [[nodiscard]] bool noteExists(const QString &noteId) const;
  [[nodiscard]] bool isLiveNote(const QString &noteId) const;
  [[nodiscard]] bool reusableBlank(const QString &noteId) const;
  [[nodiscard]] QStringList activeTabNotes() const;
  [[nodiscard]] QString rememberedNote() const;
  void reconcile();
  void buildVoiceCapture();
  // Whether a chooser for the note holds Hidden open.
  [[nodiscard]] bool holdsHidden(const QString &noteId) const;
  void afterFrame(std::function<void()> action);
  void startNewDay(const QString &previous);
  void markChanged();
  // Notes what the views are about to be built from, for notesShownUnchanged().
  void rememberShownNotes();
  // Since the views were last told, the store changed nothing they show: no note came, went
  // or changed apart from its text, and the notes they name kept their titles and blank flags.
  [[nodiscard]] bool notesShownUnchanged() const;
  [[nodiscard]] QSet<QString> shownNoteIds() const;
  void applySpace(LibrarySpace space);
  void openHiddenNotes(const QString &noteToOpen = {});
  void enterHidden();
  void leaveHidden();
  void placePendingNotes();
  void selectFirstOf(const QList<HomeNote> &notes);
  [[nodiscard]] bool isSpreadOut() const;
  [[nodiscard]] qsizetype liveIndexOf(const QString &noteId) const;
  [[nodiscard]] qsizetype listedIndexOf(const QString &noteId) const;
  [[nodiscard]] QString neighbourNote(qsizetype index) const;
  void chooseNextNote(qsizetype index, bool spread);
  void selectByFormerIndex(qsizetype index);
  [[nodiscard]] QStringList notesWhere(const QStringList &ids, const std::function<bool(const HomeNote &)> &test) const;
  void showActionToast(const QString &text, const QString &icon);
  void showErrorToast(const QString &text);
  // Files a new note, telling of a refusal; the note stays either way.
  void fileNewNote(const QString &noteId, const QString &folderId);
  [[nodiscard]] QString newNoteFolder(bool drawing) const;

  HomePorts m_ports;
  AssistantPanelController m_assistantPanel;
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
  int m_hiddenPickerCount = 0;
  QStringList m_folderForward;  // newest last; memory only
  bool m_folderListHiddenByStep = false;
  std::optional<BackForwardStep> m_lastNavigationStep;
  bool m_tasksShown = false;
  bool m_drawingsShown = false;
  SidebarTab m_sidebarTab = SidebarTab::mine;
  PhoneTab m_phoneTab = PhoneTab::notes;
  QString m_searchQuery;
  ListFilters m_filters;
  bool m_pinnedOnly = false;
  WorkspaceSelection m_selection;
  QString m_collectionReturnNoteId;
  QString m_collectionStandInNoteId;
  QString m_openFolderId;
  double m_windowWidth = 0;
  bool m_sidebarOverlayOpen = false;
  bool m_foldersLoaded = false;
  QList<std::pair<QString, QDate>> m_pendingNoteDays;  // in the order they were made
  // The day strip's notes, kept while typing changes nothing they are read from.
  struct DayStripNotes {
    quint64 notesStamp = 0;
    NoteListFilter filter;
    QStringList noteIds;
    QHash<QString, QDate> placedDays;
    quint64 revision = 0;
  };
  mutable std::optional<DayStripNotes> m_dayStripNotes;
  // From construction (the views are made before start()) to start()'s first frame.
  bool m_dayStripNotesHeld = true;
  mutable quint64 m_dayStripRevisions = 0;
  QStringList m_dayPins;  // the shown day's pinned notes at the last rebuild
  // The library's stamp and, for each note the views name, its title and blank flag, as they
  // were when the views were last told to rebuild; none when that cannot be told.
  struct ShownNote {
    QString title;
    bool blank = false;
    friend bool operator==(const ShownNote &, const ShownNote &) = default;
  };
  struct ShownNotes {
    quint64 stamp = 0;
    QHash<QString, ShownNote> notes;
  };
  std::optional<ShownNotes> m_shownNotes;
  bool m_onScreen = false;
  bool m_hideWaiting = false;
  Instant m_startedAt;
  int m_batchDepth = 0;
  // Shared with every waiting continuation, so that one arriving after the workspace is
  // gone finds it cleared instead of touching freed memory.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::vector<TimerHandle> m_frames;
  TaskFilter m_taskFilter;
  std::unique_ptr<TaskListController> m_taskController;
  std::unique_ptr<PaletteTasks> m_paletteTasks;
  std::unique_ptr<VoiceCapture> m_voice;
};

// Changes inside one rebuild reach the views as one changed().
class HomeWorkspace::Rebuild {
public:
  explicit Rebuild(HomeWorkspace &home) : m_home(home) { ++m_home.m_batchDepth; }
  ~Rebuild() {
    if (--m_home.m_batchDepth != 0) return;
    m_home.rememberShownNotes();
    emit m_home.changed();
  }
  Rebuild(const Rebuild &) = delete;
  Rebuild &operator=(const Rebuild &) = delete;

private:
  HomeWorkspace &m_home;
};

// The task list of the workspace's task views, or an empty one (no tasks, no tasks note)
// before they exist: what the assistant's note sources read.
[[nodiscard]] TaskList currentTaskList(const HomeWorkspace &workspace);

}  // namespace tuvo
