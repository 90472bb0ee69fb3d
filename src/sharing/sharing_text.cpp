/*
 * Builds the sentences and name lists that the sharing screens show. A failed action arrives as an
 * exception pointer, is sorted by its type, and for a server refusal by its code, and leaves as
 * one sentence. People come out of a space through spacePeople, which fixes their order and short
 * names, and othersSummary condenses that same list, so the two agree on who comes first. The
 * functions keep no state beyond a constant table and a compiled pattern.
 */
#include "sharing/sharing_text.h"

#include "core/regex/regex.h"
#include "sync/client/service_error.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

namespace {

constexpr qsizetype kMaxEmailLength = 254;

// The table is built once, on the first call. An unlisted code such as "owner-only", or a listed
// one in other case such as "OWNED-SPACES", gets the general sentence, so raw codes do not reach
// the screen.
QString refusalText(const QString &code) {
  static const QHash<QString, QString> kTexts{
      {u"sharing-terms-required"_s, u"Agree to the sharing rules first."_s},
      {u"view-only"_s, u"You have View only access to this space."_s},
      {u"already a member"_s, u"They are already in this space."_s},
      {u"too many pending invitations"_s, u"Too many invitations are still pending."_s},
      {u"too many invitations today"_s, u"Daily invitation limit reached."_s},
      {u"too many reports today"_s, u"Daily report limit reached."_s},
      {u"the space is full"_s, u"This space is full."_s},
      {u"quota exceeded"_s, u"Not enough storage for this."_s},
      {u"the new owner does not hold the key yet"_s, u"They have to be let in before they can take over."_s},
      {u"no such invitation"_s, u"That invitation is not for this account, or has expired."_s},
      {u"owned-spaces"_s, u"Hand over or stop sharing your spaces first."_s},
      {u"you cannot block yourself"_s, u"That is your own address."_s},
      {u"no such link"_s, u"That link expired or was disabled."_s},
      {u"too many requests"_s, u"Too many people are waiting to join. Ask the owner to let some in."_s},
      {u"confirm your email address first"_s, u"Confirm your email address first."_s},
  };
  return kTexts.value(code, u"That action is not available."_s);
}

}  // namespace

QString sharingProblemText(const std::exception_ptr &failure) {
  // Must come before the rethrow, because rethrowing a null pointer is undefined behaviour.
  if (!failure) return u"That did not work."_s;
  try {
    // The type inside an exception pointer can only be learned by throwing it again and seeing
    // which handler takes it. Nothing leaves this function, since the last handler catches the
    // rest.
    std::rethrow_exception(failure);
  } catch (const sync::OutdatedClientError &) {
    return u"Update Tuvo Notes to keep sharing."_s;
  } catch (const sync::ServerRefusal &refusal) {
    return refusalText(refusal.code());
  } catch (const sync::UnreachableError &) {
    return u"Couldn’t reach Tuvo cloud. Try again in a moment."_s;
  } catch (const sync::SignedOutError &) {
    return u"Sign in again to share notes."_s;
  } catch (const sync::BadReplyError &own) {
    // The controller's own refusals carry their sentence ("no such note").
    return own.message().isEmpty() ? u"That did not work."_s : own.message();
  } catch (...) {
    return u"That did not work."_s;
  }
}

QString roleLabel(SpaceRole role) {
  return role == SpaceRole::viewer ? u"Can view"_s : u"Can edit"_s;
}

// For a, b and c, the first two are joined to "a, b" and then " and c" is added. The single-name
// case returns early because it would otherwise start with " and ".
QString joinNames(const QStringList &names) {
  if (names.isEmpty()) return {};
  if (names.size() == 1) return names.first();
  return names.first(names.size() - 1).join(u", "_s) + u" and "_s + names.last();
}

QList<SpacePerson> spacePeople(const Space &space, const QString &accountUserId) {
  QList<SpacePerson> out;
  for (const SpaceMember &m : space.membersInDisplayOrder()) {
    if (m.userId == accountUserId) continue;
    // Members are identified by user id and invitations by address, and just one of the two
    // optionals is filled.
    out.append({m.userId, shortName(space, m.userId), m, std::nullopt});
  }
  for (const SentInvite &i : space.invitesInDisplayOrder())
    out.append({i.email, emailLocalPart(i.email), std::nullopt, i});
  return out;
}

std::optional<QString> othersSummary(const Space &space, const QString &accountUserId) {
  const QList<SpacePerson> people = spacePeople(space, accountUserId);
  if (people.isEmpty()) return std::nullopt;
  if (people.size() == 1) return people[0].name;
  if (people.size() == 2) return people[0].name + u" and "_s + people[1].name;
  // The first person is named and left out of the count: six people give "Bo and 5 others", three
  // give "and 2 others".
  return people[0].name + u" and "_s + QString::number(people.size() - 1) + u" others"_s;
}

bool looksLikeEmail(const QString &text) {
  static const Regex kEmail(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
  // The length test runs first, so the pattern never sees a text longer than the limit. Both ends
  // are anchored, so a second address after a line break fails the match.
  return text.size() <= kMaxEmailLength && kEmail.test(text);
}

// Keeps 30 characters from each end around one ellipsis, so a shortened address has 61. The start
// of the name and the end of the domain stay readable.
QString addressForMessage(const QString &address) {
  constexpr qsizetype kShown = 60;
  if (address.size() <= kShown) return address;
  return address.left(kShown / 2) + u'\u2026' + address.right(kShown / 2);
}

// Trims before the test, so a title of blanks also reads as untitled.
QString titleOrUntitled(const QString &displayTitle) {
  const QString title = displayTitle.trimmed();
  return title.isEmpty() ? u"Untitled"_s : title;
}

}  // namespace tuvo::sharing
