/*
 * Maps each settings section to its name, title, subtitle and icon, and lists the sections as the
 * page groups them. The name is an identifier that settingsSectionNamed() can read back, while
 * title and subtitle are display texts. Both listing functions filter through
 * isSettingsSectionShown(), so visibility is decided in one place.
 */
#include "ui/settings/settings_section.h"

#include "kit/icon_set.h"

namespace tuvo {

QString settingsSectionName(SettingsSection section) {
  // The enum value is the index, so this order must follow the declaration order: voice has value
  // 2 and takes the third name. A new section needs a name here and a larger array, or the lookup
  // reads past the end.
  static const std::array<QString, 8> kNames{QStringLiteral("appearance"), QStringLiteral("notes"),   QStringLiteral("voice"),   QStringLiteral("window"),
                                             QStringLiteral("shortcuts"),  QStringLiteral("account"), QStringLiteral("sharing"), QStringLiteral("about")};
  return kNames[static_cast<std::size_t>(section)];
}

// The comparison is exact, case included: "notes" is found, while "Notes" gives nullopt.
std::optional<SettingsSection> settingsSectionNamed(const QString &name) {
  for (SettingsSection s : kSettingsSections)
    if (settingsSectionName(s) == name) return s;
  return std::nullopt;
}

QString settingsSectionTitle(SettingsSection section) {
  // There is no default case, so compilers that check enum switches can point out a section that
  // was forgotten.
  switch (section) {
    case SettingsSection::appearance: return QStringLiteral("Appearance");
    case SettingsSection::notes: return QStringLiteral("Notes");
    case SettingsSection::voice: return QStringLiteral("Voice & AI");
    case SettingsSection::window: return QStringLiteral("Window");
    case SettingsSection::shortcuts: return QStringLiteral("Shortcuts");
    case SettingsSection::account: return QStringLiteral("Account & sync");
    case SettingsSection::sharing: return QStringLiteral("Sharing");
    case SettingsSection::about: return QStringLiteral("About & updates");
  }
  return {};
}

// These texts also appear in search results, as the breadcrumb of a section's own entry.
QString settingsSectionSubtitle(SettingsSection section) {
  switch (section) {
    case SettingsSection::appearance: return QStringLiteral("How Tuvo Notes looks: theme, paper, fonts and text size");
    case SettingsSection::notes:
      return QStringLiteral("How notes open, typing and calculations, backup, Hidden Notes and tags");
    case SettingsSection::voice:
      return QStringLiteral("Voice notes, summaries and Tuvo AI, and the AI apps that can use your notes");
    case SettingsSection::window: return QStringLiteral("What the window shows, and what happens when it closes");
    case SettingsSection::shortcuts: return QStringLiteral("Every key, grouped by what it does. Click a key to change it");
    case SettingsSection::account: return QStringLiteral("Your profile, sync across your devices, and signing out");
    case SettingsSection::sharing: return QStringLiteral("The people you share notes with, and what each of them can see");
    case SettingsSection::about: return QStringLiteral("The version you have, updates and what changed");
  }
  return {};
}

// Search entries store the address of the returned glyph, so a temporary or a local object must
// not be returned here.
const IconGlyph &settingsSectionIcon(SettingsSection section) {
  switch (section) {
    case SettingsSection::appearance: return iconPalette();
    case SettingsSection::notes: return iconNote();
    case SettingsSection::voice: return iconMic();
    case SettingsSection::window: return iconComputer();
    case SettingsSection::shortcuts: return iconCommandKey();
    case SettingsSection::account: return iconUserCircle();
    case SettingsSection::sharing: return iconShare();
    case SettingsSection::about: return iconInfoCircle();
  }
  // Reached just for a value outside the enum; a reference has to refer to something, so a general
  // icon is returned.
  return iconSettings();
}

bool isSettingsSectionShown(SettingsSection section) {
  (void)section;
  return true;
}

QList<SettingsSection> shownSettingsSections() {
  QList<SettingsSection> out;
  for (SettingsSection s : kSettingsSections)
    if (isSettingsSectionShown(s)) out.append(s);
  return out;
}

QList<SettingsSectionGroup> settingsSectionGroups() {
  using S = SettingsSection;
  // A section missing from this list would not appear in any group, even if it is in
  // kSettingsSections. Keep the order the same as there, since the groups are meant to follow the
  // page order.
  const QList<SettingsSectionGroup> all{
      {QStringLiteral("General"), {S::appearance, S::notes, S::voice, S::window, S::shortcuts}},
      {QStringLiteral("Account"), {S::account, S::sharing, S::about}}};
  QList<SettingsSectionGroup> out;
  for (const SettingsSectionGroup &g : all) {
    SettingsSectionGroup shown{g.heading, {}};
    for (S s : g.sections)
      if (isSettingsSectionShown(s)) shown.sections.append(s);
    // A group whose sections are all hidden is left out, so no heading stands without rows.
    if (!shown.sections.isEmpty()) out.append(shown);
  }
  return out;
}

}  // namespace tuvo
