/*
 * Feeds JSON literals to the record readers and checks what is kept, defaulted or refused, then
 * checks the names, titles and orders computed from the decoded values. The literals mix good
 * fields with damaged ones, so one record shows that a bad optional field costs only itself while
 * a bad required one costs the record. The space tests go through spaceFrom, and the remaining
 * readers are called directly.
 */
#include "sharing/sharing_records.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {
namespace {

json::Value recordJson(const char16_t *text) {
  return json::parse(QString::fromUtf16(text));
}

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns a
// Space. A refused record is reported and the test goes on with a default Space.
Space spaceFrom(const char16_t *text) {
  std::optional<Space> space = Space::fromJson(recordJson(text));
  EXPECT_TRUE(space.has_value());
  return space.value_or(Space{});
}

TEST(SharingRecordsTest, SpaceReaderDefaultsAndRoundTrip) {
  // Each oddity has its check below: "Team" is no known kind, the 3 in hiddenNotes is not text,
  // member "bo" lacks email and joinedAt, 5 is not an object, and liveNotes is a string. The
  // unknown key "future" must not refuse the space.
  const Space space = spaceFrom(uR"({"id":"s","kind":"Team","ownerId":"me","keyGeneration":1,"hiddenNotes":["a",3,"b"],
      "members":[{"userId":"me","email":"me@x.org","joinedAt":"2026-01-01T00:00:00Z","x25519Public":"not base64!"},
                 {"userId":"bo"}, 5],"attachmentMaxBytes":0,"liveNotes":"4","future":1})");
  EXPECT_EQ(space.kind, SpaceKind::personal);
  // A missing createdAt becomes the epoch, which is why the written form has a 1970 time.
  EXPECT_EQ(space.createdAt.toMSecsSinceEpoch(), 0);
  EXPECT_EQ(space.hiddenNotes, (QStringList{u"a"_s, u"b"_s}));
  EXPECT_EQ(space.members.size(), 1);
  EXPECT_FALSE(space.members.first().x25519Public.has_value());
  EXPECT_FALSE(space.attachmentMaxBytes.has_value());
  EXPECT_EQ(space.liveNotes, 0);
  const json::Object written = space.toJson();
  EXPECT_EQ(written.value(u"createdAt").toString(), u"1970-01-01T00:00:00.000Z"_s);
  // Compares the keys as a list, so their order counts as well as their presence; name and
  // spaceKey were absent from the input and still appear.
  EXPECT_EQ(written.keys(), (QStringList{u"id"_s, u"kind"_s, u"name"_s, u"ownerId"_s, u"role"_s, u"keyGeneration"_s,
                                         u"rotationPending"_s, u"spaceKey"_s, u"members"_s, u"invites"_s,
                                         u"liveNotes"_s, u"hasLink"_s, u"hiddenNotes"_s, u"attachmentMaxBytes"_s,
                                         u"createdAt"_s}));
  const std::optional<Space> again = Space::fromJson(written);
  ASSERT_TRUE(again);
  // Compares encoded text, which covers all written fields without a comparison operator on Space.
  EXPECT_EQ(json::encode(again->toJson()), json::encode(written));
  EXPECT_FALSE(Space::fromJson(recordJson(uR"({"id":"s","ownerId":"me","keyGeneration":"1"})")));
}

TEST(SharingRecordsTest, NamesAndShortNames) {
  // Ann Lee and ann Moss share a first word when case is ignored, so both keep their full names.
  // The name of "c" equals the address apart from case and "d" has a blank one, so both fall back
  // to the part before the "@".
  const Space space = spaceFrom(uR"({"id":"s","kind":"team","ownerId":"me","keyGeneration":1,"members":[
      {"userId":"me","email":"me@x.org","role":"owner","joinedAt":"2026-01-01T00:00:00Z"},
      {"userId":"a","email":"ann@x.org","name":"Ann Lee","joinedAt":"2026-01-03T00:00:00Z"},
      {"userId":"b","email":"ab@x.org","name":"ann Moss","joinedAt":"2026-01-02T00:00:00Z"},
      {"userId":"c","email":"Cy@X.org","name":"cy@x.org","joinedAt":"2026-01-04T00:00:00Z"},
      {"userId":"d","email":"dee@x.org","name":"  ","joinedAt":"2026-01-05T00:00:00Z"}]})");
  EXPECT_EQ(shortName(space, u"a"_s), u"Ann Lee"_s);
  EXPECT_EQ(shortName(space, u"b"_s), u"ann Moss"_s);
  EXPECT_EQ(shortName(space, u"c"_s), u"Cy"_s);
  EXPECT_EQ(shortName(space, u"d"_s), u"dee"_s);
  EXPECT_EQ(shortName(space, u"zz"_s), u"Someone"_s);
  // Four people remain without "me". Ann Moss joined first of them, on 2 January, so she is named
  // and the other three are counted.
  EXPECT_EQ(space.title(u"me"_s), u"Shared with ann Moss and 3 others"_s);
  EXPECT_EQ(space.title(u"a"_s), u"Shared by me"_s);
  EXPECT_EQ(withLabel(u"bo@x.org"_s), u"With bo"_s);
  // With nothing before the "@" the whole address comes back, so the result is not empty.
  EXPECT_EQ(emailLocalPart(u"@x.org"_s), u"@x.org"_s);
  EXPECT_EQ(normalizeEmail(u" Bo@X.org "_s), u"bo@x.org"_s);
}

TEST(SharingRecordsTest, AutomaticNamesAndTitles) {
  struct Case {
    const char *name;
    QString spaceName;
    bool automatic;
  };
  const Case cases[] = {{"lower rest", u"With bob"_s, true},
                        {"capital rest matching a member", u"With Bo"_s, true},
                        {"capital rest matching an invitation's local part", u"With Zed"_s, true},
                        {"capital rest matching nobody", u"With Bob"_s, false},
                        {"link", u"  Shared by link "_s, true},
                        {"own", u"Garden"_s, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Space space = spaceFrom(uR"({"id":"s","kind":"team","ownerId":"me","keyGeneration":1,"members":[
        {"userId":"me","email":"me@x.org","joinedAt":"2026-01-01T00:00:00Z"},
        {"userId":"b","email":"bo@x.org","joinedAt":"2026-01-01T00:00:00Z"}],
        "invites":[{"token":"t","email":"zed@y.org","expiresAt":"2026-02-01T00:00:00Z"}]})");
    // Set on the decoded value, so the surrounding spaces in the link case reach hasAutomaticName
    // untouched.
    space.name = c.spaceName;
    EXPECT_EQ(space.hasAutomaticName(), c.automatic);
    EXPECT_EQ(space.ownName().has_value(), !c.automatic);
  }
  Space alone = spaceFrom(uR"({"id":"s","kind":"team","ownerId":"me","keyGeneration":1,"hasLink":true,
      "members":[{"userId":"me","email":"me@x.org","joinedAt":"2026-01-01T00:00:00Z"}]})");
  // With no other member and no invitation, the link decides between this title and "Only you".
  EXPECT_EQ(alone.title(u"me"_s), u"Anyone with the link"_s);
  alone.hasLink = false;
  EXPECT_EQ(alone.title(u"me"_s), u"Only you"_s);
  EXPECT_EQ(spaceFrom(uR"({"id":"p","kind":"personal","ownerId":"me","keyGeneration":1})").title(u"me"_s),
            u"My notes"_s);
}

TEST(SharingRecordsTest, InvitationsOrderByCreationOrExpiry) {
  // Token 2 has no createdAt, so its expiry of 5 February is compared with token 1's creation on
  // 10 February and it comes first. Token 3 has no expiry and is dropped.
  const Space space = spaceFrom(uR"({"id":"s","kind":"team","ownerId":"me","keyGeneration":1,"invites":[
      {"token":"1","email":"late@x.org","expiresAt":"2026-03-01T00:00:00Z","createdAt":"2026-02-10T00:00:00Z"},
      {"token":"2","email":"early@x.org","expiresAt":"2026-02-05T00:00:00Z"},
      {"token":"3","email":"bad@x.org"}]})");
  // ASSERT, because first() below needs a list that is not empty.
  ASSERT_EQ(space.invites.size(), 2);
  EXPECT_EQ(space.invitesInDisplayOrder().first().token, u"2"_s);
  EXPECT_EQ(space.peopleLabel(u"me"_s), u"early and late"_s);
}

TEST(SharingRecordsTest, OtherRecordReaders) {
  const auto invite = ReceivedInvite::fromJson(recordJson(uR"({"token":"t","spaceId":"s","spaceName":"G",
      "invitedBy":"Bo@x.org","invitedByName":" bo@X.org ","role":"viewer","expiresAt":"2026-02-01T00:00:00Z"})"));
  ASSERT_TRUE(invite);
  EXPECT_FALSE(invite->invitedByName);
  EXPECT_EQ(invite->role, SpaceRole::viewer);
  EXPECT_FALSE(ReceivedInvite::fromJson(recordJson(uR"({"token":"t","spaceName":"G","invitedBy":"b","expiresAt":"2026-02-01T00:00:00Z"})")));

  const auto open = ShareLink::fromJson(recordJson(uR"({"token":"t","url":"https://x.org/space/t","role":"owner"})"));
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->approval);
  EXPECT_EQ(open->role, SpaceRole::member);
  // Only an explicit false turns approval off; the link above left it out and got true.
  EXPECT_FALSE(ShareLink::fromJson(recordJson(uR"({"token":"t","url":"https://x.org/","approval":false})"))->approval);
  EXPECT_FALSE(ShareLink::fromJson(recordJson(uR"({"url":"https://x.org/"})")));

  // An unknown status refuses the lookup instead of reading as none, unlike an unknown space kind,
  // which gets a default.
  EXPECT_FALSE(LinkLookup::fromJson(recordJson(uR"({"spaceId":"s","spaceName":"G","ownerEmail":"o","status":"accepted"})")));
  const auto lookup = LinkLookup::fromJson(recordJson(uR"({"spaceId":"s","spaceName":"G","ownerEmail":"o","status":"pending","ownerName":"  "})"));
  ASSERT_TRUE(lookup);
  EXPECT_FALSE(lookup->ownerName);
  EXPECT_EQ(lookup->asJoined().status, JoinStatus::member);

  EXPECT_FALSE(JoinRequest::fromJson(recordJson(uR"({"userId":"u","email":"e","requestedAt":"later"})")));
  // A date without a time of day is accepted, as the lenient reading of times allows.
  EXPECT_TRUE(BlockedPerson::fromJson(recordJson(uR"({"email":"e","createdAt":"2026-01-01"})")));
  EXPECT_FALSE(SharingTerms::fromJson(recordJson(uR"({"acceptedVersion":1,"currentVersion":"1"})")));
}

}  // namespace
}  // namespace tuvo::sharing
