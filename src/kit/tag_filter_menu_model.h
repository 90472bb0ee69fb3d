#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "core/tag_colour.h"

namespace tuvo {

// The filter the menu edits, as the notes overview hands it over; every choice gives a copy.
struct TagFilterSelection {
  QSet<QString> tags;
  bool untagged = false;  // notes without a tag pass
  bool matchAll = false;  // false: any chosen tag; true: all of them

  friend bool operator==(const TagFilterSelection &, const TagFilterSelection &) = default;
};

// One tag worth offering, with the number of notes of the open list that carry it.
struct TagFilterMenuEntry {
  QString tagId;
  QString name;
  int count = 0;
  std::optional<TagColour> colour;  // none for a colour name that is not one of the set
};

inline constexpr int kTagFilterSearchThreshold = 8;

// Chosen tags plus one for "No tag".
[[nodiscard]] int tagFilterChoiceCount(const TagFilterSelection &filter);
// "Match any / all" appears once two or more choices are made.
[[nodiscard]] bool tagFilterShowsMatchRow(const TagFilterSelection &filter);
[[nodiscard]] bool tagFilterShowsSearch(qsizetype entryCount);
// Entries whose lower-cased name contains the trimmed, lower-cased search text.
[[nodiscard]] QList<TagFilterMenuEntry> tagFilterVisibleEntries(const QList<TagFilterMenuEntry> &entries,
                                                               const QString &search);
[[nodiscard]] TagFilterSelection tagFilterToggled(TagFilterSelection filter, const QString &tagId);
[[nodiscard]] TagFilterSelection tagFilterUntaggedFlipped(TagFilterSelection filter);
[[nodiscard]] TagFilterSelection tagFilterWithMatchAll(TagFilterSelection filter, bool matchAll);
// The colour register's value name as a colour; none for anything else.
[[nodiscard]] std::optional<TagColour> tagColourNamed(const QString &name);

}  // namespace tuvo
