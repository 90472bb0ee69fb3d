#pragma once

#include <QString>

namespace tuvo {

// Why "manifest.json" could not be used.
enum class ManifestFault { unreadable, futureSchema };
// Why an archive could not be imported.
enum class ArchiveFault { noManifest, futureSchema, unreadable };
// How an export ended, in this order.
enum class ExportStatus { written, cancelled, failed };
// How an import treats notes that exist already.
enum class ImportMode { restore, copies };
// What an import does with one listed note.
enum class ImportOutcome { applied, missingFile, keptNewer, deletedSince, alreadyHere };

// "ManifestFault.unreadable" and so on: stored nowhere, printed in logs and tests.
[[nodiscard]] QString enumText(ManifestFault value);
[[nodiscard]] QString enumText(ArchiveFault value);
[[nodiscard]] QString enumText(ExportStatus value);
[[nodiscard]] QString enumText(ImportMode value);
[[nodiscard]] QString enumText(ImportOutcome value);

}  // namespace tuvo
