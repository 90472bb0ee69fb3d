#pragma once

#include "platform/desktop/shortcut_settings.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace tuvo {

enum class HotkeyModifier { alt, control, meta, shift };

// One system-wide hotkey as the desktop is asked for it.
struct HotkeyRegistration {
  QString identifier;                // "veverized." and the action's value name
  qint64 physicalKey = 0;            // USB HID usage, page 7
  QList<HotkeyModifier> modifiers;   // in the order alt, control, meta, shift
  friend bool operator==(const HotkeyRegistration &, const HotkeyRegistration &) = default;
};

[[nodiscard]] HotkeyRegistration hotkeyRegistrationFor(ShortcutAction action, const KeyCombo &combo);

// The desktop's facility for keys that reach the application from anywhere. Both calls
// throw when the desktop refuses.
class HotkeyFacility {
public:
  virtual ~HotkeyFacility() = default;
  virtual void registerHotkey(const HotkeyRegistration &registration, std::function<void()> onKeyDown) = 0;
  virtual void unregisterHotkey(const HotkeyRegistration &registration) = 0;
};

// A desktop without such a facility: every registration is refused.
class UnsupportedHotkeys final : public HotkeyFacility {
public:
  void registerHotkey(const HotkeyRegistration &, std::function<void()>) override;
  void unregisterHotkey(const HotkeyRegistration &) override {}
};

// The X11 facility (passive key grabs on the root window) when this build has it and the
// application runs on X11; otherwise the unsupported one.
[[nodiscard]] std::unique_ptr<HotkeyFacility> makeDesktopHotkeys();

inline const QString kHotkeyTakenText = QStringLiteral("That shortcut is already used by your desktop or another app.");

// The registered hotkeys and the actions whose registration was refused.
class SystemHotkeys {
public:
  using Pressed = std::function<void(ShortcutAction)>;

  SystemHotkeys(HotkeyFacility &facility, Pressed pressed);

  // Replaces the action's registration (none: only removes it). Nothing on success or when
  // nothing is to be registered, else the text for the person; a refused change keeps the
  // earlier combination when it can be registered again, else the action counts as taken.
  std::optional<QString> registerHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo);
  [[nodiscard]] bool isTaken(ShortcutAction action) const { return m_taken.contains(action); }
  [[nodiscard]] bool isRegistered(ShortcutAction action) const { return m_registered.contains(action); }
  void unregisterAll();

private:
  bool tryRegister(ShortcutAction action, const HotkeyRegistration &registration);

  HotkeyFacility &m_facility;
  Pressed m_pressed;
  std::map<ShortcutAction, HotkeyRegistration> m_registered;
  std::set<ShortcutAction> m_taken;
};

}  // namespace tuvo
