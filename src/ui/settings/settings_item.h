#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

struct IconGlyph;

// Builds a view for a row when the section is drawn; never called to build the search index.
using SettingsViewBuilder = std::function<QWidget *(QWidget *parent)>;

// One setting row. The same record draws the row and feeds the search, so the two cannot
// disagree.
struct SettingsItem {
  QString key;
  QString title;
  std::optional<QString> description;
  QStringList keywords;
  std::optional<QString> value;
  bool changed = false;
  SettingsViewBuilder control;
  bool responsive = false;
  SettingsViewBuilder below;
  std::function<void()> onTap;
  const IconGlyph *icon = nullptr;
  bool reserveIconSlot = false;
  SettingsViewBuilder custom;
};

struct SettingsItemGroup {
  std::optional<QString> heading;
  std::optional<QString> headingTrailing;
  std::optional<QString> headingNote;
  QList<SettingsItem> items;
  SettingsViewBuilder preview;
  QList<SettingsViewBuilder> after;
};

}  // namespace tuvo
