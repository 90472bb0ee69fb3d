#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

namespace tuvo {

// The notes list and the find palette behind its search box: the rows over the note store,
// their previews with the editor's calculator, and the list's keys and hints.
class NotesListWiring final : public WiringUnit {
public:
  explicit NotesListWiring(AppContext &context) : m_context(context) {}

  void addListServices(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;
  void started() override;

  // The find palette over the window; nothing before the home is built.
  void openFinder();

private:
  AppContext &m_context;
};

}  // namespace tuvo
