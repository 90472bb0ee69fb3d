/*
 * Builds the entries of the settings search and turns them into texts and command palette entries.
 * sectionSearchEntry() and itemSearchEntries() produce the index, rankSearchEntries() picks
 * matches from it, and viewKey() and breadcrumb() describe a single result. An entry's optional
 * fields decide which text it gets, so the builders and breadcrumb() have to agree on what is left
 * unset.
 */
#include "ui/settings/settings_search.h"

#include "core/text/fuzzy_rank.h"
#include "ui/palette/palette_entry.h"

namespace tuvo {

QString SettingsSearchEntry::viewKey() const {
  if (key) return *key;
  return QStringLiteral("section-") + sectionTitle + QLatin1Char('-') + title;
}

QString SettingsSearchEntry::breadcrumb() const {
  if (hint) return *hint;
  // This is the shape sectionSearchEntry() builds. A keyed item whose title equals the section's
  // still gets the full path.
  if (!key && title == sectionTitle) return description.value_or(sectionTitle);
  QString out = sectionTitle;
  if (group && group->toLower() != title.toLower()) out += QStringLiteral(" › ") + *group;
  // The empty check is needed because the first character is indexed below.
  if (description && !description->isEmpty()) {
    QString d = *description;
    d[0] = d[0].toUpper();
    out += QStringLiteral(" · ") + d;
  }
  return out;
}

QString countLabel(int count, const QString &noun) {
  if (count == 0) return QStringLiteral("No ") + noun + QLatin1Char('s');
  if (count == 1) return QStringLiteral("1 ") + noun;
  return QString::number(count) + QLatin1Char(' ') + noun + QLatin1Char('s');
}

// The key stays unset on purpose of breadcrumb(), which then shows the subtitle.
SettingsSearchEntry sectionSearchEntry(SettingsSection section) {
  SettingsSearchEntry e;
  e.section = section;
  e.sectionTitle = settingsSectionTitle(section);
  e.title = e.sectionTitle;
  e.icon = &settingsSectionIcon(section);
  e.description = settingsSectionSubtitle(section);
  return e;
}

QList<SettingsSearchEntry> itemSearchEntries(SettingsSection section, const QList<SettingsItemGroup> &groups) {
  QList<SettingsSearchEntry> out;
  const QString sectionTitle = settingsSectionTitle(section);
  // Entries keep a bare pointer and do not own the icon, so the glyph has to outlive them.
  const IconGlyph *icon = &settingsSectionIcon(section);
  for (const SettingsItemGroup &g : groups) {
    for (const SettingsItem &item : g.items) {
      SettingsSearchEntry e;
      e.section = section;
      e.sectionTitle = sectionTitle;
      e.title = item.title;
      e.icon = icon;
      e.key = item.key;
      e.group = g.heading;
      e.keywords = item.keywords;
      e.description = item.description;
      e.value = item.value;
      e.changed = item.changed;
      out.append(e);
    }
  }
  return out;
}

QList<SettingsSearchEntry> rankSearchEntries(const QString &query, const QList<SettingsSearchEntry> &index) {
  return rankFuzzy(query, index);
}

// The key becomes the anchor, the hint becomes elsewhere, and the section travels as its name,
// which settingsSectionNamed() can turn back. The changed flag is not passed on.
PaletteSettingsEntry toPaletteEntry(const SettingsSearchEntry &entry) {
  PaletteSettingsEntry p;
  p.section = settingsSectionName(entry.section);
  p.sectionTitle = entry.sectionTitle;
  p.title = entry.title;
  p.icon = entry.icon;
  p.anchor = entry.key;
  p.group = entry.group;
  p.keywords = entry.keywords;
  p.description = entry.description;
  p.value = entry.value;
  p.elsewhere = entry.hint;
  return p;
}

QList<PaletteSettingsEntry> toPaletteEntries(const QList<SettingsSearchEntry> &index) {
  QList<PaletteSettingsEntry> out;
  out.reserve(index.size());
  for (const SettingsSearchEntry &e : index) out.append(toPaletteEntry(e));
  return out;
}

}  // namespace tuvo
