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
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

enum class RecapItemKind { note, voice, taskDone, taskOpen };
using RecapSource = RecapItemKind;

// A voice item's attachment, shared by the copies of the item: items are copied and moved
// by the thousand, and an attachment is large.
class RecapVoice {
public:
  RecapVoice() = default;
  RecapVoice(std::nullopt_t) {}
  RecapVoice(Attachment attachment) : m_attachment(std::make_shared<const Attachment>(std::move(attachment))) {}
  RecapVoice(const std::optional<Attachment> &attachment) {
    if (attachment) m_attachment = std::make_shared<const Attachment>(*attachment);
  }
  // One of the note's own attachments, kept alive with the note rather than copied: a copy
  // would touch each of its strings, and they lie all over memory.
  RecapVoice(const Note &note, const Attachment &attachment)
      : m_attachment(std::make_shared<const Note>(note), &attachment) {}
  explicit operator bool() const { return bool(m_attachment); }
  [[nodiscard]] const Attachment &operator*() const { return *m_attachment; }
  [[nodiscard]] const Attachment *operator->() const { return m_attachment.get(); }
  operator std::optional<Attachment>() const {
    return m_attachment ? std::optional<Attachment>(*m_attachment) : std::nullopt;
  }
  friend bool operator==(const RecapVoice &a, const RecapVoice &b) {
    return a.m_attachment == b.m_attachment || (a.m_attachment && b.m_attachment && *a.m_attachment == *b.m_attachment);
  }

private:
  std::shared_ptr<const Attachment> m_attachment;
};

struct RecapItem {
  RecapItemKind kind = RecapItemKind::note;
  ContextNote note;  // the context the model reads
  Instant at;        // the done time of a done task, else the note's last change
  QDate day = {};  // inside the period
  // Changes whenever the item's content may have: "n:", "v:", "d:" or "o:" and its parts.
  QString key = {};
  RecapVoice voice = {};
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
  // The period's most frequent names (tags and folders), most frequent first; empty while
  // the sources do not count them.
  QStringList topNames;
  friend bool operator==(const PeriodSummary &, const PeriodSummary &) = default;
};

// A task as the recaps read it from the task list.
struct RecapTask {
  QString id;
  QString noteId;
  QString text;
  std::optional<qint64> doneAtMs;
  friend bool operator==(const RecapTask &, const RecapTask &) = default;
};

class RecapGatherCache;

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
  // What earlier gatherings worked out per note and task, reused while a note is the same
  // object; none: worked out afresh. `zoneKey` names the zone `dayOf` reads in: the days
  // kept are dropped when it changes.
  std::shared_ptr<RecapGatherCache> cache = {};
  QString zoneKey = {};
  // The zone `dayOf` reads in, when it is one: the days are then worked out from its offsets,
  // the same days without a zone look-up for each note and task.
  std::optional<QTimeZone> zone = {};
  // Names the state of what the functions above read: equal revisions read the same. Without
  // one, a job worked out from these inputs is kept no longer than the event loop's turn.
  std::optional<quint64> sourcesRevision = {};
  // The functions above read only what they hold, never a store that may change meanwhile:
  // the inputs may be gathered on another thread.
  bool detached = false;
};

// The gatherings' memory: each note's day of last change, body text, voice pieces and keys,
// each task's day and key, and lower-cased names. Read by one gathering at a time: the recap
// store hands it to a worker's gathering and back. It never holds more than about twice the
// live notes and tasks.
class RecapGatherCache {
public:
  RecapGatherCache();
  ~RecapGatherCache();
  RecapGatherCache(const RecapGatherCache &) = delete;
  RecapGatherCache &operator=(const RecapGatherCache &) = delete;

  struct State;
  std::unique_ptr<State> state;
};

struct PlacedNote {
  Note note;
  qint64 dayIndex = 0;
};

struct GoneNote {
  Instant at;
  QString noteId;
  friend bool operator==(const GoneNote &, const GoneNote &) = default;
};

struct RecapMaterial {
  RecapMaterial() = default;
  RecapMaterial(const RecapMaterial &) = default;
  RecapMaterial(RecapMaterial &&) noexcept = default;
  RecapMaterial &operator=(const RecapMaterial &) = default;
  RecapMaterial &operator=(RecapMaterial &&) noexcept = default;
  ~RecapMaterial();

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

// Each member is moved by its bytes alike: the gathering hands items over that way.
Q_DECLARE_TYPEINFO(tuvo::RecapItem, Q_RELOCATABLE_TYPE);
