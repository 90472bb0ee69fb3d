/*
 * Works out the rows and texts of the sharing overview from plain input. buildSharedOverview first
 * maps each lowercased address to the indices of its spaces, then walks the known people to count
 * notes in both directions and pick one summary each, and last lists the invitations of owned
 * spaces. The text functions are handed the current time, so that one overview measures against a
 * single moment.
 */
#include "ui/sharing/shared_overview.h"

#include "sharing/known_people.h"
#include "core/time/date_names.h"
#include "ui/days/day_texts.h"
#include "ui/sidebar/note_card_layout.h"

#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

QString invitationExpiry(const QDateTime &expiresAt, const QDateTime &now) {
  const qint64 minutes = now.secsTo(expiresAt) / 60;
  // Rounds up in steps of 24 hours: 20 hours make 1 and 50 hours make 3. A time already past gives
  // zero or less and also reads "expires today".
  const qint64 days = qint64(std::ceil(double(minutes) / 1440.0));
  if (days <= 1) return u"expires today"_s;
  if (days == 2) return u"expires tomorrow"_s;
  return u"expires in "_s + QString::number(days) + u" days"_s;
}

QString blockedSummary(qsizetype count) {
  if (count == 0) return u"Nobody"_s;
  if (count == 1) return u"1 person can't invite you"_s;
  return QString::number(count) + u" people can't invite you"_s;
}

QString firstName(const QString &name) { return name.trimmed().section(u' ', 0, 0, QString::SectionSkipEmpty); }

QString sinceText(const QDateTime &at, const QDateTime &now) {
  const QString label = formatDayLabel(at, now, true, false);
  // These two are lowercased to stand inside a sentence; weekday and month names keep their
  // capitals.
  if (label == u"Today"_s || label == u"Yesterday"_s) return label.toLower();
  return label;
}

QString noteDateText(const QDateTime &at, const QDateTime &now) {
  const qint64 days = daysBetween(at.date(), now.date());
  if (days >= 2 && days <= 6) return shortDayLabel(at.date());
  return formatDayLabel(at, now);
}

QString personStatusLine(bool joined, const std::optional<QDateTime> &since, bool hereNow, const QDateTime &now) {
  QStringList parts;
  if (!joined) parts.append(u"invited, not joined yet"_s);
  else if (since) parts.append(u"sharing since "_s + sinceText(*since, now));
  if (hereNow) parts.append(u"here now"_s);
  return parts.join(u" · "_s);
}

SharedOverview buildSharedOverview(const SharedOverviewInput &in) {
  SharedOverview out;
  // Each address to the spaces that involve it, once, in the controller's order.
  QHash<QString, QList<int>> spacesOf;
  const auto involve = [&spacesOf](const QString &email, int index) {
    QList<int> &list = spacesOf[email.toLower()];
    // Indices come in rising order, so a look at the last one is enough to list a space once, even
    // when an address is both member and invited there.
    if (list.isEmpty() || list.last() != index) list.append(index);
  };
  for (int i = 0; i < in.teamSpaces.size(); ++i) {
    const sharing::Space &space = in.teamSpaces[i];
    // In an owned space everybody but the account counts as involved; in another's space only its
    // owner does, not the fellow members.
    if (space.role == sharing::SpaceRole::owner) {
      for (const sharing::SpaceMember &member : space.members)
        if (member.userId != in.accountId) involve(member.email, i);
      for (const sharing::SentInvite &invite : space.invites) involve(invite.email, i);
    } else if (const sharing::SpaceMember *owner = space.memberById(space.ownerId)) {
      involve(owner->email, i);
    }
  }
  for (const sharing::KnownPerson &person : sharing::knownPeople(in.teamSpaces, in.accountId)) {
    SharedPersonRow row{person, {}, {}};
    const QList<int> spaces = spacesOf.value(person.email.toLower());
    qsizetype sharedWith = 0;
    qsizetype sharedBy = 0;
    bool warning = false;
    bool waiting = false;
    for (int index : spaces) {
      const sharing::Space &space = in.teamSpaces[index];
      row.spaces.append(space.id);
      const qsizetype notes = in.visibleTitles.value(space.id).size();
      if (space.role == sharing::SpaceRole::owner) sharedWith += notes;
      else {
        sharedBy += notes;
        // Only spaces owned by others can make the person "waiting", and an unset callback means
        // no waiting.
        if (in.hasSpaceKey && !in.hasSpaceKey(space.id)) waiting = true;
      }
      // Somebody without a user id is never asked about, and one warned space is enough.
      if (person.userId && in.safetyWarning && in.safetyWarning(space.id, *person.userId)) warning = true;
    }
    const QString first = firstName(person.name);
    // A warning hides the waiting text, and either of them hides the counts.
    if (warning) {
      row.summary = first + u"'s safety code changed. Check it's really them before you share more"_s;
    } else if (waiting) {
      row.summary = u"Waiting for "_s + first + u" to let you in"_s;
    } else {
      QStringList bits;
      if (!person.userId) bits.append(u"Invited"_s);
      if (sharedWith >= 1) bits.append(u"You share "_s + formatNoteCount(sharedWith));
      // The wording depends on whether "You share" came before: counts 1 and 2 give "they share 2
      // with you", 0 and 2 give "Shares 2 with you".
      if (sharedBy >= 1)
        bits.append((sharedWith ? u"they share "_s : u"Shares "_s) + QString::number(sharedBy) + u" with you"_s);
      if (!sharedWith && !sharedBy) bits.append(u"Nothing shared right now"_s);
      row.summary = bits.join(u" · "_s);
    }
    out.people.append(std::move(row));
  }
  for (const sharing::Space &space : in.teamSpaces) {
    if (space.role != sharing::SpaceRole::owner) continue;
    const QString titles = in.visibleTitles.value(space.id).join(u", "_s);
    for (const sharing::SentInvite &invite : space.invites) {
      QStringList bits;
      if (!titles.isEmpty()) bits.append(titles);
      bits.append(invitationExpiry(invite.expiresAt, in.now));
      // One row for each invitation, so an address invited to two spaces is listed twice.
      out.sent.append({space.id, invite, bits.join(u" · "_s)});
    }
  }
  return out;
}

}  // namespace tuvo
