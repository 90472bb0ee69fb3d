#include "platform/loadable_module.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tuvo {

// Written by the build: its own folder and the folder it puts the modules in.
extern const char *const kBuildTreeFolder;
extern const char *const kBuildModuleFolder;

namespace {

QString executableFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

}  // namespace

LoadableModule::LoadableModule(QString fileName, QByteArray entry, QStringList folders)
    : m_fileName(std::move(fileName)), m_entry(std::move(entry)), m_folders(std::move(folders)) {}

QStringList LoadableModule::applicationFolders() {
  const QString own = executableFolder();
  QStringList folders{own, QDir::cleanPath(own + QStringLiteral("/../lib"))};
  // A test or benchmark program in the build tree finds the modules the build made; an
  // installed program never looks there.
  const QString tree = QFileInfo(QString::fromUtf8(kBuildTreeFolder)).canonicalFilePath();
  const QString here = QFileInfo(own).canonicalFilePath();
  if (!tree.isEmpty() && here.startsWith(tree + u'/')) folders.append(QString::fromUtf8(kBuildModuleFolder));
  return folders;
}

const void *LoadableModule::open(std::uint32_t version) {
  std::lock_guard lock(m_mutex);
  if (m_tried) return m_interface;
  m_tried = true;
  void *handle = nullptr;
  QString path;
  // A name with a folder in it could reach outside the folders.
  const bool bare = !m_fileName.isEmpty() && !m_fileName.contains(u'/');
  for (const QString &folder : bare ? m_folders : QStringList()) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) continue;
    const QString candidate = QDir(folder).filePath(m_fileName);
    if (!QFileInfo(candidate).isFile()) continue;
    // Never closed: its code and Qt's registrations stay in use until the process ends.
    handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
      path = candidate;
      break;
    }
    const char *why = dlerror();
    m_failure = why ? QString::fromLocal8Bit(why) : candidate + QStringLiteral(" cannot be opened");
  }
  if (!bare) {
    m_failure = QStringLiteral("\"%1\" is not a file name").arg(m_fileName);
  } else if (!handle) {
    if (m_failure.isEmpty()) m_failure = QStringLiteral("not found in ") + m_folders.join(QStringLiteral(", "));
  } else if (auto entry = reinterpret_cast<ModuleEntryFunction>(dlsym(handle, m_entry.constData())); !entry) {
    m_failure = QStringLiteral("%1 has no %2").arg(path, QString::fromLatin1(m_entry));
  } else if (const ModuleEntry answer = entry(); answer.version != version || !answer.interface) {
    m_failure = QStringLiteral("%1 is version %2, not %3").arg(path).arg(answer.version).arg(version);
  } else {
    m_interface = answer.interface;
    m_failure.clear();
    return m_interface;
  }
  logFailure(QStringLiteral("could not open the module %1: ").arg(m_fileName), m_failure);
  return nullptr;
}

QString LoadableModule::failure() const {
  std::lock_guard lock(m_mutex);
  return m_failure;
}

}  // namespace tuvo
