#pragma once

// The notes archive: one markdown file per note under "notes/", the attachments' bytes
// under "images/" and "attachments/", and "manifest.json" first. Built as a layout first
// (small: texts and the blob files to copy), then streamed into the zip so that the
// attachments never sit in memory.
#include "formats/archive/export_manifest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QIODevice;

namespace tuvo {

class Attachment;
class Note;

// One zip entry: text bytes, or the stored blob file to copy.
struct ArchiveEntry {
  QString path;
  QByteArray data;
  QString blobFile;  // set for attachments
};

struct ArchiveLayout {
  ExportManifest manifest;
  QList<ArchiveEntry> entries;  // "manifest.json" first, then note by note
  Instant moment;
};

// The person's folders and tags, and where each note is filed.
struct ArchiveFiling {
  QList<ManifestFolder> folders;  // parents first
  QList<ManifestTag> tags;
  QHash<QString, QString> noteFolders;  // note id -> folder id
  QHash<QString, QStringList> noteTags;  // note id -> tag ids in the note's order
};

// `blobFiles`: the stored file of every attachment hash whose bytes can be read.
[[nodiscard]] ArchiveLayout layoutNotesArchive(const QString &appVersion, Instant moment,
                                               const QHash<QString, QString> &blobFiles, const QList<Note> &notes,
                                               const std::optional<ArchiveFiling> &filing = std::nullopt);
// The zip into an open device; throws std::runtime_error when a blob cannot be read or the
// zip cannot be written.
void writeNotesArchive(const ArchiveLayout &layout, QIODevice &out);
// Into "<path>.part", flushed to disk, then renamed over `path`: a failure keeps what was
// there and leaves no ".part". The error text, or none.
[[nodiscard]] std::optional<QString> writeNotesArchiveFile(const ArchiveLayout &layout, const QString &path);

// The note's file name with ".md"; records the name as used.
[[nodiscard]] QString exportFileName(const QString &title, const QString &noteId, QSet<QString> &used);
// The cleaned stem of a title: at most 64 characters, may be empty.
[[nodiscard]] QString fileNameStem(const QString &title);
[[nodiscard]] QString extensionForMime(QStringView mime);
// A dot and the lower-case extension when it is 1 to 33 letters or digits, else empty.
[[nodiscard]] QString extensionOf(QStringView name);
// "VeveRized-export-2026-03-05.zip", the local date of the moment.
[[nodiscard]] QString exportArchiveName(Instant moment);
[[nodiscard]] QString noteMarkdown(const QString &body, const QList<FormatSpan> &formats);
// Every U+FFFC in order takes the next entry; an absent one writes nothing.
[[nodiscard]] QString linkAttachments(const QString &markdown, const QList<std::optional<ManifestAttachment>> &entries);
// "1:05", "75:00".
[[nodiscard]] QString durationLabel(std::optional<qint64> durationMs);

}  // namespace tuvo
