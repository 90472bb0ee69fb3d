#pragma once

// One look at the inputs, shared by the material and the statistics: every live note placed
// on its day once, and what each note and task gives worked out at most once while it stays
// the same, through the inputs' cache when they carry one.
#include "ai/recaps/recap_gather_days.h"
#include "ai/recaps/recap_material.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tuvo {

// Asks for a string's count, and its first characters, to be brought near before a copy of it
// changes the count: a year's items copy ids from all over memory.
inline void prefetchCount(const QString &s) {
  if (const QArrayData *d = s.data_ptr().d) __builtin_prefetch(d, 1);
}

// Keys written one after another into shared blocks: each would otherwise be an allocation of
// its own, freed one by one. A key is a QString into its block, which lives while any of its
// keys does; its characters are followed by the next key's, not by a zero.
class RecapKeyBlocks {
public:
  RecapKeyBlocks() = default;
  ~RecapKeyBlocks() { giveBack(); }
  RecapKeyBlocks(const RecapKeyBlocks &) = delete;
  RecapKeyBlocks &operator=(const RecapKeyBlocks &) = delete;

  [[nodiscard]] QString make(char16_t kind, std::initializer_list<QStringView> fields, std::optional<qint64> ms);

private:
  // Each key holds a count of its block. The counts are added for as many keys as a block can
  // hold when it is made, and those not handed out given back with it: a count changed for
  // each key would wait for every read still under way.
  void giveBack();

  static constexpr qsizetype kBlockChars = 8192;
  static constexpr int kMostKeys = int(kBlockChars / 2);  // a key has two characters at least
  QString m_block;
  char16_t *m_chars = nullptr;  // the block's, written through
  qsizetype m_used = 0;
  int m_spare = 0;  // counts added to the block and not yet handed to a key
};

struct RecapVoicePiece {
  ContextNote context;
  RecapVoice attachment;
  QString key;
};

struct RecapNoteFacts {
  std::optional<Note> note;  // keeps the record, and so the address it is found by, alive
  QDate changedDay;          // the zone day of `updatedAt`
  quint64 seen = 0;          // the gathering that last met it live
  qsizetype liveIndex = -1;  // its place among that gathering's live notes
  bool textDone = false;
  QString text;  // the body without anchors and blank lines
  QString key;   // "n:" …
  QList<RecapVoicePiece> voices;
};

struct RecapTaskFacts {
  std::optional<qint64> doneAtMs;
  QDate day;  // of the done time; invalid without one
  QString key;
  quint64 seen = 0;
  // The live note it was last found in: its place among the live notes and its record, and
  // its facts while no sweep has run since.
  qsizetype liveIndex = -1;
  const NoteData *noteData = nullptr;
  const RecapNoteFacts *note = nullptr;
  quint64 noteSweeps = 0;
};

struct RecapGatherCache::State {
  QString zoneKey;
  quint64 generation = 0;
  quint64 sweeps = 0;
  // By the note record's address: a Note never changes, and no string is compared.
  std::unordered_map<const NoteData *, RecapNoteFacts> notes;
  std::unordered_map<QString, RecapTaskFacts> doneTasks;
  std::unordered_map<QString, RecapTaskFacts> openTasks;
  // Where each task of the last lists was found: a list given again finds its tasks by place.
  // The slot holds the id it was found for, so that no other text can take its address.
  struct TaskSlot {
    QString id;
    RecapTaskFacts *facts = nullptr;
    quint64 sweeps = 0;
  };
  std::vector<TaskSlot> doneSlots;
  std::vector<TaskSlot> openSlots;
  QHash<QString, QString> tagKeys;
  QHash<QString, QString> lowerNames;
};

class RecapGathering {
public:
  explicit RecapGathering(const RecapInputs &in);
  ~RecapGathering();
  RecapGathering(const RecapGathering &) = delete;
  RecapGathering &operator=(const RecapGathering &) = delete;

  [[nodiscard]] const RecapInputs &inputs() const { return m_in; }
  // The live notes whose day lies in the period, in store order.
  [[nodiscard]] QList<PlacedNote> placed(const RecapPeriod &period) const;
  [[nodiscard]] RecapCounts counts(const RecapPeriod &period, const QList<PlacedNote> &placed);
  struct Live {
    const Note *note;
    QDate day;  // the day view's, else that of its last change
    RecapNoteFacts *facts;
    // The note's, here beside it: a task's item needs it, and the records lie all over memory.
    Instant updatedAt;
  };
  // The live note of that id (note ids are unique in a store); null for none.
  [[nodiscard]] const Live *live(const QString &noteId);
  // Asks for where `live` looks first to be brought near: the table is read all over.
  void expect(const QString &noteId) const {
    if (!m_byAddress.empty() && !noteId.isEmpty()) __builtin_prefetch(&m_byAddress[addressSlot(noteId.constData())]);
  }
  // The facts of a live note with its text and voice pieces worked out.
  [[nodiscard]] RecapNoteFacts &withText(const Live &note);
  // Each live note whose day lies in the period, with its day index, in store order.
  template <typename Take>
  void forEachPlaced(const RecapPeriod &period, Take take) const {
    const qint64 first = epochDay(period.first), count = period.dayCount();
    // The notes lie all over memory: each record is asked for a few notes ahead, and its id
    // and body once the record is near, so that they arrive before they are read.
    constexpr size_t kRecordAhead = 8, kTextAhead = 4;
    for (size_t i = 0; i < m_live.size(); ++i) {
      if (i + kRecordAhead < m_live.size()) __builtin_prefetch(&m_live[i + kRecordAhead].note->data());
      if (i + kTextAhead < m_live.size()) {
        const NoteData &near = m_live[i + kTextAhead].note->data();
        __builtin_prefetch(near.id.constData());
        __builtin_prefetch(near.body.constData());
      }
      const Live &live = m_live[i];
      if (!live.day.isValid()) continue;
      if (const qint64 index = epochDay(live.day) - first; index >= 0 && index < count) take(live, index);
    }
  }
  // Each done task with a done time whose note is live, with its day and key, in list order;
  // the key is empty without the inputs' cache (made by the caller for the tasks it takes).
  struct DoneTask {
    const RecapTask *task;
    const Live *note;
    QDate day;
    QString key;
  };
  [[nodiscard]] const std::vector<DoneTask> &doneTasks();
  // An open task's key (empty without the inputs' cache) and its live note (null for none).
  struct OpenTask {
    QString key;
    const Live *note;
  };
  [[nodiscard]] OpenTask openTask(const RecapTask &task, qsizetype place);
  // The hidden and the trashed notes, in input order: found while every record is read.
  [[nodiscard]] const std::vector<const Note *> &hidden() const { return m_hidden; }
  [[nodiscard]] const std::vector<const Note *> &trashed() const { return m_trashed; }
  // An item's key: in shared blocks when nothing outlives the gathering but the material, so
  // that no kept key holds a block.
  [[nodiscard]] QString key(char16_t kind, std::initializer_list<QStringView> fields, std::optional<qint64> ms);
  [[nodiscard]] QString tagKey(const QString &name);
  [[nodiscard]] QString lower(const QString &name);

private:
  [[nodiscard]] QDate dayOf(Instant at) { return m_days ? m_days->dayOf(at) : m_in.dayOf(at); }
  RecapTaskFacts &factsOf(const RecapTask &task, qsizetype place, bool done);
  // Also kept in `facts`.
  const Live *noteOf(const RecapTask &task, RecapTaskFacts &facts);

  const RecapInputs &m_in;
  RecapGatherCache m_own;
  RecapGatherCache::State &m_state;
  std::optional<RecapZoneDays> m_days;
  std::vector<Live> m_live;
  std::vector<const Note *> m_hidden;
  std::vector<const Note *> m_trashed;
  std::vector<RecapNoteFacts> m_fresh;  // the live notes' facts, without the inputs' cache
  // Each note's place among the live notes, or -1, in input order.
  std::vector<qsizetype> m_liveOf;
  struct ByAddress {
    const QChar *id;
    qsizetype size;
    qsizetype live;
  };
  std::vector<ByAddress> m_byAddress;  // open addressing over the ids' addresses
  [[nodiscard]] size_t addressSlot(const QChar *id) const;
  std::optional<QHash<QString, qsizetype>> m_byId;
  std::optional<std::vector<DoneTask>> m_done;
  RecapTaskFacts m_aside;
  RecapKeyBlocks m_keys;
};

}  // namespace tuvo
