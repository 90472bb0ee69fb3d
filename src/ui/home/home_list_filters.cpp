/*
 * Turns a date choice into a range of days and decides whether filters narrow the list and whether
 * a note's tags pass.
 */
#include "ui/home/home_list_filters.h"

namespace tuvo {

std::optional<std::pair<QDate, QDate>> whenRange(NotesWhen when, QDate today) {
  // Qt counts Monday as 1 and Sunday as 7; a Sunday week starts dayOfWeek % 7 days back.
  const QDate weekStart = today.addDays(-(today.dayOfWeek() % 7));
  switch (when) {
    case NotesWhen::anyTime: return std::nullopt;
    case NotesWhen::today: return std::pair{today, today.addDays(1)};
    case NotesWhen::thisWeek: return std::pair{weekStart, weekStart.addDays(7)};
    case NotesWhen::lastWeek: return std::pair{weekStart.addDays(-7), weekStart};
    case NotesWhen::thisMonth: {
      const QDate first(today.year(), today.month(), 1);
      return std::pair{first, first.addMonths(1)};
    }
  }
  return std::nullopt;
}

// All three kinds and no kind at all both count as no filter, so only one or two chosen kinds
// narrow the list.
bool mediaFilterActive(const QSet<NoteMedia> &media) { return !media.isEmpty() && media.size() < 3; }

bool tagFilterActive(const TagFilterSelection &tags) { return !tags.tags.isEmpty() || tags.untagged; }

bool filtersActive(NotesShow show, const ListFilters &filters) {
  return filters.when != NotesWhen::anyTime || show != NotesShow::all || mediaFilterActive(filters.media) ||
         tagFilterActive(filters.tags);
}

// With nothing chosen every note fails, tagged or not, so the answer has meaning only when
// tagFilterActive() is true.
bool tagFilterPasses(const TagFilterSelection &tags, const QStringList &noteTagIds) {
  // A note without tags is judged by untagged alone, even under matchAll.
  if (noteTagIds.isEmpty()) return tags.untagged;
  if (tags.tags.isEmpty()) return false;
  if (tags.matchAll) {
    for (const QString &id : tags.tags) {
      if (!noteTagIds.contains(id)) return false;
    }
    return true;
  }
  for (const QString &id : noteTagIds) {
    if (tags.tags.contains(id)) return true;
  }
  return false;
}

}  // namespace tuvo
