/*
 * Checks the menu's rules on small filters written out by hand: when its extra rows appear, how
 * the search narrows the entries, and that choices leave the original filter alone.
 */
#include "kit/tag_filter_menu_model.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

QStringList names(const QList<TagFilterMenuEntry> &entries) {
  QStringList out;
  for (const auto &e : entries) out.append(e.name);
  return out;
}

TEST(TagFilterMenuModel, MatchRowNeedsTwoChoicesCountingNoTag) {
  EXPECT_FALSE(tagFilterShowsMatchRow({{"a"}, false, false}));
  // One tag plus "No tag" makes two choices, enough for the match row; either of them alone is
  // not.
  EXPECT_TRUE(tagFilterShowsMatchRow({{"a"}, true, false}));
  EXPECT_TRUE(tagFilterShowsMatchRow({{"a", "b"}, false, false}));
  EXPECT_FALSE(tagFilterShowsMatchRow({{}, true, false}));
  EXPECT_FALSE(tagFilterShowsSearch(8));
  EXPECT_TRUE(tagFilterShowsSearch(9));
}

TEST(TagFilterMenuModel, SearchIsTrimmedAndCaseBlind) {
  const QList<TagFilterMenuEntry> entries{{"1", "Read", 2, {}}, {"2", "Work", 0, {}}, {"3", "Recipes", 1, {}}};
  // The search becomes "re", which is in "Read" and "Recipes" but not in "Work". The entries keep
  // their order.
  EXPECT_EQ(names(tagFilterVisibleEntries(entries, "  rE ")), (QStringList{"Read", "Recipes"}));
  EXPECT_EQ(names(tagFilterVisibleEntries(entries, "   ")), (QStringList{"Read", "Work", "Recipes"}));
}

TEST(TagFilterMenuModel, ChoicesGiveChangedCopies) {
  const TagFilterSelection start{{"a"}, false, false};
  EXPECT_EQ(tagFilterToggled(start, "b").tags, (QSet<QString>{"a", "b"}));
  EXPECT_TRUE(tagFilterToggled(start, "a").tags.isEmpty());
  EXPECT_TRUE(tagFilterUntaggedFlipped(start).untagged);
  EXPECT_TRUE(tagFilterWithMatchAll(start, true).matchAll);
  // The calls above each worked on a copy, so the starting filter still equals its first value.
  EXPECT_EQ(start, (TagFilterSelection{{"a"}, false, false}));
  EXPECT_EQ(tagColourNamed("teal"), TagColour::teal);
  EXPECT_EQ(tagColourNamed("chartreuse"), std::nullopt);
}

}  // namespace
}  // namespace tuvo
