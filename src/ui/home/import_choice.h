#pragma once

#include "core/time/instant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tuvo {

// How an import treats notes that exist already; stored nowhere.
enum class ImportMode { restore, copies };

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

// "Exported 2024-03-05 · 12 notes" (always the plural); empty without an export time.
[[nodiscard]] QString importExportLine(std::optional<Instant> exportedAt, int count);
// "Nothing to import", "Import 1 note", "Import 3 notes".
[[nodiscard]] QString importConfirmLabel(int count);

}  // namespace tuvo
