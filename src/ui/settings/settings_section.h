#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace tuvo {

struct IconGlyph;

// The page's sections; the declaration order is the page order.
enum class SettingsSection { appearance, notes, voice, window, shortcuts, account, sharing, about };

inline constexpr std::array<SettingsSection, 8> kSettingsSections{
    SettingsSection::appearance, SettingsSection::notes,   SettingsSection::voice,   SettingsSection::window,
    SettingsSection::shortcuts,  SettingsSection::account, SettingsSection::sharing, SettingsSection::about};

[[nodiscard]] QString settingsSectionName(SettingsSection section);
[[nodiscard]] std::optional<SettingsSection> settingsSectionNamed(const QString &name);
[[nodiscard]] QString settingsSectionTitle(SettingsSection section);
[[nodiscard]] QString settingsSectionSubtitle(SettingsSection section);
[[nodiscard]] const IconGlyph &settingsSectionIcon(SettingsSection section);
// Every section is shown on this platform.
[[nodiscard]] bool isSettingsSectionShown(SettingsSection section);
[[nodiscard]] QList<SettingsSection> shownSettingsSections();

// A heading of the section list with its sections in page order.
struct SettingsSectionGroup {
  QString heading;
  QList<SettingsSection> sections;
};
// The groups holding at least one shown section, only their shown sections.
[[nodiscard]] QList<SettingsSectionGroup> settingsSectionGroups();

}  // namespace tuvo
