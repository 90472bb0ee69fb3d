/*
 * Checks how sharing is presented to each side: the group a note is listed under, and the people
 * shown as present in it. Both tests share a note through the fixture and compare the owner's and
 * the member's devices. The presence test builds its entries by hand, so expiry, typing and
 * unknown spaces are controlled exactly.
 */
#include "sharing/presence.h"
#include "sharing/testdata/sharing_controller_fixture.h"

namespace tuvo::sharing {
namespace {

// A note's group as each side sees it: the owner while the person is invited, then joined;
// the member sees the owner.
TEST_F(SharingOpsTest, ShareGroupsFollowWhoHasJoined) {
  Device &a = *ann;
  const QString alone = a.note(u"alone"_s);
  // A note that was never shared has no group at all.
  EXPECT_FALSE(a->shareGroupOf(*a.notes->findNote(alone)));
  const QString invited = a.note(u"invited"_s);
  (void)awaitTask(a->shareNoteWithPerson(invited, u"zed@x.org"_s, SpaceRole::viewer));
  const std::optional<ShareGroup> waiting = a->shareGroupOf(*a.notes->findNote(invited));
  ASSERT_TRUE(waiting);
  // The group key joins a state and an address, so the same person gets a different key once the
  // invitation is accepted.
  EXPECT_EQ(shareGroupKey(*waiting), u"waiting:zed@x.org"_s);
  EXPECT_EQ(waiting->label(), u"Waiting for zed"_s);
  // Only an address is known for someone invited, so there is no user id yet.
  EXPECT_FALSE(waiting->people.first().userId);

  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask(a->refreshAll());
  const std::optional<ShareGroup> with = a->shareGroupOf(*a.notes->findNote(shared.annNote));
  ASSERT_TRUE(with);
  EXPECT_EQ(shareGroupKey(*with), u"sharedWith:bo@example.org"_s);
  EXPECT_EQ(with->people.first().userId, bo->account);
  // The member's device holds the note under its own id, hence boNote here and annNote above.
  const std::optional<ShareGroup> from = (*bo)->shareGroupOf(*bo->notes->findNote(shared.boNote));
  ASSERT_TRUE(from);
  EXPECT_EQ(shareGroupKey(*from), u"from:ann@example.org"_s);
  EXPECT_EQ(from->people.first().userId, a.account);
}

// Four entries reduce to two people: the owner's two devices merge into one, the entry expiring at
// now is dropped, and the stranger remains.
TEST_F(SharingOpsTest, CoEditorsAreOnePerPersonTypingWhenAnyDeviceTypes) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  const Instant now = scheduler.clock().now();
  const auto entry = [&](const QString &user, const QString &note, bool typing, Instant expires) {
    sync::PresenceEntry e;
    e.userId = user;
    e.spaceId = shared.space.id;
    e.noteId = note;
    e.typing = typing;
    e.expiresAt = expires;
    return e;
  };
  const Instant later = now + std::chrono::seconds(30);
  QHash<QString, sync::PresenceEntry> entries{
      {ann->account + u"|d1"_s, entry(ann->account, shared.boNote, false, later)},
      {ann->account + u"|d2"_s, entry(ann->account, shared.boNote, true, later)},
      {u"gone|d1"_s, entry(u"gone"_s, shared.boNote, true, now)},
      {u"stranger|d1"_s, entry(u"stranger"_s, u"elsewhere"_s, false, later)},
  };
  // Pointing this entry at a space the store lacks forces the "Someone" fallback for both names.
  entries[u"stranger|d1"_s].spaceId = u"unknown"_s;
  const QList<CoEditor> all = coEditors(entries, *bo->spaces, now);
  ASSERT_EQ(all.size(), 2) << "an expired entry is nobody";
  // Indexing is reliable because coEditors orders entries by key, not by hash order.
  EXPECT_EQ(all[0].userId, ann->account);
  EXPECT_TRUE(all[0].typing) << "either device typing";
  EXPECT_NE(all[0].shortName, u"Someone"_s);
  EXPECT_EQ(all[1].shortName, u"Someone"_s);
  EXPECT_EQ(all[1].name, u"Someone"_s);
  const QList<CoEditor> inNote =
      coEditors(entries, *bo->spaces, now, [&](const QString &note) { return note == shared.boNote; });
  // The stranger is in another note, so the filter removes that entry before people are merged.
  ASSERT_EQ(inNote.size(), 1);
  EXPECT_EQ(inNote[0].userId, ann->account);
}

}  // namespace
}  // namespace tuvo::sharing
