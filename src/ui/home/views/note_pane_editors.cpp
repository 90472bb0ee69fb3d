/*
 * Builds the editors shown in workspace panes and keeps them in step with the notes and settings.
 * buildPane() gathers a note's content, the settings and the callbacks into one value, which
 * createEditor() hands to a new editor, and updateEditor() and refreshAll() to an existing one.
 * Edits come back through onContentChanged() into the store. m_live lists the text editors with
 * their pane's active state, and the later setters and refreshes reach the editors through it.
 */
#include "ui/home/views/note_pane_editors.h"

#include "core/time/clock.h"
#include "editor/note/note_editor_core.h"
#include "model/note.h"
#include "model/note_store.h"
#include "settings/app_settings.h"

#include "editor/note/views/media_adding_view.h"

#include <QFuture>
#include <QLabel>
#include <QPromise>

#include <qcoro/qcorofuture.h>

namespace tuvo {

namespace {

// One of the workspace's choosers as the editor's adding road awaits it.
QCoro::Task<QList<PickedFile>> pickThroughWorkspace(
    std::function<void(NotePicker, const QString &, std::function<void(QStringList)>)> pick, NotePicker kind,
    QString noteId) {
  // A chooser that goes without answering (its window closed) ends the wait with nothing.
  auto promise = std::make_shared<QPromise<void>>();
  auto files = std::make_shared<QStringList>();
  promise->start();
  QFuture<void> chosen = promise->future();
  pick(kind, noteId, [promise, files](QStringList picked) {
    // Only the first answer counts; a repeated one would otherwise overwrite files the task may
    // already be reading.
    if (promise->future().isFinished()) return;
    *files = std::move(picked);
    promise->finish();
  });
  // From here the callback alone keeps the promise alive. If the chooser drops it uncalled,
  // QPromise's destructor cancels and finishes the future, so the await ends with an empty list.
  // Keeping this reference would leave the task waiting for ever.
  promise.reset();
  co_await chosen;
  co_return pickedFilesOf(*files);
}

// A drawing note whose text is at most its title line; the drawing editor shows it.
bool showsAsDrawing(const Note &note) {
  // Trimming first means that "Title" with a trailing line break still counts as a title alone,
  // while text on a second line does not.
  return note->drawing.has_value() && !note->body.trimmed().contains(QLatin1Char('\n'));
}

}  // namespace

NotePaneEditors::NotePaneEditors(NoteStore &notes, AppSettings &settings, const Clock &clock, QString launchNoteId,
                                 Options options, QObject *parent)
    : QObject(parent),
      m_notes(notes),
      m_settings(settings),
      m_clock(clock),
      m_launchNoteId(std::move(launchNoteId)),
      m_options(std::move(options)) {
  connect(&m_settings, &AppSettings::changed, this, [this] { refreshAll(); });
}

NotePaneEditors::~NotePaneEditors() = default;

bool NotePaneEditors::isEditable(const Note &note) const {
  if (note->trashedAt) return false;
  if (!note->spaceId) return true;
  // A note in a space is editable only if the host supplies this check and it agrees; without the
  // check the note is read-only.
  return m_options.canEditInSpace && m_options.canEditInSpace(note);
}

bool NotePaneEditors::focusOnOpen(const Note &note) const {
  // The launch note opens without focus until its first accepted edit clears m_launchNoteId.
  return isEditable(note) && m_settings.readyToTypeOnOpen() && note->id != m_launchNoteId;
}

std::optional<NoteEditorPane> NotePaneEditors::buildPane(const QString &noteId, bool active) {
  const std::optional<Note> found = m_notes.findNote(noteId);
  if (!found) return std::nullopt;
  const Note &note = *found;
  NoteEditorPane pane;
  pane.noteId = note->id;
  pane.text = note->body;
  pane.formatSpans = note->formats;
  pane.attachments = note->attachments;
  pane.readOnly = !isEditable(note);
  // A trashed note is read-only without a word; a viewer's note says why typing does nothing.
  if (pane.readOnly && !note->trashedAt) pane.readOnlyReason = QStringLiteral("View only");
  pane.markdownInNotes = m_settings.markdownInNotes();
  pane.spellCheck = m_settings.spellCheck();
  pane.dailySeparators = m_settings.dailySeparators();
  // No window-wide zoom binding here: the note text carries the zoom on top of its own scale.
  pane.textScale = m_settings.editorTextScale() * m_settings.zoom();
  pane.writingFont = m_settings.writingFont();
  pane.paperStyle = m_settings.paper();
  pane.showCalcResults = m_settings.resultsVisible();
  const bool focus = active && focusOnOpen(note);
  pane.focusOnOpen = focus;
  // holdingFocus is asked only when the pane would take focus. While it reports true, focusOnOpen
  // stays set but readyToType does not.
  pane.readyToType = focus && !(m_options.holdingFocus && m_options.holdingFocus());
  pane.recordingBusy = m_options.recordingBusy && m_options.recordingBusy();
  pane.canRecordVoiceNote = bool(m_options.recordVoiceNote);
  if (focus) {
    for (const auto &[id, caret] : m_settings.caretPositions()) {
      // A caret from an earlier day is stale: the note opens at its end instead.
      if (id == note->id && m_settings.isSameDay(caret.at, m_clock.now())) pane.savedCaret = caret.offset;
    }
  }
  pane.lastEditedAt = note->updatedAt;

  // The callbacks copy the id, since they run after the local note is gone.
  const QString id = note->id;
  if (m_options.recordVoiceNote) pane.recordVoiceNote = [record = m_options.recordVoiceNote, id] { record(id); };
  if (m_options.openCamera) pane.openCamera = [open = m_options.openCamera, id] { open(id); };
  pane.onChanged = [this, id](const QString &text, const QList<FormatSpan> &spans, const QList<Attachment> &attachments,
                              std::optional<EditRange> range) { onContentChanged(id, text, spans, attachments, range); };
  // Reads the store again at each call, so it returns the content as it stands then, or nothing
  // once the note can't be found, rather than the copy taken for this pane.
  pane.currentContent = [this, id]() -> std::optional<NoteContent> {
    const std::optional<Note> now = m_notes.findNote(id);
    if (!now) return std::nullopt;
    return NoteContent{(*now)->attachments, (*now)->body, (*now)->formats};
  };
  pane.rememberCaret = [this, id](qsizetype offset) { m_settings.setCaret(id, offset); };
  pane.now = [this] { return m_clock.now(); };
  pane.inTimeZone = [this](Instant at) { return m_settings.inTimeZone(at); };
  pane.lastSlashCommand = m_settings.lastSlashCommand();
  pane.onSlashCommandChosen = [this](const QString &command) { m_settings.setLastSlashCommand(command); };
  pane.turnOnMarkdown = [this](bool on) { m_settings.setMarkdownInNotes(on); };
  return pane;
}

void NotePaneEditors::onContentChanged(const QString &noteId, const QString &text, const QList<FormatSpan> &spans,
                                       const QList<Attachment> &attachments, std::optional<EditRange> range) {
  const std::optional<Note> note = m_notes.findNote(noteId);
  // A note that became read-only (or went away) since the editor was built takes nothing.
  if (!note || !isEditable(*note)) return;
  if (noteId == m_launchNoteId) m_launchNoteId.clear();
  // The store is updated before savePending runs, so the save comes after this edit is in place.
  m_notes.updateContentFromEditor(noteId, text, spans, attachments, range);
  if (m_options.savePending) m_options.savePending();
}

QWidget *NotePaneEditors::createEditor(const PaneEditorInputs &inputs, QWidget *parent) {
  const std::optional<Note> note = m_notes.findNote(inputs.noteId);
  if (note && showsAsDrawing(*note)) {
    // The panes open drawings in their drawing pane; one without drawing data gets its
    // title, never a text editor over its body.
    auto *label = new QLabel(note->displayTitle(), parent);
    label->setObjectName(QStringLiteral("drawing-") + inputs.noteId);
    label->setAlignment(Qt::AlignCenter);
    return label;
  }
  // A note missing from the store still gets an editor, with a default pane and none of the
  // callbacks above. The id is put back afterwards so that editorOf() can match it.
  NoteEditorPane pane = buildPane(inputs.noteId, inputs.active).value_or(NoteEditorPane{});
  pane.noteId = inputs.noteId;
  auto *editor = new NoteEditor(std::move(pane), m_options.context, parent);
  editor->setObjectName(QStringLiteral("note-editor-") + inputs.noteId);
  m_live.removeIf([](const Live &l) { return !l.editor; });
  // Drawing labels return earlier and never enter this list, so the refreshes below don't touch
  // them.
  m_live.append({editor, inputs.active});
  showLocation(*editor);
  offerPickers(*editor);
  return editor;
}

void NotePaneEditors::offerPickers(NoteEditor &editor) const {
  if (!m_options.pickForNote) return;
  const auto pick = m_options.pickForNote;
  QPointer<NoteEditor> shown(&editor);
  const auto picker = [pick, shown](NotePicker kind) -> MediaAddingPorts::Picker {
    // The id is read when the chooser is asked for, not when the ports are set. The editor may be
    // gone by then, and the guarded pointer turns that into an empty id.
    return [pick, shown, kind] {
      return pickThroughWorkspace(pick, kind, shown ? shown->noteId() : QString());
    };
  };
  MediaAddingPorts ports;
  ports.pickFiles = picker(NotePicker::files);
  ports.pickVideos = picker(NotePicker::videos);
  ports.pickImages = picker(NotePicker::images);
  // The workspace's image chooser is the system's file chooser already: a cancel there
  // must not open a second one.
  ports.chooseImageFiles = []() -> QCoro::Task<QList<PickedFile>> { co_return QList<PickedFile>{}; };
  editor.mediaAdding().setPorts(std::move(ports));
}

void NotePaneEditors::updateEditor(QWidget *widget, const PaneEditorInputs &inputs) {
  auto *editor = qobject_cast<NoteEditor *>(widget);
  // A drawing's label is not a NoteEditor and is left as it is.
  if (!editor) return;
  for (Live &l : m_live) {
    if (l.editor == editor) l.active = inputs.active;
  }
  // If the note can't be found, the editor keeps its last pane, though its active state has
  // already been updated.
  if (std::optional<NoteEditorPane> pane = buildPane(inputs.noteId, inputs.active)) editor->setPane(std::move(*pane));
}

void NotePaneEditors::showLocation(NoteEditor &editor) const {
  if (!m_options.folderPath) return;
  const QString noteId = editor.noteId();
  std::function<void()> onTap;
  if (m_options.openLocation) onTap = [open = m_options.openLocation, noteId] { open(noteId); };
  editor.setFolderPath(m_options.folderPath(noteId), std::move(onTap));
}

NoteEditor *NotePaneEditors::editorOf(const QString &noteId) {
  m_live.removeIf([](const Live &l) { return !l.editor; });
  // The active pane's editor first when the note is open twice.
  NoteEditor *target = nullptr;
  for (const Live &l : std::as_const(m_live)) {
    NoteEditor *editor = l.editor.data();
    if (!editor || editor->noteId() != noteId) continue;
    // The first match stands until an active one replaces it: with the note open in an inactive
    // and then an active pane, the second is returned; with neither active, the one created first.
    if (!target || l.active) target = editor;
  }
  return target;
}

bool NotePaneEditors::insertAttachmentAtCaret(const QString &noteId, const Attachment &attachment) {
  NoteEditor *target = editorOf(noteId);
  // False means that no live editor shows the note and nothing was inserted.
  if (!target) return false;
  target->core().insertAttachmentsAtCaret(attachment);
  return true;
}

void NotePaneEditors::refreshLocations() {
  // Pruning first is what allows the loop to dereference each pointer without a check.
  m_live.removeIf([](const Live &l) { return !l.editor; });
  for (const Live &l : std::as_const(m_live)) showLocation(*l.editor);
}

void NotePaneEditors::setTheme(std::shared_ptr<const UiTheme> theme) {
  // Stored in the context as well, so editors created later start with the same theme.
  m_options.context.theme = theme;
  m_live.removeIf([](const Live &l) { return !l.editor; });
  for (const Live &l : std::as_const(m_live)) l.editor->setTheme(theme);
}

void NotePaneEditors::setCalculation(std::shared_ptr<Calculator> calculator, std::shared_ptr<CalcLineScanner> scanner) {
  m_options.context.calculator = calculator;
  m_options.context.calcScanner = scanner;
  m_live.removeIf([](const Live &l) { return !l.editor; });
  for (const Live &l : std::as_const(m_live)) l.editor->setCalculation(calculator, scanner);
}

void NotePaneEditors::reloadMissingMedia() {
  for (const Live &l : std::as_const(m_live)) {
    // This pass doesn't prune, so a destroyed editor's entry may still be listed and has to be
    // skipped.
    if (NoteEditor *editor = l.editor.data()) editor->mediaTiles().reloadMissing();
  }
}

void NotePaneEditors::refreshMediaServices() {
  for (const Live &l : std::as_const(m_live)) {
    if (NoteEditor *editor = l.editor.data()) {
      editor->mediaTiles().servicesChanged();
      editor->rebuildNow();
    }
  }
}

void NotePaneEditors::refreshAll() {
  m_live.removeIf([](const Live &l) { return !l.editor; });
  for (const Live &l : std::as_const(m_live)) {
    // The id comes from the editor and the active state from the list, so a settings change can
    // rebuild each pane without new inputs. An editor whose note can't be found is left unchanged.
    if (std::optional<NoteEditorPane> pane = buildPane(l.editor->noteId(), l.active)) l.editor->setPane(std::move(*pane));
  }
}

void NotePaneEditors::focusEditor(QWidget *widget) {
  if (auto *editor = qobject_cast<NoteEditor *>(widget)) {
    editor->activate();
  } else if (widget) {
    // A drawing's label has nothing to activate, so it takes plain widget focus.
    widget->setFocus(Qt::OtherFocusReason);
  }
}

void NotePaneEditors::prepareEditor(QWidget *widget) {
  if (auto *editor = qobject_cast<NoteEditor *>(widget)) {
    editor->prepareForTyping();
  } else if (widget) {
    widget->setFocus(Qt::OtherFocusReason);
  }
}

void NotePaneEditors::releaseEditor(QWidget *widget) {
  if (!widget) return;
  // isAncestorOf() is false for the widget itself, so this line clears a child's focus and the
  // next one handles focus on the widget.
  if (QWidget *focused = widget->focusWidget(); focused && widget->isAncestorOf(focused)) focused->clearFocus();
  if (widget->hasFocus()) widget->clearFocus();
}

}  // namespace tuvo
