/*
 * Builds the import dialog's texts from counts, an export time and a fault, without keeping any
 * state.
 */
#include "ui/home/import_choice.h"

namespace tuvo {

QString importExportLine(std::optional<Instant> exportedAt, int count) {
  if (!exportedAt) return {};
  // The day is taken in local time, so an export made shortly before midnight UTC can show the
  // next date further east.
  const QString day = exportedAt->toDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
  return QStringLiteral("Exported %1 \u00B7 %2 notes").arg(day).arg(count);
}

QString importFaultText(ImportFault fault) {
  switch (fault) {
    case ImportFault::noManifest: return QStringLiteral("That zip is not a Tuvo Notes export.");
    case ImportFault::futureSchema: return QStringLiteral("That export was written by a newer version of Tuvo Notes.");
    // Leaves the switch for the general text below, which also covers a value outside the enum.
    case ImportFault::unreadable: break;
  }
  return QStringLiteral("Tuvo Notes could not read that file. It may be incomplete.");
}

QString importedText(int count) {
  if (count <= 0) return QStringLiteral("Everything in that export is already here");
  return QStringLiteral("Imported %1 %2").arg(count).arg(count == 1 ? QStringLiteral("note") : QStringLiteral("notes"));
}

QString importConfirmLabel(int count) {
  if (count <= 0) return QStringLiteral("Nothing to import");
  return QStringLiteral("Import %1 %2").arg(count).arg(count == 1 ? QStringLiteral("note") : QStringLiteral("notes"));
}

}  // namespace tuvo
