#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <functional>
#include <memory>

class QWidget;

namespace tuvo {

class AppImporter;
class HomeLock;

// Export and import of all notes from Settings › Notes: the archive's choosers, the blob
// store, and the Hidden Notes lock that guards an export holding hidden notes.
class ArchiveWiring final : public WiringUnit {
public:
  explicit ArchiveWiring(AppContext &context);
  ~ArchiveWiring() override;

  void addPorts(HomeBuild &home) override;

  // What the settings page's Backup rows run, over the page.
  [[nodiscard]] std::function<void(QWidget *context)> exportNotes();
  [[nodiscard]] std::function<void(QWidget *context)> importNotes();

private:
  AppContext &m_context;
  HomeLock *m_lock = nullptr;
  std::unique_ptr<AppImporter> m_importer;
};

}  // namespace tuvo
