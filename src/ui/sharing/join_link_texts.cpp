/*
 * Chooses the sentences, buttons and link changes for joining and sharing spaces, as plain
 * functions of the records passed in. For a looked-up link, one function gives the explanation and
 * another the buttons; both branch on the same join status, so a new status has to be handled in
 * both. For the owner's side, a share link is first reduced to one of three access levels, and a
 * newly chosen level is compared with that to decide whether the link is created, updated, removed
 * or left alone. Nothing here performs the change; the caller acts on the returned step.
 */
#include "ui/sharing/join_link_texts.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tuvo {

using sharing::JoinStatus;
using sharing::SpaceRole;

QStringList linkLandingLines(const sharing::LinkLookup &lookup) {
  // This exact name, ignoring surrounding spaces, marks a space without a title of its own.
  // Quoting it would read oddly, so the sentences say "these notes" and "them" instead.
  const bool byLink = lookup.spaceName.trimmed() == u"Shared by link"_s;
  const QString what = byLink ? u"these notes"_s : u"“"_s + lookup.spaceName + u"”"_s;
  const QString them = byLink ? u"them"_s : u"notes"_s;
  const bool named = lookup.ownerName && !lookup.ownerName->isEmpty();
  const QString ownerLabel = named ? *lookup.ownerName + u" ("_s + lookup.ownerEmail + u')' : lookup.ownerEmail;
  const QString ownerWord = named ? *lookup.ownerName : lookup.ownerEmail;
  // Any role other than viewer is worded as being able to edit.
  const QString access = lookup.role == SpaceRole::viewer ? u"You can view "_s + them + u" but cannot edit them."_s
                                                          : u"You can view and edit "_s + them + u'.';
  switch (lookup.status) {
    case JoinStatus::none:
      if (!lookup.approval) return {ownerLabel + u" shares "_s + what + u" with anyone who has this link."_s, access};
      return {ownerLabel + u" shared "_s + what + u" with this link."_s, access,
              u"Request access and wait for approval."_s};
    case JoinStatus::pending:
      return {u"Your request to join "_s + what + u" is pending."_s,
              u"Notes appear after "_s + ownerWord + u" approves it."_s};
    case JoinStatus::declined:
      return {u"This link does not let you into "_s + what + u'.',
              u"Ask "_s + ownerWord + u" for an email invitation if needed."_s};
    case JoinStatus::member:
      return {byLink ? u"You are in."_s : u"You are in "_s + what + u'.'};
    case JoinStatus::invited:
      return {ownerWord + u" already invited you to "_s + what + u" by email."_s, access};
  }
  return {};
}

LinkLandingButtons linkLandingButtons(const std::optional<sharing::LinkLookup> &lookup) {
  LinkLandingButtons out;
  // An empty optional compares unequal to every status, so a missing lookup gets Done, no primary
  // button and Action::none.
  const std::optional<JoinStatus> status = lookup ? std::optional(lookup->status) : std::nullopt;
  const bool open = status == JoinStatus::none || status == JoinStatus::invited;
  out.dismiss = open ? u"Not now"_s : u"Done"_s;
  if (status == JoinStatus::none) {
    // The status can equal none only when lookup holds a value, so reading through it is valid
    // here.
    out.primary = lookup->approval ? u"Ask to join"_s : u"Join"_s;
    out.primaryKey = lookup->approval ? u"join-link-ask"_s : u"join-link-join"_s;
    out.action = LinkLandingButtons::Action::join;
  } else if (status == JoinStatus::invited) {
    out.primary = u"Accept invitation"_s;
    out.primaryKey = u"join-link-accept"_s;
    out.action = LinkLandingButtons::Action::accept;
  }
  return out;
}

std::optional<QString> invitationSheetLine(const std::optional<sharing::ReceivedInvite> &invite, bool joined,
                                           bool busy) {
  // Having joined wins over busy and over a missing invite. The order of these tests matters: a
  // known invite is also shown while a refresh still runs, and the long refusal appears only once
  // nothing is found and nothing is running.
  if (joined) {
    return invite ? u"You are in “"_s + invite->spaceName + u"”. "_s + QString::fromUtf16(kNotesArrive)
                  : u"You are in."_s;
  }
  if (invite) return invite->invitedBy + u" invited you to “"_s + invite->spaceName + u"”."_s;
  if (busy) return std::nullopt;
  return u"That invitation is not for the account you are signed in with, or it has expired. Sign in with the "
         u"address it was sent to, or ask for a new one."_s;
}

QString joinRequestPerson(const sharing::JoinRequest &request) {
  // An empty name is treated like an absent one, so the sentence does not start with a blank.
  return request.name && !request.name->isEmpty() ? *request.name : request.email;
}

QString approvedSentence(const QList<sharing::JoinRequest> &approved) {
  // Counts entries, not distinct people: the same request listed twice counts as two.
  if (approved.size() == 1) return joinRequestPerson(approved.first()) + u" now has access."_s;
  return QString::number(approved.size()) + u" people now have access."_s;
}

QString linkAccessName(LinkAccess access) {
  switch (access) {
    case LinkAccess::invitedOnly: return u"invitedOnly"_s;
    case LinkAccess::anyoneCanView: return u"anyoneCanView"_s;
    case LinkAccess::anyoneCanEdit: return u"anyoneCanEdit"_s;
  }
  return {};
}

QString linkAccessLabel(LinkAccess access) {
  switch (access) {
    case LinkAccess::invitedOnly: return u"Only people you invite"_s;
    case LinkAccess::anyoneCanView: return u"Anyone with the link can view"_s;
    case LinkAccess::anyoneCanEdit: return u"Anyone with the link can edit"_s;
  }
  return {};
}

LinkAccess linkAccessOf(const std::optional<sharing::ShareLink> &link) {
  // No link at all is what invitedOnly means, which is why choosing that level later removes the
  // link.
  if (!link) return LinkAccess::invitedOnly;
  return link->role == SpaceRole::viewer ? LinkAccess::anyoneCanView : LinkAccess::anyoneCanEdit;
}

QString linkDescription(const std::optional<sharing::ShareLink> &link) {
  if (!link) return u"Set the link to view or edit to share with anyone, no invitation needed."_s;
  const QString verb = link->role == SpaceRole::viewer ? u"view"_s : u"edit"_s;
  // With approval the opener can merely ask, so the verb follows "can ask to"; without it access
  // is immediate.
  QString out = link->approval ? u"Anyone who opens the link can ask to "_s + verb + u", and you let each one in."_s
                               : u"Anyone who opens the link can "_s + verb + u" straight away, in Tuvo Notes."_s;
  // A missing or invalid expiry adds no sentence.
  if (link->expiresAt && link->expiresAt->isValid()) {
    // Converted to local time before taking the date, since a moment late in the evening in UTC
    // can fall on the next day for the reader.
    const QDate day = link->expiresAt->toLocalTime().date();
    // The C locale keeps day and month names in English, matching the sentence around them
    // whatever the system language. Noon on 3 March 2026 local time gives "Tue, Mar 3."
    const QLocale c = QLocale::c();
    out += u" It works until "_s + c.dayName(day.dayOfWeek(), QLocale::ShortFormat) + u", "_s +
           c.monthName(day.month(), QLocale::ShortFormat) + u' ' + QString::number(day.day()) + u'.';
  }
  return out;
}

LinkAccessStep linkAccessStep(const std::optional<sharing::ShareLink> &link, LinkAccess choice) {
  LinkAccessStep step;
  // Choosing the current level returns the default step: Kind::nothing, no role, no sentence.
  if (choice == linkAccessOf(link)) return step;
  if (choice == LinkAccess::invitedOnly) {
    step.kind = LinkAccessStep::Kind::remove;
    step.sentence = u"The link is off, so it lets nobody else in. Everyone already in stays."_s;
    return step;
  }
  // By now the choice is view or edit, so the role is set for both create and update. A remove
  // step returned above leaves it empty.
  step.role = choice == LinkAccess::anyoneCanEdit ? SpaceRole::member : SpaceRole::viewer;
  const QString verb = step.role == SpaceRole::viewer ? u"view"_s : u"edit"_s;
  // Create and update differ in wording because a new link is announced as copied, while a changed
  // one leaves people already in with the access they had.
  if (!link) {
    step.kind = LinkAccessStep::Kind::create;
    step.sentence = u"Link copied. Anyone who opens it can "_s + verb + u", in Tuvo Notes."_s;
  } else {
    step.kind = LinkAccessStep::Kind::update;
    step.sentence = u"Anyone who opens the link can "_s + verb + u" now. Everyone already in keeps what they had."_s;
  }
  return step;
}

}  // namespace tuvo
