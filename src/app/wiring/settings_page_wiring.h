#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"
#include "sharing/sharing_request.h"

#include <QString>

#include <memory>
#include <optional>

namespace tuvo {

class SettingsUpdates;
class ShellSettingsBridge;
struct SettingsPageInputs;

// The settings page over the window: what each of its sections reads and changes, the
// desktop shell as the page sees it, and the import of an export archive.
class SettingsPageWiring final : public WiringUnit {
public:
  explicit SettingsPageWiring(AppContext &context);
  ~SettingsPageWiring() override;

  void addPorts(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;

  // At a section ("window"; empty: where it starts), a row to reveal and, at "sharing", what the
  // Shared page brings forward.
  void open(const QString &section, const std::optional<QString> &revealKey,
            const std::optional<SharingRequest> &sharingFocus = std::nullopt);
  [[nodiscard]] SettingsPageInputs inputs();

private:
  AppContext &m_context;
  std::unique_ptr<SettingsUpdates> m_updates;
  std::unique_ptr<ShellSettingsBridge> m_shell;
};

}  // namespace tuvo
