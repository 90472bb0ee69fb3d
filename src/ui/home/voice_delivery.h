#pragma once

#include "attachments/attachment.h"
#include "core/time/instant.h"
#include "model/note.h"
#include "voice/recorder/voice_recorder.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AttachmentStore;
class NoiseRemovalService;
class NoteStore;
class TranscriptionQueue;

struct VoiceDeliveryServices {
  NoteStore *notes = nullptr;
  AttachmentStore *store = nullptr;
  TranscriptionQueue *queue = nullptr;        // none: nothing is transcribed
  NoiseRemovalService *noise = nullptr;       // none: no clean copy is made
  // The person may edit the note (a trashed note is never editable).
  std::function<bool(const Note &)> canEdit;
  // An open editor of the note puts it at its caret; false when the note is in no editor.
  std::function<bool(const QString &noteId, const Attachment &attachment)> insertAtCaret;
  // "dailySeparators.v1", the clock and the chosen time zone, for a body that gets a divider.
  std::function<bool()> dailySeparators;
  std::function<Instant()> now;
  std::function<QDateTime(Instant)> inTimeZone;
  // Pumps the queue and asks for consent when the service wants it; not awaited.
  std::function<void()> offerTranscription;
  // The workspace is still on screen.
  std::function<bool()> shown;
};

// The voice attachment of a stored recording: offset 0, a fresh 32-byte key, whole milliseconds.
[[nodiscard]] Attachment voiceAttachmentFor(const QString &hash, qint64 bytes, const FinishedRecording &recording);

// The body a placeholder is appended to: with the day divider when dividers are on and the
// note was last changed on another day than today.
[[nodiscard]] QString textForAppend(const Note &note, bool dailySeparators, Instant now,
                                    const std::function<QDateTime(Instant)> &inTimeZone);

// Puts finished recordings into their notes: stored under their hash, placed in the note,
// queued for transcription and, when wanted, cleaned of noise.
class VoiceDelivery {
public:
  explicit VoiceDelivery(VoiceDeliveryServices services);
  ~VoiceDelivery();
  VoiceDelivery(const VoiceDelivery &) = delete;
  VoiceDelivery &operator=(const VoiceDelivery &) = delete;

  // The recorder's delivery callback. Gives the note the recording went into.
  QCoro::Task<QString> attachRecording(FinishedRecording recording, QString noteId);

private:
  static QCoro::Task<QString> deliver(VoiceDelivery *self, std::shared_ptr<bool> alive, FinishedRecording recording,
                                      QString noteId);

  VoiceDeliveryServices m_services;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
