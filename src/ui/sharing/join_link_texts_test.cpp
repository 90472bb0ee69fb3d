/*
 * Checks the join and sharing texts word for word, so any change of wording must be made here too.
 * Most checks are tables whose rows pair an input record with the full expected result, run
 * through one loop. The tables cover each join status and each kind of link step, and the
 * fallbacks for a missing owner name, invite, lookup or link have their own rows or expectations.
 * The functions under test depend on their arguments alone, so no fixture or setup order is
 * needed.
 */
#include "ui/sharing/join_link_texts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using sharing::JoinStatus;
using sharing::SpaceRole;

// Builds a link owned by Bo unless told otherwise. Passing std::nullopt as the owner leaves just
// the e-mail address, which the sentences must then use in place of the name.
sharing::LinkLookup lookup(const QString &space, JoinStatus status, bool approval, SpaceRole role,
                           std::optional<QString> owner = u"Bo"_s) {
  sharing::LinkLookup l;
  l.spaceId = u"s1"_s;
  l.spaceName = space;
  l.ownerEmail = u"bo@example.org"_s;
  l.ownerName = std::move(owner);
  l.status = status;
  l.approval = approval;
  l.role = role;
  return l;
}

TEST(LinkLandingTexts, LinesAndButtonsByStatus) {
  struct Case {
    sharing::LinkLookup lookup;
    QStringList lines;
    QString dismiss, primary;
  };
  // The first row's space name has spaces around it to show that the special name is trimmed
  // before it is compared. The rows with a nameless owner cover both places where the address
  // steps in: the label that opens a sentence and the plain word inside one. Statuses without a
  // primary button expect an empty text.
  const QList<Case> cases{
      {lookup(u" Shared by link "_s, JoinStatus::none, false, SpaceRole::viewer),
       {u"Bo (bo@example.org) shares these notes with anyone who has this link."_s,
        u"You can view them but cannot edit them."_s},
       u"Not now"_s, u"Join"_s},
      {lookup(u"Trip"_s, JoinStatus::none, true, SpaceRole::member, std::nullopt),
       {u"bo@example.org shared “Trip” with this link."_s, u"You can view and edit notes."_s,
        u"Request access and wait for approval."_s},
       u"Not now"_s, u"Ask to join"_s},
      {lookup(u"Trip"_s, JoinStatus::pending, true, SpaceRole::member),
       {u"Your request to join “Trip” is pending."_s, u"Notes appear after Bo approves it."_s}, u"Done"_s, {}},
      {lookup(u"Trip"_s, JoinStatus::declined, true, SpaceRole::member, std::nullopt),
       {u"This link does not let you into “Trip”."_s, u"Ask bo@example.org for an email invitation if needed."_s},
       u"Done"_s, {}},
      {lookup(u"Trip"_s, JoinStatus::member, true, SpaceRole::member), {u"You are in “Trip”."_s}, u"Done"_s, {}},
      {lookup(u"Shared by link"_s, JoinStatus::member, true, SpaceRole::member), {u"You are in."_s}, u"Done"_s, {}},
      {lookup(u"Trip"_s, JoinStatus::invited, true, SpaceRole::viewer),
       {u"Bo already invited you to “Trip” by email."_s, u"You can view notes but cannot edit them."_s}, u"Not now"_s,
       u"Accept invitation"_s},
  };
  for (const Case &c : cases) {
    // The joined lines identify the failing row, since the rows have no names.
    EXPECT_EQ(linkLandingLines(c.lookup), c.lines) << c.lines.join(u'|').toStdString();
    const LinkLandingButtons buttons = linkLandingButtons(c.lookup);
    EXPECT_EQ(buttons.dismiss, c.dismiss);
    EXPECT_EQ(buttons.primary, c.primary);
  }
  EXPECT_EQ(linkLandingButtons(std::nullopt).dismiss, u"Done"_s) << "no lookup (failed): Done alone";
  EXPECT_EQ(linkLandingButtons(std::nullopt).action, LinkLandingButtons::Action::none);
}

TEST(LinkLandingTexts, InvitationSheetLine) {
  const sharing::ReceivedInvite invite{u"tok"_s, u"Trip"_s, u"bo@example.org"_s, u"Bo"_s, SpaceRole::member};
  // The invite is shown although busy is true: a running refresh hides the line only when there is
  // no invite.
  EXPECT_EQ(invitationSheetLine(invite, false, true), u"bo@example.org invited you to “Trip”."_s);
  EXPECT_EQ(invitationSheetLine(std::nullopt, false, true), std::nullopt) << "still refreshing: progress";
  // Dereferencing is valid because with busy false the function returns a text in every branch.
  EXPECT_TRUE(invitationSheetLine(std::nullopt, false, false)->startsWith(u"That invitation is not for the account"_s));
  EXPECT_EQ(invitationSheetLine(invite, true, false),
            u"You are in “Trip”. The notes arrive when someone already sharing them next opens Tuvo Notes."_s);
  // Joined without an invite there is no space to name, so the notice about arriving notes is left
  // out too.
  EXPECT_EQ(invitationSheetLine(std::nullopt, true, false), u"You are in."_s);
}

TEST(JoinRequestTexts, ApprovedSentence) {
  const sharing::JoinRequest named{u"u1"_s, u"bo@example.org"_s, u"Bo"_s};
  const sharing::JoinRequest nameless{u"u2"_s, u"cy@example.org"_s, std::nullopt};
  EXPECT_EQ(approvedSentence({named}), u"Bo now has access."_s);
  EXPECT_EQ(approvedSentence({nameless}), u"cy@example.org now has access."_s);
  // The list repeats two requests; the expected 5 shows that entries are counted as given, without
  // removing duplicates.
  EXPECT_EQ(approvedSentence({named, nameless, named, nameless, named}), u"5 people now have access."_s);
}

TEST(LinkAccessTexts, DescriptionAndChoices) {
  EXPECT_EQ(linkAccessLabel(linkAccessOf(std::nullopt)), u"Only people you invite"_s);
  EXPECT_EQ(linkDescription(std::nullopt), u"Set the link to view or edit to share with anyone, no invitation needed."_s);
  // An edit link without approval or expiry, the starting point for the view link below and for
  // the table of steps.
  sharing::ShareLink edit{QUrl(u"https://example.org/space/x"_s), SpaceRole::member, false, std::nullopt};
  EXPECT_EQ(linkDescription(edit), u"Anyone who opens the link can edit straight away, in Tuvo Notes."_s);
  sharing::ShareLink view = edit;
  view.role = SpaceRole::viewer;
  view.approval = true;
  // Set at noon in local time, so the conversion inside linkDescription leaves the date alone and
  // the expected weekday holds in any time zone.
  view.expiresAt = QDateTime(QDate(2026, 3, 3), QTime(12, 0), Qt::LocalTime);
  EXPECT_EQ(linkDescription(view),
            u"Anyone who opens the link can ask to view, and you let each one in. It works until Tue, Mar 3."_s);

  struct Case {
    std::optional<sharing::ShareLink> link;
    LinkAccess choice;
    LinkAccessStep::Kind kind;
    std::optional<SpaceRole> role;
    QString sentence;
  };
  // The first two rows choose the level already in force, once without a link and once with one,
  // and expect an untouched step. Create and update must carry a role, while nothing and remove
  // must not.
  const QList<Case> cases{
      {std::nullopt, LinkAccess::invitedOnly, LinkAccessStep::Kind::nothing, std::nullopt, {}},
      {edit, LinkAccess::anyoneCanEdit, LinkAccessStep::Kind::nothing, std::nullopt, {}},
      {std::nullopt, LinkAccess::anyoneCanView, LinkAccessStep::Kind::create, SpaceRole::viewer,
       u"Link copied. Anyone who opens it can view, in Tuvo Notes."_s},
      {edit, LinkAccess::anyoneCanView, LinkAccessStep::Kind::update, SpaceRole::viewer,
       u"Anyone who opens the link can view now. Everyone already in keeps what they had."_s},
      {view, LinkAccess::invitedOnly, LinkAccessStep::Kind::remove, std::nullopt,
       u"The link is off, so it lets nobody else in. Everyone already in stays."_s},
  };
  for (const Case &c : cases) {
    const LinkAccessStep step = linkAccessStep(c.link, c.choice);
    // A row that expects nothing has an empty sentence, so its failure message is blank as well.
    EXPECT_EQ(step.kind, c.kind) << c.sentence.toStdString();
    EXPECT_EQ(step.role, c.role);
    EXPECT_EQ(step.sentence, c.sentence);
  }
}

}  // namespace
}  // namespace tuvo
