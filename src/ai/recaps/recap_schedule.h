#pragma once

// The sidebar's tree of recap periods, computed from the notes and tasks it shows on every
// build: the days of this week, the earlier weeks of the month, the earlier months of the
// year and the earlier years, each with its counts and stage. It asks no model and stores
// nothing; whether a period already has a recap is the recap store's to say.
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_period.h"
#include "core/observable.h"
#include "model/note.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tuvo {

struct RecapDayTally {
  QList<Note> notes;
  qint64 done = 0;
  qint64 voice = 0;
  qint64 voiceMs = 0;
};

struct RecapDayRow {
  int depth = 0;
  RecapPeriod period;
  RecapState state;
  QList<Note> notes;
};
struct RecapPeriodRow {
  int depth = 0;
  RecapPeriod period;
  RecapCounts counts;
  RecapState state;
  bool open = false;
};
// "Earlier in March", "Earlier in 2026", or "Earlier years" without a period.
struct RecapHeaderRow {
  int depth = 0;
  std::optional<RecapPeriod> period;
  std::optional<RecapState> state;
};
using RecapScheduleRow = std::variant<RecapDayRow, RecapPeriodRow, RecapHeaderRow>;

// What every kind of row has: its period (none only for "Earlier years"), depth and state.
[[nodiscard]] std::optional<RecapPeriod> recapRowPeriod(const RecapScheduleRow &row);
[[nodiscard]] int recapRowDepth(const RecapScheduleRow &row);
[[nodiscard]] std::optional<RecapState> recapRowState(const RecapScheduleRow &row);

// The zone day of each note for the `updatedAt` it was found for, kept from one build of the
// schedule to the next; emptied when the zone setup or the week start changes.
struct RecapScheduleCache {
  QString key;
  QHash<QString, std::pair<qint64, QDate>> noteDays;
  // The last build's notes with those days, by place (invalid where none was worked out): a
  // list given again holds mostly the same records at the same places, found by address.
  QList<Note> lastNotes;
  std::vector<QDate> lastDays;
};

struct RecapScheduleInputs {
  std::function<QDateTime(Instant)> inTimeZone;
  Qt::DayOfWeek weekStart = Qt::Sunday;
  // The recap store's progress of a run without failure; none when not handed in.
  std::function<std::optional<std::pair<int, int>>(const RecapPeriod &)> progressOf;
  QList<Note> notes;
  Instant now;
  std::function<std::optional<QDate>(const QString &noteId)> noteDay;
  QList<RecapTask> doneTasks;
  std::shared_ptr<RecapScheduleCache> cache;  // none: nothing carries over
  QString zoneKey;                            // names the zone setup the cache was filled under
};

class RecapPeriodSchedule {
public:
  explicit RecapPeriodSchedule(RecapScheduleInputs in);

  [[nodiscard]] RecapCounts countsOf(const RecapPeriod &period) const;
  [[nodiscard]] RecapState stageOf(const RecapPeriod &period) const;
  [[nodiscard]] QList<RecapScheduleRow> rows(const QSet<RecapPeriod> &expanded) const;
  // The periods to unfold so that the note's day shows; none for a day of this week.
  [[nodiscard]] QList<RecapPeriod> unfoldFor(const QString &noteId) const;

  [[nodiscard]] QDate today() const { return m_today; }
  [[nodiscard]] const RecapPeriod &thisWeek() const { return m_thisWeek; }
  [[nodiscard]] const RecapPeriod &thisMonth() const { return m_thisMonth; }
  [[nodiscard]] const RecapPeriod &thisYear() const { return m_thisYear; }

private:
  [[nodiscard]] RecapPeriod periodOf(QDate day, RecapKind kind) const;
  [[nodiscard]] QList<RecapPeriod> weeksOf(const RecapPeriod &month) const;
  [[nodiscard]] QList<RecapPeriod> monthsOf(const RecapPeriod &year) const;
  void addDayRows(QList<RecapScheduleRow> &out, const RecapPeriod &week, int depth) const;
  void addPeriodRows(QList<RecapScheduleRow> &out, const RecapPeriod &period, int depth,
                     const QSet<RecapPeriod> &expanded) const;
  void addGroup(QList<RecapScheduleRow> &out, const std::optional<RecapPeriod> &header,
                const QList<RecapPeriod> &periods, const QSet<RecapPeriod> &expanded) const;

  RecapScheduleInputs m_in;
  QDateTime m_nowInZone;
  QDate m_today;
  RecapPeriod m_thisWeek;
  RecapPeriod m_thisMonth;
  RecapPeriod m_thisYear;
  QHash<qint64, RecapDayTally> m_tallies;
  std::vector<QDate> m_noteDays;  // by place in the notes; invalid for a note not counted
  QSet<int> m_years;
  mutable QHash<RecapPeriod, RecapCounts> m_counts;
};

// The periods the person unfolded in the sidebar, and the note last unfolded for.
class RecapExpansion final : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;
  [[nodiscard]] const QSet<RecapPeriod> &periods() const { return m_periods; }
  void toggle(const RecapPeriod &period);
  // On a newly selected note, its periods unfold quietly: asked while the list is built.
  void unfoldFor(const RecapPeriodSchedule &schedule, const QString &noteId);

private:
  QSet<RecapPeriod> m_periods;
  std::optional<QString> m_lastNoteId;
};

}  // namespace tuvo
