#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <memory>

namespace tuvo {

class AssistantController;
class AssistantSources;
class OnDeviceModelService;
class SecureStore;

// The assistant: one controller for the run over the chats, the notes and the account
// session, the home workspace's sources for periods, the live translation of new
// transcripts while voice notes are on, the person's own routes (the command lines, the
// OpenRouter key in the keyring, the device's summary model), and the side panel with its
// toggle, its key and the list header's button.
class AssistantWiring final : public WiringUnit {
public:
  explicit AssistantWiring(AppContext &context);
  ~AssistantWiring() override;

  void beforeRoot() override;
  void addPorts(HomeBuild &home) override;
  void addEditorOptions(HomeBuild &home) override;
  void workspaceMade(HomeBuild &home) override;
  void addListServices(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;
  void dispose() override;

  [[nodiscard]] AssistantController *controller() const { return m_controller.get(); }

private:
  AppContext &m_context;
  std::unique_ptr<SecureStore> m_secrets;
  std::unique_ptr<OnDeviceModelService> m_device;
  std::unique_ptr<AssistantController> m_controller;
  std::unique_ptr<AssistantSources> m_sources;
  bool m_disposed = false;
};

}  // namespace tuvo
