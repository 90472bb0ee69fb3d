#pragma once

#include "core/time/instant.h"

#include <QString>

#include <set>

namespace tuvo {

class NoteStore;

// The consecutive days with writing up to today (or up to yesterday while today has none yet).
struct WritingStreak {
  int days = 0;
  bool writtenToday = false;

  // `writingDays` and `today` are local day numbers (dayNumberOf).
  [[nodiscard]] static WritingStreak from(const std::set<qint64> &writingDays, qint64 today);
  [[nodiscard]] static WritingStreak of(const NoteStore &notes, Instant now);
  friend bool operator==(const WritingStreak &, const WritingStreak &) = default;
};

[[nodiscard]] QString writingStreakText(const WritingStreak &streak);

}  // namespace tuvo
