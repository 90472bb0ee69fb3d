// Held removals on a fake clock against the stand-in: the hold, Undo, restarts, temporary
// and lasting failures, and other accounts' entries in the same settings file.
#include "sharing/testdata/sharing_controller_fixture.h"

namespace tuvo::sharing {
namespace {

// Shares notes by invitation and then watches which DELETE requests the removals cause. Time moves
// only through the fake scheduler for the hold, while requests are awaited with waitUntil.
class HeldRemovalsTest : public SharingOpsTest {
protected:
  // A note shared with the people, all invited.
  std::pair<QString, Space> sharedWith(const QStringList &emails, const QString &body = u"Trip\nplans"_s) {
    const QString noteId = ann->note(body);
    People with;
    for (const QString &email : emails) with.append({email, SpaceRole::member});
    const Space space = awaitTask((*ann)->shareNote(noteId, with));
    // Forgets the requests made by the sharing itself, so that deletes() counts from here.
    service().clearRequestLog();
    return {noteId, space};
  }
  // The token is part of the path of the invite's DELETE request, which the tests need to make
  // that one request fail or wait. An address without an invite gives an empty string.
  QString tokenOf(const Space &space, const QString &email) {
    for (const SentInvite &invite : space.invites)
      if (invite.email == email) return invite.token;
    return {};
  }
  int deletes() { return requestsLike("DELETE", u"spaces/"_s); }
};

// The second hold spells the address with a space and capitals, yet it lands on the same entry and
// starts the wait again. A hold is over after 4 s, as the next test shows, so at 6 s the entry
// could not still be waiting if the first hold counted.
TEST_F(HeldRemovalsTest, UndoWithinTheHoldSendsNothingAndHoldingTwiceKeepsOneEntry) {
  SharingController &a = **ann;
  const auto [noteId, space] = sharedWith({u"bo@x.org"_s, u"cy@x.org"_s});
  a.holdRemoval(noteId, u"bo@x.org"_s);
  scheduler.advance(3s);
  a.holdRemoval(noteId, u" BO@x.org"_s);
  EXPECT_EQ(a.heldRemovals(), (QList<HeldRemoval>{{noteId, u"bo@x.org"_s}}));
  scheduler.advance(3s);  // 6 s after the first hold, 3 s after the second
  EXPECT_TRUE(a.isRemovalWaiting(noteId, u"bo@x.org"_s));
  EXPECT_TRUE(a.undoHeldRemoval(noteId, u"bo@x.org"_s));
  EXPECT_FALSE(a.undoHeldRemoval(noteId, u"bo@x.org"_s));
  scheduler.advance(10s);
  settleEvents();
  EXPECT_EQ(deletes(), 0);
  EXPECT_TRUE(a.heldRemovals().isEmpty());
  // With the last entry gone the key itself leaves the file, rather than staying behind with an
  // empty value.
  EXPECT_FALSE(ann->file.data().contains(SharingController::kHeldRemovalsKey));
}

TEST_F(HeldRemovalsTest, AfterTheHoldTheRemovalGoesAndCannotBeUndoneInFlight) {
  SharingController &a = **ann;
  const auto [noteId, space] = sharedWith({u"bo@x.org"_s, u"cy@x.org"_s});
  standin::Failure slow = sync::testing::failureAt(
      u"spaces/"_s + space.id + u"/invites/"_s + tokenOf(space, u"bo@x.org"_s), "DELETE", 0);
  // The delayed answer keeps the request open long enough for the test to see the removal in
  // flight and try to undo it.
  slow.delayMs = 300;
  service().injectFailure(slow);
  a.holdRemoval(noteId, u"bo@x.org"_s);
  scheduler.advance(4s);
  waitUntil([&] { return a.isRemovalInFlight(noteId, u"bo@x.org"_s); });
  EXPECT_FALSE(a.undoHeldRemoval(noteId, u"bo@x.org"_s));
  waitUntil([&] { return a.heldRemovals().isEmpty(); });
  EXPECT_EQ(deletes(), 1);
  EXPECT_EQ(a.peopleOf(*ann->spaces->find(space.id)), people({{u"cy@x.org"_s, SpaceRole::member}}));
}

// After a restart the entry is still held but has no running timer, so 10 s on the clock send
// nothing. The end of a sync run sends it instead, even a run that ended as failed.
TEST_F(HeldRemovalsTest, AHeldRemovalSurvivesARestartAndGoesWhenTheFirstRunEnds) {
  const auto [noteId, space] = sharedWith({u"bo@x.org"_s, u"cy@x.org"_s});
  const json::Array others{json::Object{{u"note"_s, u"n9"_s}, {u"email"_s, u"zed@x.org"_s}}};
  // The file keeps entries by account. This one belongs to another account and must still be there
  // unchanged at the end.
  ann->file.putNow(SharingController::kHeldRemovalsKey.toString(), json::Object{{u"someone-else"_s, others}});
  (*ann)->holdRemoval(noteId, u"bo@x.org"_s);
  ann->open();
  // Taken only after open(), so that it refers to the reopened controller.
  SharingController &a = **ann;
  EXPECT_EQ(a.heldRemovals().size(), 1);
  EXPECT_FALSE(a.isRemovalWaiting(noteId, u"bo@x.org"_s));
  scheduler.advance(10s);
  settleEvents();
  EXPECT_EQ(deletes(), 0);

  // A temporary failure keeps it for the next run.
  service().injectFailure(sync::testing::failureAt(
      u"spaces/"_s + space.id + u"/invites/"_s + tokenOf(space, u"bo@x.org"_s), "DELETE", 503));
  ann->sync->runEnds(sync::SyncStatus::failed);
  waitUntil([&] { return deletes() == 1 && !a.isRemovalInFlight(noteId, u"bo@x.org"_s); });
  EXPECT_EQ(a.heldRemovals().size(), 1);
  EXPECT_TRUE(ann->notices.isEmpty());

  // The second run's request gets through, which makes two DELETE requests in all: the one
  // answered with 503 and this one.
  ann->sync->runEnds(sync::SyncStatus::idle);
  waitUntil([&] { return a.heldRemovals().isEmpty(); });
  EXPECT_EQ(deletes(), 2);
  EXPECT_EQ(ann->file.get(SharingController::kHeldRemovalsKey), json::Value(json::Object{{u"someone-else"_s, others}}));
}

// Unlike the 503 above, a 403 drops the entry instead of keeping it for another run. The three
// refusals share one notice, which names the first two addresses, counts the rest as "1 other",
// and takes the title from the first line of the note.
TEST_F(HeldRemovalsTest, LastingFailuresOnOneNoteEndInOneNotice) {
  SharingController &a = **ann;
  const QStringList four{u"bo@x.org"_s, u"cy@x.org"_s, u"di@x.org"_s, u"ed@x.org"_s};
  const auto [noteId, space] = sharedWith(four, u"Trip\nplans"_s);
  for (qsizetype i = 0; i < 3; ++i) {
    standin::Failure refused = sync::testing::failureAt(
        u"spaces/"_s + space.id + u"/invites/"_s + tokenOf(space, four[i]), "DELETE", 403);
    refused.body = json::Object{{u"error"_s, u"nope"_s}};
    service().injectFailure(refused);
    a.holdRemoval(noteId, four[i]);
  }
  awaitTask(a.sendHeldRemovalsOfNote(noteId));
  EXPECT_EQ(ann->notices, QStringList{u"Couldn't remove bo@x.org, cy@x.org and 1 other from \u201CTrip\u201D."_s});
  EXPECT_TRUE(a.heldRemovals().isEmpty());

  // Sent at once, the failure reaches the caller and nothing is announced.
  ann->notices.clear();
  standin::Failure refused = sync::testing::failureAt(
      u"spaces/"_s + space.id + u"/invites/"_s + tokenOf(space, u"ed@x.org"_s), "DELETE", 403);
  refused.body = json::Object{{u"error"_s, u"nope"_s}};
  service().injectFailure(refused);
  a.holdRemoval(noteId, u"ed@x.org"_s);
  // The message joins the status code and the error text of the response body.
  EXPECT_EQ(outcomeOf(a.sendHeldRemovalsNow(noteId)).message, u"403 nope"_s);
  EXPECT_TRUE(ann->notices.isEmpty());
  EXPECT_TRUE(a.heldRemovals().isEmpty());
}

}  // namespace
}  // namespace tuvo::sharing
