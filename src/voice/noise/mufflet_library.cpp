/*
 * Opens libmufflet from a list of candidates and binds its two exports on demand. Both getters
 * take the mutex and go through one lookup, which opens the library the first time it is needed.
 * Handle and pointers are stored only on success, so a failure can be retried. The handle is not
 * closed again, which keeps the returned pointers usable after the lock is released.
 */
#include "voice/noise/mufflet_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tuvo {

MuffletLibrary::MuffletLibrary(QStringList candidates) : m_candidates(std::move(candidates)) {}

MuffletLibrary &MuffletLibrary::shared() {
  static MuffletLibrary library([] {
    QStringList candidates;
    // The application folder is known only once a QCoreApplication exists. The list is built on
    // the first call, so that call decides it for good.
    if (QCoreApplication::instance()) {
      const QString own = QDir(QCoreApplication::applicationDirPath() + u"/../lib"_qs).absolutePath();
      candidates.append(own + u"/libmufflet.so"_qs);
    }
    candidates.append(u"libmufflet.so"_qs);
    return candidates;
  }());
  return library;
}

// The caller must hold m_mutex, since m_handle is read and written here without a lock.
void *MuffletLibrary::symbol(const char *name) {
  if (!m_handle) {
    QString tried;
    for (const QString &candidate : std::as_const(m_candidates)) {
      // A bare name must not reach a relative path: only the loader's own folders.
      if (candidate.contains(u'/') && !QFileInfo(candidate).isAbsolute()) continue;
      m_handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
      if (m_handle) break;
      // Overwritten by each failed candidate: the error names the last reason.
      if (const char *why = dlerror()) tried = QString::fromLocal8Bit(why);
    }
    if (!m_handle) throw MuffletLookupError("libmufflet is not available: " + tried.toStdString());
  }
  dlerror();
  void *address = dlsym(m_handle, name);
  if (!address) throw MuffletLookupError(std::string("libmufflet has no ") + name);
  return address;
}

MuffletLibrary::AbiFunction MuffletLibrary::abi() {
  std::lock_guard lock(m_mutex);
  if (!m_abi) m_abi = reinterpret_cast<AbiFunction>(symbol("tm_abi"));
  return m_abi;
}

MuffletLibrary::CleanFunction MuffletLibrary::clean() {
  std::lock_guard lock(m_mutex);
  if (!m_clean) m_clean = reinterpret_cast<CleanFunction>(symbol("tm_clean"));
  return m_clean;
}

bool isNoiseRemoverAvailable(MuffletLibrary &library) {
  MuffletLibrary::AbiFunction abi = nullptr;
  try {
    abi = library.abi();
  } catch (const MuffletLookupError &) {
    return false;
  }
  return abi() == 1;
}

}  // namespace tuvo
