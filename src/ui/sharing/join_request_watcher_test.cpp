/*
 * Runs JoinRequestWatcher against a fake clock, a fake scheduler and ports that read the fixture's
 * fields, then compares what it polled, announced, toasted and opened. A test fills the fields,
 * calls make(), and from then on drives the watcher through session, sharingController, router and
 * scheduler. The ports look at the fields when they are called, so edits after make() count. Polls
 * run inside scheduler.runDue() or advance(), while a link opens within the call that lets it
 * through, except after a dialog, where closeDialog() has to pump the event loop.
 */
#include "ui/sharing/join_request_watcher.h"

#include "testing/fake_clock.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

class Changing final : public Observable {
public:
  void change() { notifyChanged(); }
};

sharing::JoinRequest request(const QString &userId, const QString &email, std::optional<QString> name = {}) {
  return sharing::JoinRequest{userId, email, std::move(name)};
}

// The watcher over fakes: spaces and their requests as the test sets them, a fake clock, and
// a record of what it announced, toasted and opened.
class JoinRequestWatcherTest : public ::testing::Test {
protected:
  void make() {
    JoinWatchPorts ports;
    ports.session = &session;
    ports.router = &router;
    ports.scheduler = &scheduler;
    ports.account = [this] { return account; };
    ports.controller = [this]() -> Observable * { return controller; };
    ports.hasPoller = [] { return true; };
    ports.spaces = [this] { return spaces; };
    ports.requests = [this](QString spaceId) -> QCoro::Task<QList<sharing::JoinRequest>> {
      // Recorded before the failure is thrown, so polled also shows the attempt that failed.
      polled.append(spaceId);
      if (failing.contains(spaceId)) throw std::runtime_error("offline");
      co_return requests.value(spaceId);
    };
    ports.announce = [this](const QString &text, const QString &spaceId) { announced.append(text + u" → "_s + spaceId); };
    ports.toast = [this](const QString &text) { toasts.append(text); };
    ports.openLink = [this](JoinLink link) -> QCoro::Task<void> {
      opened.append(link.text);
      // The coroutine stays suspended on this promise, which is how a test keeps the dialog open.
      // The coroutine and `open` share ownership, so closeDialog() can empty `open` first.
      auto closed = std::make_shared<QPromise<void>>();
      closed->start();
      open = closed;
      co_await closed->future();
    };
    watcher = std::make_unique<JoinRequestWatcher>(std::move(ports));
    watcher->start();
  }
  void closeDialog() {
    // Emptied before finish(), because the resumed watcher may open the next link and store a new
    // promise in `open`; clearing it afterwards would lose that one.
    std::shared_ptr<QPromise<void>> closing = std::exchange(open, nullptr);
    ASSERT_TRUE(closing);
    closing->finish();
    // Finishing the future resumes the coroutine through the event loop, so the watcher notices
    // nothing until events are processed.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // Declared before the scheduler and the router, whose initialisers take it.
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  Changing session;
  Changing sharingController;
  LinkRouter router{clock, [](const QString &text) -> std::optional<JoinLink> {
                      return JoinLink{text.startsWith(u"code:") ? JoinLink::Kind::code : JoinLink::Kind::space, text};
                    }};
  JoinWatchAccount account = JoinWatchAccount::ready;
  Observable *controller = &sharingController;
  // s1 is owned and named, s2 is owned without a name and is announced as “My notes”, and s3
  // belongs to someone else.
  QList<JoinWatchSpace> spaces{{u"s1"_s, u"Trip"_s, true}, {u"s2"_s, QString(), true}, {u"s3"_s, u"Theirs"_s, false}};
  QHash<QString, QList<sharing::JoinRequest>> requests;
  QSet<QString> failing;
  QStringList polled, announced, toasts, opened;
  std::shared_ptr<QPromise<void>> open;
  // Declared last so that it is destroyed first: its ports point at session, router and scheduler
  // and capture the fixture.
  std::unique_ptr<JoinRequestWatcher> watcher;
};

TEST_F(JoinRequestWatcherTest, RequestsWaitingAtStartGiveOneAnnouncementNamingTheFirstSpace) {
  requests[u"s1"_s] = {request(u"u1"_s, u"bo@example.org"_s, u"Bo"_s), request(u"u2"_s, u"cy@example.org"_s)};
  requests[u"s2"_s] = {request(u"u3"_s, u"di@example.org"_s)};
  requests[u"s3"_s] = {request(u"u9"_s, u"zed@example.org"_s)};
  make();
  scheduler.runDue();
  EXPECT_EQ(announced, QStringList{u"3 people are waiting to join your spaces. → s1"_s});
  EXPECT_EQ(polled, (QStringList{u"s1"_s, u"s2"_s})) << "a space the account does not own is never polled";
}

TEST_F(JoinRequestWatcherTest, LaterPollsAnnounceOnlyNewRequestsAsAsked) {
  requests[u"s1"_s] = {request(u"u1"_s, u"bo@example.org"_s, u"Bo"_s)};
  make();
  scheduler.runDue();
  ASSERT_EQ(announced, QStringList{u"Bo is waiting to join “Trip”. → s1"_s});
  struct Case {
    QList<sharing::JoinRequest> s1, s2;
    QString expected;  // empty: nothing announced
  };
  // The rounds build on each other. Bo is already known, so the first is silent; u4 is new in the
  // second; the third drops Bo and announces nothing; in the fourth Bo is back beside u5, which
  // makes 2, and s1 comes first.
  const QList<Case> cases{
      {{request(u"u1"_s, u"bo@example.org"_s, u"Bo"_s)}, {}, {}},
      {{request(u"u1"_s, u"bo@example.org"_s, u"Bo"_s)}, {request(u"u4"_s, u"cy@example.org"_s)},
       u"cy@example.org asked to join “My notes”. → s2"_s},
      {{}, {request(u"u4"_s, u"cy@example.org"_s)}, {}},
      // A request that went away and came back counts as new.
      {{request(u"u1"_s, u"bo@example.org"_s, u"Bo"_s), request(u"u5"_s, u"ed@example.org"_s)},
       {request(u"u4"_s, u"cy@example.org"_s)},
       u"2 people asked to join your spaces. → s1"_s},
  };
  for (const Case &c : cases) {
    requests[u"s1"_s] = c.s1;
    requests[u"s2"_s] = c.s2;
    announced.clear();
    sharingController.change();
    // The previous poll began at the current fake time, so 15 s is exactly when the next one may
    // begin.
    scheduler.advance(15s);
    EXPECT_EQ(announced, c.expected.isEmpty() ? QStringList{} : QStringList{c.expected}) << c.expected.toStdString();
  }
}

TEST_F(JoinRequestWatcherTest, ABurstOfChangesGivesOnePoll15SecondsAfterTheLastBegan) {
  make();
  scheduler.runDue();
  ASSERT_EQ(polled.size(), 2);
  polled.clear();
  // 4 s and five steps of 1 s put the clock 9 s after the first poll; 5999 ms more make 14.999 s,
  // and the last millisecond reaches 15 s.
  scheduler.advance(4s);
  for (int i = 0; i < 5; ++i) {
    sharingController.change();
    scheduler.advance(1s);
  }
  EXPECT_TRUE(polled.isEmpty());
  scheduler.advance(5999ms);
  EXPECT_TRUE(polled.isEmpty()) << "not before 15 s since the last poll began";
  scheduler.advance(1ms);
  EXPECT_EQ(polled, (QStringList{u"s1"_s, u"s2"_s})) << "one poll for the whole burst";
  scheduler.advance(60s);
  EXPECT_EQ(polled.size(), 2) << "no change, no poll";
}

TEST_F(JoinRequestWatcherTest, AFailedRequestEndsThePollSilently) {
  requests[u"s2"_s] = {request(u"u3"_s, u"di@example.org"_s)};
  failing.insert(u"s1"_s);
  make();
  scheduler.runDue();
  EXPECT_EQ(polled, QStringList{u"s1"_s}) << "the poll stops at the failure";
  EXPECT_TRUE(announced.isEmpty());
  EXPECT_TRUE(toasts.isEmpty());
  failing.clear();
  // The change schedules the next poll. The text is still that of a first announcement, since the
  // failed poll announced nothing.
  sharingController.change();
  scheduler.advance(15s);
  EXPECT_EQ(announced, QStringList{u"di@example.org is waiting to join “My notes”. → s2"_s})
      << "what the failed poll did not see is still new";
}

TEST_F(JoinRequestWatcherTest, ANewControllerStartsTheAnnouncementsAfresh) {
  requests[u"s1"_s] = {request(u"u1"_s, u"bo@example.org"_s, u"Bo"_s)};
  make();
  scheduler.runDue();
  Changing other;
  controller = &other;
  announced.clear();
  // A session change makes the watcher read the controller port again. Bo was announced under the
  // first controller, so hearing the same text again shows that the known requests and the wording
  // both started over.
  session.change();
  scheduler.advance(15s);
  EXPECT_EQ(announced, QStringList{u"Bo is waiting to join “Trip”. → s1"_s});
  controller = nullptr;
  session.change();
  polled.clear();
  scheduler.advance(60s);
  EXPECT_TRUE(polled.isEmpty()) << "no controller, no polls";
}

TEST_F(JoinRequestWatcherTest, ALinkWaitsForTheAccountAndSignedOutIsToldOnce) {
  account = JoinWatchAccount::signedOut;
  controller = nullptr;
  make();
  router.receive(u"space:AAAAAAAAAAAAAAAAAAAA"_s);
  // The link and two session changes give three occasions to speak, for one toast.
  session.change();
  session.change();
  EXPECT_EQ(toasts, QStringList{u"Sign in to open that link."_s});
  EXPECT_TRUE(opened.isEmpty());
  account = JoinWatchAccount::waiting;
  session.change();
  EXPECT_TRUE(opened.isEmpty()) << "locked or restoring: the link waits";
  account = JoinWatchAccount::ready;
  controller = &sharingController;
  session.change();
  EXPECT_EQ(opened, QStringList{u"space:AAAAAAAAAAAAAAAAAAAA"_s});
  EXPECT_FALSE(router.pending());
  closeDialog();
  // After a link was opened, a new signed-out wait is told again.
  account = JoinWatchAccount::signedOut;
  controller = nullptr;
  router.receive(u"code:BBBBBBBBBBBBBBBBBBBB"_s);
  EXPECT_EQ(toasts.size(), 2);
}

TEST_F(JoinRequestWatcherTest, TwoLinksWhileADialogIsOpenOpenTheLaterOneNext) {
  make();
  router.receive(u"space:AAAAAAAAAAAAAAAAAAAA"_s);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(watcher->openingLink());
  router.receive(u"space:BBBBBBBBBBBBBBBBBBBB"_s);
  router.receive(u"code:CCCCCCCCCCCCCCCCCCCC"_s);
  EXPECT_EQ(opened.size(), 1) << "one dialog at a time";
  // The router holds one pending link, so C has replaced B by the time the first dialog closes.
  closeDialog();
  EXPECT_EQ(opened, (QStringList{u"space:AAAAAAAAAAAAAAAAAAAA"_s, u"code:CCCCCCCCCCCCCCCCCCCC"_s}));
  closeDialog();
  EXPECT_FALSE(watcher->openingLink());
}

}  // namespace
}  // namespace tuvo
