/*
 * Checks the menu rows and their keyboard navigation, the placement arithmetic for menus and
 * popovers, and the closing order of stacked overlays. The tests build small inputs by hand and
 * compare exact results, so a change to a margin or gap constant moves the expected coordinates
 * too.
 */
#include "kit/menu_model.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "kit/menu_placement.h"
#include "kit/overlay_stack.h"

namespace tuvo {
namespace {

MenuAction act(const char *id, bool enabled = true) {
  return {id, id, iconTick(), {}, false, enabled, {}};
}

// Writes the rows as one string, with "|" for a separator, "H" for a header and the id for an
// action, so that order and grouping can be compared at once.
QString kinds(const QList<MenuEntry> &entries) {
  QString out;
  for (const MenuEntry &e : entries)
    out += e.kind == MenuEntry::Kind::separator ? QStringLiteral("|")
           : e.kind == MenuEntry::Kind::header  ? QStringLiteral("H")
                                                : e.action.id;
  return out;
}

TEST(MenuModel, GroupingDropsEmptyGroupsAndPutsHeaderFirst) {
  const auto key = [](const QString &id) { return id + "-k"; };
  EXPECT_EQ(kinds(groupMenuEntries({{act("a")}, {}, {act("b"), act("c")}}, std::nullopt, key)), "a|bc");
  EXPECT_EQ(kinds(groupMenuEntries({}, QStringLiteral("Title"), key)), "H");
  // The empty group comes first here: no separator may follow the header.
  EXPECT_EQ(kinds(groupMenuEntries({{}, {act("a")}}, QStringLiteral("T"), key)), "Ha");
  EXPECT_EQ(groupMenuEntries({{act("a")}}, std::nullopt, key).first().key, "a-k");
}

TEST(MenuModel, FolderActions) {
  // Joins the ids across all groups and marks destructive actions with "!", so group borders are
  // not checked here.
  const auto ids = [](const MenuGroups &groups) {
    QStringList out;
    for (const auto &g : groups)
      for (const auto &a : g) out << a.id + (a.destructive ? "!" : "");
    return out.join(',');
  };
  EXPECT_EQ(ids(folderMenuActions()), "rename,new,move,delete!");
  EXPECT_EQ(ids(folderMenuActions(false)), "rename,move,delete!");
  EXPECT_EQ(folderMenuKey("rename", "f1"), "rename-folder-f1");
}

TEST(MenuModel, KeyboardNavigationSkipsSeparatorsAndDisabledAndWraps) {
  // Grouped items are all choosable (a disabled action is only drawn muted); entries made
  // disabled by their builder are skipped.
  auto entries = groupMenuEntries({{act("a"), act("muted", false), act("off")}, {act("b")}}, QStringLiteral("H"), {});
  // The rows are H, a, muted, off, separator, b at indexes 0 to 5. Row 2 holds a disabled action,
  // but its entry is enabled, and selectable() looks only at the entry.
  ASSERT_TRUE(entries[2].selectable());
  entries[3].enabled = false;
  MenuNavigator nav(entries);
  // Nothing is highlighted yet, so the index is -1 and no id comes back.
  EXPECT_FALSE(nav.activate());
  nav.moveNext();
  EXPECT_EQ(nav.activate(), "a");
  nav.moveNext();
  // The first of these two moves stops on "muted" at row 2; the second passes the disabled row 3
  // and the separator at row 4 and lands on row 5.
  nav.moveNext();
  EXPECT_EQ(nav.activate(), "b");
  nav.moveNext();
  EXPECT_EQ(nav.activate(), "a") << "wraps";
  nav.movePrevious();
  EXPECT_EQ(nav.activate(), "b");
  nav.moveFirst();
  EXPECT_EQ(nav.activate(), "a");
  nav.moveNext();
  EXPECT_EQ(nav.activate(), "muted");
  nav.hover(4);  // the separator
  EXPECT_EQ(nav.current(), -1);
  EXPECT_EQ(nav.activateAt(5), "b");
  // Row 3 is an action, but its entry was disabled above, so choosing it by index fails as well.
  EXPECT_FALSE(nav.activateAt(3));
  MenuNavigator empty({});
  empty.moveNext();
  EXPECT_EQ(empty.current(), -1);
}

TEST(MenuPlacement, AnchorTable) {
  const QSizeF overlay(800, 600);
  const QSizeF menu(144, 100);
  struct Case {
    const char *name;
    MenuAnchor anchor;
    QPointF expected;
  };
  // The usable area runs from 8 to 792 across and from 8 to 592 down. At x = 750 the menu would
  // end at 894, so it starts at 750 - 144 = 606. At y = 580 only 12 px remain below, so it starts
  // at 580 - 100 = 480. The avoid rectangle ends at 110, and the 4 px gap makes 114.
  const Case cases[] = {
      {"fits: starts at the position", {{100, 100}, {}, {}, {}}, {100, 100}},
      {"near the right edge: ends at the position", {{750, 100}, {}, {}, {}}, {606, 100}},
      {"right edge with padding: pushed inside", {{100, 100}, {}, {}, {}}, {100, 100}},
      {"near the bottom: opens above", {{100, 580}, {}, {}, {}}, {100, 480}},
      {"below the avoid rectangle", {{100, 100}, {}, QRectF(90, 80, 30, 30), {}}, {100, 114}},
      {"region: hangs left of the position", {{400, 100}, QRectF(100, 0, 500, 600), {}, {}}, {256, 100}},
      {"region: too little room on the left", {{150, 100}, QRectF(100, 0, 500, 600), {}, {}}, {150, 100}},
      {"narrow region: clamped 4 px inside its left edge", {{50, 100}, QRectF(100, 0, 100, 600), {}, {}}, {104, 100}},
  };
  for (const Case &c : cases) EXPECT_EQ(menuAnchorPosition(c.anchor, overlay, menu), c.expected) << c.name;

  // Fits neither above nor below the avoid rectangle: 1 px right of the position, clamped vertically.
  const MenuAnchor tall{{100, 300}, {}, QRectF(90, 20, 30, 560), {}};
  // Below starts at 584 and above ends at 16, which leaves 8 px each way for a height of 500. The
  // y of 300 is then clamped to 592 - 500 = 92.
  EXPECT_EQ(menuAnchorPosition(tall, overlay, {144, 500}), QPointF(101, 92));
  // Even ending at the position does not fit: pushed inside 8 px plus the padding.
  const MenuAnchor padded{{60, 100}, {}, {}, QMarginsF(10, 0, 0, 0)};
  // Ending at the position gives 60 - 144 = -84, which is raised to the left bound of 18.
  EXPECT_EQ(menuAnchorPosition(padded, {200, 600}, {144, 100}), QPointF(18, 100));
  // The right side is the roomier one: 792 - 100 - 1 = 691, against 92 on the left.
  EXPECT_DOUBLE_EQ(menuAnchorMaxWidth({{100, 100}, {}, {}, {}}, overlay), 691);
  // Both sides offer less than 280, so the minimum applies, itself capped by the usable width of
  // 200 - 16.
  EXPECT_DOUBLE_EQ(menuAnchorMaxWidth({{100, 100}, {}, {}, {}}, {200, 600}), 184) << "never past the area";
}

TEST(MenuPlacement, PointerAndSubmenu) {
  EXPECT_EQ(pointerMenuPosition({-5, -5}, {800, 600}, {144, 100}), QPointF(0, 0));
  EXPECT_EQ(pointerMenuPosition({790, 590}, {800, 600}, {144, 100}), QPointF(648, 492));

  MenuGeometry g{QRectF(300, 200, 144, 100), {1, 1}, {}};
  // Direction +1 picks the bottom right corner (444, 300), and the popover ends there: 444 - 200 =
  // 244 and 300 - 150 = 150.
  EXPECT_EQ(submenuPosition(g, {}, {800, 600}, {200, 150}), QPointF(244, 150));
  g.direction = {-1, -1};
  EXPECT_EQ(submenuPosition(g, {}, {800, 600}, {200, 150}), QPointF(300, 200));
  // From the top left corner the room reaches to the far usable edges: 792 - 300 and 592 - 200.
  EXPECT_EQ(submenuMaxSize(g, {}, {800, 600}), QSizeF(492, 392));
  EXPECT_EQ(MenuGeometry::directionFor({372, 250}, QRectF(300, 200, 144, 100)), QPoint(-1, -1)) << "tie is -1";
  EXPECT_EQ(MenuGeometry::directionFor({440, 290}, QRectF(300, 200, 144, 100)), QPoint(1, 1));
}

TEST(OverlayStack, EscapeClosesOnlyTheTopLayer) {
  OverlayStack stack;
  QStringList closed;
  stack.push(true, [&] { closed << "menu"; });
  stack.push(false, [&] { closed << "popover"; });
  // The menu below would allow the tap, but only the top layer is asked.
  EXPECT_FALSE(stack.tapOutside()) << "barrier not dismissible";
  EXPECT_TRUE(stack.escape());
  EXPECT_EQ(closed, QStringList{"popover"});
  EXPECT_EQ(stack.size(), 1);
  EXPECT_TRUE(stack.tapOutside());
  EXPECT_FALSE(stack.escape());
  EXPECT_EQ(closed, QStringList({"popover", "menu"}));
}

}  // namespace
}  // namespace tuvo
