/*
 * Decides what happens when a recording is opened: Settings at Voice, or a sheet filled with data
 * and callbacks. Each callback is set only when the services and the note allow it, so the page
 * can test a callback to know whether to offer the action. Most callbacks copy what they need, so
 * they do not depend on the selection staying the same.
 */
#include "ui/home/voice_note_opening.h"

#include "account/account_form_resets.h"
#include "model/note_store.h"
#include "voice/transcription/transcription_queue.h"
#include "voice/voice_settings.h"

namespace tuvo {

VoiceChipState VoiceNoteOpening::chipState(const Attachment &recording) const {
  return m_services.queue ? m_services.queue->chipState(recording) : VoiceChipState::idle;
}

void VoiceNoteOpening::open(const Attachment &recording) {
  const VoiceNoteOpeningServices &s = m_services;
  const VoiceChipState state = chipState(recording);
  const bool transcribed = recording.voice() && recording.voice()->transcript.has_value();
  const auto openVoiceSettings = [open = s.openSettings] {
    if (open) open(QStringLiteral("voice"));
  };
  // A transcript outranks a blocked queue state: there is something to read, so the page opens
  // even while an account or consent is wanted.
  if (!transcribed && (state == VoiceChipState::needsAccount || state == VoiceChipState::needsConsent)) {
    openVoiceSettings();
    return;
  }
  if (!s.showSheet) return;
  const QString noteId = s.activeNoteId ? s.activeNoteId() : QString();
  // With no active note the sheet still opens, but every action on the note stays unset.
  const bool editable = !noteId.isEmpty() && s.isEditable && s.isEditable(noteId);
  const QString hash = recording.hash();
  VoiceNoteSheet sheet{.noteId = noteId, .recording = recording};
  sheet.state = state;
  sheet.openVoiceSettings = openVoiceSettings;
  if (s.settings) {
    sheet.summaryInstruction = s.settings->summaryInstruction().value_or(defaultSummaryInstruction());
    sheet.setInstruction = [settings = s.settings](const QString &text) {
      settings->setSummaryInstruction(text, defaultSummaryInstruction());
    };
  }
  if (s.notes && !noteId.isEmpty()) {
    if (const std::optional<Note> note = s.notes->findNote(noteId)) sheet.noteCreatedAt = (*note)->createdAt;
  }
  if (s.queue) sheet.errorText = s.queue->errorTextFor(recording);
  if (editable) {
    if (s.insertText) {
      sheet.insertText = [insert = s.insertText, noteId, recording](const QString &text) {
        insert(noteId, recording, text);
      };
    }
    if (s.removeRecording) {
      sheet.removeRecording = [remove = s.removeRecording, noteId, recording] { remove(noteId, recording); };
    }
    if (s.notes) {
      // The note is looked up by id and hash at the time of the call, so the change applies to the
      // stored attachment and not to the copy in the sheet.
      sheet.changeRecording = [notes = s.notes, noteId, hash](const std::function<Attachment(const Attachment &)> &change) {
        notes->updateAttachment(noteId, hash, change, true);
      };
    }
  }
  // These need a note but not an editable one, so a trashed note can still be transcribed. The job
  // is queued before the offer, which then has something to work on.
  if (!noteId.isEmpty()) {
    TranscriptionQueue *queue = s.queue;
    const std::function<void()> offer = s.offerTranscription;
    sheet.transcribe = [queue, offer, noteId, hash] {
      if (queue) (void)queue->enqueue(noteId, hash, true);
      if (offer) offer();
    };
    sheet.retry = [queue, offer, noteId, hash] {
      if (queue) (void)queue->retry(noteId, hash);
      if (offer) offer();
    };
    // The one callback that captures this: the object must outlive any sheet that may call it.
    if (transcribed) sheet.summariseAgain = [this, noteId, hash] { summariseAgain(noteId, hash); };
  }
  s.showSheet(std::move(sheet));
}

void VoiceNoteOpening::summariseAgain(const QString &noteId, const QString &hash) {
  // The queue keeps a title the person gave the summary and replaces an older job.
  if (TranscriptionQueue *queue = m_services.queue) (void)queue->requestSummary(noteId, hash);
  if (m_services.offerTranscription) m_services.offerTranscription();
}

}  // namespace tuvo
