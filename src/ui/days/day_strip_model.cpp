/*
 * Works out which days the strip shows, which notes belong to them and how many chips fit a width.
 * The shown days are derived from today, the week offset and the visible count at each call, so
 * nothing needs refreshing after one of them changes. Counting and selecting both go through the
 * same note-to-day rule, which keeps the number under a chip in step with the notes it opens.
 */
#include "ui/days/day_strip_model.h"

#include "ui/days/day_labels.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

void DayStripModel::setInputs(Inputs inputs) {
  const std::optional<QDate> before = m_in.selectedDay;
  m_in = std::move(inputs);
  // Comparing with the previous selection keeps a rebuild with an unchanged day from undoing the
  // user's week steps. The new inputs must be stored first, because showDay measures from their
  // today.
  if (m_in.selectedDay && m_in.selectedDay != before) showDay(*m_in.selectedDay);
}

QList<QDate> DayStripModel::visibleDays(int count) const {
  QList<QDate> out;
  // Centres the row on today plus the offset: 7 days at offset 0 run from -3 to +3. An even count
  // has its extra day after the centre, so 4 run from -1 to +2.
  for (int j = 0; j < count; ++j) out.append(m_in.today.addDays(m_offset + j - (count - 1) / 2));
  return out;
}

QDate DayStripModel::dayOfNote(const Note &note) const {
  if (m_in.placedDayOf) {
    if (const auto placed = m_in.placedDayOf(note)) return *placed;
  }
  return m_in.dayOf ? m_in.dayOf(note->updatedAt) : note->updatedAt.toDateTime().date();
}

QHash<QDate, int> DayStripModel::noteCounts(const QList<QDate> &days) const {
  QHash<QDate, int> all;
  for (const Note &n : m_in.notes) ++all[dayOfNote(n)];
  QHash<QDate, int> out;
  // Days without notes get an explicit 0, so the result has an entry for each requested day.
  for (const QDate &d : days) out.insert(d, all.value(d, 0));
  return out;
}

QList<Note> DayStripModel::notesOf(QDate day) const {
  QList<Note> out;
  for (const Note &n : m_in.notes)
    if (dayOfNote(n) == day) out.append(n);
  std::stable_sort(out.begin(), out.end(), [](const Note &a, const Note &b) {
    // The id breaks ties, so notes created at the same instant keep one order whatever order they
    // arrive in.
    return a->createdAt != b->createdAt ? a->createdAt < b->createdAt : a->id < b->id;
  });
  return out;
}

void DayStripModel::selectDay(QDate day) const {
  if (m_in.onSelectDay) m_in.onSelectDay(day, notesOf(day));
}

void DayStripModel::showDay(QDate day) {
  if (visibleDays().contains(day)) return;
  const qint64 d = m_in.today.daysTo(day);
  m_offset = int(7 * (d / 7));  // C++ division truncates toward zero, as wanted
}

QString DayStripModel::compactButtonLabel() const {
  if (!m_in.selectedDay || *m_in.selectedDay == m_in.today) return QStringLiteral("Today");
  const auto [label, detail] = dayLabel(*m_in.selectedDay, m_in.today);
  // Yesterday is the case with a detail here, so the button shows its weekday and date instead of
  // "Yesterday".
  return detail.value_or(label);
}

QString DayStripModel::monthLabel(bool longNames) const {
  return monthRangeLabel(visibleDays(), m_in.today, longNames);
}

QDate DayStripModel::calendarMonth() const {
  QDate d = m_in.today;
  if (m_in.selectedDay)
    d = *m_in.selectedDay;
  else if (const auto days = visibleDays(); !days.isEmpty())
    d = days.last();
  return QDate(d.year(), d.month(), 1);
}

int chipCountForWidth(double width) {
  for (int n : {7, 5, 3, 1})
    if (70.0 * n + 50.0 <= width) return n;
  return 0;
}

int smallerChipCount(int count) {
  switch (count) {
    case 7: return 5;
    case 5: return 3;
    case 3: return 1;
    default: return 0;
  }
}

double stripWidthFor(const QList<double> &labelWidths) {
  double sum = 0;
  for (double w : labelWidths) sum += w + 20;
  // Each label gets 20 of padding, with 4 between chips and 44 for the rest: five labels of 90
  // need 550 + 16 + 44 = 610.
  return sum + double(std::max<qsizetype>(0, labelWidths.size() - 1)) * 4 + 44;
}

int fittingChipCount(double width, const std::function<QList<double>(int count)> &labelWidths) {
  // Labels are measured again for each count, since a different count shows different days. The
  // count falls at every step, so the loop ends at 0 at the latest.
  int n = chipCountForWidth(width);
  while (n > 0 && stripWidthFor(labelWidths(n)) > width) n = smallerChipCount(n);
  return n;
}

QString chipHint(bool isSelected, int noteCount) {
  if (isSelected) return QStringLiteral("Back to your tabs");
  if (noteCount <= 0) return QStringLiteral("Opens a page to write on it");
  if (noteCount == 1) return QStringLiteral("Opens its note");
  return QStringLiteral("Opens its notes as tabs");
}

QString dayChipKey(QDate day) {
  return QStringLiteral("day-strip-%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

}  // namespace tuvo
