/*
 * Checks the rail's destinations and texts, and the page header's texts and slot geometry, by
 * comparing results with literal values. The rail cases go through railDestinations where they
 * can, so the wiring between a count and its spoken label is covered along with the helper. The
 * geometry cases are sums that can be followed by hand.
 */
#include "ui/sidebar/page_header_layout.h"
#include "ui/sidebar/rail_model.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

// Joins the keys in list order, so one comparison checks both which tiles exist and their order.
QString keys(const QList<RailDestination> &list) {
  QStringList out;
  for (const RailDestination &d : list) out.append(d.key);
  return out.join(',');
}

TEST(RailModel, DestinationsFollowTasksAndSharing) {
  EXPECT_EQ(keys(railDestinations(false, std::nullopt)), "rail-notes,rail-drawings");
  EXPECT_EQ(keys(railDestinations(true, std::nullopt)), "rail-notes,rail-tasks,rail-drawings");
  // An invitation count of 0 differs from std::nullopt: the Shared tile is present, with nothing
  // waiting.
  const QList<RailDestination> shared = railDestinations(false, 0);
  EXPECT_EQ(keys(shared), "rail-notes,rail-drawings,rail-shared");
  EXPECT_EQ(shared.last().spokenLabel, "Shared with me");
  EXPECT_EQ(shared.last().badge, 0);
  EXPECT_EQ(shared[0].spokenLabel, "Notes") << "the label speaks for itself";
  EXPECT_EQ(librarySpaceText(LibrarySpace::drawings), "LibrarySpace.drawings");
}

TEST(RailModel, BadgeAndSpokenCounts) {
  // The rows sit on both sides of the two changes in wording: singular to plural after 1, and the
  // capped badge after 99.
  const struct {
    int count;
    const char *badge;
    const char *spoken;
  } cases[] = {
      {1, "1", "Shared with me, 1 invitation"},
      {2, "2", "Shared with me, 2 invitations"},
      {99, "99", "Shared with me, 99 invitations"},
      {100, "99+", "Shared with me, 100 invitations"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(railBadgeText(c.count), c.badge) << c.count;
    // Shared is the last destination whenever a count is given, so last() reaches it even with
    // Tasks present.
    EXPECT_EQ(railDestinations(true, c.count).last().spokenLabel, c.spoken) << c.count;
  }
}

TEST(RailModel, SettingsTooltipAndLabel) {
  EXPECT_EQ(railSettingsTooltip({}, {}), "Settings");
  // Both lines are full here; the neighbouring cases drop the shortcut, the update or the whole
  // second line.
  EXPECT_EQ(railSettingsTooltip("Ctrl + ,", {"1.4.0", true}), "Settings · Ctrl + ,\nv1.4.0 · Update available");
  EXPECT_EQ(railSettingsTooltip({}, {"1.4.0", false}), "Settings\nv1.4.0");
  EXPECT_EQ(railSettingsSpokenLabel({"", true}), "Settings, update available");
  EXPECT_EQ(railSettingsSpokenLabel({}), "Settings");
}

TEST(PageHeaderLayout, NewActionAndShowNotesTexts) {
  const NewItemAction note = makeNewItemAction("note", "Ctrl + N", {});
  EXPECT_EQ(note.label, "New note");
  // Two spaces part the text from the shortcut; without a shortcut no trailing spaces may remain.
  EXPECT_EQ(note.tooltip, "New note  Ctrl + N");
  EXPECT_EQ(makeNewItemAction("drawing", {}, {}).tooltip, "New drawing");
  EXPECT_EQ(showNotesTooltip({}), "Show notes");
  EXPECT_EQ(showNotesTooltip("Ctrl + \\"), "Show notes  Ctrl + \\");
  EXPECT_EQ(headerLeadInset(true, false), 18);
  EXPECT_EQ(headerLeadInset(true, true), 14);
  EXPECT_EQ(headerLeadInset(false, true), 8);
}

TEST(PageHeaderLayout, SlotsKeepActionsRightAndTheWeekCentred) {
  // 800 wide: actions end at 790, the lead starts at the inset.
  HeaderSlots s = layoutHeaderSlots({800, 52}, 18, {200, 28}, {100, 32}, QSizeF(300, 40));
  // The left edge is 790 - 100 = 690, and the top is (52 - 32) / 2 = 10, centred in the header.
  EXPECT_EQ(s.actions, QRectF(690, 10, 100, 32));
  EXPECT_EQ(s.lead, QRectF(18, 12, 200, 28));
  ASSERT_TRUE(s.week);
  // R = max(218, 110, 208) = 218: the week may take 800 - 2 * 230 = 340, needs 300.
  EXPECT_EQ(*s.week, QRectF(250, 6, 300, 40));

  // A short lead still keeps 208 + 12 clear on each side.
  s = layoutHeaderSlots({600, 52}, 8, {40, 28}, {50, 32}, QSizeF(400, 40));
  EXPECT_EQ(s.week->width(), 600 - 2 * 220);
  // Narrowed from 400 to 160, the week still sits on the middle of the 600 wide header.
  EXPECT_EQ(s.week->center().x(), 300);

  // A lead too long for what the actions leave is cut.
  s = layoutHeaderSlots({400, 52}, 18, {500, 28}, {100, 32});
  // The result is 256, although the lead asks for 500.
  EXPECT_EQ(s.lead.width(), 390 - 100 - 16 - 18);
  // Nothing is negative in a tiny header.
  s = layoutHeaderSlots({10, 52}, 18, {50, 28}, {100, 32});
  EXPECT_EQ(s.actions.width(), 0);
  EXPECT_EQ(s.lead.width(), 0);
}

}  // namespace
}  // namespace tuvo
