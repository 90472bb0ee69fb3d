/*
 * Restricts folders and files to their owner. ensurePrivateFolder() settles one folder by its
 * path; narrowTree() starts with that, opens the root and walks down through descriptors, with
 * narrowBelow() recursing and narrowOpened() changing modes. Below the root, permission bits are
 * only taken away, and only from entries of the effective user.
 */
#include "core/private_files.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuvo {

namespace {

// Reports a link as a link, so the S_ISDIR tests of the callers refuse it.
bool lstatOf(const QString &path, struct stat *info) {
  return ::lstat(QFile::encodeName(path).constData(), info) == 0;
}

// Changed through a descriptor of its own, so that a name swapped for a link between the look
// and the change is never followed.
bool narrowOpened(int fd, mode_t wanted) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  // 0755 against 0700 leaves 0055 and is changed; 0500 leaves nothing and stays as it is.
  if (info.st_uid != ::geteuid() || (info.st_mode & 0777 & ~wanted) == 0) return true;
  return ::fchmod(fd, info.st_mode & wanted) == 0;
}

bool narrowBelow(int folder, int depth) {
  // Deeper than any folder the app makes: a planted maze stops here.
  if (depth > 32) return false;
  // closedir() closes the descriptor it works on, so it gets a copy and the caller's stays open
  // for openat().
  const int copy = ::dup(folder);
  if (copy < 0) return false;
  DIR *entries = ::fdopendir(copy);
  if (!entries) {
    ::close(copy);
    return false;
  }
  bool ok = true;
  while (const dirent *entry = ::readdir(entries)) {
    const char *name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (info.st_uid != ::geteuid() || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) continue;
    const bool isFolder = S_ISDIR(info.st_mode);
    // O_NONBLOCK keeps the open from waiting should a FIFO have taken the file's place.
    const int fd = ::openat(folder, name,
                            (isFolder ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      ok = false;
      continue;
    }
    // The call stands before `&& ok`, so an earlier failure does not keep later entries from being
    // narrowed.
    ok = narrowOpened(fd, isFolder ? 0700 : 0600) && ok;
    if (isFolder) ok = narrowBelow(fd, depth + 1) && ok;
    ::close(fd);
  }
  ::closedir(entries);
  return ok;
}

}  // namespace

bool ensurePrivateFolder(const QString &path) {
  if (!QDir().mkpath(path)) return false;
  struct stat info {};
  if (!lstatOf(path, &info) || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  return (info.st_mode & 0777) == 0700 || ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

bool isPrivateFolder(const QString &path) {
  struct stat info {};
  return lstatOf(path, &info) && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool narrowTree(const QString &root) {
  if (!ensurePrivateFolder(root)) return false;
  const int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  const bool ok = narrowBelow(folder, 0);
  ::close(folder);
  return ok;
}

}  // namespace tuvo
