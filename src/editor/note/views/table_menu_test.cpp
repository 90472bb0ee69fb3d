// The table menu's rows: dividers, the "Insert" heading, the alignment row with the
// current alignment ticked, keys, hints and destructive deletions.
#include "editor/note/views/table_menu.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Flattens each row to one string so that a whole menu compares as a list: the key, then " off", "
// !" and " ✓" in that fixed order. An unset checked value prints like false.
QStringList describe(const QList<MenuEntry> &entries) {
  QStringList out;
  for (const MenuEntry &e : entries) {
    switch (e.kind) {
      case MenuEntry::Kind::separator: out << u"--"_s; break;
      case MenuEntry::Kind::header: out << u"# "_s + e.headerText; break;
      case MenuEntry::Kind::action:
        out << e.key + (e.enabled ? u""_s : u" off"_s) + (e.action.destructive ? u" !"_s : u""_s) +
                   (e.action.checked.value_or(false) ? u" ✓"_s : u""_s);
        break;
    }
  }
  return out;
}

TEST(TableMenu, ColumnRowAndCellMenus) {
  TableMenuRequest column;
  column.groups = tableMenuGroups(false, true);
  // One refused command shows that the predicate is asked for each command: just the columnBack
  // row gets " off".
  column.enabled = [](TableCommand c) { return c != TableCommand::columnBack; };
  EXPECT_EQ(describe(tableMenuEntries(column)),
            (QStringList{u"# Insert"_s, u"table-menu-columnLeft"_s, u"table-menu-columnRight"_s, u"--"_s,
                         u"table-menu-columnBack off"_s, u"table-menu-columnForward"_s, u"--"_s,
                         u"table-menu-alignStart ✓"_s, u"table-menu-alignCenter"_s, u"table-menu-alignEnd"_s, u"--"_s,
                         u"table-menu-deleteColumn !"_s}));
  column.alignment = markdown::MarkdownCellAlign::End;
  // Index 9 is the alignEnd row: the heading, two dividers and six commands come before it.
  EXPECT_EQ(describe(tableMenuEntries(column)).at(9), u"table-menu-alignEnd ✓"_s);

  TableMenuRequest row;
  row.groups = tableMenuGroups(true, false);
  // This request sets no predicate and holds no alignment group, so no row is off and none is
  // ticked, though alignment still has a value.
  EXPECT_EQ(describe(tableMenuEntries(row)),
            (QStringList{u"# Insert"_s, u"table-menu-rowAbove"_s, u"table-menu-rowBelow"_s, u"--"_s,
                         u"table-menu-rowUp"_s, u"table-menu-rowDown"_s, u"--"_s, u"table-menu-deleteRow !"_s}));

  TableMenuRequest cell;
  cell.groups = tableMenuGroups(true, true);
  const QList<MenuEntry> entries = tableMenuEntries(cell);
  // The first group gets no heading because it begins with cut; the heading follows the divider of
  // the next group.
  EXPECT_EQ(describe(entries).mid(0, 5),
            (QStringList{u"table-menu-cut"_s, u"table-menu-copy"_s, u"table-menu-paste"_s, u"--"_s, u"# Insert"_s}));
  // Labels, ids and hints: every bound command shows its keys.
  for (const MenuEntry &e : entries) {
    if (e.kind != MenuEntry::Kind::action) continue;
    EXPECT_EQ(u"table-menu-"_s + e.action.id, e.key);
    EXPECT_FALSE(e.action.label.isEmpty());
    const bool align = e.action.id.startsWith(u"align"_s);
    // Holds both ways: an alignment row must have no hint at all, rather than an empty one, and
    // the other commands must have one.
    EXPECT_EQ(e.action.hint.has_value(), !align) << e.key.toStdString();
  }
  EXPECT_EQ(entries[0].action.label, u"Cut"_s);
  EXPECT_EQ(entries[0].action.hint, u"Ctrl+X"_s);
}

}  // namespace
}  // namespace tuvo
