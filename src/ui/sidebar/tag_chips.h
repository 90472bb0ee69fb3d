#pragma once

#include "core/tag_colour.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

class TagStore;

// The colour stored on a tag by its value name; exact, case counts. Other names: no colour.
[[nodiscard]] std::optional<TagColour> tagColourByName(const QString &name);

// A note's tag as list views draw it.
struct NoteTagView {
  std::optional<TagColour> colour;
  QString name;
};

// A chip's name is cut beyond this width, and then carries a tooltip with the whole name.
inline constexpr double kTagChipNameWidth = 120;

// Whether a chip takes a dragged tag: any tag but its own.
[[nodiscard]] bool tagChipAccepts(const QString &chipTagId, const QString &draggedTagId);
// The note's tag order after dropping a tag on the chip of another: the dragged tag takes
// that chip's place. None when the chip refuses it.
[[nodiscard]] std::optional<QStringList> tagOrderAfterDrop(const QStringList &noteTagIds, const QString &ontoTagId,
                                                          const QString &draggedTagId);
// Writes a drop through the store, which refuses more than 20 tags on a note.
bool dropTagOnChip(TagStore &store, const QString &noteId, const QString &ontoTagId, const QString &draggedTagId);

// Adds one tag at the end of a note's tags; true when the note carries it afterwards.
bool addNoteTag(TagStore &store, const QString &noteId, const QString &tagId);
// Removes one tag, keeping the order of the others.
bool removeNoteTag(TagStore &store, const QString &noteId, const QString &tagId);

}  // namespace tuvo
