#include "platform/desktop/link_router.h"

#include "testing/fake_clock.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace std::chrono_literals;

namespace {

// Reads "code:X" and "space:X"; anything else is no join link.
std::optional<JoinLink> parseTestLink(const QString &text) {
  if (text.startsWith(QStringLiteral("code:"))) return JoinLink{JoinLink::Kind::code, text.mid(5)};
  if (text.startsWith(QStringLiteral("space:"))) return JoinLink{JoinLink::Kind::space, text.mid(6)};
  return std::nullopt;
}

class LinkRouterTest : public ::testing::Test {
protected:
  tuvo::testing::FakeClock clock;
  LinkRouter router{clock, parseTestLink};
  int told = 0;

  void SetUp() override { QObject::connect(&router, &Observable::changed, [this] { ++told; }); }
};

TEST_F(LinkRouterTest, TheSameLinkWithinFiveSecondsIsToldOnce) {
  router.receive(QStringLiteral("code:abc"));
  clock.advance(4999ms);
  router.receive(QStringLiteral("code:abc"));
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(router.pending());
  EXPECT_EQ(router.pending()->text, QStringLiteral("abc"));

  // Five seconds after the first acceptance the repeat counts again.
  clock.advance(1ms);
  router.receive(QStringLiteral("code:abc"));
  EXPECT_EQ(told, 2);
}

TEST_F(LinkRouterTest, ADifferentLinkInBetweenResetsTheComparison) {
  router.receive(QStringLiteral("code:abc"));
  router.receive(QStringLiteral("space:abc"));  // same text, other kind
  router.receive(QStringLiteral("code:abc"));
  EXPECT_EQ(told, 3);
  EXPECT_EQ(router.pending(), (JoinLink{JoinLink::Kind::code, QStringLiteral("abc")}));
}

TEST_F(LinkRouterTest, UnreadableLinksAreIgnoredAndThePendingLinkIsHandedOutOnce) {
  router.receive(QStringLiteral("https://elsewhere.example/x"));
  router.receive(QString());
  EXPECT_EQ(told, 0);
  EXPECT_FALSE(router.pending());

  router.receive(QStringLiteral("space:team"));
  EXPECT_EQ(router.takePendingLink(), (JoinLink{JoinLink::Kind::space, QStringLiteral("team")}));
  EXPECT_FALSE(router.takePendingLink());
  // Taken, but still the last one: a repeat within the window is not handed out again.
  router.receive(QStringLiteral("space:team"));
  EXPECT_FALSE(router.pending());

  LinkRouter noParser(clock);
  noParser.receive(QStringLiteral("code:abc"));
  EXPECT_FALSE(noParser.pending());
}

}  // namespace
