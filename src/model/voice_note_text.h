#pragma once

#include "core/time/instant.h"
#include "model/note.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace tuvo {

// One document handed to the assistant as context.
struct ContextNote {
  QString noteId;
  QString title;
  QString text;
  Instant updatedAt;
  friend bool operator==(const ContextNote &, const ContextNote &) = default;
};

// At most maxParts documents, maxChars characters in all, partChars in one document.
struct ContextBudget {
  qsizetype maxParts = 1;
  qsizetype maxChars = 12000;
  qsizetype partChars = 12000;
};

struct VoiceNoteText {
  QList<ContextNote> documents;
  // Where the transcript had to be cut, from the start of the recording.
  std::optional<std::chrono::milliseconds> cutAt;
};

// A voice attachment's summary and transcript as documents that fit the budget.
[[nodiscard]] VoiceNoteText voiceNoteText(const Note &note, const Attachment &attachment, const ContextBudget &budget);

}  // namespace tuvo
