#pragma once

// A rarely used feature of the application built as a module of its own, so that the libraries it
// needs load with its first use instead of with every launch.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>

namespace tuvo {

// What a module's one exported function answers: its interface and that interface's version.
struct ModuleEntry {
  std::uint32_t version;
  const void *interface;
};
using ModuleEntryFunction = ModuleEntry (*)();

class LoadableModule {
public:
  // `fileName` is the module's file name alone; `entry` names its exported ModuleEntryFunction.
  // Folders are tried in order; one that is not absolute is passed over.
  LoadableModule(QString fileName, QByteArray entry, QStringList folders = applicationFolders());
  LoadableModule(const LoadableModule &) = delete;
  LoadableModule &operator=(const LoadableModule &) = delete;

  // The module's interface when its entry answers `version`, else null after one log line.
  // Opened once and kept for the life of the process, a failure as well. Thread-safe.
  [[nodiscard]] const void *open(std::uint32_t version);
  // `Interface::kModuleVersion` is the version the application was built with.
  template <typename Interface>
  [[nodiscard]] const Interface *open() {
    return static_cast<const Interface *>(open(Interface::kModuleVersion));
  }
  // Why the last open failed; empty when it did not.
  [[nodiscard]] QString failure() const;

  // Beside the executable, then the installation's library folder ("<bin>/../lib"), then, for a
  // program run from the build tree, the build's module folder. Never the working folder or a
  // folder named by the environment.
  [[nodiscard]] static QStringList applicationFolders();

private:
  QString m_fileName;
  QByteArray m_entry;
  QStringList m_folders;
  mutable std::mutex m_mutex;
  bool m_tried = false;
  const void *m_interface = nullptr;
  QString m_failure;
};

}  // namespace tuvo
