/*
 * Decides which note the home screen has open, across launch, tab changes, store changes, and the
 * change of day. The tabs in m_workspace lead while all notes are shown, and syncSelection copies
 * their active note into m_activeNoteId; in the other collections selectNote sets m_activeNoteId
 * directly. Work that must wait runs through scheduled callbacks or after a recording has stopped,
 * and checks m_alive and m_onScreen before it acts. Call start() before relying on that work and
 * dispose() when the screen goes, since m_onScreen is set and cleared there.
 */
#include "ui/home/home_workspace.h"

#include "core/time/scheduler.h"
#include "ui/home/voice_capture.h"
#include "tasks/task_list_controller.h"
#include "ui/palette/command_palette_entries.h"
#include "ui/home/workspace/workspace_storage.h"

namespace tuvo {

namespace {
const QString kNewNoteText = QStringLiteral("New Note\n");
}

HomeWorkspace::HomeWorkspace(HomePorts ports, WorkspaceStorage &storage, QString launchNoteId, LaunchIntent intent,
                             QObject *parent)
    : QObject(parent),
      m_ports(ports),
      m_workspace(storage),
      m_launchNoteId(std::move(launchNoteId)),
      m_intent(std::move(intent)) {
  // The scheduler may be null here, but afterFrame and sweepBlankNotes use it unchecked, so it
  // must be set before start().
  if (m_ports.scheduler) m_startedAt = m_ports.scheduler->clock().now();
  connect(&m_selection, &WorkspaceSelection::changed, this, [this] { markChanged(); });
  // The day strip and the header's toggle follow the panel's opening and closing.
  connect(&m_assistantPanel, &Observable::changed, this, [this] { markChanged(); });
  buildVoiceCapture();
}

// Callbacks hold their own shared_ptr to this flag, so they can still read it once the workspace
// is gone and return without touching a member.
HomeWorkspace::~HomeWorkspace() { *m_alive = false; }

void HomeWorkspace::markChanged() { Rebuild rebuild(*this); }

void HomeWorkspace::afterFrame(std::function<void()> action) {
  // Finished handles are dropped on each call, so the list does not grow with every frame.
  std::erase_if(m_frames, [](const TimerHandle &h) { return !h.isActive(); });
  const std::shared_ptr<bool> alive = m_alive;
  m_frames.push_back(m_ports.scheduler->schedule(std::chrono::milliseconds(0), this, [this, alive, action] {
    // The order matters: m_onScreen belongs to this object and may be read only once the flag says
    // the object still exists.
    if (*alive && m_onScreen) action();
  }));
}

// ---- queries

bool HomeWorkspace::noteExists(const QString &noteId) const {
  return !noteId.isEmpty() && m_ports.library->note(noteId).has_value();
}

bool HomeWorkspace::isLiveNote(const QString &noteId) const {
  if (noteId.isEmpty()) return false;
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  return note && note->isLive();
}

QStringList HomeWorkspace::activeTabNotes() const {
  const std::optional<WorkspaceTab> tab = m_workspace.activeTab();
  return tab ? tab->noteIds() : QStringList();
}

// The note chosen for every start wins over the last selected one. An id whose note is no longer
// live is passed over, and the result is empty when neither is live.
QString HomeWorkspace::rememberedNote() const {
  if (const QString id = m_ports.settings->defaultNote(); isLiveNote(id)) return id;
  if (const QString id = m_ports.settings->selectedNote(); isLiveNote(id)) return id;
  return {};
}

// Decides what the sweep may delete for good, so every condition must hold: a note this workspace
// put among its blank candidates, still blank, without attachments, outside any space, and neither
// archived nor trashed.
bool HomeWorkspace::isThrowawayNote(const QString &noteId) const {
  if (!m_blankCandidates.contains(noteId)) return false;
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  return note && !note->archived && !note->trashed && !note->inSpace && note->blank && !note->attachments;
}

// Tells whether a blank note can serve again as a draft in the collection now shown. Hidden must
// match: with NotesShow::all, a hidden blank note compares true with false and is refused, while
// NotesShow::hidden accepts it. Archive and trash offer no draft.
bool HomeWorkspace::reusableBlank(const QString &noteId) const {
  if (m_collection == NotesShow::archive || m_collection == NotesShow::trash) return false;
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  return note && !note->archived && !note->trashed && !note->inSpace &&
         note->hidden == (m_collection == NotesShow::hidden) && note->blank && !note->attachments && !note->drawing;
}

// ---- start and end

void HomeWorkspace::start() {
  m_onScreen = true;
  Rebuild rebuild(*this);
  // The note this launch made (what was typed in the quick capture, or a first start's welcome
  // note) is where the person is: it opens first, also over the note chosen for every start.
  const QString launched = isLiveNote(m_launchNoteId) ? m_launchNoteId : QString();
  QString initial = launched.isEmpty() ? rememberedNote() : launched;
  // A default note that is no longer live is forgotten, so later starts do not look for it again.
  if (!m_ports.settings->defaultNote().isEmpty() && !isLiveNote(m_ports.settings->defaultNote())) {
    m_ports.settings->clearDefaultNote();
  }
  const QStringList live = m_ports.library->liveIds();
  if (initial.isEmpty() && !live.isEmpty()) initial = live.first();
  m_workspace.load(live, initial, m_ports.calendar->today());
  // The stored draft becomes a candidate again, so it can be swept if it is left blank.
  if (const QString draft = m_workspace.draft(); reusableBlank(draft)) m_blankCandidates.insert(draft);
  if (m_workspace.day() != m_ports.calendar->today()) {
    // Read before switchDay, which changes the tabs this id comes from.
    const QString previous = m_workspace.activeNoteId();
    m_workspace.switchDay(m_ports.calendar->today());
    // On a new day the launch note wins, then a live default note, then the note that was open
    // before. If the winner does not exist, the day stays as switchDay left it.
    QString open = isLiveNote(m_ports.settings->defaultNote()) ? m_ports.settings->defaultNote() : previous;
    if (!launched.isEmpty()) open = launched;
    if (noteExists(open)) m_workspace.openInActivePane(open);
  }
  m_activeNoteId = m_workspace.activeNoteId();
  alignToNote(m_activeNoteId);
  reconcile();
  // Left for the next frame, so the tabs are settled when the selection is saved and the launch
  // intent acts on the active note.
  afterFrame([this] {
    rememberSelection(false);
    handleLaunchIntent();
    m_dayStripNotesHeld = false;
    markChanged();
  });
}

void HomeWorkspace::dispose() {
  // Cleared as well as the frames, because a callback waiting in the recorder is not among
  // m_frames and is stopped by this flag alone.
  m_onScreen = false;
  m_frames.clear();
  if (m_taskController) m_taskController->dispose();
}

// Brings the selection back in line with the notes that exist. Outside NotesShow::all, an active
// note still in the collection stays; otherwise the first filtered note is taken, or the first
// visible one when the filter leaves none. In NotesShow::all, the tabs are checked against the
// live notes.
void HomeWorkspace::reconcile() {
  Rebuild rebuild(*this);
  if (m_collection != NotesShow::all) {
    const std::optional<HomeNote> active = m_ports.library->note(m_activeNoteId);
    if (active && inCollection(*active)) return;
    const QList<HomeNote> list = filteredNotes(collectionNotes());
    selectFirstOf(list.isEmpty() ? visibleNotes(collectionNotes()) : list);
    return;
  }
  const QString first = m_ports.library->firstLiveId();
  QString fallback = rememberedNote();
  if (fallback.isEmpty()) fallback = first;
  const QString previous = m_activeNoteId;
  m_workspace.closeNotes([this](const QString &id) { return m_ports.library->isLiveId(id); }, first, fallback);
  syncSelection(previous);
  if (!isLiveNote(m_collectionReturnNoteId)) {
    m_collectionReturnNoteId.clear();
    m_collectionStandInNoteId.clear();
  }
}

void HomeWorkspace::onNotesChanged() {
  // Typing changes the store on every key: a change of text alone leaves the views as built.
  if (notesShownUnchanged()) {
    emit noteTextChanged();
    return;
  }
  Rebuild rebuild(*this);
  placePendingNotes();
  m_ports.settings->forgetMissingNotes(m_ports.library->allIds());
  const QString before = m_activeNoteId;
  reconcile();
  // Saved only when reconcile moved the selection, so that rememberedNote finds the new note at
  // the next start.
  if (m_activeNoteId != before && !m_activeNoteId.isEmpty()) m_ports.settings->selectNote(m_activeNoteId);
}

// Collects each note whose title or blankness the views may depend on, including those waiting for
// a day and those to return to. An id left out here would let a change of its title pass as a
// change of text alone.
QSet<QString> HomeWorkspace::shownNoteIds() const {
  QSet<QString> ids = m_workspace.noteIdsInTabs() | m_workspace.keptNoteIds() | m_blankCandidates;
  for (const QString &id :
       {m_activeNoteId, m_previewReturnNoteId, m_collectionReturnNoteId, m_collectionStandInNoteId, m_launchNoteId})
    if (!id.isEmpty()) ids.insert(id);
  for (const auto &[id, day] : m_pendingNoteDays) ids.insert(id);
  return ids;
}

void HomeWorkspace::rememberShownNotes() {
  // Reset first, so each early return below leaves no snapshot and the next store change rebuilds
  // in full.
  m_shownNotes.reset();
  const std::optional<quint64> stamp = m_onScreen ? m_ports.library->notesStamp() : std::nullopt;
  if (!stamp) return;
  ShownNotes shown{*stamp, {}};
  for (const QString &id : shownNoteIds()) {
    const std::optional<HomeNote> note = m_ports.library->note(id);
    // A drawing's pane tells when it was edited: every change of one is drawn again.
    if (note && note->drawing) return;
    shown.notes.insert(id, note ? ShownNote{note->title, note->blank} : ShownNote{QString(), false});
  }
  m_shownNotes = std::move(shown);
}

bool HomeWorkspace::notesShownUnchanged() const {
  // Tasks and folder pages show what notes hold, not only what the library's stamp covers.
  if (!m_shownNotes || !m_onScreen || m_tasksShown || !folderPage().isEmpty()) return false;
  const std::optional<quint64> stamp = m_ports.library->notesStamp();
  // The stamp is compared before the notes are looked up. With an equal stamp, a title going from
  // "Shed" to "Shed 2" still forces a rebuild, while a change that leaves title and blankness
  // alone does not.
  if (!stamp || *stamp != m_shownNotes->stamp) return false;
  for (auto it = m_shownNotes->notes.cbegin(); it != m_shownNotes->notes.cend(); ++it) {
    const std::optional<HomeNote> note = m_ports.library->note(it.key());
    const ShownNote now = note ? ShownNote{note->title, note->blank} : ShownNote{QString(), false};
    if (now != it.value()) return false;
  }
  return true;
}

// ---- selection

void HomeWorkspace::syncSelection(const QString &previous, bool preview) {
  Rebuild rebuild(*this);
  // The tabs have already changed by now, so callers must read the previous id before they touch
  // them.
  m_activeNoteId = m_workspace.activeNoteId();
  // The editors' presence is told by the editor wiring.
  if (m_activeNoteId != previous) alignToNote(m_activeNoteId);
  // A preview is only a look, so blank notes stay until a real selection.
  if (!preview) sweepBlankNotes();
}

// In NotesShow::all the tabs do the opening, and an empty id closes instead. In the other
// collections the tabs stay untouched and only m_activeNoteId moves.
void HomeWorkspace::selectNote(const QString &noteId, bool preview) {
  Rebuild rebuild(*this);
  if (!preview) m_previewReturnNoteId.clear();
  const QString previous = m_activeNoteId;
  if (m_collection == NotesShow::all) {
    if (noteId.isEmpty()) {
      m_workspace.closeNotes({});
    } else {
      m_workspace.openInActivePane(noteId);
    }
    syncSelection(previous, preview);
    return;
  }
  // Called before the id changes, yet the sweep runs in a later callback and so spares the new
  // active note.
  if (noteId != previous && !preview) sweepBlankNotes();
  m_activeNoteId = noteId;
}

// Runs the action at once unless one of the given notes is being recorded; then it waits until the
// recorder has finished. Callers must therefore expect the action either before this returns or
// much later, and check their state again inside it.
void HomeWorkspace::afterRecordingStops(const QStringList &noteIds, std::function<void()> action) {
  const QString recording = m_ports.recorder ? m_ports.recorder->recordingNoteId() : QString();
  if (recording.isEmpty() || !noteIds.contains(recording)) {
    action();
    return;
  }
  const std::shared_ptr<bool> alive = m_alive;
  m_ports.recorder->stopAndFinish([this, alive, action] {
    if (*alive && m_onScreen) action();
  });
}

void HomeWorkspace::openNote(const QString &noteId, bool preview, bool focus) {
  // Numbers each request so that a late one gives way. If closing is request 5 and waits for a
  // recording, opening a note makes the count 6 and runs at once; when the recording ends, 5 no
  // longer equals 6 and the close is dropped.
  const quint64 request = ++m_openRequest;
  if (!preview) m_previewReturnNoteId.clear();
  // Going to a note in another tab leaves this tab, and a recording in it, open behind.
  const QStringList leaving = noteId.isEmpty() ? activeTabNotes() : QStringList();
  afterRecordingStops(leaving, [this, request, noteId, preview, focus] {
    if (!m_onScreen || request != m_openRequest) return;
    // The note may have gone while a recording was stopping.
    if (!noteId.isEmpty() && !noteExists(noteId)) return;
    if (!focus) suppressAutofocus();
    const int paneBefore = m_workspace.activePaneIndex();
    {
      Rebuild rebuild(*this);
      selectNote(noteId, preview);
    }
    if (!preview) m_ports.settings->selectNote(noteId);
    // Focus is scheduled here only when opening the note moved to another pane.
    if (focus && m_collection == NotesShow::all && m_workspace.activePaneIndex() != paneBefore) scheduleEditorFocus();
  });
}

void HomeWorkspace::openIntentNote(const QString &noteId) {
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  if (!note || note->trashed || (note->hidden && m_collection != NotesShow::hidden)) return;
  // A note already active is not opened again, but the note view is still brought up.
  if (noteId != m_activeNoteId) openNote(noteId, false, false);
  m_ports.editors->showNoteView();
}

void HomeWorkspace::rememberSelection(bool focus) {
  if (!m_activeNoteId.isEmpty()) m_ports.settings->selectNote(m_activeNoteId);
  if (focus) scheduleEditorFocus();
}

void HomeWorkspace::scheduleEditorFocus() {
  if (m_activeNoteId.isEmpty() || m_activeNoteId == m_launchNoteId) return;
  afterFrame([this] {
    // The active note is read again here, as it may have changed since the focus was asked for.
    if (!m_activeNoteId.isEmpty()) m_ports.editors->activate(m_activeNoteId);
  });
}

void HomeWorkspace::suppressAutofocus() {
  m_autofocusBlocked = true;
  afterFrame([this] { m_autofocusBlocked = false; });
}

void HomeWorkspace::sweepBlankNotes() {
  // One pending sweep is enough, since it reads the candidates when it runs.
  if (m_blankCandidates.isEmpty() || m_blankSweepScheduled) return;
  m_blankSweepScheduled = true;
  const std::shared_ptr<bool> alive = m_alive;
  // Scheduled directly rather than through afterFrame, whose check of m_onScreen would skip the
  // callback and leave m_blankSweepScheduled set, blocking later sweeps.
  m_frames.push_back(m_ports.scheduler->schedule(std::chrono::milliseconds(0), this, [this, alive] {
    if (!*alive) return;
    m_blankSweepScheduled = false;
    if (!m_onScreen) return;
    const QSet<QString> wanted = m_workspace.noteIdsInTabs() | m_workspace.keptNoteIds();
    const QString recording = m_ports.recorder ? m_ports.recorder->recordingNoteId() : QString();
    QStringList doomed;
    // Walks a copy, because the loop removes from the set itself.
    for (const QString &id : QSet<QString>(m_blankCandidates)) {
      // A note still active, in a tab, kept or recording remains a candidate for a later sweep.
      if (id == m_activeNoteId || wanted.contains(id) || id == recording) continue;
      if (isThrowawayNote(id)) doomed.append(id);
      // Removed even when it is not deleted: a note that has been written in leaves the
      // candidates, so emptying it later does not get it swept.
      m_blankCandidates.remove(id);
    }
    if (!doomed.isEmpty()) m_ports.library->deleteForGood(doomed);
  }));
}

// ---- a new day

void HomeWorkspace::checkNewDay() {
  const bool newDay = m_collection == NotesShow::all && m_workspace.day() != m_ports.calendar->today();
  const QStringList leaving = newDay ? activeTabNotes() : QStringList();
  afterRecordingStops(leaving, [this, newDay] {
    // Checked again, because the collection or the day may have changed while a recording was
    // stopping.
    if (newDay && m_collection == NotesShow::all && m_workspace.day() != m_ports.calendar->today()) {
      startNewDay(m_activeNoteId);
    }
    const QString selected = m_activeNoteId;
    if (selected.isEmpty() || selected == m_launchNoteId || !m_ports.settings->readyToTypeOnOpen() ||
        m_focusCheckPending) {
      return;
    }
    // Keeps several calls within one frame from queuing the caret work more than once.
    m_focusCheckPending = true;
    afterFrame([this] {
      m_focusCheckPending = false;
      const std::optional<HomeNote> note = m_ports.library->note(m_activeNoteId);
      if (!note || note->readOnly || note->trashed) return;  // padding the text is an edit
      // Coming back to a note written in today: the caret stays where the person left it.
      if (m_ports.settings->caretDay(m_activeNoteId) == m_ports.calendar->todayDate()) {
        m_ports.editors->activate(m_activeNoteId);
      } else {
        m_ports.editors->readyToType(m_activeNoteId);
      }
    });
  });
}

void HomeWorkspace::startNewDay(const QString &previous) {
  Rebuild rebuild(*this);
  // Written in since midnight: the person is writing across the day change (the window only
  // lost the focus for a moment), and what they type next belongs in that note, not in the
  // new day's first one.
  const std::optional<HomeNote> writing = m_ports.library->note(previous);
  const bool stillWriting = writing && writing->isLive() && writing->changedDay == m_ports.calendar->todayDate();
  // The switch comes before any opening, so the chosen note lands in the new day's tabs.
  m_workspace.switchDay(m_ports.calendar->today());
  const QString defaultNote = m_ports.settings->defaultNote();
  if (stillWriting) {
    m_workspace.openInActivePane(previous);
  } else if (isLiveNote(defaultNote)) {
    m_workspace.openInActivePane(defaultNote);
  } else {
    // A blank note the person has just made serves as the day's draft: swapping it for
    // another would send the keys typed meanwhile elsewhere.
    QString draft = m_blankCandidates.contains(previous) && reusableBlank(previous) ? previous : m_workspace.draft();
    if (reusableBlank(draft)) {
      m_ports.library->restorePlaceholder(draft);
    } else {
      draft = m_ports.library->createNote(kNewNoteText, false);
    }
    // A draft left blank can thus be swept once no tab holds it, while setDraft below lets it be
    // found and used again.
    m_blankCandidates.insert(draft);
    m_workspace.openInActivePane(draft);
    m_workspace.setDraft(draft);
  }
  syncSelection(previous);
}

// ---- launch intents

void HomeWorkspace::handleLaunchIntent() {
  if (!m_onScreen) return;
  const LaunchIntent intent = m_intent;
  // Cleared before acting, so an intent is carried out once even if this runs again.
  m_intent = {};
  switch (intent.kind) {
    // Nothing to add: start() has already opened a note.
    case LaunchIntent::Kind::open: return;
    case LaunchIntent::Kind::recording:
      if (m_ports.recorder) openIntentNote(m_ports.recorder->recordingNoteId());
      return;
    case LaunchIntent::Kind::noiseRemoved:
      // The intent names a recording; its note is the one holding that recording.
      openIntentNote(m_ports.library->noteOfRecording(intent.recordingId));
      return;
    case LaunchIntent::Kind::continueWriting:
    case LaunchIntent::Kind::dictate:
    case LaunchIntent::Kind::capture: break;
  }
  // Reads m_activeNoteId when it runs, not when it is made, so it acts on the note createNote()
  // opens below.
  auto carryOn = [this, kind = intent.kind] {
    m_ports.editors->showNoteView();
    if (kind == LaunchIntent::Kind::dictate) {
      // Voice capture comes first when it exists; the plain recorder steps in otherwise, and needs
      // a live note to record into.
      if (m_voice) {
        recordVoiceNote(m_activeNoteId);
      } else if (m_ports.recorder && isLiveNote(m_activeNoteId)) {
        m_ports.recorder->startRecording(m_activeNoteId);
      }
      return;
    }
    if (kind == LaunchIntent::Kind::capture) openCameraForNote(m_activeNoteId);
  };
  // With nothing but the welcome note there, a new note is made first, so that writing, dictation
  // or a photo does not end up in the welcome text.
  if (m_ports.library->onlyWelcomeNote()) {
    createNote();
    afterFrame(carryOn);
  } else {
    carryOn();
  }
}

}  // namespace tuvo
