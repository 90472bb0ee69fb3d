#pragma once

#include "core/time/instant.h"
#include "model/note.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace tuvo {

// One document handed to the assistant as context: a note, a part of a recording, or an
// entry that is no single note (its noteId empty). updatedAt is the edit date the model sees.
struct ContextNote {
  QString noteId;
  QString title;
  QString text;
  Instant updatedAt;

  // The note's id, display title, search lines and last edit.
  [[nodiscard]] static ContextNote fromNote(const Note &note);
  // Title and text cleaned of lines that would read as recap answer lines; the title on one
  // line and at most 200 characters.
  [[nodiscard]] static ContextNote create(const QString &id, const QString &title, const QString &text,
                                          Instant updatedAt);
  friend bool operator==(const ContextNote &, const ContextNote &) = default;
};

// At most maxParts documents, maxChars characters in all, partChars in one document, counted
// in UTF-16 units. The defaults are a voice note's share of a recap period's material.
struct ContextBudget {
  qsizetype maxParts = 1;
  qsizetype maxChars = 12000;
  qsizetype partChars = 12000;
  friend bool operator==(const ContextBudget &, const ContextBudget &) = default;
};
// The on-device model's context, in characters.
inline constexpr qsizetype kDeviceContextChars = 10922;
inline constexpr ContextBudget kDeviceContextBudget{12, kDeviceContextChars, kDeviceContextChars};
inline constexpr ContextBudget kCloudContextBudget{12, 48000, 12000};
inline constexpr ContextBudget kRecapVoiceBudget{1, 12000, 12000};

// Each line that would read as a recap answer line ("TITLE: …", "- **Quote**: …") becomes
// "word - rest"; every other line is kept as it was.
[[nodiscard]] QString cleanContextText(const QString &text);
// At most 200 characters, cut at a line end when there is one.
[[nodiscard]] QString clipTitle(const QString &title);
// A text longer than n cut to n characters, then before the last line feed after the first
// character; without one, never inside a surrogate pair.
[[nodiscard]] QString clipAtLineEnd(const QString &text, qsizetype n);

struct VoiceNoteText {
  QList<ContextNote> documents;
  // Where the transcript had to be cut, from the start of the recording.
  std::optional<std::chrono::milliseconds> cutAt;
};

// A voice attachment's summary and transcript as documents that fit the budget.
[[nodiscard]] VoiceNoteText voiceNoteText(const Note &note, const Attachment &attachment, const ContextBudget &budget);

}  // namespace tuvo
