/*
 * Lets a note without a space through before `sharing` is looked at, so that pointer may be null.
 */
#include "model/note_editability.h"

#include "model/note.h"

namespace tuvo {

bool mayEditNote(const Note &note, const NoteEditability *sharing) {
  if (!note->spaceId) return true;
  return sharing && sharing->canEditNote(note);
}

}  // namespace tuvo
