/*
 * Turns a group of people into the label shown for it and into a key for telling groups apart. The
 * label works on shortened names, the key on the kind and the emails.
 */
#include "sharing/share_group.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

QString shareGroupKindName(ShareGroupKind kind) {
  switch (kind) {
    case ShareGroupKind::from: return u"from"_s;
    case ShareGroupKind::sharedWith: return u"sharedWith"_s;
    case ShareGroupKind::waiting: return u"waiting"_s;
  }
  return {};
}

QString shortPersonName(const QString &name) {
  const QString trimmed = name.trimmed();
  const QString first = trimmed.section(QRegularExpression(u"\\s+"_s), 0, 0);
  // "Maria Lopez" gives "Maria". "Ann Lee" stays whole because "Ann" has three characters, and so
  // does "Dr. Smith", where only "Dr" is left to count.
  QString bare = first;
  bare.remove(u'.');
  return bare.size() >= 4 ? first : trimmed;
}

namespace {

QString joinShortNames(const QList<KnownPerson> &people) {
  QStringList names;
  names.reserve(people.size());
  for (const KnownPerson &p : people) names.append(shortPersonName(p.name.isEmpty() ? p.email : p.name));
  return names.join(u", "_s);
}

}  // namespace

QString ShareGroup::label() const {
  switch (kind) {
    case ShareGroupKind::from: return u"From "_s + joinShortNames(people);
    case ShareGroupKind::waiting: return u"Waiting for "_s + joinShortNames(people);
    case ShareGroupKind::sharedWith: {
      QList<KnownPerson> joined;
      QList<KnownPerson> invited;
      for (const KnownPerson &p : people) (p.userId ? joined : invited).append(p);
      // The split wording needs both sorts of people. If everyone is still only invited, a
      // sharedWith group reads "With ...".
      if (joined.isEmpty() || invited.isEmpty()) return u"With "_s + joinShortNames(people);
      return u"With "_s + joinShortNames(joined) + u", waiting for "_s + joinShortNames(invited);
    }
  }
  return {};
}

// The order of people counts: the same two people listed the other way round give a different key.
QString shareGroupKey(const ShareGroup &group) {
  QStringList emails;
  emails.reserve(group.people.size());
  for (const KnownPerson &p : group.people) emails.append(p.email);
  return shareGroupKindName(group.kind) + u':' + emails.join(u'+');
}

}  // namespace tuvo::sharing
