#include "app/views/app_importer.h"

#include "core/log.h"

#include <QDir>
#include <QFileDialog>

namespace tuvo {

void AppImporter::pickAndRead(std::function<void(std::optional<HomeImportRead>)> done) {
  const QString file = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Import notes"), QDir::homePath(),
                                                    QStringLiteral("Tuvo Notes export (*.zip)"));
  if (file.isEmpty()) {
    done(std::nullopt);
    return;
  }
  logFailure(QStringLiteral("could not import: this build reads no export archives"));
  done(HomeImportRead{nullptr, ImportFault::unreadable});
}

void AppImporter::apply(const HomeImportPlan &, std::function<void(int written)> done) {
  done(0);
}

}  // namespace tuvo
