#pragma once

#include "model/note.h"
#include "kit/tag_filter_menu_model.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace tuvo {

enum class NotesShow { all, hidden, archive, trash };
enum class SidebarTab { mine, shared };
enum class PhoneTab { notes, folders, tuvoAi };
enum class NotesWhen { anyTime, today, thisWeek, lastWeek, thisMonth };

inline const QSet<NoteMedia> kAllNoteMedia{NoteMedia::image, NoteMedia::video, NoteMedia::voice};

// The notes list's own filters; the collection and the destination live beside them.
struct ListFilters {
  QSet<NoteMedia> media = kAllNoteMedia;
  TagFilterSelection tags;  // tag ids
  NotesWhen when = NotesWhen::anyTime;

  friend bool operator==(const ListFilters &, const ListFilters &) = default;
};

// The days [first, end) a "when" choice covers around today; weeks start on Sunday. None
// for anyTime.
[[nodiscard]] std::optional<std::pair<QDate, QDate>> whenRange(NotesWhen when, QDate today);

[[nodiscard]] bool mediaFilterActive(const QSet<NoteMedia> &media);
[[nodiscard]] bool tagFilterActive(const TagFilterSelection &tags);
// Whether the list shows anything other than every note of the collection all.
[[nodiscard]] bool filtersActive(NotesShow show, const ListFilters &filters);

// A note's tags against a tag filter whose chosen tags still exist.
[[nodiscard]] bool tagFilterPasses(const TagFilterSelection &tags, const QStringList &noteTagIds);

}  // namespace tuvo
