#pragma once

#include <QByteArray>
#include <QString>

#include <QList>
#include <QStringList>

#include <optional>
#include <span>
#include <stdexcept>

namespace tuvo {

// What failed on disk, with the system's reason.
class StoreFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One file of a batch of atomic writes.
struct AtomicFileWrite {
  QString path;
  QByteArray bytes;
};

// The file operations of a JsonFileStore, behind a seam so that tests can make the disk
// fail on demand (tests run as root, where a read-only folder does not refuse writes).
// Called from worker threads as well as the interface thread: implementations keep no
// unguarded state.
class StoreFiles {
public:
  virtual ~StoreFiles() = default;

  // The whole file, or nothing when it does not exist. Throws StoreFileError.
  [[nodiscard]] virtual std::optional<QByteArray> read(const QString &path) = 0;
  // Creates missing parent folders, writes "<path>.tmp", syncs it, renames it over `path`
  // and syncs the folder, so that `path` holds either the old or the new bytes after a
  // crash at any moment. Throws StoreFileError.
  virtual void writeAtomically(const QString &path, const QByteArray &bytes) = 0;
  // Writes every file as writeAtomically does, each replaced in one step, but flushed
  // together. Gives one text per file: empty when written, else why not (that file keeps
  // its old bytes).
  [[nodiscard]] virtual QStringList writeAllAtomically(std::span<const AtomicFileWrite> files);
  // Renames `from` to `to` without replacing an existing `to`. Throws StoreFileError.
  virtual void moveAside(const QString &from, const QString &to) = 0;
  // Keeps the bytes of `from` also under `to` (never replacing it) while `from` stays;
  // a later atomic write of `from` leaves `to` alone. Throws StoreFileError.
  virtual void keepCopy(const QString &from, const QString &to);
  // The file a write of `path` reaches: symbolic links followed, so that a linked file
  // is written through rather than replaced by a regular file.
  [[nodiscard]] virtual QString resolve(const QString &path);
};

class PosixStoreFiles final : public StoreFiles {
public:
  [[nodiscard]] std::optional<QByteArray> read(const QString &path) override;
  void writeAtomically(const QString &path, const QByteArray &bytes) override;
  [[nodiscard]] QStringList writeAllAtomically(std::span<const AtomicFileWrite> files) override;
  void moveAside(const QString &from, const QString &to) override;
};

// The one atomic write: see StoreFiles::writeAtomically. Also for files that are not a
// store's own (recordings, copies saved elsewhere).
void writeFileAtomically(const QString &path, const QByteArray &bytes);
// The same for many files at once: every temporary file is written, then all are flushed
// together, then each is renamed over its file and each folder is synced once. A crash at
// any moment leaves each file with either its old or its new bytes. Gives one text per
// file: empty when written, else why not.
[[nodiscard]] QStringList writeFilesAtomically(std::span<const AtomicFileWrite> files);

}  // namespace tuvo
