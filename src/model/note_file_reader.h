#pragma once

#include "core/json/json_value.h"
#include "model/note.h"

#include <QList>
#include <QStringList>

namespace tuvo {

// The notes and tombstones of the settings file, read so that nothing is lost without a
// trace: a note whose id is missing, not a text, empty or taken keeps its text under a
// fresh id, a time that cannot be held is left out rather than the note, and every item
// or field that reading drops or changes is told in `changes`. The caller keeps the file
// as it was aside whenever `changes` is not empty.
struct NoteFileRead {
  QList<Note> notes;  // in file order
  QList<NoteTombstone> tombstones;
  QStringList changes;
};

// The "notes.v2" object ({"notes": [...], "tombstones": [...]}) or the older "notes.v1"
// list of notes.
enum class NoteFileForm { object, list };
[[nodiscard]] NoteFileRead readNoteFile(const json::Value &value, NoteFileForm form = NoteFileForm::object);

// Whether writing `written` back keeps everything `read` said: every key of an object is
// kept with an equal value (in any order), lists element by element. A key written
// without a value it held (null, an empty list or object) counts as kept.
[[nodiscard]] bool keepsEverything(const json::Value &read, const json::Value &written);

}  // namespace tuvo
