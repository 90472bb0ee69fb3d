#pragma once

// Importing an export in the application: the system's file chooser for the archive. The
// archive reader and the writing of a plan belong to the import formats, which do not read
// archives yet: until they do, every chosen file is reported as unreadable.
#include "ui/home/import_choice.h"

namespace tuvo {

class AppImporter final : public HomeImporter {
public:
  void pickAndRead(std::function<void(std::optional<HomeImportRead>)> done) override;
  void apply(const HomeImportPlan &plan, std::function<void(int written)> done) override;
};

}  // namespace tuvo
