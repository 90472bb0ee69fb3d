// The sharing terms asked for once when the server wants them, and the join-request
// poller's caches against the stand-in.
#include "sharing/join_request_poller.h"
#include "sharing/testdata/sharing_controller_fixture.h"

namespace tuvo::sharing {
namespace {

class TermsTest : public SharingOpsTest {
protected:
  void SetUp() override {
    SharingOpsTest::SetUp();
    // Set after the base setup; from here on the server refuses to share until the terms are
    // accepted.
    service().setTermsRequired(true);
  }
  // Shares a new note through the terms step; the asker answers and may accept the terms.
  std::optional<Space> share(bool answer, bool accepts) {
    // Made outside the action, so a second run shares the same note again instead of creating
    // another.
    const QString noteId = ann->note(u"terms"_s);
    SharingController &a = **ann;
    // A function that makes the task, not a task already started, because the action may have to
    // run twice.
    std::function<QCoro::Task<Space>()> action = [&a, noteId]() {
      return a.shareNoteWithPerson(noteId, u"bo@x.org"_s, SpaceRole::member);
    };
    // Answering and accepting are separate: a yes without acceptTerms leaves the server refusing,
    // which the last terms test relies on.
    std::function<QCoro::Task<bool>()> ask = [this, &a, answer, accepts]() -> QCoro::Task<bool> {
      ++asked;
      if (accepts) co_await a.acceptTerms();
      co_return answer;
    };
    return awaitTask(runWithSharingTerms<Space>(std::move(action), std::move(ask)));
  }
  int asked = 0;
};

TEST_F(TermsTest, AgreedTermsRunTheActionOnceMore) {
  service().clearRequestLog();
  const std::optional<Space> space = share(true, true);
  ASSERT_TRUE(space.has_value());
  EXPECT_EQ(asked, 1);
  // The prefix "spaces" also matches "spaces/...", so those are taken off. What remains are the
  // creations: the refused one and its repeat, 2 in all.
  EXPECT_EQ(requestsLike("POST", u"spaces"_s) - requestsLike("POST", u"spaces/"_s), 2);
  EXPECT_EQ(requestsLike("POST", u"terms"_s), 1);
}

TEST_F(TermsTest, DeclinedTermsGiveNothingAndNoFailure) {
  EXPECT_FALSE(share(false, false).has_value());
  EXPECT_EQ(asked, 1);
  // The refused first attempt must not leave a team space in the store.
  EXPECT_TRUE(ann->spaces->teamSpaces().isEmpty());
}

TEST_F(TermsTest, ARefusalAfterAgreeingIsPassedOn) {
  try {
    (void)share(true, false);
    ADD_FAILURE() << "the second refusal was swallowed";
  } catch (const sync::ServerRefusal &refusal) {
    EXPECT_EQ(refusal.code(), u"sharing-terms-required"_s);
  }
  // The person is asked once even when the second run is refused too; the refusal goes to the
  // caller instead of starting another round.
  EXPECT_EQ(asked, 1);
}

class PollerTest : public SharingOpsTest {
protected:
  void SetUp() override {
    SharingOpsTest::SetUp();
    space = awaitTask((*ann)->shareNoteWithPerson(ann->note(u"linked"_s), u"bo@x.org"_s, SpaceRole::member));
    poller = std::make_unique<JoinRequestPoller>(
        *api, [this]() -> QCoro::Task<void> {
          // Counts and also really refreshes, because the link test reads hasLink from the space
          // store afterwards.
          ++refreshes;
          co_await (*ann)->refreshAll();
        },
        [this] { ++runs; });
    QObject::connect(poller.get(), &Observable::changed, [this] { ++told; });
    // Drops the requests of the setup, so an empty log means that the poller sent nothing.
    service().clearRequestLog();
  }
  Space space;
  std::unique_ptr<JoinRequestPoller> poller;
  int refreshes = 0;
  int runs = 0;
  int told = 0;
};

TEST_F(PollerTest, ApprovingNobodySendsNothingAndNoApprovalRefreshesNothing) {
  EXPECT_TRUE(awaitTask(poller->approveRequests(space.id, {})).isEmpty());
  EXPECT_TRUE(service().requestLog().isEmpty());
  EXPECT_EQ(told, 0);

  standin::Failure odd = sync::testing::failureAt(u"spaces/"_s + space.id + u"/requests/approve"_s, "POST", 200);
  // "approved" is a string and not a list, so nobody counts as approved: no refresh and no sync
  // run follow, but the change is still announced once.
  odd.rawBody = R"({"approved":"u1"})";
  service().injectFailure(odd);
  EXPECT_TRUE(awaitTask(poller->approveRequests(space.id, {u"u1"_s})).isEmpty());
  EXPECT_EQ(lastRequest().body, R"({"userIds":["u1"]})");
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(told, 1);
}

TEST_F(PollerTest, LinkCacheTellsFetchedFromNeverFetchedAndKeepsTheLinkWhenANewOneIsUnusable) {
  EXPECT_FALSE(poller->hasShareLink(space.id));
  EXPECT_FALSE(awaitTask(poller->getShareLink(space.id)).has_value());
  // That there is no link is an answer worth caching: hasShareLink turns true while shareLinkOf
  // stays empty.
  EXPECT_TRUE(poller->hasShareLink(space.id));
  EXPECT_FALSE(poller->shareLinkOf(space.id).has_value());

  const ShareLink link = awaitTask(poller->newShareLink(space.id, false, SpaceRole::viewer));
  EXPECT_EQ(link.role, SpaceRole::viewer);
  EXPECT_FALSE(link.approval);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(ann->spaces->find(space.id)->hasLink);

  standin::Failure noUrl = sync::testing::failureAt(u"spaces/"_s + space.id + u"/link"_s, "PUT", 200);
  // Without a url the new link is unusable, so the call fails, the earlier link stays cached and
  // the refresh count stays at 1.
  noUrl.rawBody = R"({"token":"abc","role":"member","approval":true})";
  service().injectFailure(noUrl);
  const auto out = outcomeOf(poller->newShareLink(space.id, true, SpaceRole::member));
  EXPECT_EQ(out.message, u"the server answered a new link with nothing usable"_s);
  ASSERT_TRUE(poller->shareLinkOf(space.id).has_value());
  EXPECT_EQ(poller->shareLinkOf(space.id)->url, link.url);
  EXPECT_EQ(refreshes, 1);

  awaitTask(poller->deleteShareLink(space.id));
  // Deleting caches "no link" and does not forget the space, so it still counts as fetched.
  EXPECT_TRUE(poller->hasShareLink(space.id));
  EXPECT_FALSE(poller->shareLinkOf(space.id).has_value());
  EXPECT_EQ(runs, 1);
}

TEST_F(PollerTest, ARequestsReplyWithoutAListEmptiesTheCachedList) {
  standin::Failure odd = sync::testing::failureAt(u"spaces/"_s + space.id + u"/requests"_s, "GET", 200);
  odd.rawBody = R"({"requests":[{"userId":"u1","email":"x@y.org","requestedAt":"2026-01-01T00:00:00.000Z"}]})";
  service().injectFailure(odd);
  EXPECT_EQ(awaitTask(poller->getRequests(space.id)).size(), 1);
  // A null list replaces the one request cached just before; keeping it would show somebody the
  // server no longer lists.
  odd.rawBody = R"({"requests":null})";
  service().injectFailure(odd);
  EXPECT_TRUE(awaitTask(poller->getRequests(space.id)).isEmpty());
  EXPECT_TRUE(poller->requestsOf(space.id).isEmpty());
}

}  // namespace
}  // namespace tuvo::sharing
