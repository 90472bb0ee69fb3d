#pragma once

#include <QByteArray>
#include <QString>

#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

namespace tuvo {

// What failed on disk, with the system's reason.
class StoreFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Makes a file's bytes while it is written, handing them to `put` a piece at a time, in order.
using FileBytesMaker = std::function<void(const std::function<void(QByteArrayView)> &put)>;

// One file of a batch of atomic writes.
struct AtomicFileWrite {
  QString path;
  QByteArray bytes;
  // When false, a link at `path` is replaced by the regular file instead of written through.
  bool followLinks = true;
  // When set, the bytes come from it instead, so that a large file is never held whole.
  FileBytesMaker make = {};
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
  // crash at any moment. A store writes only its own regular files: a link at `path` or at
  // the temporary name is replaced, never written through. Throws StoreFileError.
  virtual void writeAtomically(const QString &path, const QByteArray &bytes) = 0;
  // The same with the bytes made while they are written. This default makes them whole and
  // writes them as above. Throws StoreFileError, or what `make` throws.
  virtual void writeAtomicallyFrom(const QString &path, const FileBytesMaker &make);
  // Writes every file as writeAtomically does, each replaced in one step, but flushed
  // together. Gives one text per file: empty when written, else why not (that file keeps
  // its old bytes).
  [[nodiscard]] virtual QStringList writeAllAtomically(std::span<const AtomicFileWrite> files);
  // Renames `from` (whatever it is: file, folder or link) to `to` without replacing an
  // existing `to`. Throws StoreFileError.
  virtual void moveAside(const QString &from, const QString &to) = 0;
  // Keeps the bytes of `from` also under `to` (never replacing it) while `from` stays;
  // a later atomic write of `from` leaves `to` alone. Throws StoreFileError.
  virtual void keepCopy(const QString &from, const QString &to);
  // Whether `path` itself is a symbolic link. Throws StoreFileError.
  [[nodiscard]] virtual bool isLink(const QString &path);
};

class PosixStoreFiles final : public StoreFiles {
public:
  [[nodiscard]] std::optional<QByteArray> read(const QString &path) override;
  void writeAtomically(const QString &path, const QByteArray &bytes) override;
  void writeAtomicallyFrom(const QString &path, const FileBytesMaker &make) override;
  [[nodiscard]] QStringList writeAllAtomically(std::span<const AtomicFileWrite> files) override;
  void moveAside(const QString &from, const QString &to) override;
};

// Keeps `path` aside as "<path>.<what>-<UTC time>", numbered on a clash: moved, or copied
// while `path` stays. Gives the name kept. Throws StoreFileError.
QString keepAsideStamped(StoreFiles &files, const QString &path, const QString &what, bool move);

// The one atomic write: see StoreFiles::writeAtomically, but a linked file is written
// through to its target. For files that are not a store's own (recordings, copies saved
// elsewhere).
void writeFileAtomically(const QString &path, const QByteArray &bytes);
// The same for many files at once: every temporary file is written, then all are flushed
// together, then each is renamed over its file and each folder is synced once. A crash at
// any moment leaves each file with either its old or its new bytes. Gives one text per
// file: empty when written, else why not.
[[nodiscard]] QStringList writeFilesAtomically(std::span<const AtomicFileWrite> files);

}  // namespace tuvo
