#include "ui/home/import_choice.h"

namespace tuvo {

QString importExportLine(std::optional<Instant> exportedAt, int count) {
  if (!exportedAt) return {};
  const QString day = exportedAt->toDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
  return QStringLiteral("Exported %1 \u00B7 %2 notes").arg(day).arg(count);
}

QString importConfirmLabel(int count) {
  if (count <= 0) return QStringLiteral("Nothing to import");
  return QStringLiteral("Import %1 %2").arg(count).arg(count == 1 ? QStringLiteral("note") : QStringLiteral("notes"));
}

}  // namespace tuvo
