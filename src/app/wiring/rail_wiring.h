#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <memory>

namespace tuvo {

class UpdateCheckerButtonState;

// The navigation rail and the page around the panes: the running version and an offered
// update, the writing streak, the sidebar's width and the key hints of the workspace's actions.
class RailWiring final : public WiringUnit {
public:
  explicit RailWiring(AppContext &context);
  ~RailWiring() override;

  void addViewServices(HomeBuild &home) override;

private:
  AppContext &m_context;
  std::unique_ptr<UpdateCheckerButtonState> m_updateButton;
};

}  // namespace tuvo
