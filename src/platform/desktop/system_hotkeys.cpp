/*
 * Asks the desktop for system-wide hotkeys and keeps account of which actions hold one and which
 * were refused. A key combination becomes a registration, which is handed to the facility with a
 * callback naming the action and is remembered so that the same value can be released later.
 * Exceptions from the facility end here, as a returned text, a log entry or nothing. An action is
 * never both registered and taken.
 */
#include "platform/desktop/system_hotkeys.h"

#include "core/log.h"

#include <stdexcept>

namespace tuvo {

HotkeyRegistration hotkeyRegistrationFor(ShortcutAction action, const KeyCombo &combo) {
  HotkeyRegistration out;
  out.identifier = QStringLiteral("veverized.") + shortcutActionName(action);
  out.physicalKey = combo.physicalKey;
  // The fixed order matters because registrations compare their modifier lists element by element.
  if (combo.alt) out.modifiers.append(HotkeyModifier::alt);
  if (combo.control) out.modifiers.append(HotkeyModifier::control);
  if (combo.meta) out.modifiers.append(HotkeyModifier::meta);
  if (combo.shift) out.modifiers.append(HotkeyModifier::shift);
  return out;
}

void UnsupportedHotkeys::registerHotkey(const HotkeyRegistration &, std::function<void()>) {
  throw std::runtime_error("this desktop offers no system-wide hotkeys");
}

SystemHotkeys::SystemHotkeys(HotkeyFacility &facility, Pressed pressed)
    : m_facility(facility), m_pressed(std::move(pressed)) {}

bool SystemHotkeys::tryRegister(ShortcutAction action, const HotkeyRegistration &registration) {
  try {
    // The callback keeps `this`, so this object must outlive the registrations it makes.
    m_facility.registerHotkey(registration, [this, action] {
      if (m_pressed) m_pressed(action);
    });
  } catch (const std::exception &) {
    return false;
  }
  // Reached only once the facility has accepted, so a refusal leaves no entry behind.
  m_registered[action] = registration;
  return true;
}

std::optional<QString> SystemHotkeys::registerHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo) {
  std::optional<HotkeyRegistration> earlier;
  if (auto it = m_registered.find(action); it != m_registered.end()) {
    // Copied out first, since erasing the entry destroys it and both the release and the fallback
    // need it.
    earlier = it->second;
    m_registered.erase(it);
    try {
      m_facility.unregisterHotkey(*earlier);
    } catch (const std::exception &error) {
      logFailure(QStringLiteral("could not release a system-wide shortcut: "), error);
    }
  }
  m_taken.erase(action);
  if (!combo) return std::nullopt;
  if (tryRegister(action, hotkeyRegistrationFor(action, *combo))) return std::nullopt;
  // If L is held and N is refused, L is asked for again; the text is returned even when that
  // works.
  if (earlier) (void)tryRegister(action, *earlier);
  if (!m_registered.contains(action)) m_taken.insert(action);
  return kHotkeyTakenText;
}

void SystemHotkeys::unregisterAll() {
  for (const auto &[action, registration] : m_registered) {
    try {
      m_facility.unregisterHotkey(registration);
    } catch (const std::exception &) {
      // the desktop drops the grabs with the connection anyway
    }
  }
  m_registered.clear();
}

}  // namespace tuvo
