#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <memory>

namespace tuvo {

class ConnectorActions;
class ConnectorSettings;
class ConnectorToolPort;
class SecureStore;

// The assistant connector and its tools over the stores: built once the notes are in, loaded after the one keyring check of
// the run, its server stopped when the window goes.
class ConnectorWiring final : public WiringUnit {
public:
  explicit ConnectorWiring(AppContext &context);
  ~ConnectorWiring() override;

  void beforeRoot() override;
  void dispose() override;

  [[nodiscard]] ConnectorSettings *settings() const { return m_settings.get(); }

private:
  AppContext &m_context;
  std::unique_ptr<SecureStore> m_secrets;
  std::unique_ptr<ConnectorActions> m_actions;
  std::unique_ptr<ConnectorToolPort> m_tools;
  std::unique_ptr<ConnectorSettings> m_settings;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
