#include "store/store_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace tuvo {

namespace {

constexpr off_t kMaxFileBytes = off_t(1) << 30;

[[noreturn]] void fail(const char *what, const QString &path, int error) {
  throw StoreFileError(QStringLiteral("%1 %2: %3")
                           .arg(QString::fromLatin1(what), path, QString::fromLocal8Bit(std::strerror(error)))
                           .toStdString());
}

class Fd {
public:
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  [[nodiscard]] int get() const { return m_fd; }
  // Close errors on a written file mean lost data (NFS, quota): report them.
  int close() {
    const int r = ::close(m_fd);
    m_fd = -1;
    return r;
  }

private:
  int m_fd;
};

void writeAll(int fd, QByteArrayView bytes, const QString &path) {
  const char *data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("could not write", path, errno);
    }
    data += n;
    left -= n;
  }
}

// Follows symbolic links by hand, so that a link to a file that does not exist yet still
// leads to where the file will be.
QString resolveLinks(const QString &given) {
  QString path = QFileInfo(given).absoluteFilePath();
  for (int hops = 0; hops < 40; ++hops) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(native.constData(), target, sizeof target - 1);
    if (n <= 0) return path;
    const QString next = QFile::decodeName(QByteArray(target, n));
    path = QDir::cleanPath(QFileInfo(next).isAbsolute() ? next : QFileInfo(path).absolutePath() + u'/' + next);
  }
  throw StoreFileError((given + QStringLiteral(": too many levels of symbolic links")).toStdString());
}

}  // namespace

std::optional<QByteArray> PosixStoreFiles::read(const QString &path) {
  const QByteArray native = QFile::encodeName(path);
  // Non-blocking, so that a FIFO in the file's place cannot hang the start.
  Fd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("could not open", path, errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("could not stat", path, errno);
  if (!S_ISREG(st.st_mode)) throw StoreFileError((path + QStringLiteral(" is not a regular file")).toStdString());
  if (st.st_size > kMaxFileBytes) throw StoreFileError((path + QStringLiteral(" is too large")).toStdString());
  // Read in place: a byte past the size it had shows the file still growing, which reads on.
  QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
  qsizetype size = 0;
  for (;;) {
    if (size == bytes.size()) {
      if (size > kMaxFileBytes) throw StoreFileError((path + QStringLiteral(" is too large")).toStdString());
      bytes.resize(std::min<qsizetype>(size * 2, kMaxFileBytes + 1));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + size, size_t(bytes.size() - size));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("could not read", path, errno);
    }
    if (n == 0) break;
    size += n;
  }
  if (size > kMaxFileBytes) throw StoreFileError((path + QStringLiteral(" is too large")).toStdString());
  bytes.resize(size);
  return bytes;
}

void PosixStoreFiles::writeAtomically(const QString &path, const QByteArray &bytes) {
  const AtomicFileWrite one{path, bytes, false};
  const QStringList errors = writeFilesAtomically(std::span(&one, 1));
  if (!errors.first().isEmpty()) throw StoreFileError(errors.first().toStdString());
}

void PosixStoreFiles::writeAtomicallyFrom(const QString &path, const FileBytesMaker &make) {
  const AtomicFileWrite one{path, {}, false, make};
  const QStringList errors = writeFilesAtomically(std::span(&one, 1));
  if (!errors.first().isEmpty()) throw StoreFileError(errors.first().toStdString());
}

void StoreFiles::writeAtomicallyFrom(const QString &path, const FileBytesMaker &make) {
  QByteArray bytes;
  make([&bytes](QByteArrayView piece) { bytes += piece; });
  writeAtomically(path, bytes);
}

void writeFileAtomically(const QString &givenPath, const QByteArray &bytes) {
  const AtomicFileWrite one{givenPath, bytes};
  const QStringList errors = writeFilesAtomically(std::span(&one, 1));
  if (!errors.first().isEmpty()) throw StoreFileError(errors.first().toStdString());
}

QStringList writeFilesAtomically(std::span<const AtomicFileWrite> files) {
  // Below this many files each is synced on its own; from it on, one flush of the file
  // system costs less than a sync per file.
  constexpr std::size_t kFlushTogetherFrom = 16;
  const bool together = files.size() >= kFlushTogetherFrom;
  QStringList errors(qsizetype(files.size()));
  struct Staged {
    std::size_t index;
    QByteArray target;
    QByteArray tmp;
    int folder;
  };
  std::vector<Staged> staged;
  staged.reserve(files.size());
  // A partial temporary file would keep a full disk full: each goes unless renamed.
  struct RemoveTmps {
    std::vector<Staged> &staged;
    ~RemoveTmps() {
      for (const Staged &s : staged)
        if (!s.tmp.isEmpty()) ::unlink(s.tmp.constData());
    }
  } removeTmps{staged};
  struct Folder {
    QString path;
    std::unique_ptr<Fd> fd;
    bool renamedInto = false;
  };
  std::vector<Folder> folders;
  QHash<QString, int> folderIndex;

  for (std::size_t i = 0; i < files.size(); ++i) {
    QByteArray tmp;
    try {
      const bool follow = files[i].followLinks;
      const QString path = follow ? resolveLinks(files[i].path) : QFileInfo(files[i].path).absoluteFilePath();
      const QString folderPath = QFileInfo(path).absolutePath();
      int folder = folderIndex.value(folderPath, -1);
      if (folder < 0) {
        if (!QDir().mkpath(folderPath)) throw StoreFileError(("could not create " + folderPath).toStdString());
        // Opened before the writes, so that a flush reports their write-back errors.
        auto fd = std::make_unique<Fd>(::open(QFile::encodeName(folderPath).constData(),
                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd->get() < 0) fail("could not open", folderPath, errno);
        folder = int(folders.size());
        folders.push_back({folderPath, std::move(fd)});
        folderIndex.insert(folderPath, folder);
      }
      const QString tmpPath = path + QStringLiteral(".tmp");
      tmp = QFile::encodeName(tmpPath);
      // A leftover temporary name is replaced, never opened: it could be a link.
      if (!follow && ::unlink(tmp.constData()) != 0 && errno != ENOENT) {
        tmp.clear();
        fail("could not replace", tmpPath, errno);
      }
      const int flags = follow ? O_TRUNC : O_EXCL | O_NOFOLLOW;
      Fd fd(::open(tmp.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600));
      if (fd.get() < 0) {
        tmp.clear();
        fail("could not create", tmpPath, errno);
      }
      if (files[i].make)
        files[i].make([&](QByteArrayView piece) { writeAll(fd.get(), piece, tmpPath); });
      else
        writeAll(fd.get(), files[i].bytes, tmpPath);
      if (!together && ::fsync(fd.get()) != 0) fail("could not sync", tmpPath, errno);
      if (fd.close() != 0) fail("could not close", tmpPath, errno);
      staged.push_back({i, QFile::encodeName(path), std::exchange(tmp, {}), folder});
    } catch (const StoreFileError &error) {
      if (!tmp.isEmpty()) ::unlink(tmp.constData());
      errors[qsizetype(i)] = QString::fromUtf8(error.what());
    } catch (...) {
      // The bytes could not be made: the part written goes, the file keeps its old bytes.
      if (!tmp.isEmpty()) ::unlink(tmp.constData());
      throw;
    }
  }

  if (together) {
    // Every temporary file must be on disk before any rename makes it the file.
    for (const Folder &folder : folders) {
      if (::syncfs(folder.fd->get()) == 0) continue;
      const QString reason = QStringLiteral("could not sync %1: %2")
                                 .arg(folder.path, QString::fromLocal8Bit(std::strerror(errno)));
      for (const Staged &s : staged) errors[qsizetype(s.index)] = reason;
      return errors;  // the temporary files go; every file keeps its old bytes
    }
  }
  for (Staged &s : staged) {
    // rename(2) replaces the target in one step; QFile::rename would refuse an existing one.
    if (::rename(s.tmp.constData(), s.target.constData()) != 0) {
      errors[qsizetype(s.index)] = QStringLiteral("could not rename %1: %2")
                                       .arg(QFile::decodeName(s.tmp), QString::fromLocal8Bit(std::strerror(errno)));
      continue;
    }
    s.tmp.clear();
    folders[std::size_t(s.folder)].renamedInto = true;
  }
  for (const Folder &folder : folders) {
    if (!folder.renamedInto || ::fsync(folder.fd->get()) == 0) continue;
    const QString reason =
        QStringLiteral("could not sync %1: %2").arg(folder.path, QString::fromLocal8Bit(std::strerror(errno)));
    for (const Staged &s : staged)
      if (s.tmp.isEmpty() && &folders[std::size_t(s.folder)] == &folder) errors[qsizetype(s.index)] = reason;
  }
  return errors;
}

QStringList StoreFiles::writeAllAtomically(std::span<const AtomicFileWrite> files) {
  QStringList errors(qsizetype(files.size()));
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      writeAtomically(files[i].path, files[i].bytes);
    } catch (const std::exception &error) {
      errors[qsizetype(i)] = QString::fromUtf8(error.what());
    }
  }
  return errors;
}

QStringList PosixStoreFiles::writeAllAtomically(std::span<const AtomicFileWrite> files) {
  std::vector<AtomicFileWrite> own(files.begin(), files.end());
  for (AtomicFileWrite &file : own) file.followLinks = false;
  return writeFilesAtomically(own);
}

QString keepAsideStamped(StoreFiles &files, const QString &path, const QString &what, bool move) {
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int attempt = 1;; ++attempt) {
    QString aside = path + u'.' + what + u'-' + stamp;
    if (attempt > 1) aside += u'-' + QString::number(attempt);
    try {
      if (move) {
        files.moveAside(path, aside);
      } else {
        files.keepCopy(path, aside);
      }
      return aside;
    } catch (const StoreFileError &error) {
      // Only a name clash is worth another name.
      if (attempt == 20 || !QString::fromUtf8(error.what()).contains(QStringLiteral("exists"))) throw;
    }
  }
}

bool StoreFiles::isLink(const QString &path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) == 0) return S_ISLNK(st.st_mode);
  if (errno == ENOENT || errno == ENOTDIR) return false;
  fail("could not look at", path, errno);
}

void StoreFiles::keepCopy(const QString &from, const QString &to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  // A second name for the same bytes costs nothing; the atomic write replaces only the first.
  if (::link(source.constData(), target.constData()) == 0) return;
  if (errno == EEXIST) fail("could not keep", from, errno);
  Fd in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) fail("could not open", from, errno);
  Fd out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.get() < 0) fail("could not keep", from, errno);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::unlink(target.constData());
      fail("could not read", from, error);
    }
    if (n == 0) break;
    try {
      writeAll(out.get(), QByteArray::fromRawData(buffer, n), to);
    } catch (...) {
      ::unlink(target.constData());
      throw;
    }
  }
  if (::fsync(out.get()) != 0 || out.close() != 0) {
    const int error = errno;
    ::unlink(target.constData());
    fail("could not sync", to, error);
  }
}

void PosixStoreFiles::moveAside(const QString &from, const QString &to) {
  const QByteArray target = QFile::encodeName(to);
  // Never replaces an existing target, unlike rename(2); also moves a folder in the way.
  if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
    return;
  if (errno != EINVAL && errno != ENOSYS) fail("could not keep", from, errno);
  // A file system without that flag: link + unlink, for files only.
  if (::link(QFile::encodeName(from).constData(), target.constData()) != 0) fail("could not keep", from, errno);
  if (::unlink(QFile::encodeName(from).constData()) != 0) {
    const int error = errno;
    ::unlink(target.constData());
    fail("could not move", from, error);
  }
}

}  // namespace tuvo
