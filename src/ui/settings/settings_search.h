#pragma once

#include "ui/settings/settings_item.h"
#include "ui/settings/settings_section.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

struct PaletteSettingsEntry;

// One entry of the settings search index.
struct SettingsSearchEntry {
  SettingsSection section = SettingsSection::appearance;
  QString sectionTitle;
  QString title;
  const IconGlyph *icon = nullptr;
  std::optional<QString> key;
  std::optional<QString> group;
  QStringList keywords;
  std::optional<QString> description;
  std::optional<QString> value;
  bool changed = false;
  // Where a setting that is no row of the page is found instead; such entries cannot be chosen.
  std::optional<QString> hint;

  // The key, or "section-<section title>-<title>" for an entry without one.
  [[nodiscard]] QString viewKey() const;
  // The subtitle of its result row.
  [[nodiscard]] QString breadcrumb() const;
};

// "No settings", "1 setting", "3 settings".
[[nodiscard]] QString countLabel(int count, const QString &noun);

// The entry of a section itself.
[[nodiscard]] SettingsSearchEntry sectionSearchEntry(SettingsSection section);
// One entry per item of the groups a section draws, in order.
[[nodiscard]] QList<SettingsSearchEntry> itemSearchEntries(SettingsSection section,
                                                           const QList<SettingsItemGroup> &groups);

// The best matches of the query, at most 40, equal scores in index order; nothing for a
// query that normalises to nothing.
[[nodiscard]] QList<SettingsSearchEntry> rankSearchEntries(const QString &query,
                                                           const QList<SettingsSearchEntry> &index);

// The entry as the command palette lists it.
[[nodiscard]] PaletteSettingsEntry toPaletteEntry(const SettingsSearchEntry &entry);
[[nodiscard]] QList<PaletteSettingsEntry> toPaletteEntries(const QList<SettingsSearchEntry> &index);

}  // namespace tuvo
