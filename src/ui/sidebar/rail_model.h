#pragma once

#include "kit/icon_glyph.h"
#include "ui/palette/palette_entry.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// The running version and whether a newer one is on offer, as the settings entry shows it.
struct RailUpdateInfo {
  QString version;  // empty while not yet known
  bool updateAvailable = false;

  friend bool operator==(const RailUpdateInfo &, const RailUpdateInfo &) = default;
};

// One destination tile of the rail.
struct RailDestination {
  LibrarySpace space = LibrarySpace::notes;
  QString key;  // "rail-" + the value name
  QString label;
  int glyph = 0;  // code point in the icon set
  // Code points are shared by several glyphs: the tile draws this one.
  const IconGlyph *icon = nullptr;
  QString spokenLabel;
  int badge = 0;

  friend bool operator==(const RailDestination &, const RailDestination &) = default;
};

[[nodiscard]] QString librarySpaceName(LibrarySpace space);
// "LibrarySpace.notes" and so on.
[[nodiscard]] QString librarySpaceText(LibrarySpace space);

// Notes, Tasks when there is a task list, Drawings, and Shared while a sharing service
// runs (`invitations` known).
[[nodiscard]] QList<RailDestination> railDestinations(bool tasksAvailable, std::optional<int> invitations);
// The count of a badge: above 99 it reads "99+".
[[nodiscard]] QString railBadgeText(int count);
[[nodiscard]] QString sharedSpokenLabel(int invitations);
// "Settings", the shortcut after " · ", then the version and the update on a second line.
[[nodiscard]] QString railSettingsTooltip(const QString &shortcutLabel, const RailUpdateInfo &update);
[[nodiscard]] QString railSettingsSpokenLabel(const RailUpdateInfo &update);

}  // namespace tuvo
