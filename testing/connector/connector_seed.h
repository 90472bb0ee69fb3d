#pragma once

// A person's notes that walk every read path of the connector's tools: pinned, archived,
// Hidden and trashed notes, notes in the person's own space and in someone else's, a drawing,
// pictures and a file, a two-speaker voice note, calculations, duplicate task lines, tags (one
// only on Hidden notes), nested folders, and "Bound check" with a 120,000-character line.
#include "model/note.h"

#include <QString>

namespace tuvo {

class FolderStore;
class NoteStore;
class TagStore;

struct ConnectorSeed {
  QString ownSpace;     // a space the person owns
  QString othersSpace;  // a space someone shared with them
  QString pinned, archived, hidden, trashed, ownShared, othersShared;
  QString drawing, media, voice, calculations, tasks, bound, filedDeep;
  QString voiceId;
};

// Adds the notes, tags and folders to the stores (loaded and empty), at times counted back from `now`.
ConnectorSeed seedConnectorStores(NoteStore &notes, TagStore &tags, FolderStore &folders, Instant now);

// A note record as sync or an import would bring it.
[[nodiscard]] Note seedNote(const QString &id, const QString &body, Instant updatedAt);

}  // namespace tuvo
