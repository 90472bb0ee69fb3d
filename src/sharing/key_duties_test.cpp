#include "sharing/engine_ports.h"
#include "sharing/testdata/sharing_controller_fixture.h"

#include "account/crypto/fingerprint.h"

namespace tuvo::sharing {
namespace {

class KeyDutiesTest : public SharingOpsTest {
protected:
  // Ann's duties over her space store, on her client.
  sync::SpaceKeyDuties duties() { return sync::SpaceKeyDuties(keyDutiesOver(*ann->spaces, *api, &ann->trust)); }
  Space annSpace(const QString &id) { return *ann->spaces->find(id); }
  const SpaceMember *member(const Space &space, const QString &userId) { return space.memberById(userId); }
};

// Bo joined without the key: Ann's device hands it to him, unless his identity key is not the
// one Ann's device pinned for him; once the change is accepted he gets it.
TEST_F(KeyDutiesTest, AJoinedMemberGetsTheKeyOnlyWhileTheirIdentityIsThePinnedOne) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask((*ann)->refreshAll());
  const Space space = annSpace(shared.space.id);
  const SpaceMember *bob = member(space, bo->account);
  ASSERT_NE(bob, nullptr);
  ASSERT_TRUE(bob->x25519Public.has_value());
  ASSERT_FALSE(bob->hasKey);
  ASSERT_TRUE(ann->spaces->hasSpaceKey(space.id));

  // This device pinned another key for Bo than the one the server lists now.
  const QString otherPin = crypto::keyFingerprint(QByteArray(32, 'x'));
  ann->file.put(u"trust.v1"_s,
                json::Object{{u"pinned"_s, json::Object{{space.id, json::Object{{bo->account, otherPin}}}}}});
  ann->trust.load();
  ann->trust.checkMembers(
      {sync::TrustSpace{space.id, true, {sync::TrustMember{bo->account, u"bo@example.org"_s, bob->x25519Public}}}});
  ASSERT_EQ(ann->trust.warningsFor(space.id).size(), 1);
  service().clearRequestLog();
  awaitTask(duties().run());
  EXPECT_EQ(requestsLike("PUT", u"spaces/"_s + space.id + u"/keys/"_s), 0);

  ann->trust.acceptChange(ann->trust.warningsFor(space.id).first());
  awaitTask(duties().run());
  EXPECT_EQ(requestsLike("PUT", u"spaces/"_s + space.id + u"/keys/"_s + bo->account), 1);
  awaitTask((*bo)->refreshAll());
  EXPECT_TRUE(bo->spaces->hasSpaceKey(space.id)) << "Bo opens the key he was handed";
  awaitTask((*ann)->refreshAll());
  service().clearRequestLog();
  awaitTask(duties().run());
  EXPECT_EQ(requestsLike("PUT", u"spaces/"_s), 0) << "everyone holds the key";
}

TEST_F(KeyDutiesTest, AViewerHasNoDutiesAndARotationWithoutTheAccountIsNotSent) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask((*ann)->refreshAll());
  sync::DutySpace space = dutySpaceOf(annSpace(shared.space.id), ann->account);
  const QByteArray key = *ann->spaces->spaceKey(space.id);

  sync::SpaceKeyDutiesOptions options = keyDutiesOver(*ann->spaces, *api, &ann->trust);
  options.spaces = [space] {
    sync::DutySpace viewing = space;
    viewing.viewer = true;
    viewing.rotationPending = true;
    return QList<sync::DutySpace>{viewing};
  };
  service().clearRequestLog();
  awaitTask(sync::SpaceKeyDuties(options).run());
  EXPECT_TRUE(service().requestLog().isEmpty());

  for (sync::DutyMember &m : space.members)
    if (m.userId == ann->account) m.hasKey = false;
  EXPECT_FALSE(awaitTask(duties().rotateSpaceKey(space, key)));
  EXPECT_TRUE(service().requestLog().isEmpty()) << "no rotation that would lock the account out";
}

// A member who held the key leaves: the server asks for a rotation, the owner's device makes
// a new key for those who remain, and the server no longer asks.
TEST_F(KeyDutiesTest, SomeoneWhoHeldTheKeyLeavingRotatesIt) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask((*ann)->refreshAll());
  awaitTask(duties().run());
  awaitTask((*bo)->refreshAll());
  ASSERT_TRUE(bo->spaces->hasSpaceKey(shared.space.id));
  const QByteArray before = *ann->spaces->spaceKey(shared.space.id);

  awaitTask((*bo)->leaveSpace(shared.space.id, false));
  awaitTask((*ann)->refreshAll());
  const Space pending = annSpace(shared.space.id);
  ASSERT_TRUE(pending.rotationPending);
  service().clearRequestLog();
  awaitTask(duties().run());
  EXPECT_EQ(requestsLike("POST", u"spaces/"_s + shared.space.id + u"/rotate"_s), 1);
  awaitTask((*ann)->refreshAll());
  const Space rotated = annSpace(shared.space.id);
  EXPECT_FALSE(rotated.rotationPending);
  EXPECT_EQ(rotated.keyGeneration, pending.keyGeneration + 1);
  ASSERT_TRUE(ann->spaces->spaceKey(shared.space.id));
  EXPECT_NE(*ann->spaces->spaceKey(shared.space.id), before);
}

}  // namespace
}  // namespace tuvo::sharing
