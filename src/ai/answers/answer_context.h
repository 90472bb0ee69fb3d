#pragma once

// Which notes a model may read for a question, and how they are cut to fit it.
#include "ai/model_option.h"
#include "ai/recaps/recap_material.h"
#include "core/time/instant.h"
#include "model/voice_note_text.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace tuvo {

class NoteStore;

// The chosen notes after the cut, and how many matched before it.
struct ContextSelection {
  QList<ContextNote> notes;
  qint64 matching = 0;
  friend bool operator==(const ContextSelection &, const ContextSelection &) = default;
};

// A chat scoped to a period reads the period's material instead of every note.
struct PeriodScope {
  QList<ContextNote> candidates;
  // The period's note count, the matching count when nothing scored.
  qint64 count = 0;
  // The period's own recap, read first.
  std::optional<ContextNote> lead;
};

// The route's budget: the device's for a device option, the cloud's for every other.
[[nodiscard]] ContextBudget contextBudgetFor(const ModelOption &option);

// 3 points a term in the title, else 1 when a line holds it.
[[nodiscard]] int scoreNote(const QString &title, const QString &text, const QStringList &terms);
// Start included, end excluded.
using InstantRange = std::pair<Instant, Instant>;
// Yesterday, today or the seven days to the end of today, as the question says, in local days.
[[nodiscard]] std::optional<InstantRange> questionDateRange(QStringView question, Instant now,
                                                            const QTimeZone &zone = QTimeZone::systemTimeZone());

// The current note first (when it is readable), then the notes that match the question, best
// first, within the budget; hidden, trashed and dismissed notes are never read.
[[nodiscard]] ContextSelection selectContextNotes(const ContextBudget &budget,
                                                  const std::optional<QString> &currentNoteId, QStringView question,
                                                  const std::optional<PeriodScope> &scope, const NoteStore &notes,
                                                  Instant now, const QTimeZone &zone = QTimeZone::systemTimeZone());
// Entries in order until the budget's notes are taken or less than 400 characters are left.
[[nodiscard]] QList<ContextNote> fitContextBudget(const QList<ContextNote> &list, const ContextBudget &budget);

// A period's material as context: its notes and recordings, then one "Tasks" entry.
[[nodiscard]] QList<ContextNote> formatTasksForContext(const QList<RecapItem> &items, const NoteStore &notes,
                                                       Instant now,
                                                       const QTimeZone &zone = QTimeZone::systemTimeZone());
// What tells which notes may be read, taken from the store: its notes, and the shared notes
// dismissed (note id → space id). Values only, so they may be read on any thread.
struct ReadableNotes {
  QList<Note> notes;
  QHash<QString, QString> dismissed;
};
[[nodiscard]] ReadableNotes readableNotesOf(const NoteStore &notes);
// The ids of the items' notes that may be read: present, neither archived, hidden nor
// trashed, and not a dismissed shared note; one pass over the notes.
[[nodiscard]] QSet<QString> readableItemNotes(const QList<RecapItem> &items, const ReadableNotes &notes);
// The same context from the readable notes found before: it reads no store, so it may be made
// on any thread.
[[nodiscard]] QList<ContextNote> formatTasksForContext(const QList<RecapItem> &items, const QSet<QString> &readable,
                                                       Instant now, const QTimeZone &zone);
// The scope of a chat about the period.
[[nodiscard]] PeriodScope periodScopeFrom(const PeriodSummary &summary, const std::optional<ContextNote> &lead,
                                          const NoteStore &notes, Instant now,
                                          const QTimeZone &zone = QTimeZone::systemTimeZone());
// A recap's material fitted into 48000 characters: the longest eleven kept, the rest folded
// into "More notes".
[[nodiscard]] QList<ContextNote> formatContextNotes(const QList<ContextNote> &notes);

}  // namespace tuvo
