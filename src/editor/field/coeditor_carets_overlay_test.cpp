/*
 * Checks which peers are drawn as time passes, using a scheduler on a fake clock, so that waits of
 * seconds take no real time. Each test fills the fake source through show(), then moves the clock
 * or changes the source and looks at the drawn set and the pending timers.
 */
#include "editor/field/coeditor_carets_overlay.h"

#include "testing/fake_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Answers for note "n1" alone and counts the questions, which lets a test tell a tick from a
// refresh.
class FakePresence final : public CoEditorPresenceSource {
public:
  CoEditorPeers peersInNote(const QString &noteId) override {
    ++asked;
    return noteId == u"n1" ? answer : CoEditorPeers{};
  }
  QList<FooterCoEditor> typingInNote(const QString &) override { return {}; }
  // The answer is stored before the signal because the overlay asks for it again from within the
  // emit.
  void set(CoEditorPeers next) {
    answer = std::move(next);
    emit changed();
  }
  CoEditorPeers answer;
  int asked = 0;
};

class CoEditorExpiry : public ::testing::Test {
protected:
  // The age is taken back from the fake clock's present, so peers must be made before the clock is
  // advanced for their ages to hold.
  CoEditorPeer peer(const QString &key, bool expiring, std::chrono::microseconds age, bool current = true) {
    return {key, key, key, 0, 0, current, expiring, clock.now() - age};
  }
  void show(QList<CoEditorPeer> peers) {
    source.answer = {u"text"_s, std::move(peers)};
    overlay.setSource(&source);
    overlay.setShown(true);
  }
  // The order matters: members are destroyed in reverse, so the overlay goes before the scheduler
  // it refers to.
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakePresence source;
  CoEditorCaretsOverlay overlay{u"n1"_s, scheduler};
};

TEST_F(CoEditorExpiry, AFadingEntryGoesExactlyWhenItsTimeIsUp) {
  // "old" has 10 ms left, so it must survive 9 ms and go with the next one. "gone" is exactly 3 s
  // old, which already counts as over.
  show({peer(u"old"_s, true, 2'990'000us), peer(u"gone"_s, true, 3'000'000us), peer(u"older"_s, true, 5s)});
  EXPECT_EQ(overlay.drawn(), QSet<QString>{u"old"_s}) << "3 s or older is never drawn";
  scheduler.advance(9ms);
  EXPECT_TRUE(overlay.drawn().contains(u"old"_s));
  scheduler.advance(1ms);
  EXPECT_TRUE(overlay.drawn().isEmpty());
  EXPECT_FALSE(overlay.timerActive());
}

TEST_F(CoEditorExpiry, TwoFadingEntriesGoInTurnWithOneTimerEach) {
  // "a" has 1 s left and "b" 2 s. "stays" is not expiring, so its age of 10 s does not matter and
  // it gets no timer.
  show({peer(u"a"_s, true, 2s), peer(u"b"_s, true, 1s), peer(u"stays"_s, false, 10s)});
  EXPECT_EQ(overlay.drawn().size(), 3);
  EXPECT_EQ(scheduler.pendingCount(), 1);
  EXPECT_EQ(scheduler.nextDueIn(), 1000ms);
  // Taken after show(), which itself refreshes twice: once for the source and once for being
  // shown.
  const int asked = source.asked;
  scheduler.advance(1000ms);
  EXPECT_EQ(overlay.drawn(), (QSet<QString>{u"b"_s, u"stays"_s}));
  EXPECT_EQ(scheduler.pendingCount(), 1);
  EXPECT_EQ(scheduler.nextDueIn(), 1000ms);
  scheduler.advance(1000ms);
  EXPECT_EQ(overlay.drawn(), QSet<QString>{u"stays"_s});
  EXPECT_EQ(scheduler.pendingCount(), 0);
  EXPECT_EQ(source.asked, asked) << "ticks do not ask the source again";
}

TEST_F(CoEditorExpiry, AShortLeftoverIsDroppedAtTheTick) {
  // "b" has 1.015 s left, so 15 ms remain when the tick for "a" comes, less than kShortestWait.
  show({peer(u"a"_s, true, 2s), peer(u"b"_s, true, 1'985'000us)});
  scheduler.advance(1000ms);
  EXPECT_TRUE(overlay.drawn().isEmpty()) << "15 ms left: removed rather than timed";
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(CoEditorExpiry, NoPeersNoTimerAndOnlyCurrentOnesDrawn) {
  show({});
  EXPECT_TRUE(overlay.drawn().isEmpty());
  EXPECT_EQ(scheduler.pendingCount(), 0);
  // "away" is no longer current and is left out even though its change is brand new.
  source.set({u"t"_s, {peer(u"away"_s, false, 0s, false), peer(u"here"_s, false, 0s)}});
  EXPECT_EQ(overlay.drawn(), QSet<QString>{u"here"_s}) << "a change of presence refreshes";
  EXPECT_EQ(scheduler.pendingCount(), 0);
  ASSERT_EQ(overlay.drawnPeers().size(), 1);
}

TEST_F(CoEditorExpiry, ANewSourceIsListenedToAndTheOldOneNot) {
  show({peer(u"a"_s, false, 0s)});
  // Destroyed before the fixture's overlay, whose guarded pointer to the source then turns null.
  FakePresence other;
  other.answer = {u"t"_s, {peer(u"b"_s, false, 0s)}};
  overlay.setSource(&other);
  EXPECT_EQ(overlay.drawn(), QSet<QString>{u"b"_s});
  source.set({u"t"_s, {peer(u"c"_s, false, 0s)}});
  EXPECT_EQ(overlay.drawn(), QSet<QString>{u"b"_s});
}

TEST_F(CoEditorExpiry, HiddenTicksChangeNothing) {
  show({peer(u"a"_s, true, 2s)});
  overlay.setShown(false);
  // The timer still fires after 1 s, but its callback returns early and "a" stays in the set.
  scheduler.advance(2s);
  EXPECT_EQ(overlay.drawn(), QSet<QString>{u"a"_s});
}

}  // namespace
}  // namespace tuvo
