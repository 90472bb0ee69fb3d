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

#include "ai/connector/connector_tools.h"
#include "calc/notes/calculator.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "store/json_file_store.h"

#include <memory>

namespace tuvo {

// The stores of one settings file, loaded, and the connector's tools over them.
struct ConnectorStores {
  ConnectorStores(JsonFileStore &file, const Clock &clock,
                  std::function<bool(const Note &)> isSharedWithMe = {});

  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<TagStore> tags;
  std::unique_ptr<FolderStore> folders;
  std::shared_ptr<Calculator> calculator;  // may be swapped: the tools ask for it at each use
  std::unique_ptr<ConnectorActions> actions;
  std::unique_ptr<ConnectorTools> tools;
};

}  // namespace tuvo
