#include "sharing/testdata/sharing_controller_fixture.h"

namespace tuvo::sharing {
namespace {

TEST_F(SharingOpsTest, ASpaceStandsForOneSetOfPeopleAndRoles) {
  Device &a = *ann;
  const QString first = a.note(u"first"_s);
  const Space pair = awaitTask(a->shareNote(first, people({{u"bo@x.org"_s, SpaceRole::member},
                                                           {u"cy@x.org"_s, SpaceRole::member}})));
  // Two people are on the space, yet the name mentions just one of them, by the part of the
  // address before the @.
  EXPECT_EQ(pair.name, u"With bo"_s);
  EXPECT_EQ(a.spaceOf(first), pair.id);
  // The owner isn't counted: two addresses were given and two come back.
  EXPECT_EQ(a->peopleOf(*a.spaces->find(pair.id)).size(), 2);

  struct Row {
    const char *what;
    People with;
    bool sameSpace;
  };
  // Order doesn't matter but roles do: turning cy from member into viewer asks for another space,
  // and so does leaving cy out.
  const QList<Row> rows{
      {"same people, same roles, other order",
       people({{u"cy@x.org"_s, SpaceRole::member}, {u"bo@x.org"_s, SpaceRole::member}}), true},
      {"one role differs", people({{u"bo@x.org"_s, SpaceRole::member}, {u"cy@x.org"_s, SpaceRole::viewer}}), false},
      {"one person fewer", people({{u"bo@x.org"_s, SpaceRole::member}}), false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // Clearing per row makes the POST count below speak of this share alone, not of the rows
    // before it.
    service().clearRequestLog();
    const QString noteId = a.note(QString::fromLatin1(row.what));
    const Space got = awaitTask(a->shareNote(noteId, row.with));
    EXPECT_EQ(got.id == pair.id, row.sameSpace);
    // Reusing the space must send no matching POST; a new set of people must send at least one.
    EXPECT_EQ(requestsLike("POST", u"spaces"_s) > 0, !row.sameSpace);
    EXPECT_EQ(a.spaceOf(noteId), got.id);
  }

  // A space with a share link stands for whoever has the link: never reused.
  (void)awaitTask(createLink(*api, pair.id, SpaceRole::member, true));
  // The link was made straight through the API, past the controller, so its spaces have to be read
  // again before it can take the link into account.
  awaitTask(a->refreshAll());
  const QString linked = a.note(u"linked"_s);
  const Space other = awaitTask(a->shareNote(linked, people({{u"bo@x.org"_s, SpaceRole::member},
                                                            {u"cy@x.org"_s, SpaceRole::member}})));
  EXPECT_NE(other.id, pair.id);
}

TEST_F(SharingOpsTest, ARefusedInvitationTakesTheNewSpaceAwayAndLeavesTheNotePersonal) {
  Device &a = *ann;
  const QString noteId = a.note(u"half"_s);
  // The people below mix a usable address with one the server refuses. Comparing the whole id list
  // afterwards shows that no half-made space stays behind.
  const QStringList before = serverSpaceIds();
  const auto out = outcomeOf(a->shareNote(noteId, people({{u"bo@x.org"_s, SpaceRole::member},
                                                          {u"nobody"_s, SpaceRole::member}})));
  EXPECT_EQ(out.kind, u"refusal"_s);
  EXPECT_EQ(out.message, u"400 bad email"_s);
  EXPECT_EQ(serverSpaceIds(), before);
  EXPECT_TRUE(a.spaces->teamSpaces().isEmpty());
  EXPECT_FALSE(a.spaceOf(noteId).has_value());
}

TEST_F(SharingOpsTest, OwnerChecksAndRefusalsComeBeforeAnyRequest) {
  Device &a = *ann;
  const QString hidden = a.notes->createNote(u"secret"_s, false, true).data().id;
  service().clearRequestLog();
  EXPECT_EQ(outcomeOf(a->shareNoteWithPerson(hidden, u"bo@x.org"_s, SpaceRole::member)).message,
            u"409 hidden-note"_s);
  EXPECT_EQ(outcomeOf(a->addPersonToNote(u"missing"_s, u"bo@x.org"_s, SpaceRole::member)).message,
            u"no such note"_s);
  EXPECT_EQ(outcomeOf(a->moveNoteToSpace(a.note(u"x"_s), u"nowhere"_s)).message, u"no such shared space"_s);
  // Still empty after three refusals, so even the one worded "409 hidden-note" was decided on the
  // device.
  EXPECT_TRUE(service().requestLog().isEmpty());

  const QString noteId = a.note(u"shared"_s);
  const Space space = awaitTask(a->shareNoteWithPerson(noteId, u" Bo@X.org "_s, SpaceRole::member));
  // The successful share above did send requests; they must not count against the refusals below.
  service().clearRequestLog();
  // With no invitation the address falls back to an empty string, so the check fails cleanly
  // instead of reading the first item of an empty list.
  const QString bo = space.invites.isEmpty() ? QString() : space.invites.first().email;
  EXPECT_EQ(bo, u"bo@x.org"_s);
  EXPECT_EQ(outcomeOf(a->changeMemberRole(space.id, u"u"_s, SpaceRole::owner)).message,
            u"ownership moves by transfer"_s);
  // The address matches whatever its case, and asking for another role doesn't turn the call into
  // a role change.
  EXPECT_EQ(outcomeOf(a->addPersonToNote(noteId, u"BO@x.org"_s, SpaceRole::viewer)).message,
            u"409 already a member"_s);
  EXPECT_EQ(outcomeOf(a->removePersonFromNote(noteId, u"cy@x.org"_s)).message, u"not on this note"_s);
  EXPECT_TRUE(service().requestLog().isEmpty());
}

TEST_F(SharingOpsTest, RemovingTheLastPersonOfTheOnlyNoteStopsSharingAndOneOfTwoNotesMovesAlone) {
  Device &a = *ann;
  const QString only = a.note(u"only"_s);
  const Space lone = awaitTask(a->shareNoteWithPerson(only, u"bo@x.org"_s, SpaceRole::member));
  // Nobody is left and no other note uses the space, so the note becomes personal again and the
  // space goes from the server.
  awaitTask(a->removePersonFromNote(only, u"bo@x.org"_s));
  EXPECT_FALSE(a.spaceOf(only).has_value());
  EXPECT_FALSE(serverSpaceIds().contains(lone.id));

  const auto both = people({{u"bo@x.org"_s, SpaceRole::member}, {u"cy@x.org"_s, SpaceRole::member}});
  const QString one = a.note(u"one"_s);
  const QString two = a.note(u"two"_s);
  const Space pair = awaitTask(a->shareNote(one, both));
  (void)awaitTask(a->shareNote(two, both));
  // People belong to a space, not to a note. Taking cy off the shared space would take "two" away
  // from cy as well, so "one" moves to a different space that has just bo.
  awaitTask(a->removePersonFromNote(one, u"cy@x.org"_s));
  // Ends the test here if the note has become personal, since the next lines dereference the
  // optional.
  ASSERT_TRUE(a.spaceOf(one).has_value());
  EXPECT_NE(*a.spaceOf(one), pair.id);
  EXPECT_EQ(a->peopleOf(*a.spaces->find(*a.spaceOf(one))), people({{u"bo@x.org"_s, SpaceRole::member}}));
  EXPECT_EQ(a.spaceOf(two), pair.id);
  EXPECT_EQ(a->peopleOf(*a.spaces->find(pair.id)).size(), 2);
}

TEST_F(SharingOpsTest, PredicatesForEveryKindOfNote) {
  Device &a = *ann;
  Device &b = signInBo();
  const QString asMember = a.note(u"member"_s);
  const QString asViewer = a.note(u"viewer"_s);
  const Space member = awaitTask(a->shareNoteWithPerson(asMember, u"bo@example.org"_s, SpaceRole::member));
  const Space viewer = awaitTask(a->shareNoteWithPerson(asViewer, u"bo@example.org"_s, SpaceRole::viewer));
  awaitTask(b->refreshAll());
  // Held as a separate list, because accepting an invitation may change the store's own list while
  // the loop is still running.
  const QList<ReceivedInvite> invites = b.spaces->receivedInvites();
  for (const ReceivedInvite &invite : invites) (void)awaitTask(b->acceptInvite(invite.token));
  ASSERT_EQ(b.spaces->teamSpaces().size(), 2);

  // The space id is set on a copy of the data, so the stored note stays personal. That lets a row
  // claim any space, even one that doesn't exist, without moving a note.
  const auto noteIn = [](Device &device, const std::optional<QString> &spaceId) {
    NoteData data = device.notes->createNote(u"n"_s).data();
    data.spaceId = spaceId;
    return Note(std::move(data));
  };
  struct Row {
    const char *what;
    Device *device;
    std::optional<QString> space;
    bool edit, manage;
    SidebarTab tab;
    bool byOthers;
  };
  // Editing and managing are separate: a viewer may manage a note but not change it. An unknown
  // space grants neither and counts as someone else's. The owner row uses the space where Bo is a
  // viewer, showing that Bo's role doesn't limit Ann.
  const QList<Row> rows{
      {"no space", &b, std::nullopt, true, true, SidebarTab::mine, false},
      {"unknown space", &b, u"unknown"_s, false, false, SidebarTab::shared, true},
      {"member", &b, member.id, true, true, SidebarTab::shared, true},
      {"viewer", &b, viewer.id, false, true, SidebarTab::shared, true},
      {"owner", &a, viewer.id, true, true, SidebarTab::mine, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    const Note note = noteIn(*row.device, row.space);
    // The first star follows the pointer to the device, the second asks the device for its
    // controller.
    SharingController &sharing = **row.device;
    EXPECT_EQ(sharing.canEditNote(note), row.edit);
    EXPECT_EQ(mayEditNote(note, &sharing), row.edit);
    EXPECT_EQ(sharing.canManageNote(note), row.manage);
    EXPECT_EQ(sharing.noteOwnership(note), row.tab);
    EXPECT_EQ(isSharedByOthers(note, &sharing), row.byOthers);
  }
  // Nobody signed in: only personal notes may change, every space note is someone else's.
  EXPECT_TRUE(mayEditNote(noteIn(b, std::nullopt), nullptr));
  EXPECT_FALSE(mayEditNote(noteIn(b, member.id), nullptr));
  EXPECT_TRUE(isSharedByOthers(noteIn(b, member.id), nullptr));
  EXPECT_FALSE(isSharedByOthers(noteIn(b, std::nullopt), nullptr));
}

TEST_F(SharingOpsTest, RoleChangesAndRemovalsAreAnnouncedOnceAndNotAfterLeaving) {
  const SharedNote shared = shareWithBo(u"Garden plan\nbeans"_s);
  Device &a = *ann;
  Device &b = *bo;
  const QString noteId = shared.annNote;
  const Space space = shared.space;
  awaitTask(b->refreshAll());
  awaitTask(a->refreshAll());
  // Both sides are up to date by now, so notices from setting up the share are dropped and later
  // ones come from the changes below.
  b.notices.clear();

  awaitTask(a->setRoleForNote(noteId, u"bo@example.org"_s, SpaceRole::viewer));
  awaitTask(b->refreshAll());
  // A second refresh with nothing new must not repeat the notice; the comparison with a one-item
  // list would catch it.
  awaitTask(b->refreshAll());
  EXPECT_EQ(b.notices, QStringList{u"You can now only view notes from ann"_s});
  awaitTask(a->setRoleForNote(noteId, u"bo@example.org"_s, SpaceRole::member));
  awaitTask(b->refreshAll());
  // The list wasn't cleared, so this notice is the second, at index 1. If it were missing, value()
  // would give an empty string and the check would fail without a crash.
  EXPECT_EQ(b.notices.value(1), u"You can now edit notes from ann"_s);

  b.notices.clear();
  awaitTask(a->removePersonFromSpace(*a.spaces->find(space.id), u"bo@example.org"_s));
  awaitTask(b->refreshAll());
  awaitTask(b->refreshAll());
  // The notice names the note by the first line of its text: "Garden plan", without "beans".
  EXPECT_EQ(b.notices, QStringList{u"\"Garden plan\" is no longer shared with you"_s});
}

TEST_F(SharingOpsTest, LeavingKeepsOneCopyAndASecondPrivateCopyIsTheSame) {
  const SharedNote held = shareWithBo(u"recipe"_s);
  Device &b = *bo;
  const Space space = held.space;
  const QString theirs = held.boNote;
  const Note shared = *b.notes->findNote(theirs);
  const auto [made, copy] = b.notes->privateCopyOf(shared);
  const auto [again, same] = b.notes->privateCopyOf(shared);
  EXPECT_TRUE(made);
  EXPECT_FALSE(again);
  EXPECT_EQ(same->id, copy->id);
  // The copy is deleted so that the leave below has to make its own; the count taken next then
  // starts without one.
  b.notes->deleteForever(copy->id);

  // A refused leave takes back the copies it made.
  standin::Failure refused = sync::testing::failureAt(u"spaces/"_s + space.id + u"/members/"_s + b.account, "DELETE", 403);
  refused.body = json::Object{{u"error"_s, u"nope"_s}};
  // Refuses the removal of Bo's own membership. It serves a single request, as the second leave
  // goes through without it being withdrawn.
  service().injectFailure(refused);
  const qsizetype count = b.notes->notes().size();
  EXPECT_EQ(outcomeOf(b->leaveSpace(space.id)).kind, u"refusal"_s);
  EXPECT_EQ(b.notes->notes().size(), count);

  b.notices.clear();
  awaitTask(b->leaveSpace(space.id));
  // The sync side is told of the space that was left, once, and not for the refused attempt.
  EXPECT_EQ(b.sync->left, QStringList{space.id});
  EXPECT_TRUE(b.spaces->teamSpaces().isEmpty());
  EXPECT_EQ(b.notes->notes().size(), count + 1);
  EXPECT_EQ(b.notes->notes().first()->body, u"recipe"_s);
  EXPECT_FALSE(b.notes->notes().first()->spaceId.has_value());
  // Going by one's own choice must not raise the "no longer shared" notice that a removal by the
  // owner does.
  EXPECT_TRUE(b.notices.isEmpty());
}

TEST_F(SharingOpsTest, BlockingSomeoneNothingIsSharedWithSendsOnlyTheBlock) {
  Device &a = *ann;
  service().clearRequestLog();
  // Spaces and capitals are there on purpose: the blocked list has to show the normalised address.
  awaitTask(a->blockPerson(u" Zed@X.org "_s));
  EXPECT_EQ(requestsLike("POST", u"blocks"_s), 1);
  EXPECT_EQ(requestsLike("DELETE", u"spaces"_s), 0);
  ASSERT_EQ(a->blockedPeople().size(), 1);
  EXPECT_EQ(a->blockedPeople().first().email, u"zed@x.org"_s);
  EXPECT_EQ(a.sync->runs, 1);

  awaitTask(a->blockAddress(u"yan@x.org"_s));
  (void)awaitTask(unblock(*api, u"zed@x.org"_s));
  // Zed was unblocked past the controller, whose list can't know it yet. Reading the blocks again
  // must replace the list, not add to it: yan stays and zed goes.
  awaitTask(a->refreshBlocks());
  ASSERT_EQ(a->blockedPeople().size(), 1);
  EXPECT_EQ(a->blockedPeople().first().email, u"yan@x.org"_s);
}

}  // namespace
}  // namespace tuvo::sharing
