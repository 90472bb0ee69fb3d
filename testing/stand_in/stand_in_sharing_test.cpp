/*
 * Tests what several accounts may do with a space they share: roles, invites, links, key
 * generations, terms, blocks and account deletion. The fixture gives each test a fresh server with
 * one team space, created by Ann and joined by Bob and Cat through real invites, so that path is
 * checked before each test too. Bob and Cat join without being given the space key, which the
 * rotation test relies on. The tests mostly compare the status or error text of a reply, and then
 * look for what a refused call must not have changed.
 */
#include "testing/stand_in/stand_in_fixture.h"

namespace tuvo::standin::testing {
namespace {

json::Object sealedKey(const QString &tag) {
  return json::Object{{u"wrapped"_qs, tag}, {u"ephemeralPublic"_qs, u"ZQ=="_qs}, {u"n"_qs, u"bg=="_qs}, {u"v"_qs, 1}};
}

// Ann owns a team space; Bob and Cat are invited as member and viewer.
class SharingTest : public StandInTest {
protected:
  void SetUp() override {
    StandInTest::SetUp();
    readyAccount(*a, u"ann@example.org"_qs);
    bob = client(u"device-b"_qs);
    cat = client(u"device-c"_qs);
    readyAccount(*bob, u"bob@example.org"_qs);
    readyAccount(*cat, u"cat@example.org"_qs);
    // Members are named by user id in the paths and in the key map of a rotation, so the id is
    // looked up once here.
    bobId = service().userId(u"bob@example.org"_qs);
    const Reply created =
        a->call("POST", u"spaces"_qs, json::Object{{u"name"_qs, u"Trip"_qs}, {u"spaceKey"_qs, sealedKey(u"a1"_qs)}});
    ASSERT_EQ(created.status, 200);
    team = created.json[u"id"].toString();
    EXPECT_EQ(created.json[u"role"].toString(), u"owner");
    // An ASSERT that fails inside join leaves only join, and SetUp goes on; the test body is still
    // skipped, because googletest does not run it after a fatal failure in SetUp.
    join(*bob, u"bob@example.org"_qs, u"member"_qs);
    join(*cat, u"cat@example.org"_qs, u"viewer"_qs);
  }
  void join(ScriptedClient &who, const QString &email, const QString &role) {
    const Reply invite =
        a->call("POST", u"spaces/"_qs + team + u"/invites"_qs, json::Object{{u"email"_qs, email}, {u"role"_qs, role}});
    ASSERT_EQ(invite.status, 200);
    // The invitee finds the invite under their own session by address. One entry is expected
    // because each account is invited once, and another person's invite must not show up here.
    const json::Array received = who.call("GET", u"invites"_qs).json[u"invites"].toArray();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][u"invitedBy"].toString(), u"ann@example.org");
    // The token comes from the owner's reply to the invite, not from the list the invitee reads.
    const Reply accepted = who.call("POST", u"invites/"_qs + invite.json[u"token"].toString() + u"/accept"_qs);
    ASSERT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.json[u"role"].toString(), role);
  }
  // A push of one op together with its wrapped content key. keyGeneration names the generation of
  // the space key it was wrapped under, and the service compares that with the current one, so
  // callers pick it to be current or stale.
  json::Object teamPush(const QString &note, qint64 deviceSeq, qint64 keyGeneration) {
    json::Object push = opsPush(team, note, deviceSeq, 1);
    push.insert(u"key"_qs, json::Object{{u"wrapped"_qs, u"dw=="_qs},
                                        {u"n"_qs, u"bg=="_qs},
                                        {u"v"_qs, 1},
                                        {u"keyGeneration"_qs, keyGeneration},
                                        {u"contentKeyEpoch"_qs, 1}});
    return push;
  }

  std::unique_ptr<ScriptedClient> bob;
  std::unique_ptr<ScriptedClient> cat;
  QString bobId;
  QString team;
};

TEST_F(SharingTest, RolesDecideWhoMayPushAndManage) {
  EXPECT_EQ(bob->call("POST", u"sync/ops"_qs, teamPush(u"n1"_qs, 1, 1)).status, 200);
  // The body is as good as Bob's apart from the note, so the role alone causes the refusal.
  const Reply viewer = cat->call("POST", u"sync/ops"_qs, teamPush(u"n2"_qs, 1, 1));
  EXPECT_EQ(viewer.status, 403);
  EXPECT_EQ(viewer.error, u"view-only");
  // One op, Bob's: a viewer may read, and her own refused push left nothing behind.
  EXPECT_EQ(cat->call("GET", u"sync/ops?space="_qs + team + u"&after=0"_qs).json[u"ops"].toArray().size(), 1);
  // The key sent along with Bob's push is stored under its note and can be read back by the
  // members.
  EXPECT_EQ(bob->call("GET", u"spaces/"_qs + team + u"/keys"_qs).json[u"keys"].toArray()[0][u"noteId"].toString(),
            u"n1");

  struct Case {
    const char *name;
    QByteArray method;
    QString path;
    json::Object body;
  } ownerOnly[] = {
      {"invite", "POST", u"/invites"_qs,
       json::Object{{u"email"_qs, u"dan@example.org"_qs}, {u"role"_qs, u"member"_qs}}},
      {"role", "PUT", u"/members/"_qs + bobId, json::Object{{u"role"_qs, u"viewer"_qs}}},
      {"link", "PUT", u"/link"_qs, json::Object{{u"role"_qs, u"member"_qs}, {u"approval"_qs, true}}},
      {"rotate", "POST", u"/rotate"_qs, json::Object{{u"expectedGeneration"_qs, 1}, {u"spaceKeys"_qs, json::Object{}}}},
      {"delete space", "DELETE", u"/notes"_qs, json::Object{{u"notes"_qs, json::Array{}}}},
  };
  // Bob is a member but not the owner. Each body names real targets where it needs one, so that
  // the role is what stops the call.
  for (const Case &c : ownerOnly) {
    const Reply r = bob->call(c.method, u"spaces/"_qs + team + c.path, c.body);
    EXPECT_EQ(r.status, 403) << c.name;
    EXPECT_EQ(r.error, u"owner-only") << c.name;
  }
  ScriptedClient stranger(server.baseUrl(), u"device-s"_qs);
  readyAccount(stranger, u"sue@example.org"_qs);
  // Someone outside the space gets the same answer for its keys as for a space that does not
  // exist, while a push is refused as coming from a non-member.
  EXPECT_EQ(stranger.call("GET", u"spaces/"_qs + team + u"/keys"_qs).error, u"no such space");
  EXPECT_EQ(stranger.call("POST", u"sync/ops"_qs, teamPush(u"n3"_qs, 1, 1)).error, u"not a member of this space");
  EXPECT_EQ(a->call("POST", u"spaces/"_qs + team + u"/invites"_qs,
                    json::Object{{u"email"_qs, u"bob@example.org"_qs}, {u"role"_qs, u"member"_qs}})
                .error,
            u"already a member");
}

TEST_F(SharingTest, KeyGenerationsRotationAndOwnership) {
  // Ann hands Bob the key at generation 1. Cat is given none, here or in the rotation below, and
  // that decides the first hand-over.
  EXPECT_EQ(a->call("PUT", u"spaces/"_qs + team + u"/keys/"_qs + bobId,
                    json::Object{{u"keyGeneration"_qs, 1}, {u"spaceKey"_qs, sealedKey(u"b1"_qs)}})
                .status,
            200);
  // Moves the space from generation 1 to 2. expectedGeneration guards against two rotations
  // crossing: the repeat below still says 1 and is refused.
  const Reply rotated = a->call("POST", u"spaces/"_qs + team + u"/rotate"_qs,
                                json::Object{{u"expectedGeneration"_qs, 1},
                                             {u"spaceKeys"_qs, json::Object{{bobId, sealedKey(u"b2"_qs)}}},
                                             {u"noteKeys"_qs, json::Object{}}});
  EXPECT_EQ(rotated.status, 200);
  EXPECT_EQ(a->call("POST", u"spaces/"_qs + team + u"/rotate"_qs,
                    json::Object{{u"expectedGeneration"_qs, 1}, {u"spaceKeys"_qs, json::Object{}}})
                .error,
            u"stale-key-generation");
  EXPECT_EQ(bob->call("POST", u"sync/ops"_qs, teamPush(u"n1"_qs, 1, 1)).error, u"stale-key-generation");
  // The same push as the line before with only the generation raised from 1 to 2, which shows that
  // the generation was the reason for the refusal.
  EXPECT_EQ(bob->call("POST", u"sync/ops"_qs, teamPush(u"n1"_qs, 1, 2)).status, 200);

  const Reply handOver =
      a->call("PUT", u"spaces/"_qs + team + u"/members/"_qs + service().userId(u"cat@example.org"_qs),
              json::Object{{u"role"_qs, u"owner"_qs}});
  // Ownership cannot go to somebody without the space key. Cat is a viewer who never received one,
  // while Bob holds the key of generation 2 and can take over.
  EXPECT_EQ(handOver.error, u"the new owner does not hold the key yet");
  const Reply toBob =
      a->call("PUT", u"spaces/"_qs + team + u"/members/"_qs + bobId, json::Object{{u"role"_qs, u"owner"_qs}});
  EXPECT_EQ(toBob.status, 200);
  EXPECT_EQ(toBob.json[u"ownerId"].toString(), bobId);
  // The role in the reply is that of the caller: Ann asked, and she is now a plain member beside
  // the owner Bob.
  EXPECT_EQ(toBob.json[u"role"].toString(), u"member");
}

TEST_F(SharingTest, LinkRequestsApprovalAndLeaving) {
  // With approval on, a request over the link does not join at once: the status goes from none to
  // pending, and becomes member only after the owner approves.
  const Reply link = a->call("PUT", u"spaces/"_qs + team + u"/link"_qs,
                             json::Object{{u"role"_qs, u"viewer"_qs}, {u"approval"_qs, true}});
  ASSERT_EQ(link.status, 200);
  const QString token = link.json[u"token"].toString();
  EXPECT_TRUE(link.json[u"url"].toString().endsWith(u"space/"_qs + token));

  ScriptedClient dan(server.baseUrl(), u"device-d"_qs);
  readyAccount(dan, u"dan@example.org"_qs);
  EXPECT_EQ(dan.call("GET", u"links/"_qs + token).json[u"status"].toString(), u"none");
  EXPECT_EQ(dan.call("POST", u"links/"_qs + token + u"/request"_qs).json[u"status"].toString(), u"pending");
  const json::Array requests = a->call("GET", u"spaces/"_qs + team + u"/requests"_qs).json[u"requests"].toArray();
  ASSERT_EQ(requests.size(), 1);
  const QString danId = requests[0][u"userId"].toString();
  // Approval takes a list and passes over ids that have no open request: of Dan and "someone" only
  // Dan comes back as approved, and the call does not fail as a whole.
  const Reply approved = a->call("POST", u"spaces/"_qs + team + u"/requests/approve"_qs,
                                 json::Object{{u"userIds"_qs, json::Array{danId, u"someone"_qs}}});
  EXPECT_EQ(approved.json[u"approved"].toArray(), json::Array{danId});
  EXPECT_EQ(dan.call("GET", u"links/"_qs + token).json[u"status"].toString(), u"member");
  EXPECT_EQ(dan.call("GET", u"links/nope"_qs).error, u"no such link");

  EXPECT_EQ(dan.call("DELETE", u"spaces/"_qs + team + u"/members/"_qs + danId).status, 200) << "a member may leave";
  // Dan has already left, so removing him again is an error, not a silent success. The owner
  // cannot be removed even by herself, which gives 409.
  EXPECT_EQ(a->call("DELETE", u"spaces/"_qs + team + u"/members/"_qs + danId).error, u"not a member");
  EXPECT_EQ(a->call("DELETE", u"spaces/"_qs + team + u"/members/"_qs + service().userId(u"ann@example.org"_qs)).status,
            409);
}

TEST_F(SharingTest, TermsGateSharingAndDeletingTheSpaceTombsItsNotes) {
  // Switched on only now, since SetUp has to create the team space without any accepted terms.
  service().setTermsRequired(true);
  EXPECT_EQ(
      a->call("POST", u"spaces"_qs, json::Object{{u"name"_qs, u"X"_qs}, {u"spaceKey"_qs, sealedKey(u"x"_qs)}}).error,
      u"sharing-terms-required");
  EXPECT_EQ(a->call("GET", u"terms"_qs).json[u"acceptedVersion"].toInt(), 0);
  EXPECT_EQ(a->call("POST", u"terms"_qs, json::Object{{u"version"_qs, 1}}).json[u"acceptedVersion"].toInt(), 1);
  EXPECT_EQ(
      a->call("POST", u"spaces"_qs, json::Object{{u"name"_qs, u"X"_qs}, {u"spaceKey"_qs, sealedKey(u"x"_qs)}}).status,
      200);

  ASSERT_EQ(bob->call("POST", u"sync/ops"_qs, teamPush(u"n1"_qs, 1, 1)).status, 200);
  SocketClient bobSocket(*bob);
  // Bob's op has seq 1, so a subscription from cursor 1 has nothing to catch up on, and the next
  // ops frame must come from the deletion.
  bobSocket.send(json::Object{{u"t"_qs, u"sub"_qs}, {u"spaces"_qs, json::Object{{team, 1}}}});
  ASSERT_FALSE(bobSocket.take(u"synced"_qs).isEmpty());
  EXPECT_EQ(a->call("DELETE", u"spaces/"_qs + team, json::Object{{u"notes"_qs, json::Array{}}}).status, 200);
  // take() discards the frames before the one it looks for. Asking for ops first and spaces second
  // therefore also checks the order: the tombs must arrive before the news that the space list
  // changed.
  const json::Object tombs = bobSocket.take(u"ops"_qs);
  EXPECT_EQ(tombs.value(u"ops").toArray().value(0)[u"engine"].toString(), u"tomb");
  EXPECT_FALSE(bobSocket.take(u"spaces"_qs).isEmpty());
  EXPECT_EQ(bob->call("GET", u"spaces"_qs).json[u"spaces"].toArray().size(), 1) << "only the personal space is left";
  EXPECT_EQ(a->call("DELETE", u"spaces/"_qs + team + u"/notes"_qs, json::Object{{u"notes"_qs, json::Array{}}}).error,
            u"no such space");
}

TEST_F(SharingTest, DeletingAnAccountNeedsItsAddressAndNoSharedSpaceItOwns) {
  EXPECT_EQ(a->call("DELETE", u"account"_qs, json::Object{{u"confirm"_qs, u"someone@example.org"_qs}}).error,
            u"email-mismatch");
  // The spaces and capitals do not matter: the address is accepted as a match, and the call gets
  // as far as the check for owned spaces.
  const Reply owned = a->call("DELETE", u"account"_qs, json::Object{{u"confirm"_qs, u" ANN@example.org "_qs}});
  EXPECT_EQ(owned.error, u"owned-spaces");
  EXPECT_EQ(owned.json[u"spaces"].toArray().value(0)[u"name"].toString(), u"Trip");

  const QString catId = service().userId(u"cat@example.org"_qs);
  EXPECT_EQ(cat->call("DELETE", u"account"_qs, json::Object{{u"confirm"_qs, u"cat@example.org"_qs}}).status, 200);
  EXPECT_EQ(cat->call("GET", u"keys"_qs).status, 401);
  EXPECT_EQ(service().account(catId), nullptr);
  // Entry 0 is Ann's personal space and entry 1 the team, where Ann and Bob remain of the three
  // members once Cat's account is gone.
  EXPECT_EQ(a->call("GET", u"spaces"_qs).json[u"spaces"].toArray()[1][u"members"].toArray().size(), 2);
}

TEST_F(SharingTest, BlocksAndReports) {
  EXPECT_EQ(a->call("POST", u"blocks"_qs, json::Object{{u"email"_qs, u"ann@example.org"_qs}}).error,
            u"you cannot block yourself");
  // No account was made for this address: a block needs only the address.
  EXPECT_EQ(a->call("POST", u"blocks"_qs, json::Object{{u"email"_qs, u"spam@example.org"_qs}}).status, 200);
  EXPECT_EQ(a->call("GET", u"blocks"_qs).json[u"blocks"].toArray().size(), 1);
  // The address is part of the path here, so its @ is sent percent-encoded and has to be decoded
  // to find the block.
  EXPECT_EQ(a->call("DELETE", u"blocks/spam%40example.org"_qs).status, 200);
  EXPECT_TRUE(a->call("GET", u"blocks"_qs).json[u"blocks"].toArray().isEmpty());
  EXPECT_EQ(a->call("POST", u"reports"_qs,
                    json::Object{{u"kind"_qs, u"member"_qs}, {u"reason"_qs, u"spam"_qs}, {u"contentConsent"_qs, false}})
                .status,
            200);
  EXPECT_EQ(a->call("POST", u"reports"_qs, json::Object{{u"kind"_qs, u"x"_qs}, {u"reason"_qs, u"spam"_qs}}).status,
            400);
}

}  // namespace
}  // namespace tuvo::standin::testing
