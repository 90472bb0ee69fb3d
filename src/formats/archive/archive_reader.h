#pragma once

// Reading a notes archive that came from outside. Only the manifest and the markdown stay
// in memory; attachments are hashed while they inflate and copied out later, one by one,
// only when an applied note uses them. Every size is counted while inflating (the zip's
// own headers are not believed), and any breach makes the archive unreadable.
#include "formats/archive/export_manifest.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace tuvo {

struct ArchiveLimits {
  qint64 archiveBytes = qint64(64) << 30;
  int entries = 100'000;
  qint64 textBytes = qint64(16) << 20;      // "manifest.json" and each markdown file
  qint64 keptTextBytes = qint64(256) << 20;  // all of them together
  qint64 fileBytes = qint64(2) << 30;       // each attachment
  qint64 totalBytes = qint64(64) << 30;     // everything inflated
  // Inflated bytes beyond this many times the archive's size (past `ratioFloor`) are a bomb.
  qint64 ratio = 200;
  qint64 ratioFloor = qint64(64) << 20;
};

// An attachment entry as read: its inflated size and the SHA-256 of its bytes.
struct ArchiveFile {
  qint64 size = 0;
  QString sha256;
};

struct ImportArchive {
  std::optional<ExportManifest> manifest;  // none when the archive cannot be imported
  QHash<QString, QString> notes;           // "notes/…" -> text
  QHash<QString, ArchiveFile> files;       // "images/…", "attachments/…"
  QStringList notices;                     // what was skipped, in the order found
  std::optional<ArchiveFault> fault;
  std::optional<qint64> schema;  // with futureSchema
};

// The device must be open for reading and seekable. Never throws for bad content.
[[nodiscard]] ImportArchive readImportArchive(QIODevice &device, Instant now, const ArchiveLimits &limits = {});
[[nodiscard]] ImportArchive readImportArchive(const QByteArray &bytes, Instant now, const ArchiveLimits &limits = {});

// Copies one attachment entry into `target`, checking its size and hash against what the
// reading found; false (and `target` removed) on any difference or failure.
[[nodiscard]] bool copyArchiveFile(const QString &archivePath, const QString &entryPath, const ArchiveFile &expected,
                                   const QString &target, const ArchiveLimits &limits = {});

}  // namespace tuvo
