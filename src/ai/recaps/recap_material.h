#pragma once

// What falls into a period: its notes, voice notes, tasks done and open tasks, each as the
// context the model reads and stamped with its day. Gathered again whenever it is needed,
// never stored; a recap keeps only its fingerprint.
#include "ai/recaps/recap_period.h"
#include "attachments/attachment.h"
#include "core/time/instant.h"
#include "model/note.h"
#include "model/records/tag.h"
#include "model/voice_note_text.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace tuvo {

enum class RecapItemKind { note, voice, taskDone, taskOpen };
using RecapSource = RecapItemKind;

struct RecapItem {
  RecapItemKind kind = RecapItemKind::note;
  ContextNote note;  // the context the model reads
  Instant at;        // the done time of a done task, else the note's last change
  QDate day = {};  // inside the period
  // Changes whenever the item's content may have: "n:", "v:", "d:" or "o:" and its parts.
  QString key = {};
  std::optional<Attachment> voice = {};
  QString taskId = {};
  friend bool operator==(const RecapItem &, const RecapItem &) = default;
};

struct RecapCounts {
  qint64 notes = 0;
  qint64 done = 0;
  qint64 voice = 0;
  qint64 minutes = 0;  // of recording, rounded up
  friend bool operator==(const RecapCounts &, const RecapCounts &) = default;
};

// "RecapCounts(3 notes, 1 done, 0 voice, 0 min)".
[[nodiscard]] QString debugText(const RecapCounts &counts);

struct RecapTopicCount {
  QString name;
  qint64 count = 0;
  friend bool operator==(const RecapTopicCount &, const RecapTopicCount &) = default;
};

struct PeriodSummary {
  RecapPeriod period;
  QList<RecapItem> items;
  RecapCounts counts;
  friend bool operator==(const PeriodSummary &, const PeriodSummary &) = default;
};

// A task as the recaps read it from the task list.
struct RecapTask {
  QString id;
  QString noteId;
  QString text;
  std::optional<qint64> doneAtMs;
};

// What a period is gathered from, as plain values and functions, so that the gathering runs
// without an app.
struct RecapInputs {
  QList<Note> notes;  // the store's order, without notes being deleted
  QList<NoteTombstone> tombstones;
  std::function<QDate(Instant)> dayOf;                            // the calendar day in the chosen zone
  std::function<std::optional<QDate>(const QString &noteId)> noteDay;  // where the day view placed it
  std::function<QList<Tag>(const QString &noteId)> tagsOf;
  // The names from the top-level folder down to the note's own folder; empty outside folders.
  std::function<QStringList(const QString &noteId)> foldersOf;
  QList<RecapTask> openTasks;
  QList<RecapTask> doneTasks;
};

struct PlacedNote {
  Note note;
  qint64 dayIndex = 0;
};

// The live notes whose day (the day view's, else that of their last change) lies in the
// period, in store order.
[[nodiscard]] QList<PlacedNote> placeRecapNotes(const RecapPeriod &period, const RecapInputs &in);
[[nodiscard]] RecapCounts gatherRecapCounts(const RecapPeriod &period, const QList<PlacedNote> &placed,
                                            const RecapInputs &in);

struct GoneNote {
  Instant at;
  QString noteId;
  friend bool operator==(const GoneNote &, const GoneNote &) = default;
};

struct RecapMaterial {
  RecapPeriod period;
  QList<RecapItem> items;  // by day, kind, then context date
  QHash<QString, Instant> noteUpdates;
  QList<GoneNote> gone;  // hidden, then trashed, then deleted notes
  QHash<QString, QString> tagColours;  // tag key → colour

  [[nodiscard]] static RecapMaterial gather(const RecapPeriod &period, const RecapInputs &in);
  [[nodiscard]] QList<RecapItem> itemsBetween(QDate first, QDate last) const;
};

// 16 lower-case hex digits over the items' keys, whatever their order.
[[nodiscard]] QString materialFingerprint(const QList<RecapItem> &items);

}  // namespace tuvo
