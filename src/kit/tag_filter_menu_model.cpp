/*
 * Holds the rules behind the tag filter menu: which rows it shows, which entries match a search,
 * and how a choice changes the filter. The functions keep no state; those that change a filter
 * take it by value and return the changed copy.
 */
#include "kit/tag_filter_menu_model.h"

namespace tuvo {

int tagFilterChoiceCount(const TagFilterSelection &filter) {
  return int(filter.tags.size()) + (filter.untagged ? 1 : 0);
}

bool tagFilterShowsMatchRow(const TagFilterSelection &filter) {
  return tagFilterChoiceCount(filter) >= 2;
}

bool tagFilterShowsSearch(qsizetype entryCount) {
  // Strictly more than the threshold: 8 entries show no search field, 9 do.
  return entryCount > kTagFilterSearchThreshold;
}

QList<TagFilterMenuEntry> tagFilterVisibleEntries(const QList<TagFilterMenuEntry> &entries, const QString &search) {
  const QString needle = search.trimmed().toLower();
  // A search of blanks alone filters nothing.
  if (needle.isEmpty()) return entries;
  QList<TagFilterMenuEntry> shown;
  for (const TagFilterMenuEntry &e : entries)
    if (e.name.toLower().contains(needle)) shown.append(e);
  return shown;
}

TagFilterSelection tagFilterToggled(TagFilterSelection filter, const QString &tagId) {
  // remove() returns false when the tag was not in the set, and only then is it added.
  if (!filter.tags.remove(tagId)) filter.tags.insert(tagId);
  return filter;
}

TagFilterSelection tagFilterUntaggedFlipped(TagFilterSelection filter) {
  filter.untagged = !filter.untagged;
  return filter;
}

TagFilterSelection tagFilterWithMatchAll(TagFilterSelection filter, bool matchAll) {
  filter.matchAll = matchAll;
  return filter;
}

std::optional<TagColour> tagColourNamed(const QString &name) {
  // The index becomes the colour, so the name table must keep the order of the TagColour values.
  // The comparison is case-sensitive.
  for (int i = 0; i < kTagColourCount; ++i)
    if (name == QStringView(kTagColourNames[std::size_t(i)])) return TagColour(i);
  return std::nullopt;
}

}  // namespace tuvo
