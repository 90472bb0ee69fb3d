/*
 * Sorts the notes, their voice recordings and the done tasks into one tally per local calendar
 * day, then builds the sidebar's rows from those tallies. The constructor does the sorting once
 * and can reuse note days from a cache the caller keeps. After that the tallies stay fixed, and
 * counts, stages and rows are worked out on request. A week belongs to the month holding its last
 * day; listing, unfolding and the set of years all follow that rule, so they must change together.
 */
#include "ai/recaps/recap_schedule.h"

#include <algorithm>

namespace tuvo {

RecapPeriodSchedule::RecapPeriodSchedule(RecapScheduleInputs in) : m_in(std::move(in)) {
  const auto zoned = [this](Instant at) {
    return m_in.inTimeZone ? m_in.inTimeZone(at) : at.toDateTime(QTimeZone::utc());
  };
  m_nowInZone = zoned(m_in.now);
  m_today = m_nowInZone.date();
  m_thisWeek = periodOf(m_today, RecapKind::week);
  m_thisMonth = periodOf(m_today, RecapKind::month);
  m_thisYear = periodOf(m_today, RecapKind::year);

  RecapScheduleCache *cache = m_in.cache.get();
  if (cache) {
    const QString key = m_in.zoneKey + u'/' + QString::number(int(m_in.weekStart));
    // The key joins the zone setup and the week start, so a change of either drops every carried
    // day, in the map and in the by-place lists.
    if (cache->key != key) *cache = RecapScheduleCache{key, {}, {}, {}};
  }
  std::vector<QDate> updatedDays(cache ? size_t(m_in.notes.size()) : 0);
  const auto updatedDay = [&](qsizetype i, const Note &note) {
    if (!cache) return zoned(note->updatedAt).date();
    // Two lookups come before a zone conversion: the same record at the same place as last time,
    // then the note's id with an equal updatedAt.
    if (i < cache->lastNotes.size() && cache->lastNotes[i].isSameObject(note) && cache->lastDays[size_t(i)].isValid())
      return updatedDays[size_t(i)] = cache->lastDays[size_t(i)];
    const qint64 ms = note->updatedAt.toMillis();
    if (const auto known = cache->noteDays.constFind(note->id); known != cache->noteDays.constEnd() && known->first == ms)
      return updatedDays[size_t(i)] = known->second;
    const QDate day = zoned(note->updatedAt).date();
    cache->noteDays.insert(note->id, {ms, day});
    return updatedDays[size_t(i)] = day;
  };
  // A done task counts while its note does: the notes of done tasks, and whether each counts.
  QHash<QString, bool> taskNotes;
  // Entries start false and turn true when their note is tallied below, so a task whose note is
  // hidden, archived, placed after today or absent adds nothing.
  for (const RecapTask &task : std::as_const(m_in.doneTasks))
    if (task.doneAtMs) taskNotes.insert(task.noteId, false);
  m_noteDays.resize(size_t(m_in.notes.size()));
  constexpr qsizetype kAhead = 8;  // the records lie all over memory
  for (qsizetype i = 0; i < m_in.notes.size(); ++i) {
    if (i + kAhead < m_in.notes.size()) __builtin_prefetch(&m_in.notes[i + kAhead].data());
    const Note &note = m_in.notes[i];
    if (note->hiddenAt || note->archivedAt) continue;
    std::optional<QDate> day = m_in.noteDay ? m_in.noteDay(note->id) : std::nullopt;
    // A given day after today leaves the note out, while an update time past today is pulled back
    // to today.
    if (day && *day > m_today) continue;
    if (!day) day = std::min(updatedDay(i, note), m_today);
    const qint64 key = epochDay(*day);
    auto tally = m_tallies.find(key);
    if (tally == m_tallies.end()) {
      tally = m_tallies.insert(key, {});
      m_years.insert(day->year());
      // A week can end in the next year: with weeks from Sunday, a note of 30 December 2025 lies
      // in 28 Dec – 3 Jan, which is listed under January 2026, so 2026 must be a candidate too.
      m_years.insert(periodOf(*day, RecapKind::week).last().year());
    }
    tally->notes.append(note);
    for (const Attachment &a : note->attachments)
      if (const VoiceAttachment *voice = a.voice()) {
        ++tally->voice;
        tally->voiceMs += voice->durationMs;
      }
    m_noteDays[size_t(i)] = *day;
    if (!taskNotes.isEmpty())
      if (const auto it = taskNotes.find(note->id); it != taskNotes.end()) *it = true;
  }
  if (cache) {
    cache->lastNotes = m_in.notes;
    cache->lastDays = std::move(updatedDays);
  }
  for (const RecapTask &task : std::as_const(m_in.doneTasks)) {
    if (!task.doneAtMs || !taskNotes.value(task.noteId)) continue;
    // This may create a tally without notes, which is why the day rows test for notes and not just
    // for a tally.
    ++m_tallies[epochDay(zoned(Instant::fromMillis(*task.doneAtMs)).date())].done;
  }
}

RecapPeriod RecapPeriodSchedule::periodOf(QDate day, RecapKind kind) const {
  return RecapPeriod::containing(day, kind, m_in.weekStart);
}

RecapCounts RecapPeriodSchedule::countsOf(const RecapPeriod &period) const {
  // The result can be kept because the tallies no longer change once the constructor has run.
  if (const auto known = m_counts.constFind(period); known != m_counts.constEnd()) return *known;
  RecapCounts counts;
  qint64 voiceMs = 0;
  const qint64 last = epochDay(period.last());
  for (qint64 day = epochDay(period.first); day <= last; ++day) {
    const auto tally = m_tallies.constFind(day);
    if (tally == m_tallies.constEnd()) continue;
    counts.notes += tally->notes.size();
    counts.done += tally->done;
    counts.voice += tally->voice;
    voiceMs += tally->voiceMs;
  }
  // Rounds up to whole minutes once for the whole period: 0 ms gives 0, 60000 gives 1 and 60001
  // gives 2.
  counts.minutes = (voiceMs + 59999) / 60000;
  m_counts.insert(period, counts);
  return counts;
}

RecapState RecapPeriodSchedule::stageOf(const RecapPeriod &period) const {
  // A run in progress is checked first, so it shows even for a period that contains today.
  if (m_in.progressOf && m_in.progressOf(period)) return {RecapStage::making, 0};
  if (period.contains(m_today)) {
    const QTime t = m_nowInZone.time();
    // Whole days since the start plus today's share of a day: Wednesday 06:00 in a week from
    // Sunday is 3.25 of 7 days, about 0.46.
    const double elapsed =
        double(epochDay(m_today) - epochDay(period.first)) + double(t.hour() * 60 + t.minute()) / 1440.0;
    return {RecapStage::going, std::clamp(elapsed / double(period.dayCount()), 0.0, 1.0)};
  }
  const RecapCounts c = countsOf(period);
  return {c.notes + c.done + c.voice < recapMinimumItems(period.kind) ? RecapStage::tooLittle : RecapStage::ready, 0};
}

QList<RecapPeriod> RecapPeriodSchedule::weeksOf(const RecapPeriod &month) const {
  QList<RecapPeriod> weeks;
  RecapPeriod week = periodOf(month.last(), RecapKind::week);
  // The week around the month's last day may end in the next month and then belongs there. For
  // March 2026 with weeks from Sunday, 29 Mar – 4 Apr is skipped and the walk runs from 22–28 Mar
  // back to 1–7 Mar.
  if (week.last() > month.last()) week = week.previous();
  for (; week.last() >= month.first; week = week.previous())
    if (week.first < m_thisWeek.first && countsOf(week).notes > 0) weeks.append(week);
  return weeks;
}

QList<RecapPeriod> RecapPeriodSchedule::monthsOf(const RecapPeriod &year) const {
  QList<RecapPeriod> months;
  for (int m = 12; m >= 1; --m) {
    const RecapPeriod month{RecapKind::month, QDate(year.first.year(), m, 1)};
    // A January without notes of its own is still listed when its first week holds a note from
    // late December.
    if (month.first < m_thisMonth.first && (countsOf(month).notes > 0 || !weeksOf(month).isEmpty()))
      months.append(month);
  }
  return months;
}

void RecapPeriodSchedule::addDayRows(QList<RecapScheduleRow> &out, const RecapPeriod &week, int depth) const {
  for (QDate day = std::min(week.last(), m_today); day >= week.first; day = day.addDays(-1)) {
    const auto tally = m_tallies.constFind(epochDay(day));
    if (tally == m_tallies.constEnd() || tally->notes.isEmpty()) continue;
    const RecapPeriod period{RecapKind::day, day};
    out.append(RecapDayRow{depth, period, stageOf(period), tally->notes});
  }
}

void RecapPeriodSchedule::addPeriodRows(QList<RecapScheduleRow> &out, const RecapPeriod &period, int depth,
                                        const QSet<RecapPeriod> &expanded) const {
  const bool open = expanded.contains(period);
  out.append(RecapPeriodRow{depth, period, countsOf(period), stageOf(period), open});
  // Periods inside a closed one stay hidden even when they are in the expanded set themselves.
  if (!open) return;
  if (period.kind == RecapKind::week) {
    addDayRows(out, period, depth + 1);
  } else if (period.kind == RecapKind::month) {
    for (const RecapPeriod &week : weeksOf(period)) addPeriodRows(out, week, depth + 1, expanded);
  } else if (period.kind == RecapKind::year) {
    for (const RecapPeriod &month : monthsOf(period)) addPeriodRows(out, month, depth + 1, expanded);
  }
}

void RecapPeriodSchedule::addGroup(QList<RecapScheduleRow> &out, const std::optional<RecapPeriod> &header,
                                   const QList<RecapPeriod> &periods, const QSet<RecapPeriod> &expanded) const {
  if (periods.isEmpty()) return;
  out.append(RecapHeaderRow{0, header, header ? std::optional(stageOf(*header)) : std::nullopt});
  for (const RecapPeriod &period : periods) addPeriodRows(out, period, 0, expanded);
}

QList<RecapScheduleRow> RecapPeriodSchedule::rows(const QSet<RecapPeriod> &expanded) const {
  QList<RecapScheduleRow> out;
  addDayRows(out, m_thisWeek, 0);
  const QList<RecapPeriod> weeks = weeksOf(m_thisMonth);
  // In January the year has no earlier month to list, so the weeks go straight under the year's
  // header.
  if (m_thisMonth.first == m_thisYear.first) {
    addGroup(out, m_thisYear, weeks, expanded);
  } else {
    addGroup(out, m_thisMonth, weeks, expanded);
    addGroup(out, m_thisYear, monthsOf(m_thisYear), expanded);
  }
  QList<int> years(m_years.begin(), m_years.end());
  std::sort(years.begin(), years.end(), std::greater<>());
  QList<RecapPeriod> earlier;
  for (int y : years) {
    const RecapPeriod year{RecapKind::year, QDate(y, 1, 1)};
    if (y < m_today.year() && (countsOf(year).notes > 0 || !monthsOf(year).isEmpty())) earlier.append(year);
  }
  addGroup(out, std::nullopt, earlier, expanded);
  return out;
}

QList<RecapPeriod> RecapPeriodSchedule::unfoldFor(const QString &noteId) const {
  // Asked once per note selected: the notes are searched rather than indexed on every build.
  const auto found = std::find_if(m_in.notes.cbegin(), m_in.notes.cend(),
                                  [&noteId](const Note &note) { return note->id == noteId; });
  if (found == m_in.notes.cend()) return {};
  const QDate day = m_noteDays[size_t(found - m_in.notes.cbegin())];
  if (!day.isValid() || day >= m_thisWeek.first) return {};
  const RecapPeriod week = periodOf(day, RecapKind::week);
  // Taking the month from the week's last day, and the year from that month, matches where the
  // rows put the week. The note's own day would unfold December for a note of 30 December 2025
  // that shows under January 2026.
  const RecapPeriod month = periodOf(week.last(), RecapKind::month);
  if (month == m_thisMonth) return {week};
  if (month.first.year() == m_today.year()) return {month, week};
  return {periodOf(month.first, RecapKind::year), month, week};
}

std::optional<RecapPeriod> recapRowPeriod(const RecapScheduleRow &row) {
  return std::visit([](const auto &r) -> std::optional<RecapPeriod> { return r.period; }, row);
}

int recapRowDepth(const RecapScheduleRow &row) {
  return std::visit([](const auto &r) { return r.depth; }, row);
}

std::optional<RecapState> recapRowState(const RecapScheduleRow &row) {
  return std::visit([](const auto &r) -> std::optional<RecapState> { return r.state; }, row);
}

void RecapExpansion::toggle(const RecapPeriod &period) {
  if (!m_periods.remove(period)) m_periods.insert(period);
  notifyChanged();
}

void RecapExpansion::unfoldFor(const RecapPeriodSchedule &schedule, const QString &noteId) {
  if (m_lastNoteId == noteId) return;
  // The id is stored even when nothing unfolds, and periods are only added here, so a repeated
  // call for the same note leaves a closed period closed.
  m_lastNoteId = noteId;
  for (const RecapPeriod &period : schedule.unfoldFor(noteId)) m_periods.insert(period);
}

}  // namespace tuvo
