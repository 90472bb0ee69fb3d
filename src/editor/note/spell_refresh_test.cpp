/*
 * Runs the spell refresh against a fake checker on a fake clock, so the pause before an answer
 * passes without real waiting. The fixture's fields play the editor: the ports read them at the
 * time of each call, and some tests change them during the wait to see whether a late answer is
 * still taken.
 */
#include "editor/note/spell_refresh.h"

#include "testing/editor/fake_spell_checker.h"
#include "testing/fake_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using testing::FakeSpellChecker;

class SpellRefreshTest : public ::testing::Test {
protected:
  SpellRefresh::Ports ports() {
    return {[this] { return text; },
            [] { return true; },
            [this] { return editable; },
            [this] { return on; },
            [] { return std::optional<QString>(u"en_GB"_s); },
            [this] { ++rebuilds; }};
  }
  void type(const QString &next) {
    text = next;
    refresh.refresh();
  }
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakeSpellChecker checker{scheduler};
  QString text;
  bool editable = true;
  bool on = true;
  int rebuilds = 0;
  // Declared last because it takes the checker and the ports; it is also destroyed first, while
  // the members its callbacks use still exist.
  SpellRefresh refresh{checker, ports()};
};

TEST_F(SpellRefreshTest, ThreeQuickChangesGiveOneAnswerForTheLastText) {
  type(u"teh"_s);
  // 60 ms is shorter than the checker's pause, so each new text overtakes the request before it.
  scheduler.advance(60ms);
  type(u"teh cat"_s);
  scheduler.advance(60ms);
  type(u"tehh cat"_s);
  scheduler.advance(180ms);
  EXPECT_EQ(checker.answers, 1);
  ASSERT_EQ(refresh.suggestions().size(), 1);
  EXPECT_EQ(refresh.suggestions()[0].words, QStringList{u"tehh"_s});
  EXPECT_EQ(rebuilds, 1);
}

TEST_F(SpellRefreshTest, OffOrEmptyClearsWithoutAsking) {
  type(u"teh cat"_s);
  scheduler.advance(180ms);
  ASSERT_FALSE(refresh.suggestions().isEmpty());
  on = false;
  type(u"teh cat!"_s);
  EXPECT_TRUE(refresh.suggestions().isEmpty());
  // Still the one request from the first text: switching off clears at once and leaves the checker
  // alone.
  EXPECT_EQ(checker.requests, 1);
  on = true;
  type(u"teh cat"_s);
  scheduler.advance(180ms);
  ASSERT_FALSE(refresh.suggestions().isEmpty());
  type(QString());
  EXPECT_TRUE(refresh.suggestions().isEmpty());
  EXPECT_EQ(checker.requests, 2) << "an empty note asks nothing";
  const int before = rebuilds;
  type(QString());
  EXPECT_EQ(rebuilds, before) << "nothing to clear, no rebuild";
}

TEST_F(SpellRefreshTest, AnAnswerForAnOlderTextIsDropped) {
  type(u"teh cat"_s);
  text = u"the cat"_s;  // changed without a refresh yet (a merge from outside)
  scheduler.advance(180ms);
  EXPECT_EQ(checker.answers, 1);
  EXPECT_TRUE(refresh.suggestions().isEmpty());
  // The list was empty before and stays empty, so there is nothing to redraw.
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(SpellRefreshTest, ReadOnlyDuringTheWaitDropsTheAnswer) {
  type(u"teh cat"_s);
  editable = false;
  scheduler.advance(180ms);
  EXPECT_TRUE(refresh.suggestions().isEmpty());
}

}  // namespace
}  // namespace tuvo
