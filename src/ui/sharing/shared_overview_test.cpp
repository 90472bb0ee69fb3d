/*
 * Checks the overview's rows and texts against a fixed time and a small set of spaces. input()
 * builds a new value on each call, so a test can drop a space, clear titles or swap a callback in
 * its own copy. The safety callback reads the fixture's warned set when it runs, so a test fills
 * that set before building the overview.
 */
#include "ui/sharing/shared_overview.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using sharing::SpaceRole;

sharing::SpaceMember member(const QString &id, const QString &email, const QString &name, SpaceRole role) {
  sharing::SpaceMember m;
  m.userId = id;
  m.email = email;
  m.name = name;
  m.role = role;
  return m;
}

// The role passed as mine is the account's own in this space, and the overview goes by it to tell
// owned spaces from joined ones; the roles in the member list are separate.
sharing::Space space(const QString &id, const QString &owner, SpaceRole mine, QList<sharing::SpaceMember> members,
                     QList<sharing::SentInvite> invites = {}) {
  sharing::Space s;
  s.id = id;
  s.kind = sharing::SpaceKind::team;
  s.ownerId = owner;
  s.role = mine;
  s.members = std::move(members);
  s.invites = std::move(invites);
  return s;
}

// Fixed and in UTC, so adding hours or days gives the same clock time wherever the tests run.
const QDateTime kNow = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);

sharing::SentInvite invite(const QString &token, const QString &email, int hours) {
  return sharing::SentInvite{token, email, SpaceRole::member, kNow.addSecs(hours * 3600), kNow};
}

// Ann owns "mine" (shared with Bo, and Cy only invited) and "solo" (Bo only); Bo owns "his",
// where Ann is a member.
class SharedOverviewTest : public ::testing::Test {
protected:
  SharedOverviewInput input() {
    SharedOverviewInput in;
    in.accountId = u"ann"_s;
    const sharing::SpaceMember ann = member(u"ann"_s, u"ann@example.org"_s, u"Ann Lee"_s, SpaceRole::owner);
    const sharing::SpaceMember bo = member(u"bo"_s, u"bo@example.org"_s, u"Bo Berg"_s, SpaceRole::member);
    // Bo is in both spaces, so his row counts notes both ways. Cy has only an invitation and
    // therefore no user id, which brings out "Invited".
    in.teamSpaces = {
        space(u"mine"_s, u"ann"_s, SpaceRole::owner, {ann, bo}, {invite(u"t1"_s, u"cy@example.org"_s, 20)}),
        space(u"his"_s, u"bo"_s, SpaceRole::member,
              {member(u"bo"_s, u"bo@example.org"_s, u"Bo Berg"_s, SpaceRole::owner),
               member(u"ann"_s, u"ann@example.org"_s, u"Ann Lee"_s, SpaceRole::member)}),
    };
    in.visibleTitles = {{u"mine"_s, {u"Plans"_s}}, {u"his"_s, {u"Garden"_s, u"Tools"_s}}};
    in.hasSpaceKey = [](const QString &) { return true; };
    // Entries have the form space/user, such as "his/bo". The lambda holds this, so an input must
    // not outlive its fixture.
    in.safetyWarning = [this](const QString &spaceId, const QString &userId) {
      return warned.contains(spaceId + u'/' + userId);
    };
    in.now = kNow;
    return in;
  }
  QString summaryOf(const SharedOverview &o, const QString &email) {
    for (const SharedPersonRow &row : o.people)
      if (row.person.email == email) return row.summary;
    // Differs from the summaries the tests expect, so a missing row fails with a readable value.
    return u"(absent)"_s;
  }
  QSet<QString> warned;
};

TEST_F(SharedOverviewTest, SummariesTellWhatIsSharedBothWays) {
  const SharedOverview o = buildSharedOverview(input());
  EXPECT_EQ(summaryOf(o, u"bo@example.org"_s), u"You share 1 note · they share 2 with you"_s);
  EXPECT_EQ(summaryOf(o, u"cy@example.org"_s), u"Invited · You share 1 note"_s);
  SharedOverviewInput onlyHis = input();
  // Without "mine" nothing is shared by Ann, so the text begins with the capital "Shares".
  onlyHis.teamSpaces.removeFirst();
  EXPECT_EQ(summaryOf(buildSharedOverview(onlyHis), u"bo@example.org"_s), u"Shares 2 with you"_s);
  // The space stays and only its titles go: Bo keeps his row with both counts at zero.
  onlyHis.visibleTitles[u"his"_s].clear();
  EXPECT_EQ(summaryOf(buildSharedOverview(onlyHis), u"bo@example.org"_s), u"Nothing shared right now"_s);
}

TEST_F(SharedOverviewTest, ASafetyCodeWarningOrAMissingKeyIsTheWholeSummary) {
  // The warning is set for "his" alone, yet it replaces the whole summary, including the count
  // from "mine".
  warned.insert(u"his/bo"_s);
  EXPECT_EQ(summaryOf(buildSharedOverview(input()), u"bo@example.org"_s),
            u"Bo's safety code changed. Check it's really them before you share more"_s);
  warned.clear();
  SharedOverviewInput noKey = input();
  // Just the key of Bo's space is missing, as owned spaces are not asked for theirs.
  noKey.hasSpaceKey = [](const QString &spaceId) { return spaceId != u"his"; };
  EXPECT_EQ(summaryOf(buildSharedOverview(noKey), u"bo@example.org"_s), u"Waiting for Bo to let you in"_s);
}

TEST_F(SharedOverviewTest, SentInvitationsCarryTheNotesAndTheExpiry) {
  SharedOverviewInput in = input();
  const SharedOverview o = buildSharedOverview(in);
  // An assertion rather than an expectation, because first() below needs a list that is not empty.
  ASSERT_EQ(o.sent.size(), 1);
  EXPECT_EQ(o.sent.first().subtitle, u"Plans · expires today"_s);
  in.visibleTitles[u"mine"_s].clear();
  EXPECT_EQ(buildSharedOverview(in).sent.first().subtitle, u"expires today"_s) << "a hidden only note: expiry alone";
  struct Case {
    int hours;
    QString text;
  };
  // In days of 1440 minutes, 30 hours are 1.25 and round up to 2, "tomorrow"; 50 hours are about
  // 2.08 and become 3. Minus 5 hours rounds to 0 and stays "today".
  for (const Case &c : QList<Case>{{-5, u"expires today"_s},
                                   {20, u"expires today"_s},
                                   {30, u"expires tomorrow"_s},
                                   {50, u"expires in 3 days"_s}})
    EXPECT_EQ(invitationExpiry(kNow.addSecs(c.hours * 3600), kNow), c.text) << c.hours;
}

TEST(SharedOverviewTexts, BlockedSummary) {
  EXPECT_EQ(blockedSummary(0), u"Nobody"_s);
  EXPECT_EQ(blockedSummary(1), u"1 person can't invite you"_s);
  EXPECT_EQ(blockedSummary(3), u"3 people can't invite you"_s);
}

// kNow is Monday 4 May 2026, 9:00.
TEST(SharedOverviewTexts, SinceAndNoteDates) {
  struct Case {
    QDateTime at;
    QString since;
    QString noteDate;
  };
  // Three days back, Friday 1 May, is within the two to six days where the note date adds the day
  // number to the weekday. 400 days back falls in the year before, so both texts carry the year.
  for (const Case &c : QList<Case>{
           {kNow.addSecs(-3600), u"today"_s, u"8:00"_s},
           {kNow.addDays(-1), u"yesterday"_s, u"Yesterday"_s},
           {kNow.addDays(-3), u"Fri"_s, u"Fri 1"_s},
           {kNow.addDays(-20), u"14 Apr"_s, u"14 Apr"_s},
           {kNow.addDays(-400), u"30 Mar 2025"_s, u"30 Mar 2025"_s},
       }) {
    EXPECT_EQ(sinceText(c.at, kNow), c.since) << c.at.toString().toStdString();
    EXPECT_EQ(noteDateText(c.at, kNow), c.noteDate) << c.at.toString().toStdString();
  }
}

TEST(SharedOverviewTexts, PersonStatusLine) {
  EXPECT_EQ(personStatusLine(false, kNow.addDays(-1), false, kNow), u"invited, not joined yet"_s)
      << "no sharing since for someone who has not joined";
  EXPECT_EQ(personStatusLine(true, kNow.addDays(-1), true, kNow), u"sharing since yesterday · here now"_s);
  // Joined, with no start time and not here now: no part is added, and joining none gives an empty
  // string.
  EXPECT_EQ(personStatusLine(true, std::nullopt, false, kNow), QString());
  EXPECT_EQ(personStatusLine(false, std::nullopt, true, kNow), u"invited, not joined yet · here now"_s);
}

}  // namespace
}  // namespace tuvo
