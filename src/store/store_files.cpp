#include "store/store_files.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cerrno>
#include <cstring>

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

void writeAll(int fd, const QByteArray &bytes, const QString &path) {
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
  Fd fd(::open(native.constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("could not open", path, errno);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("could not stat", path, errno);
  if (!S_ISREG(st.st_mode)) throw StoreFileError((path + QStringLiteral(" is not a regular file")).toStdString());
  if (st.st_size > kMaxFileBytes) throw StoreFileError((path + QStringLiteral(" is too large")).toStdString());
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("could not read", path, errno);
    }
    if (n == 0) break;
    if (bytes.size() + n > kMaxFileBytes) throw StoreFileError((path + QStringLiteral(" is too large")).toStdString());
    bytes.append(buffer, n);
  }
  return bytes;
}

void PosixStoreFiles::writeAtomically(const QString &path, const QByteArray &bytes) {
  writeFileAtomically(path, bytes);
}

void writeFileAtomically(const QString &givenPath, const QByteArray &bytes) {
  const QString path = resolveLinks(givenPath);
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) throw StoreFileError(("could not create " + folder).toStdString());
  const QString tmpPath = path + QStringLiteral(".tmp");
  const QByteArray tmp = QFile::encodeName(tmpPath);
  // A partial temporary file would keep a full disk full: it goes whatever failed.
  struct RemoveTmp {
    const QByteArray &name;
    bool armed = true;
    ~RemoveTmp() {
      if (armed) ::unlink(name.constData());
    }
  } removeTmp{tmp, true};
  {
    Fd fd(::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) fail("could not create", tmpPath, errno);
    writeAll(fd.get(), bytes, tmpPath);
    if (::fsync(fd.get()) != 0) fail("could not sync", tmpPath, errno);
    if (fd.close() != 0) fail("could not close", tmpPath, errno);
  }
  // rename(2) replaces the target in one step; QFile::rename would refuse an existing one.
  if (::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0) fail("could not rename", tmpPath, errno);
  removeTmp.armed = false;
  Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0) fail("could not sync", folder, errno);
}

QString StoreFiles::resolve(const QString &path) { return resolveLinks(path); }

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
  // link + unlink never replaces an existing target, unlike rename(2).
  if (::link(QFile::encodeName(from).constData(), target.constData()) != 0) fail("could not keep", from, errno);
  if (::unlink(QFile::encodeName(from).constData()) != 0) {
    const int error = errno;
    ::unlink(target.constData());
    fail("could not move", from, error);
  }
}

}  // namespace tuvo
