/*
 * Supplies the two callbacks that export and import all notes. Both capture this unit and look up
 * the voice services, the options and the lock when they run, not when they are made, so the unit
 * must outlive them. An export run before addPorts would pass a null lock.
 */
#include "app/wiring/archive_wiring.h"

#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/app_importer.h"
#include "core/time/scheduler.h"
#include "ui/home/views/import_dialog.h"

namespace tuvo {

ArchiveWiring::ArchiveWiring(AppContext &context) : m_context(context) {}

ArchiveWiring::~ArchiveWiring() = default;

void ArchiveWiring::addPorts(HomeBuild &home) {
  // The Hidden Notes lock's unit comes first and has put its lock in the ports.
  m_lock = home.ports.lock;
}

std::function<void(QWidget *)> ArchiveWiring::exportNotes() {
  return [this](QWidget *context) {
    AppContext &c = m_context;
    exportAllNotes(context, c.notes, c.voiceServices ? &c.voiceServices->blobs() : nullptr, c.scheduler.clock(),
                   c.options.chooseExportLocation, m_lock, ArchiveFilingStores{&c.folders, &c.tags});
  };
}

std::function<void(QWidget *)> ArchiveWiring::importNotes() {
  return [this](QWidget *context) {
    AppContext &c = m_context;
    HomeImporter *importer = c.options.importer;
    // An importer given in the options wins. Otherwise the first import makes one, and later
    // imports reuse it with the blob store it was given then.
    if (!importer) {
      if (!m_importer)
        m_importer = std::make_unique<AppImporter>(c.notes, c.voiceServices ? &c.voiceServices->blobs() : nullptr,
                                                   c.scheduler.clock(), c.options.chooseImportFile,
                                                   ArchiveFilingStores{&c.folders, &c.tags});
      importer = m_importer.get();
    }
    tuvo::importNotes(context, *importer);
  };
}

}  // namespace tuvo
