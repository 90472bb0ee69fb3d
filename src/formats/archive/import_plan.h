#pragma once

// What an import would do with each note an archive lists, worked out against this
// device's notes before anything is written.
#include "formats/archive/archive_reader.h"
#include "model/note.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

namespace tuvo {

struct ImportItem {
  ImportOutcome outcome = ImportOutcome::applied;
  std::optional<Note> note;  // none for missingFile
  bool bodyEdited = false;   // the markdown no longer matches its bodyHash
  QStringList files;         // the archive entries the note's attachments come from
  // The note's filing by the archive's folder and tag ids.
  std::optional<QString> folder;
  QStringList tags;
};

struct ImportPlan {
  ImportMode mode = ImportMode::restore;
  QList<ImportItem> items;  // one per manifest note, in manifest order
  QStringList notices;
  // The archive's folders and tags; none when it was written without them.
  std::optional<QList<ManifestFolder>> folders;
  std::optional<QList<ManifestTag>> tags;

  [[nodiscard]] int appliedCount() const;
  [[nodiscard]] bool isEmpty() const { return appliedCount() == 0; }
  [[nodiscard]] int editedCount() const;
  [[nodiscard]] int countOf(ImportOutcome outcome) const;
  // The notes of the applied items, in order.
  [[nodiscard]] QList<Note> appliedNotes() const;
  // The archive entries the applied items use, each once.
  [[nodiscard]] QStringList appliedFiles() const;
};

// A note rebuilt from its markdown and manifest entry.
struct ArchivedNote {
  bool bodyEdited = false;
  Note note;
  QStringList files;
  int rehashed = 0;  // attachments whose manifest hash was not that of their bytes
};

[[nodiscard]] ImportPlan planImport(const ImportArchive &archive, const QList<Note> &existing, ImportMode mode,
                                    Instant now, const QList<NoteTombstone> &tombstones);
[[nodiscard]] QStringList describeImportPlan(const ImportPlan &plan);
// None when the note's markdown file is missing.
[[nodiscard]] std::optional<ArchivedNote> noteFromArchive(const ManifestNote &entry, const ImportArchive &archive);
// The text with each recognised link replaced by U+FFFC, and the linked paths in order.
[[nodiscard]] std::pair<QString, QStringList> extractAttachmentLinks(const QString &markdown);

}  // namespace tuvo
