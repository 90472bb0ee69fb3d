/*
 * Pins down which pasted text counts as a join code or link and which kind of target it yields.
 * The first test runs a table of inputs through parseJoinLink, where an expected nullopt means the
 * text is refused, then feeds a generated link back in. The second covers tokenFromLinkText, which
 * cuts a token out of text without judging it.
 */
#include "sharing/join_links.h"

#include <gtest/gtest.h>

using namespace tuvo;

namespace {

TEST(JoinLinks, ReadsCodesAndLinksFromAcceptedPlacesOnly) {
  const JoinLinks links(QUrl(QStringLiteral("https://tuvonotes.app/")));
  const QString t16 = QStringLiteral("abcdEFGH1234_-xy");
  const QString t20 = QStringLiteral("abcdEFGH1234_-xyzzzz");
  using K = JoinTarget::Kind;
  // The path word picks the kind: join gives invite, space gives shareLink, and a bare code counts
  // as an invite. Sixteen characters pass while 15 and 65 do not. Host case is ignored, path case
  // is not.
  struct Case {
    QString text;
    std::optional<JoinTarget> want;
  } cases[] = {
      {QStringLiteral("  ") + t16 + QStringLiteral("\n"), JoinTarget{K::invite, t16}},
      {t16.left(15), std::nullopt},
      {QString(65, QLatin1Char('a')), std::nullopt},
      {QStringLiteral("veverized://space/") + t20, JoinTarget{K::shareLink, t20}},
      {QStringLiteral("veverized://space/") + t20 + QStringLiteral("/more"), std::nullopt},
      {QStringLiteral("veverized://join/") + t20, JoinTarget{K::invite, t20}},
      {QStringLiteral("https://elsewhere.example/join/") + t20, std::nullopt},
      {QStringLiteral("https://www.tuvonotes.app/join/") + t20, JoinTarget{K::invite, t20}},
      {QStringLiteral("https://tuvonotes.app/join/") + t20 + QStringLiteral("/"), JoinTarget{K::invite, t20}},
      {QStringLiteral("https://TUVONOTES.APP/space/") + t20, JoinTarget{K::shareLink, t20}},
      {QStringLiteral("https://tuvonotes.app/Join/") + t20, std::nullopt},
      {QStringLiteral("ftp://tuvonotes.app/join/") + t20, std::nullopt},
      {QStringLiteral("https://tuvonotes.app/join/short"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(links.parseJoinLink(c.text), c.want) << c.text.toStdString();

  // Links built here must stay readable by the parser, so both sides change together.
  EXPECT_EQ(links.parseJoinLink(links.invitationLinkFor(t20)), (JoinTarget{K::invite, t20}));
}

TEST(JoinLinks, FallbackTokenTakesWhatFollowsJoinOrTheLastSlash) {
  EXPECT_EQ(JoinLinks::tokenFromLinkText(QStringLiteral("https://tuvonotes.app/join/abc")), QStringLiteral("abc"));
  // Three characters come back trimmed, with no length check.
  EXPECT_EQ(JoinLinks::tokenFromLinkText(QStringLiteral(" abc ")), QStringLiteral("abc"));
  EXPECT_EQ(JoinLinks::tokenFromLinkText(QStringLiteral("a/b/c")), QStringLiteral("c"));
}

}  // namespace
