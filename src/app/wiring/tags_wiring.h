#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

namespace tuvo {

// Tags and the list's filters: the tag chips on the rows, the View menu with its grouping
// and tag filters, and the tag pickers and tag rows over the view.
class TagsWiring final : public WiringUnit {
public:
  explicit TagsWiring(AppContext &context) : m_context(context) {}

  void addListServices(HomeBuild &home) override;
  void viewMade(HomeBuild &home) override;

private:
  AppContext &m_context;
};

}  // namespace tuvo
