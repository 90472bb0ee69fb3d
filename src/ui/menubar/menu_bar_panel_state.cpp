/*
 * Holds the behaviour behind the menu-bar panel: key handling, tabs, selection, capture and voice
 * recording. Input methods change the members and then notify observers, which read the rows and
 * the draft back through the getters. Drafts and the picked task note are kept on the channel,
 * while the row selection and outcome live here. Adding a task and recording are coroutines during
 * which this object may be destroyed, so they copy what they need first and check a weak pointer
 * before touching members again.
 */
#include "ui/menubar/menu_bar_panel_state.h"

#include "core/time/clock.h"
#include "model/note_store.h"
#include "platform/desktop/key_combo.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/menu_bar_panel_channel.h"
#include "settings/app_settings.h"
#include "tasks/task_list_controller.h"
#include "voice/recorder/voice_recorder.h"

#include <QTimeZone>
#include <QTimer>

namespace tuvo {

namespace {

int draftSlot(PanelTab tab) { return tab == PanelTab::notes ? 0 : 1; }

bool isReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

MenuBarPanelState::MenuBarPanelState(MenuBarPanelInputs inputs, QObject *parent)
    : Observable(parent), m_in(std::move(inputs)) {
  // selectTab() stores the choice, so the panel opens on the tab selected last.
  if (m_in.settings && m_in.settings->menuBarOpensTasks()) m_tab = PanelTab::tasks;
  if (m_in.recorder) connect(m_in.recorder, &Observable::changed, this, &MenuBarPanelState::onRecorderChanged);
}

// A remembered note id with no recorder state means that the recording begun here has ended. The
// focus request waits for the event loop, so it runs after the recorder's current notification,
// and it is dropped if this object is gone by then.
void MenuBarPanelState::onRecorderChanged() {
  if (m_recordingNoteId && !m_in.recorder->state()) {
    m_recordingNoteId.reset();
    QTimer::singleShot(0, this, &MenuBarPanelState::focusField);
  }
  notifyChanged();
}

bool MenuBarPanelState::recordingHere() const {
  if (!m_in.recorder || !m_recordingNoteId) return false;
  const std::optional<RecorderState> &state = m_in.recorder->state();
  return state && state->noteId == *m_recordingNoteId;
}

// The note is made before recording starts because the recorder needs its id. The store and
// recorder are held in locals so they can be used without this object after a wait.
QCoro::Task<void> MenuBarPanelState::startRecording() {
  VoiceRecorder *recorder = m_in.recorder;
  NoteStore *notes = m_in.notes;
  if (!recorder || !notes || recorder->state()) co_return;
  QPointer<MenuBarPanelState> self(this);
  QCoro::Task<bool> looking = recorder->hasMicrophone();
  const bool microphone = co_await std::move(looking);
  if (!self) co_return;
  if (!microphone) {
    showOutcome(PanelOutcome{PanelOutcome::Kind::noMicrophone, {}});
    co_return;
  }
  const QString noteId = notes->createNote(kRecordingBody.toString(), false, false, false)->id;
  m_recordingNoteId = noteId;
  notifyChanged();
  QCoro::Task<bool> starting = recorder->start(noteId);
  const bool started = co_await std::move(starting);
  if (started) co_return;
  // Comes before the check of `self`, so the placeholder note is removed even when the panel has
  // gone.
  notes->deleteForever(noteId);
  if (!self) co_return;
  m_recordingNoteId.reset();
  showOutcome(PanelOutcome{PanelOutcome::Kind::needsMicAccess, {}});
}

QCoro::Task<void> MenuBarPanelState::stopRecording() {
  VoiceRecorder *recorder = m_in.recorder;
  NoteStore *notes = m_in.notes;
  if (!recorder) co_return;
  // Copied before the wait, because onRecorderChanged() clears the member when the recorder's
  // state ends.
  const std::optional<QString> noteId = m_recordingNoteId;
  QPointer<MenuBarPanelState> self(this);
  QCoro::Task<bool> finishing = recorder->finishPending(true);
  const bool dropped = co_await std::move(finishing);
  if (!noteId) co_return;
  // A note still as it was made received nothing: a silent recording was dropped, or the
  // recorder kept none (one second or shorter, or no file). It goes, unless written in.
  const std::optional<Note> note = notes ? notes->findNote(noteId) : std::nullopt;
  const bool untouched = note && (*note)->body == kRecordingBody && (*note)->attachments.isEmpty();
  // Text written into the note during the recording changes its body and so keeps the note, even
  // when the audio was dropped as silent; the outcome then still says silent.
  if (note && (*note)->body == kRecordingBody && (dropped || untouched)) notes->deleteForever(*noteId);
  if (!self) co_return;
  if (dropped)
    showOutcome(PanelOutcome{PanelOutcome::Kind::silent, {}});
  else if (untouched)
    showOutcome(PanelOutcome{PanelOutcome::Kind::tooShort, {}});
  else
    showOutcome(PanelOutcome{PanelOutcome::Kind::saved, *noteId});
}

QCoro::Task<void> MenuBarPanelState::cancelRecording() {
  VoiceRecorder *recorder = m_in.recorder;
  NoteStore *notes = m_in.notes;
  if (!recorder) co_return;
  // The id is read before the wait for the same reason as in stopRecording(). Nothing of this
  // object is used after the wait, so no weak pointer is needed.
  const std::optional<QString> noteId = m_recordingNoteId;
  QCoro::Task<void> cancelling = recorder->cancel();
  co_await std::move(cancelling);
  if (noteId && notes) notes->deleteForever(*noteId);
}

// A row index means nothing in the other tab's list, so the selection is dropped. The timer goes
// with the outcome, or it could fire later and clear a newer one.
void MenuBarPanelState::selectTab(PanelTab tab) {
  m_pickerOpen = false;
  m_tab = tab;
  m_selectedRow.reset();
  m_outcome.reset();
  m_outcomeTimer.cancel();
  if (m_in.settings) m_in.settings->setMenuBarOpensTasks(tab == PanelTab::tasks);
  focusField();
}

void MenuBarPanelState::focusField() {
  m_focus = Focus::field;
  notifyChanged();
  emit focusRequested();
}

QString MenuBarPanelState::draft() const { return m_in.channel ? m_in.channel->text(draftSlot(m_tab)) : QString(); }

void MenuBarPanelState::setDraft(const QString &text) {
  // Setting the same text again returns early, which keeps the row selection.
  if (!m_in.channel || m_in.channel->text(draftSlot(m_tab)) == text) return;
  m_in.channel->setText(draftSlot(m_tab), text);
  m_selectedRow.reset();
  notifyChanged();
}

QList<PanelNoteRow> MenuBarPanelState::noteRows() const {
  if (!m_in.notes) return {};
  return panelNoteRows(m_in.notes->live(), m_in.notes->pinnedIds(), tasksNoteFilter(m_in.notes->live()));
}

// Not const, because the first build fixes the task order for this showing. The day starts at
// midnight in the system's time zone.
PanelTaskRows MenuBarPanelState::taskRows() {
  if (!m_in.tasks) return {};
  const QDateTime now = localNow();
  return m_taskOrder.build(m_in.tasks->taskList(), now.date().startOfDay(now.timeZone()));
}

int MenuBarPanelState::rowCount() {
  return int(m_tab == PanelTab::notes ? noteRows().size() : taskRows().rows.size());
}

// Hover outranks the keyboard selection: with row 2 selected and row 4 hovered, only row 4 is
// highlighted.
bool MenuBarPanelState::isHighlighted(int row) const {
  return m_hoveredRow ? *m_hoveredRow == row : m_selectedRow == row;
}

// Hover moves an existing selection but never starts one. A leave counts only for the row still
// hovered, so if row 3 is entered before row 2 is left, row 3 stays hovered.
void MenuBarPanelState::hoverRow(int row, bool entered) {
  if (entered) {
    m_hoveredRow = row;
    if (m_selectedRow) m_selectedRow = row;
  } else if (m_hoveredRow == row) {
    m_hoveredRow.reset();
  }
  notifyChanged();
}

void MenuBarPanelState::clearSelection() {
  m_selectedRow.reset();
  focusField();
}

// Returning false leaves the key to the text field: Shift+Return, or Return while an input method
// is composing. During a recording made here, Return stops it instead of submitting the draft.
bool MenuBarPanelState::fieldKey(int key, Qt::KeyboardModifiers modifiers, bool composing, bool draftBreakAfterCaret) {
  if (isReturnKey(key)) {
    if (modifiers & Qt::ShiftModifier || composing) return false;
    if (recordingHere())
      (void)stopRecording();
    else
      (void)submit(bool(modifiers & (Qt::ControlModifier | Qt::MetaModifier)));
    return true;
  }
  if (key == Qt::Key_Down) {
    if (rowCount() == 0 || (m_tab == PanelTab::notes && draftBreakAfterCaret)) return false;
    // A leftover hover would hide the new selection, since isHighlighted() prefers it.
    m_hoveredRow.reset();
    m_selectedRow = 0;
    m_focus = Focus::list;
    notifyChanged();
    emit focusRequested();
    return true;
  }
  return false;
}

bool MenuBarPanelState::listKey(int key, Qt::KeyboardModifiers modifiers) {
  Q_UNUSED(modifiers);
  if (!m_selectedRow) return false;
  const int rows = rowCount();
  switch (key) {
    case Qt::Key_Down:
      m_hoveredRow.reset();
      // The list may have shrunk since the last key: with row 5 selected and 3 rows left, this
      // lands on row 2. On the last row the selection stays put.
      m_selectedRow = std::clamp(*m_selectedRow + 1, 0, std::max(rows - 1, 0));
      notifyChanged();
      return true;
    case Qt::Key_Up:
      if (*m_selectedRow > 0) {
        m_hoveredRow.reset();
        m_selectedRow = *m_selectedRow - 1;
        notifyChanged();
      } else {
        // Up from the first row goes back to the capture field.
        clearSelection();
      }
      return true;
    case Qt::Key_Space:
      if (m_tab != PanelTab::tasks) return false;
      if (const PanelTaskRows tasks = taskRows(); *m_selectedRow < tasks.rows.size())
        toggleTask(tasks.rows.at(*m_selectedRow));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      activateRow(*m_selectedRow);
      return true;
    default:
      return false;
  }
}

bool MenuBarPanelState::panelKey(int key, Qt::KeyboardModifiers modifiers) {
  // Digits typed on the numeric keypad carry an extra modifier, which would fail the exact
  // comparison with Ctrl.
  const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
  if (mods == Qt::ControlModifier && (key == Qt::Key_1 || key == Qt::Key_2)) {
    selectTab(key == Qt::Key_1 ? PanelTab::notes : PanelTab::tasks);
    return true;
  }
  if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
    escape();
    return true;
  }
  return false;
}

bool MenuBarPanelState::stepTab(bool forward) {
  const PanelTab tab = forward ? PanelTab::tasks : PanelTab::notes;
  if (m_tab == tab) return false;
  selectTab(tab);
  return true;
}

// Undoes one layer per press: the picker, then the row selection, then a recording made here, and
// last the panel itself. With the picker open over a selected row and no recording, the third
// press hides the panel.
void MenuBarPanelState::escape() {
  if (m_pickerOpen) {
    closePicker();
    focusField();
    return;
  }
  if (m_selectedRow) {
    clearSelection();
    return;
  }
  if (recordingHere()) {
    (void)cancelRecording();
    return;
  }
  if (m_in.channel) m_in.channel->hide();
}

void MenuBarPanelState::showOutcome(std::optional<PanelOutcome> outcome) {
  // Without this, an outcome shown 3 seconds after another would be cleared by the first one's
  // timer after a single second.
  m_outcomeTimer.cancel();
  m_outcome = std::move(outcome);
  // Only successes time out. The other kinds stay until another outcome replaces them, the tab
  // changes or a caller passes none.
  if (m_outcome && (m_outcome->kind == PanelOutcome::Kind::saved || m_outcome->kind == PanelOutcome::Kind::added) &&
      m_in.scheduler) {
    m_outcomeTimer = m_in.scheduler->schedule(kOutcomeShown, this, [this] {
      m_outcome.reset();
      notifyChanged();
    });
  }
  notifyChanged();
}

bool MenuBarPanelState::showsSubmitKeys() const {
  return !m_outcome && !draft().trimmed().isEmpty() && !recordingHere();
}

QCoro::Task<void> MenuBarPanelState::submit(bool open) {
  const QString text = draft().trimmed();
  if (text.isEmpty() || !m_in.channel) co_return;
  if (m_tab == PanelTab::notes) {
    if (!m_in.notes) co_return;
    const Note note = m_in.notes->createNote(text);
    m_in.channel->setText(draftSlot(PanelTab::notes), QString());
    notifyChanged();
    if (open) {
      if (m_in.workspace.showNote) m_in.workspace.showNote(note->id);
      co_return;
    }
    showOutcome(PanelOutcome{PanelOutcome::Kind::saved, note->id});
    co_return;
  }
  if (!m_in.tasks) co_return;
  const std::optional<Note> target = targetNote();
  const std::optional<QString> targetId = target ? std::optional((*target)->id) : std::nullopt;
  // Cleared before the wait, so a second Return finds an empty draft and text typed in the
  // meantime is not wiped.
  m_in.channel->setText(draftSlot(PanelTab::tasks), QString());
  notifyChanged();
  // The panel may hide, and this state go, while the task list rescans.
  QPointer<MenuBarPanelState> self(this);
  QCoro::Task<std::optional<QString>> adding = m_in.tasks->addTask(text, targetId);
  const std::optional<QString> id = co_await std::move(adding);
  if (!self) co_return;
  if (open) {
    if (targetId && m_in.workspace.openNote)
      m_in.workspace.openNote(*targetId);
    else if (!targetId)
      showTasks();
    co_return;
  }
  // Fixes the new task's place at the end right away. With no id there is nothing to append, and
  // any earlier outcome is cleared.
  if (id) m_taskOrder.append(*id);
  showOutcome(id ? std::optional(PanelOutcome{PanelOutcome::Kind::added, *id}) : std::nullopt);
}

// Checked on each call and never cleared here, so a picked note that becomes live and editable
// again is used once more.
std::optional<Note> MenuBarPanelState::targetNote() const {
  if (!m_in.channel || !m_in.notes || !m_in.channel->taskNoteId()) return std::nullopt;
  const std::optional<Note> note = m_in.notes->findNote(m_in.channel->taskNoteId());
  if (!note || !note->isLive() || !canEdit(*note)) return std::nullopt;
  return note;
}

void MenuBarPanelState::togglePicker() {
  m_pickerOpen = !m_pickerOpen;
  notifyChanged();
}

void MenuBarPanelState::closePicker() {
  if (!m_pickerOpen) return;
  m_pickerOpen = false;
  notifyChanged();
}

// Pinned notes come first, each group by latest change. The query is trimmed and matched in lower
// case anywhere in the title, so " Arch " finds "My archive"; an empty query matches all
// candidates.
QList<Note> MenuBarPanelState::pickerMatches(const QString &query) const {
  if (!m_in.notes) return {};
  QList<Note> live = m_in.notes->live();
  std::stable_sort(live.begin(), live.end(), [](const Note &a, const Note &b) { return b->updatedAt < a->updatedAt; });
  const auto keep = tasksNoteFilter(live);
  QList<Note> pinned, others;
  for (const Note &n : live) {
    if (!keep(n) || n->drawing || !canEdit(n)) continue;
    (m_in.notes->isPinned(n->id) ? pinned : others).append(n);
  }
  const QString q = query.trimmed().toLower();
  QList<Note> out;
  for (const Note &n : pinned + others) {
    if (out.size() == kPickerRows) break;
    if (q.isEmpty() || n.displayTitle().toLower().contains(q)) out.append(n);
  }
  return out;
}

void MenuBarPanelState::pickTarget(const std::optional<QString> &noteId) {
  m_pickerOpen = false;
  if (m_in.channel) m_in.channel->setTaskNoteId(noteId);
  focusField();
}

// `taskId` is taken by value on purpose: openOutcome() passes the id inside m_outcome, and the
// first step here resets m_outcome, which would leave a reference dangling.
QCoro::Task<void> MenuBarPanelState::undoAddedTask(QString taskId) {
  showOutcome(std::nullopt);
  if (!m_in.tasks) co_return;
  const std::optional<TaskItem> item = m_in.tasks->taskList().itemById(taskId);
  if (!item) co_return;
  QCoro::Task<std::optional<TaskListController::UndoAction>> removing = m_in.tasks->removeTask(*item);
  (void)co_await std::move(removing);
}

// Acts by kind: a saved note is opened, an added task is taken back, and the other kinds do
// nothing.
void MenuBarPanelState::openOutcome() {
  if (!m_outcome) return;
  if (m_outcome->kind == PanelOutcome::Kind::saved && m_in.workspace.openNote) m_in.workspace.openNote(m_outcome->id);
  if (m_outcome->kind == PanelOutcome::Kind::added) (void)undoAddedTask(m_outcome->id);
}

// The rows are built again here, so an index from an earlier drawing may now lie past the end and
// is then ignored.
void MenuBarPanelState::activateRow(int row) {
  if (m_tab == PanelTab::notes) {
    const QList<PanelNoteRow> rows = noteRows();
    if (row < 0 || row >= rows.size()) return;
    if (m_in.workspace.openNote) m_in.workspace.openNote(rows.at(row).id);
    return;
  }
  const PanelTaskRows tasks = taskRows();
  if (row < 0 || row >= tasks.rows.size()) return;
  if (m_in.tasks) m_in.tasks->revealTask(tasks.rows.at(row).id());
  showTasks();
}

void MenuBarPanelState::toggleTask(const TaskItem &item) {
  if (!m_in.tasks || !canEdit(item.note)) return;
  (void)m_in.tasks->toggleDone(item, !item.line.checked);
}

QString MenuBarPanelState::bindingLabel(ShortcutAction action, bool systemWide) const {
  if (!m_in.shortcuts) return {};
  const std::optional<KeyCombo> combo = m_in.shortcuts->bindingFor(action);
  if (!combo) return {};
  if (systemWide && m_in.isHotkeyTaken && m_in.isHotkeyTaken(action)) return {};
  // Turns a label such as "Ctrl + Shift + K" into "Ctrl+Shift+K".
  return combo->label().replace(QStringLiteral(" + "), QStringLiteral("+"));
}

QDateTime MenuBarPanelState::localNow() const {
  // The system clock is used only when no clock was passed in.
  const Clock &clock = m_in.clock ? *m_in.clock : SystemClock::instance();
  return QDateTime::fromMSecsSinceEpoch(clock.now().toMillis(), QTimeZone::systemTimeZone());
}

}  // namespace tuvo
