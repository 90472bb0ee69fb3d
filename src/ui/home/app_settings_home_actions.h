#pragma once

#include "ui/home/home_action_settings.h"

#include <functional>

namespace tuvo {

class AppSettings;

// The page menu's and note actions' settings over AppSettings. Key bindings come from the
// shortcut settings as a function; without it nothing is bound.
class AppSettingsHomeActions final : public HomeActionSettings {
public:
  using ShortcutText = std::function<QString(const QString &action)>;

  explicit AppSettingsHomeActions(AppSettings &settings, ShortcutText shortcutText = {})
      : m_settings(settings), m_shortcutText(std::move(shortcutText)) {}

  [[nodiscard]] bool askBeforeDeleting() const override;
  void setAskBeforeDeleting(bool ask) override;
  [[nodiscard]] bool alwaysOnTop() const override;
  void toggleAlwaysOnTop() override;
  [[nodiscard]] bool hiddenFolderVisible() const override;
  [[nodiscard]] QString shortcutText(const QString &action) const override;

private:
  AppSettings &m_settings;
  ShortcutText m_shortcutText;
};

}  // namespace tuvo
