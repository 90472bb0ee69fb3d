/*
 * Counts consecutive writing days backwards over a set of day numbers and words the result; of()
 * passes the store's days and today's number to from().
 */
#include "model/writing_streak.h"

#include "model/note_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

WritingStreak WritingStreak::from(const std::set<qint64> &writingDays, qint64 today) {
  WritingStreak streak;
  streak.writtenToday = writingDays.contains(today);
  // A today without writing does not end the streak: counting then starts at yesterday, so {today
  // - 1, today - 2} gives 2.
  for (qint64 day = streak.writtenToday ? today : today - 1; writingDays.contains(day); --day) ++streak.days;
  return streak;
}

WritingStreak WritingStreak::of(const NoteStore &notes, Instant now) {
  return from(notes.writingDays(), dayNumberOf(now));
}

QString writingStreakText(const WritingStreak &streak) {
  const QString n = QString::number(streak.days);
  return streak.writtenToday ? n + u"-day writing streak"_s : u"Write today to keep your "_s + n + u"-day streak"_s;
}

}  // namespace tuvo
