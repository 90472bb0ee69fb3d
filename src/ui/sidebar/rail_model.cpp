/*
 * Decides which tiles the navigation rail has and what its tiles, badge and settings entry say.
 * railDestinations builds the tiles in display order and takes key, label and spoken label from
 * the helpers here. The functions hold no state, so the same arguments give the same texts.
 */
#include "ui/sidebar/rail_model.h"

#include <QStringList>

#include <algorithm>

namespace tuvo {

QString librarySpaceName(LibrarySpace space) {
  switch (space) {
    case LibrarySpace::notes: return QStringLiteral("notes");
    case LibrarySpace::tasks: return QStringLiteral("tasks");
    case LibrarySpace::drawings: return QStringLiteral("drawings");
    case LibrarySpace::shared: return QStringLiteral("shared");
  }
  // Reached just for a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new space lacks a name.
  return {};
}

QString librarySpaceText(LibrarySpace space) {
  return QStringLiteral("LibrarySpace.") + librarySpaceName(space);
}

QList<RailDestination> railDestinations(bool tasksAvailable, std::optional<int> invitations) {
  // The tile keeps the address of the glyph, so the glyph has to outlive the destination. Labels
  // are read as Latin-1.
  const auto make = [](LibrarySpace space, const char *label, const IconGlyph &icon) {
    RailDestination d;
    d.space = space;
    d.key = QStringLiteral("rail-") + librarySpaceName(space);
    d.label = QString::fromLatin1(label);
    d.glyph = icon.codePoint;
    d.icon = &icon;
    d.spokenLabel = d.label;
    return d;
  };
  QList<RailDestination> out;
  out.append(make(LibrarySpace::notes, "Notes", iconNote()));
  if (tasksAvailable) out.append(make(LibrarySpace::tasks, "Tasks", iconChecklist()));
  out.append(make(LibrarySpace::drawings, "Drawings", iconShapes()));
  // No value leaves the Shared tile out, while 0 keeps it without an invitation count in its
  // spoken label.
  if (invitations) {
    RailDestination shared = make(LibrarySpace::shared, "Shared", iconUsers());
    // A negative count becomes 0 before both the badge and the spoken label use it, so the two
    // agree.
    shared.badge = std::max(0, *invitations);
    shared.spokenLabel = sharedSpokenLabel(shared.badge);
    out.append(shared);
  }
  return out;
}

QString railBadgeText(int count) {
  return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

// Zero or fewer names no count, and 1 has its own singular text. Unlike the badge, the spoken
// number is not cut at 99.
QString sharedSpokenLabel(int invitations) {
  if (invitations <= 0) return QStringLiteral("Shared with me");
  if (invitations == 1) return QStringLiteral("Shared with me, 1 invitation");
  return QStringLiteral("Shared with me, %1 invitations").arg(invitations);
}

QString railSettingsTooltip(const QString &shortcutLabel, const RailUpdateInfo &update) {
  QString text = QStringLiteral("Settings");
  if (!shortcutLabel.isEmpty()) text += QStringLiteral(" · ") + shortcutLabel;
  // Collecting the parts first means the line break appears only when at least one exists, and the
  // separator only when both do.
  QStringList details;
  if (!update.version.isEmpty()) details.append(QStringLiteral("v") + update.version);
  if (update.updateAvailable) details.append(QStringLiteral("Update available"));
  if (!details.isEmpty()) text += QLatin1Char('\n') + details.join(QStringLiteral(" · "));
  return text;
}

QString railSettingsSpokenLabel(const RailUpdateInfo &update) {
  return update.updateAvailable ? QStringLiteral("Settings, update available") : QStringLiteral("Settings");
}

}  // namespace tuvo
