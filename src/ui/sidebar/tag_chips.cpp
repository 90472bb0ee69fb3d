/*
 * Looks up tag colours and edits the tags on a note. The edits share one path: read the note's
 * current tag ids in order, change that list, then hand the whole list back to the store, whose
 * answer becomes the result. The drop order is worked out apart from the store, on plain lists.
 */
#include "ui/sidebar/tag_chips.h"

#include "model/records/tag_store.h"

namespace tuvo {

namespace {

QStringList tagIdsOfNote(const TagStore &store, const QString &noteId) {
  QStringList ids;
  for (const Tag &t : store.tagsOf(noteId)) ids << t.id;
  return ids;
}

}  // namespace

std::optional<TagColour> tagColourByName(const QString &name) {
  for (int i = 0; i < kTagColourCount; ++i) {
    // The position in the name table becomes the enum value, so both must keep the same order.
    if (name == QStringView(kTagColourNames[size_t(i)])) return TagColour(i);
  }
  return std::nullopt;
}

bool tagChipAccepts(const QString &chipTagId, const QString &draggedTagId) {
  return !draggedTagId.isEmpty() && draggedTagId != chipTagId;
}

std::optional<QStringList> tagOrderAfterDrop(const QStringList &noteTagIds, const QString &ontoTagId,
                                             const QString &draggedTagId) {
  if (!tagChipAccepts(ontoTagId, draggedTagId)) return std::nullopt;
  // Taken before the dragged tag is removed: in [a, b, c], a dropped on c gives [b, c, a], and c
  // dropped on a gives [c, a, b]. A tag new to the note is inserted: x dropped on b in [a, b]
  // gives [a, x, b].
  const qsizetype at = noteTagIds.indexOf(ontoTagId);
  if (at < 0) return std::nullopt;
  QStringList ids = noteTagIds;
  ids.removeAll(draggedTagId);
  // The cap matters if the dragged id was listed more than once, since removing every copy can
  // leave the list shorter than the saved position.
  ids.insert(std::min(at, ids.size()), draggedTagId);
  return ids;
}

bool dropTagOnChip(TagStore &store, const QString &noteId, const QString &ontoTagId, const QString &draggedTagId) {
  const std::optional<QStringList> ids = tagOrderAfterDrop(tagIdsOfNote(store, noteId), ontoTagId, draggedTagId);
  return ids && store.setNoteTags(noteId, *ids);
}

bool addNoteTag(TagStore &store, const QString &noteId, const QString &tagId) {
  QStringList ids = tagIdsOfNote(store, noteId);
  // A tag already there keeps its place, and nothing is written.
  if (ids.contains(tagId)) return true;
  ids << tagId;
  return store.setNoteTags(noteId, ids);
}

bool removeNoteTag(TagStore &store, const QString &noteId, const QString &tagId) {
  QStringList ids = tagIdsOfNote(store, noteId);
  ids.removeAll(tagId);
  return store.setNoteTags(noteId, ids);
}

}  // namespace tuvo
