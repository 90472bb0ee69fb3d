/*
 * Connects voice notes to the running application. The constructor builds one player, a save
 * dialog and the opening logic from the options. Editors then take callbacks from `mediaServices`.
 * A tile's open request goes to `VoiceNoteOpening`, which comes back through `showSheet` with a
 * sheet that is turned into the page's services and actions. Player and opening are handed out as
 * raw pointers, so those callbacks must not run after this object is gone.
 */
#include "app/views/app_voice_notes.h"

#include "account/account_form_resets.h"
#include "ai/assistant/assistant_controller.h"
#include "app/app_voice_services.h"
#include "attachments/attachment_store.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "formats/blocks/format_span_edits.h"
#include "model/note_store.h"
#include "kit/views/popover.h"
#include "voice/noise/noise_removal_service.h"
#include "voice/playback_pipeline.h"
#include "voice/save_dialog.h"
#include "voice/transcription/summarisers.h"
#include "voice/view/views/voice_note_view.h"
#include "voice/voice_player.h"

namespace tuvo {
namespace {

// Adapts the `saveFileAs` option to the `SaveDialog` interface; the file type groups are dropped
// because the function takes only a name.
class HandoffSaveDialog final : public SaveDialog {
public:
  explicit HandoffSaveDialog(std::function<QCoro::Task<std::optional<QString>>(QString)> choose)
      : m_choose(std::move(choose)) {}
  QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName, QList<FileTypeGroup>) override {
    // Without a chooser the answer is no path, the same as when nothing was chosen.
    if (!m_choose) co_return std::nullopt;
    co_return co_await m_choose(std::move(suggestedName));
  }

private:
  std::function<QCoro::Task<std::optional<QString>>(QString)> m_choose;
};

// The clean copy when the person plays it, else the recording itself (fetched when missing).
QCoro::Task<std::optional<QString>> playableRecording(AppVoiceServices *voice, QString hash) {
  if (!voice) co_return std::nullopt;
  // The clean copy is asked for first, while `hash` is still whole; it is moved away only in the
  // final call.
  if (NoiseRemovalService *noise = voice->noiseRemoval())
    if (std::optional<QString> clean = noise->cleanCopyFor(hash)) co_return clean;
  co_return co_await voice->recordingFile(std::move(hash));
}

// Only the two working stages pass their progress on; `on` reports a full 1 whatever the status
// holds, and `off` gives the default value.
VoiceTileNoise tileNoiseOf(const NoiseStatus &status) {
  switch (status.stage) {
    case NoiseStage::on: return {VoiceTileNoise::Stage::on, 1};
    case NoiseStage::downloading: return {VoiceTileNoise::Stage::downloading, status.progress};
    case NoiseStage::removing: return {VoiceTileNoise::Stage::removing, status.progress};
    case NoiseStage::off: break;
  }
  return {};
}

}  // namespace

std::optional<VoiceTextInsertion> voiceTextInsertion(const QString &body, const QList<Attachment> &attachments,
                                                     const QString &hash, const QString &text) {
  for (const Attachment &a : attachments) {
    // An offset equal to the body's size points past the last character and is skipped. When a
    // hash occurs twice, the first valid one in list order wins.
    if (a.hash() != hash || a.offset() < 0 || a.offset() >= body.size()) continue;
    qsizetype end = body.indexOf(u'\n', a.offset());
    // A recording on the last line has no line break after it, so the text goes at the very end.
    if (end < 0) end = body.size();
    return VoiceTextInsertion{end, u'\n' + text};
  }
  return std::nullopt;
}

AppVoiceNotes::AppVoiceNotes(AppVoiceNotesOptions options) : m_options(std::move(options)) {
  m_saveDialog = std::make_unique<HandoffSaveDialog>(m_options.saveFileAs);
  AppVoiceServices *voice = m_options.voice;
  m_player = std::make_unique<VoicePlayer>(
      [voice](QString key) { return playableRecording(voice, std::move(key)); },
      std::make_unique<PlaybackPipeline>(voice->runner(), *m_options.scheduler), *m_options.scheduler);
  // Makes the player load the recording again once it is cleaned, so that `playableRecording` can
  // now give the clean copy.
  voice->setOnCleaned([player = m_player.get()](const QString &hash) { player->reload(hash); });

  VoiceNoteOpeningServices services;
  services.notes = m_options.notes;
  services.queue = voice->queue();
  services.settings = m_options.settings;
  services.activeNoteId = m_options.activeNoteId;
  services.isEditable = m_options.isEditable;
  services.openSettings = m_options.openSettings;
  // An open editor takes the text itself; otherwise the stored note is rewritten. Both ways place
  // it with `voiceTextInsertion`.
  services.insertText = [this](const QString &noteId, const Attachment &recording, const QString &text) {
    NoteEditor *editor = m_options.editorOf ? m_options.editorOf(noteId) : nullptr;
    if (editor) {
      NoteEditorCore &core = editor->core();
      const std::optional<VoiceTextInsertion> at =
          voiceTextInsertion(core.reportedText(), core.attachments(), recording.hash(), text);
      // Start and end are the same position, so nothing is replaced.
      if (at) core.replaceRich(at->at, at->at, at->text, {}, {});
      // Returns even when the recording was not found, so the store is never written behind an
      // open editor.
      return;
    }
    const std::optional<Note> note = m_options.notes->findNote(noteId);
    if (!note) return;
    const std::optional<VoiceTextInsertion> at =
        voiceTextInsertion((*note)->body, (*note)->attachments, recording.hash(), text);
    if (!at) return;
    const QString body = (*note)->body.left(at->at) + at->text + (*note)->body.mid(at->at);
    // The spans were made for the old body, so they are worked out again for the new one before
    // both are stored together.
    const QList<FormatSpan> formats = formatSpansForLines((*note)->formats, {}, body, (*note)->body);
    // The range holds the old start, old end and new end: "\nHi" put in at 7 gives 7, 7, 10.
    m_options.notes->updateContent(noteId, body, formats, std::nullopt,
                                   EditRange{at->at, at->at, at->at + at->text.size()}, true);
  };
  services.removeRecording = [this](const QString &noteId, const Attachment &recording) {
    NoteEditor *editor = m_options.editorOf ? m_options.editorOf(noteId) : nullptr;
    // Removal goes only through an open editor; without one nothing happens.
    if (!editor) return;
    for (const Attachment &a : editor->core().attachments())
      if (a.hash() == recording.hash()) {
        // Leaves the loop at once: one recording is removed, and the list is not walked further
        // after the change.
        editor->core().removeAttachmentAt(a.offset());
        return;
      }
  };
  services.offerTranscription = [voice] { voice->offerTranscription(); };
  services.showSheet = [this](VoiceNoteSheet sheet) { showSheet(std::move(sheet)); };
  m_opening = std::make_unique<VoiceNoteOpening>(std::move(services));
}

AppVoiceNotes::~AppVoiceNotes() {
  // The page uses the player and the save dialog, so it is closed before the player is disposed
  // of.
  if (m_page) m_page->close();
  m_player->dispose();
}

NoteMediaServices AppVoiceNotes::mediaServices() {
  NoteMediaServices media;
  AppVoiceServices *voice = m_options.voice;
  media.attachmentStore = &voice->blobs();
  media.voicePlayer = m_player.get();
  media.voiceNoteStatus = [opening = m_opening.get()](const Attachment &a) { return opening->chipState(a); };
  // Without a noise service `voiceNoise` stays unset.
  if (NoiseRemovalService *noise = voice->noiseRemoval()) {
    media.voiceNoise = [noise](const Attachment &a) -> std::optional<VoiceTileNoise> {
      return tileNoiseOf(noise->status(a.hash()));
    };
  }
  media.openVoiceNote = [opening = m_opening.get()](const Attachment &a) { opening->open(a); };
  media.summariseVoiceNote = [this](const Attachment &a) {
    const QString noteId = m_options.activeNoteId ? m_options.activeNoteId() : QString();
    if (!noteId.isEmpty()) m_opening->summariseAgain(noteId, a.hash());
  };
  return media;
}

void AppVoiceNotes::showSheet(VoiceNoteSheet sheet) {
  QWidget *window = m_options.window ? m_options.window() : nullptr;
  if (!window) return;
  // One page at a time: the earlier one is closed before its pointer is replaced below.
  if (m_page) m_page->close();
  VoiceServices services;
  services.player = m_player.get();
  services.noise = m_options.voice->noiseRemoval();
  services.saveDialog = m_saveDialog.get();
  services.summary = &m_options.voice->summaries();
  services.failures = m_options.voice->failures();
  services.recordingFile = [voice = m_options.voice](QString hash) { return voice->recordingFile(std::move(hash)); };
  VoiceNoteActions actions;
  actions.insertText = sheet.insertText;
  if (sheet.removeRecording) actions.removeVoiceNote = sheet.removeRecording;
  actions.transcribeAgain = sheet.transcribe;
  actions.regenerateSummary = sheet.summariseAgain;
  actions.retry = sheet.retry;
  if (sheet.changeRecording) {
    actions.saveRecording = [change = sheet.changeRecording](const Attachment &changed) {
      // The page hands over the finished attachment while the sheet expects a function that makes
      // the change, so this one ignores its argument and returns the finished one.
      change([changed](const Attachment &) { return changed; });
    };
  }
  if (sheet.setInstruction) {
    actions.setSummaryInstruction = [set = sheet.setInstruction](const std::optional<QString> &text) {
      set(text.value_or(defaultSummaryInstruction()));
    };
  }
  actions.summaryInstruction = sheet.summaryInstruction;
  actions.failureText = sheet.errorText;
  AssistantController *assistant = m_options.assistant ? m_options.assistant() : nullptr;
  const std::optional<Note> note = m_options.notes ? m_options.notes->findNote(sheet.noteId) : std::nullopt;
  // The page gets an assistant only when there is one, it is enabled and the note still exists.
  if (assistant && assistant->isEnabled() && note) {
    VoiceAssistantContext context;
    context.noteHidden = (*note)->hiddenAt.has_value();
    context.controller = assistant;
    context.noteId = sheet.noteId;
    // Copied so that the two callbacks below do not depend on this object.
    const auto openSettings = m_options.openSettings;
    context.openAiSettings = [openSettings] {
      if (openSettings) openSettings(QStringLiteral("voice"));
    };
    context.openAccountSettings = [openSettings] {
      if (openSettings) openSettings(QStringLiteral("account"));
    };
    context.translation = m_options.translation;
    actions.assistant = std::move(context);
  }
  std::optional<QDateTime> created;
  // A time of zero or less counts as unknown and leaves `created` empty.
  if (sheet.noteCreatedAt.toMillis() > 0) created = sheet.noteCreatedAt.toDateTime();
  m_page = openVoiceNoteView(window, sheet.recording, sheet.state, std::move(services), created, std::move(actions));
}

}  // namespace tuvo
