/*
 * Builds the filter menu's tag list in two passes: one over the undeleted note tag sets, noting
 * which tags are used at all, used by present notes and how often by shown ones, then one over the
 * live tags in display order. The note store overload just gathers the present notes first.
 */
#include "model/records/tag_filter_entries.h"

#include "model/note_store.h"
#include "model/records/tag_store.h"

#include <QHash>

namespace tuvo {

QList<TagFilterEntry> tagFilterEntries(const TagStore &tags, const QSet<QString> &shown,
                                           const QSet<QString> &present) {
  QSet<QString> used, usedByPresent;
  QHash<QString, int> counts;
  for (const auto &e : tags.noteTagSets().entries()) {
    if (e.deleted) continue;
    const bool isPresent = present.contains(e.key) || shown.contains(e.key);
    const bool isShown = shown.contains(e.key);
    for (const Tag &tag : tags.tagsOf(e.key)) {
      used.insert(tag.id);
      if (isPresent) usedByPresent.insert(tag.id);
      if (isShown) ++counts[tag.id];
    }
  }
  QList<TagFilterEntry> out;
  for (const Tag &tag : tags.tags()) {
    // A tag used solely by notes outside both sets is skipped; one on no note stays with count 0.
    if (used.contains(tag.id) && !usedByPresent.contains(tag.id)) continue;
    out.append({counts.value(tag.id), tag});
  }
  return out;
}

QList<TagFilterEntry> tagFilterEntries(const TagStore &tags, const NoteStore &notes, const QSet<QString> &shown) {
  QSet<QString> present = shown;
  for (const Note &n : notes.live()) present.insert(n->id);
  for (const Note &n : notes.archived()) present.insert(n->id);
  return tagFilterEntries(tags, shown, present);
}

}  // namespace tuvo
