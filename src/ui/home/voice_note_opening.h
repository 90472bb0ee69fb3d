#pragma once

#include "attachments/attachment.h"
#include "core/time/instant.h"
#include "voice/voice_note_texts.h"

#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class NoteStore;
class TranscriptionQueue;
class VoiceSettings;

// What the voice note page is given: the recording, its state and the actions on the note,
// the queue and the settings. An action is absent where the note or recording does not allow it.
struct VoiceNoteSheet {
  QString noteId;
  Attachment recording;
  VoiceChipState state = VoiceChipState::idle;
  std::optional<QString> summaryInstruction = {};  // none without voice settings
  Instant noteCreatedAt = {};
  std::optional<QString> errorText = {};
  std::function<void(const QString &text)> insertText = {};
  std::function<void()> removeRecording = {};
  std::function<void()> transcribe = {};
  std::function<void()> summariseAgain = {};
  std::function<void()> openVoiceSettings = {};
  std::function<void()> retry = {};
  std::function<void(const std::function<Attachment(const Attachment &)> &change)> changeRecording = {};
  std::function<void(const QString &text)> setInstruction = {};
};

struct VoiceNoteOpeningServices {
  NoteStore *notes = nullptr;
  TranscriptionQueue *queue = nullptr;   // none: every recording is idle
  VoiceSettings *settings = nullptr;
  std::function<QString()> activeNoteId;
  std::function<bool(const QString &noteId)> isEditable;
  // Settings at a section ("voice", "account").
  std::function<void(const QString &section)> openSettings;
  // The note's open editor: text at the recording's place, or the recording's placeholder removed.
  std::function<void(const QString &noteId, const Attachment &recording, const QString &text)> insertText;
  std::function<void(const QString &noteId, const Attachment &recording)> removeRecording;
  std::function<void()> offerTranscription;
  // The voice note page in a dialog.
  std::function<void(VoiceNoteSheet sheet)> showSheet;
};

// Opens the voice note page for a recording of the selected note, or Settings at Voice when
// the recording waits for the person's account or consent.
class VoiceNoteOpening {
public:
  explicit VoiceNoteOpening(VoiceNoteOpeningServices services) : m_services(std::move(services)) {}

  [[nodiscard]] VoiceChipState chipState(const Attachment &recording) const;
  void open(const Attachment &recording);
  // Clears the summary (keeping a title the person gave it) and queues a new one.
  void summariseAgain(const QString &noteId, const QString &hash);

private:
  VoiceNoteOpeningServices m_services;
};

}  // namespace tuvo
