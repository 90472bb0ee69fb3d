/*
 * Turns a shared space's members and the list of who is there now into the avatars to draw, with
 * tooltips and one spoken label. Presence is looked up by user id, so someone present who is not a
 * member gets no avatar.
 */
#include "ui/sidebar/member_avatars.h"

#include "kit/colours.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QString memberRoleLabel(sharing::SpaceRole role) {
  switch (role) {
    case sharing::SpaceRole::owner:
      return u"Owner"_s;
    case sharing::SpaceRole::member:
      return u"Can edit"_s;
    case sharing::SpaceRole::viewer:
      return u"Can view"_s;
  }
  return u"Can edit"_s;
}

}  // namespace

MemberAvatarsModel memberAvatarsOf(const QList<sharing::SpaceMember> &members, const QString &myUserId,
                                   const QList<CoEditor> &present, bool dark) {
  QHash<QString, bool> typingById;
  // One person can be listed several times; typing in any of those entries wins, whatever their
  // order.
  for (const CoEditor &c : present) typingById[c.userId] = typingById.value(c.userId) || c.typing;

  MemberAvatarsModel out;
  QList<MemberAvatarPerson> here;
  QList<MemberAvatarPerson> away;
  for (const sharing::SpaceMember &m : members) {
    if (m.userId == myUserId) continue;
    MemberAvatarPerson p;
    p.id = m.userId;
    p.name = sharing::memberDisplayName(m);
    p.picture = m.image;
    p.present = typingById.contains(m.userId);
    p.tooltip = p.name + u'\n' + memberRoleLabel(m.role);
    if (p.present) {
      p.ring = personColour(m.userId, dark);
      p.tooltip += u" · "_s + (typingById.value(m.userId) ? u"Typing"_s : u"Here now"_s);
    }
    (p.present ? here : away).append(p);
  }
  // People who are here come first; within both groups the order of `members` is kept.
  out.people = here + away;
  // Without other people the label stays empty, rather than reading "Shared with" and no names.
  if (out.people.isEmpty()) return out;
  QStringList all;
  QStringList hereNames;
  for (const MemberAvatarPerson &p : std::as_const(out.people)) {
    all << p.name;
    if (p.present) hereNames << p.name;
  }
  out.accessibleLabel = u"Shared with "_s + all.join(u", "_s);
  if (!hereNames.isEmpty()) out.accessibleLabel += u". "_s + hereNames.join(u", "_s) + u" here now"_s;
  return out;
}

}  // namespace tuvo
