/*
 * Checks the order and the actions of the rewritten text field menu, then the filter on labels.
 * Menus are compared through their shown labels, since the actions are functions and cannot be
 * compared.
 */
#include "kit/context_menu_items.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using K = ContextMenuItem::Kind;

QStringList labels(const QList<ContextMenuItem> &items) {
  QStringList out;
  for (const ContextMenuItem &i : items) out.append(i.shownLabel());
  return out;
}

TEST(TextFieldMenuItems, PastePlainTextJustBeforeSelectAllUnlessReadOnly) {
  const QList<ContextMenuItem> defaults{{K::cut, {}, {}}, {K::copy, {}, {}}, {K::paste, {}, {}}, {K::selectAll, {}, {}}};
  // Read-only returns before any change, so the standard paste stays and no plain one is added.
  EXPECT_EQ(labels(textFieldMenuItems(defaults, true, {})), labels(defaults));

  int pasted = 0;
  const auto items = textFieldMenuItems(defaults, false, [&] { ++pasted; });
  EXPECT_EQ(labels(items), (QStringList{"Cut", "Copy", "Paste", "Paste plain text", "Select all"}));
  // Positions 2 and 3 are the two paste entries in the list checked above.
  items[2].action();
  items[3].action();
  EXPECT_EQ(pasted, 2) << "both paste entries paste plain text";

  // The toolkit offered no paste (empty clipboard) and no select-all: both go at the end.
  EXPECT_EQ(labels(textFieldMenuItems({{K::copy, {}, {}}}, false, {})),
            (QStringList{"Copy", "Paste", "Paste plain text"}));
}

TEST(TextFieldMenuItems, ItemsWithoutALabelAreNotShown) {
  // An unset label and an empty one both count as no label.
  EXPECT_TRUE(visibleContextMenuItems({{K::custom, {}, {}}, {K::custom, "", {}}}).isEmpty());
  EXPECT_EQ(labels(visibleContextMenuItems({{K::custom, {}, {}}, {K::share, {}, {}}})), QStringList{"Share"});
}

}  // namespace
}  // namespace tuvo
