#pragma once

#include "core/time/instant.h"
#include "formats/archive/archive_enums.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

// A plan for one mode as the import dialog shows it. The plan itself travels with it
// untouched, for whoever applies it.
struct HomeImportPlan {
  ImportMode mode = ImportMode::restore;
  int importCount = 0;  // notes that will be written
  QStringList summaryLines;
  QStringList warnings;  // the archive reader's, shown as they are
  std::shared_ptr<const void> plan = {};
};

// A read archive with the device's notes: what the dialog asks of the import.
class HomeImportSource {
public:
  virtual ~HomeImportSource() = default;
  // The manifest's export time; none when the archive had no usable manifest.
  [[nodiscard]] virtual std::optional<Instant> exportedAt() const = 0;
  // The notes the manifest lists.
  [[nodiscard]] virtual int exportedCount() const = 0;
  [[nodiscard]] virtual bool deviceHasNotes() const = 0;
  // Built afresh for the mode shown, with the device's notes, tombstones and now.
  [[nodiscard]] virtual HomeImportPlan build(ImportMode mode) const = 0;
};

// Why an archive gives nothing to import.
enum class ImportFault { noManifest, futureSchema, unreadable };

// The archive as read: the source to plan with, or why there is none.
struct HomeImportRead {
  std::shared_ptr<HomeImportSource> source;
  std::optional<ImportFault> fault;
};

// The import formats' side of importing: picking and reading an archive, and writing a
// chosen plan into the stores.
class HomeImporter {
public:
  virtual ~HomeImporter() = default;
  // Asks for an archive and reads it; none when no file was chosen.
  virtual void pickAndRead(std::function<void(std::optional<HomeImportRead>)> done) = 0;
  // Stores the archive's files and writes the plan's notes; gives how many were written, or
  // below zero when the files could not be stored (and no note was written).
  virtual void apply(const HomeImportPlan &plan, std::function<void(int written)> done) = 0;
};

[[nodiscard]] QString importFaultText(ImportFault fault);
// "Imported 1 note", "Imported 3 notes"; "Everything in that export is already here" for 0.
[[nodiscard]] QString importedText(int count);

// "Exported 2024-03-05 · 12 notes" (always the plural); empty without an export time.
[[nodiscard]] QString importExportLine(std::optional<Instant> exportedAt, int count);
// "Nothing to import", "Import 1 note", "Import 3 notes".
[[nodiscard]] QString importConfirmLabel(int count);

}  // namespace tuvo
