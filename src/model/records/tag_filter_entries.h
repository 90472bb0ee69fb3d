#pragma once

#include "model/records/tag.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tuvo {

class NoteStore;
class TagStore;

// A tag the filter menu offers, with the number of notes of the open list that carry it.
struct TagFilterEntry {
  int count = 0;
  Tag tag;
};

// The tags the filter menu offers, in the order of TagStore::tags(): every tag no note
// uses, and every tag a present note uses, each counted over the notes of the open list.
// `shown`: the notes the open list shows before the tag filter; `present`: those plus
// every note that is not hidden or trashed.
[[nodiscard]] QList<TagFilterEntry> tagFilterEntries(const TagStore &tags, const QSet<QString> &shown,
                                                     const QSet<QString> &present);
// As above, with the present notes taken from the note store.
[[nodiscard]] QList<TagFilterEntry> tagFilterEntries(const TagStore &tags, const NoteStore &notes,
                                                     const QSet<QString> &shown);

}  // namespace tuvo
