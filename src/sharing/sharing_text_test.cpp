/*
 * Checks the sharing sentences against real exception objects and the name lists against spaces
 * decoded from JSON. The failure test runs a table of pairs through sharingProblemText. The people
 * test builds one crowded space and then cuts copies of it down, so the summary passes through its
 * forms for many, two, one and no other people.
 */
#include "sharing/sharing_text.h"

#include "core/json/json.h"
#include "sync/client/service_error.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {
namespace {

// The 409 is arbitrary here: the sentence is chosen from the code alone, and the status is not
// looked at.
std::exception_ptr refused(const QString &code) { return std::make_exception_ptr(sync::ServerRefusal(409, code)); }

// A refused record silently becomes an empty Space, so a mistake in a literal shows up as a failed
// check on the people, not at this call.
Space spaceOf(const char16_t *text) {
  return Space::fromJson(json::parse(QString::fromUtf16(text))).value_or(Space{});
}

TEST(SharingTextTest, EveryFailureHasItsSentence) {
  // Besides the listed codes, the table holds the edges: a known code in capitals, an unknown
  // code, a BadReplyError whose own message is shown, a foreign exception type and a null pointer.
  const std::pair<std::exception_ptr, QString> cases[] = {
      {std::make_exception_ptr(sync::OutdatedClientError()), u"Update Tuvo Notes to keep sharing."_s},
      {refused(u"sharing-terms-required"_s), u"Agree to the sharing rules first."_s},
      {refused(u"view-only"_s), u"You have View only access to this space."_s},
      {refused(u"already a member"_s), u"They are already in this space."_s},
      {refused(u"too many pending invitations"_s), u"Too many invitations are still pending."_s},
      {refused(u"too many invitations today"_s), u"Daily invitation limit reached."_s},
      {refused(u"too many reports today"_s), u"Daily report limit reached."_s},
      {refused(u"the space is full"_s), u"This space is full."_s},
      {refused(u"quota exceeded"_s), u"Not enough storage for this."_s},
      {refused(u"the new owner does not hold the key yet"_s), u"They have to be let in before they can take over."_s},
      {refused(u"no such invitation"_s), u"That invitation is not for this account, or has expired."_s},
      {refused(u"owned-spaces"_s), u"Hand over or stop sharing your spaces first."_s},
      {refused(u"OWNED-SPACES"_s), u"That action is not available."_s},
      {refused(u"you cannot block yourself"_s), u"That is your own address."_s},
      {refused(u"no such link"_s), u"That link expired or was disabled."_s},
      {refused(u"too many requests"_s), u"Too many people are waiting to join. Ask the owner to let some in."_s},
      {refused(u"confirm your email address first"_s), u"Confirm your email address first."_s},
      {refused(u"owner-only"_s), u"That action is not available."_s},
      {std::make_exception_ptr(sync::UnreachableError(u"timed out"_s)),
       u"Couldn’t reach Tuvo cloud. Try again in a moment."_s},
      {std::make_exception_ptr(sync::SignedOutError(u"rejected"_s)), u"Sign in again to share notes."_s},
      {std::make_exception_ptr(sync::BadReplyError(u"no such note"_s)), u"no such note"_s},
      {std::make_exception_ptr(std::runtime_error("boom")), u"That did not work."_s},
      {std::exception_ptr(), u"That did not work."_s},
  };
  // Prints the expected sentence on failure, because the loop would otherwise not tell which pair
  // went wrong.
  for (const auto &[failure, text] : cases) EXPECT_EQ(sharingProblemText(failure), text) << text.toStdString();
}

TEST(SharingTextTest, NamesRolesAndAddresses) {
  EXPECT_EQ(joinNames({u"a"_s}), u"a"_s);
  EXPECT_EQ(joinNames({u"a"_s, u"b"_s}), u"a and b"_s);
  EXPECT_EQ(joinNames({u"a"_s, u"b"_s, u"c"_s}), u"a, b and c"_s);
  EXPECT_EQ(joinNames({u"a"_s, u"b"_s, u"c"_s, u"d"_s}), u"a, b, c and d"_s);
  EXPECT_EQ(roleLabel(SpaceRole::viewer), u"Can view"_s);
  EXPECT_EQ(roleLabel(SpaceRole::member), u"Can edit"_s);
  // An owner reads as "Can edit" too, since the label sets only viewers apart.
  EXPECT_EQ(roleLabel(SpaceRole::owner), u"Can edit"_s);
  EXPECT_EQ(titleOrUntitled(u"  "_s), u"Untitled"_s);
  EXPECT_EQ(titleOrUntitled(u" Plans "_s), u"Plans"_s);

  const std::pair<const char16_t *, bool> addresses[] = {
      {u"a@b.c", true}, {u"ann.lee@mail.example.org", true}, {u"a@b", false}, {u"a @b.c", false},
      {u"a@b.c ", false}, {u"@b.c", false}, {u"a@@b.c", false}, {u"a@b@c.d", false}, {u"a@b.", false},
      {u"a@.c", false}, {u"", false}, {u"a@b.c\nd@e.f", false},
  };
  for (const auto &[text, ok] : addresses) EXPECT_EQ(looksLikeEmail(QString::fromUtf16(text)), ok) << QString::fromUtf16(text).toStdString();
}

TEST(SharingTextTest, PeopleOfASpaceAndTheirSummary) {
  // The account is the only member and there are no invitations, so the list is empty and the
  // summary has no value, which differs from an empty string.
  const Space alone = spaceOf(uR"({"id":"s","kind":"team","ownerId":"me","keyGeneration":1,"members":[
      {"userId":"me","email":"me@x.org","name":"Me","role":"owner","joinedAt":"2026-01-01T00:00:00Z"}]})");
  EXPECT_TRUE(spacePeople(alone, u"me"_s).isEmpty());
  EXPECT_FALSE(othersSummary(alone, u"me"_s));

  // Bo owns the space; Ann Lee and Ann Moss share a first word, Cy does not.
  const Space space = spaceOf(uR"({"id":"s","kind":"team","ownerId":"bo","keyGeneration":1,"members":[
      {"userId":"c","email":"cy@x.org","name":"Cy Young","joinedAt":"2026-01-02T00:00:00Z"},
      {"userId":"me","email":"me@x.org","name":"Me","joinedAt":"2026-01-01T00:00:00Z"},
      {"userId":"a2","email":"am@x.org","name":"Ann Moss","joinedAt":"2026-01-04T00:00:00Z"},
      {"userId":"a1","email":"al@x.org","name":"Ann Lee","joinedAt":"2026-01-03T00:00:00Z"},
      {"userId":"bo","email":"bo@x.org","name":"Bo Berg","role":"owner","joinedAt":"2026-01-05T00:00:00Z"}],
      "invites":[{"token":"t2","email":"zed@y.org","expiresAt":"2027-01-01T00:00:00Z","createdAt":"2026-01-07T00:00:00Z"},
                 {"token":"t1","email":"yan@y.org","role":"viewer","expiresAt":"2027-01-01T00:00:00Z","createdAt":"2026-01-06T00:00:00Z"}]})");
  const QList<SpacePerson> people = spacePeople(space, u"me"_s);
  QStringList ids, names;
  for (const SpacePerson &p : people) {
    ids.append(p.id);
    names.append(p.name);
    // Two booleans that differ mean that exactly one is true: an entry is a member or an
    // invitation, not both and not neither.
    EXPECT_NE(p.member.has_value(), p.invite.has_value());
  }
  // Bo comes first as owner although he joined last, on 5 January. The others follow by joining
  // date, 2, 3 and 4 January, then the invitations by creation, 6 and 7 January. The JSON lists
  // them in another order, so this proves the sorting.
  EXPECT_EQ(ids, (QStringList{u"bo"_s, u"c"_s, u"a1"_s, u"a2"_s, u"yan@y.org"_s, u"zed@y.org"_s}));
  // Bo and Cy shorten to a first word, the two Anns keep full names because theirs clash, and
  // invitations show the part before the "@".
  EXPECT_EQ(names, (QStringList{u"Bo"_s, u"Cy"_s, u"Ann Lee"_s, u"Ann Moss"_s, u"yan"_s, u"zed"_s}));
  EXPECT_EQ(othersSummary(space, u"me"_s), u"Bo and 5 others"_s);

  Space two = space;
  two.members = {space.members[1], space.members[4]};
  two.invites = {space.invites[1]};
  EXPECT_EQ(othersSummary(two, u"me"_s), u"Bo and yan"_s);
  two.invites.clear();
  // Without the invitation a single person is left, and the summary is the bare name with no
  // "and".
  EXPECT_EQ(othersSummary(two, u"me"_s), u"Bo"_s);
}

}  // namespace
}  // namespace tuvo::sharing
