/*
 * Turns a shared group's people, presence and warning state into what its heading draws and
 * speaks. One pass over the people builds the faces and gathers the names of those present, from
 * which the presence text and the spoken label follow.
 */
#include "ui/sidebar/share_group_heading.h"

#include "kit/colours.h"
#include "ui/sidebar/avatar_picture.h"
#include "ui/sidebar/note_row_texts.h"

using namespace Qt::StringLiterals;

namespace tuvo {

ShareHeadingLook shareHeadingLook(const ShareHeadingInputs &in) {
  ShareHeadingLook look;
  const QList<ShareGroupMember> people = in.group ? in.group->people : QList<ShareGroupMember>{};
  QStringList presentNames;
  for (const ShareGroupMember &p : people) {
    ShareHeadingFace face;
    // Someone without a user id counts as invited and is identified by email address.
    face.id = p.userId.value_or(p.email);
    face.name = p.name;
    face.image = p.image;
    face.invited = !p.userId;
    face.tooltip = p.name + u'\n' + (face.invited ? u"Invited"_s : p.email);
    // Presence is looked up by user id, so an invited person never gets a colour or a place in the
    // presence text.
    if (p.userId && in.presentIds.contains(*p.userId)) {
      face.paletteIndex = personPaletteIndex(*p.userId);
      presentNames.append(shortPersonName(p.name));
    }
    look.faces.append(std::move(face));
  }
  const AvatarStackLayout layout =
      avatarStackLayout(int(look.faces.size()), 22, kShareHeadingPlaces, false, std::nullopt);
  look.shownFaces = layout.avatars;
  look.overflow = layout.overflow;
  look.warning = in.safetyCodeChanged;
  // The warning takes precedence over the people glyph, so the two are never both set.
  look.peopleGlyph = !in.safetyCodeChanged && people.isEmpty();
  look.chevron = in.tapEmail.has_value();
  look.presence = presenceText(presentNames);
  QStringList spoken{in.title};
  if (look.presence) spoken << *look.presence;
  if (in.safetyCodeChanged) spoken << u"A member's safety code changed"_s;
  // Joined as sentences, such as "Trip. Ann is here. A member's safety code changed".
  look.spokenLabel = spoken.join(u". "_s);
  return look;
}

}  // namespace tuvo
