/*
 * Turns a finished recording into a voice attachment of a note. The file is adopted by the
 * attachment store, the target note is chosen again, and the attachment goes in at an open
 * editor's caret or at the end of the body; then come the transcription job, the offer to
 * transcribe and noise removal. The work is a coroutine over a raw pointer, so a shared flag tells
 * it after each wait whether its owner still exists.
 */
#include "ui/home/voice_delivery.h"

#include "attachments/attachment_offsets.h"
#include "attachments/attachment_store.h"
#include "editor/markdown/editing/attachment_placeholders.h"
#include "editor/note/input_formatters.h"
#include "model/note_store.h"
#include "voice/noise/noise_removal_service.h"
#include "voice/transcription/transcription_queue.h"

#include <QFileInfo>

namespace tuvo {

Attachment voiceAttachmentFor(const QString &hash, qint64 bytes, const FinishedRecording &recording) {
  VoiceAttachment voice;
  // Whole milliseconds, rounded down.
  voice.durationMs = std::max<qint64>(0, recording.duration.count());
  voice.peaks = recording.peaks;
  return Attachment(0, hash.toLower(), randomBytes32(), QStringLiteral("audio/mp4"), std::max<qint64>(0, bytes),
                    std::nullopt, voice);
}

QString textForAppend(const Note &note, bool dailySeparators, Instant now,
                      const std::function<QDateTime(Instant)> &inTimeZone) {
  // The divider carries the day of the last change, not today. A note changed on the 3rd at 23:50
  // and appended to on the 4th at 00:10 gets the line of the 3rd. Days are compared in the given
  // time zone, so without a zone function there is no divider.
  if (!dailySeparators || !inTimeZone) return note->body;
  const QDateTime last = inTimeZone(note->updatedAt);
  if (last.date() == inTimeZone(now).date()) return note->body;
  return appendDivider(note->body, dividerLine(last));
}

VoiceDelivery::VoiceDelivery(VoiceDeliveryServices services) : m_services(std::move(services)) {}

// A running coroutine holds its own reference to the flag, so it can read it after this object is
// gone.
VoiceDelivery::~VoiceDelivery() {
  *m_alive = false;
}

QCoro::Task<QString> VoiceDelivery::attachRecording(FinishedRecording recording, QString noteId) {
  co_return co_await deliver(this, m_alive, std::move(recording), std::move(noteId));
}

QCoro::Task<QString> VoiceDelivery::deliver(VoiceDelivery *self, std::shared_ptr<bool> alive,
                                            FinishedRecording recording, QString noteId) {
  NoteStore *notes = self->m_services.notes;
  AttachmentStore *store = self->m_services.store;
  if (!notes || !store) throw std::runtime_error("nowhere to put the recording");
  const auto usable = [self, notes](const QString &id) -> std::optional<Note> {
    std::optional<Note> note = notes->findNote(id);
    if (!note || (*note)->trashedAt) return std::nullopt;
    if (self->m_services.canEdit && !self->m_services.canEdit(*note)) return std::nullopt;
    return note;
  };
  const auto newNote = [notes] { return notes->createNote(QStringLiteral("New Note\n"), false, false, false); };
  // Read before the store adopts the file, since the path may not be there afterwards. -1 means
  // unknown and leads to asking the store for the stored file.
  const qint64 recordedSize = QFileInfo::exists(recording.file) ? QFileInfo(recording.file).size() : -1;
  QCoro::Task<QString> adopting = store->adoptFile(recording.file, QStringLiteral(".m4a"));
  const QString hash = co_await std::move(adopting);
  qint64 size = recordedSize;
  if (size < 0) {
    QCoro::Task<std::optional<QString>> finding = store->fileFor(hash);
    const std::optional<QString> stored = co_await std::move(finding);
    size = stored ? QFileInfo(*stored).size() : 0;
  }
  // From here on self is used again, so the flag must be read first. The recording is stored by
  // then, but is not yet in a note.
  if (!*alive) co_return noteId;

  // A note that went away, was deleted or became read-only while recording would leave the
  // recording unowned for the stray sweep: it gets a note of its own, as a drawing does.
  std::optional<Note> note = usable(noteId);
  if (!note || (*note)->drawing) {
    note = newNote();
    noteId = (*note)->id;
  }
  const Attachment voice = voiceAttachmentFor(hash, size, recording);
  const VoiceDeliveryServices &s = self->m_services;
  if (!s.insertAtCaret || !s.insertAtCaret(noteId, voice)) {
    // Only reached when no editor took the attachment; doing both would place the recording twice.
    const QString text = textForAppend(*note, s.dailySeparators && s.dailySeparators(), s.now ? s.now() : Instant(),
                                       s.inTimeZone);
    auto [attachments, body] = markdown::appendAttachmentPlaceholders(text, (*note)->attachments, voice);
    notes->updateContentFromEditor(noteId, body, (*note)->formats, attachments);
  }
  if (TranscriptionQueue *queue = s.queue) {
    QCoro::Task<void> queueing = queue->enqueue(noteId, hash);
    co_await std::move(queueing);
    if (!*alive) co_return noteId;
  }
  // Without a queue nothing was awaited since the last check, so self is still valid on both
  // paths.
  if (self->m_services.offerTranscription) self->m_services.offerTranscription();
  const bool shown = !self->m_services.shown || self->m_services.shown();
  if (shown && self->m_services.noise) self->m_services.noise->onNewRecording(hash);
  co_return noteId;
}

}  // namespace tuvo
