/*
 * Checks how a path becomes a row of items in each form, and what the plan's widths lead to. The
 * helper folders() makes numbered parts and describe() turns a plan into one short string, so that
 * a table row can state a whole plan as text. With a measure of ten pixels a character, the
 * expected widths can be worked out by hand. The last tests cover the choice of form for a header
 * and the entries of the fold menu.
 */
#include "kit/path_row_plan.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

// Ten pixels a character, so widths are easy to read off.
const PathMeasure kMeasure = [](const QString &text, bool) { return 10.0 * double(text.size()); };

// Ids are lower case and names upper case, so folders(2) gives f1/F1 and f2/F2, and an id shown in
// place of a name would fail the comparison.
QList<PathPart> folders(int count) {
  QList<PathPart> out;
  for (int i = 1; i <= count; ++i) out.append({QStringLiteral("f%1").arg(i), QStringLiteral("F%1").arg(i)});
  return out;
}

// icon "@" (folder icon "@f"), separator ">", fold "[F1 F2]", a level its name with "*"
// when it takes the title style.
QString describe(const PathRowPlan &plan) {
  QStringList out;
  for (const PathItem &item : plan.items) {
    switch (item.kind) {
      case PathItem::Kind::icon: out.append(item.folderIcon ? "@f" : "@"); break;
      case PathItem::Kind::separator: out.append(">"); break;
      case PathItem::Kind::fold: {
        QStringList names;
        for (const PathPart &p : item.folded) names.append(p.name);
        out.append('[' + names.join(' ') + ']');
        break;
      }
      case PathItem::Kind::level: out.append(item.name + (item.titleStyle ? "*" : "")); break;
    }
  }
  return out.join(' ');
}

// The full form keeps the root name and the last two parts, so it folds from three parts on; line
// has no root and keeps the first and the last two, so it folds from four. The folded flag means
// that levels are left out, not that a bracket is drawn: short_ with one part drops "Notes" and is
// folded without any fold item.
TEST(PathRowPlan, EachFormShowsItsItems) {
  const struct {
    PathForm form;
    int parts;
    const char *items;
    bool folded;
  } cases[] = {
      {PathForm::full, 0, "@ Notes*", false},
      {PathForm::full, 2, "@ Notes > F1 > F2*", false},
      {PathForm::full, 3, "@ Notes > [F1] > F2 > F3*", true},
      {PathForm::full, 5, "@ Notes > [F1 F2 F3] > F4 > F5*", true},
      {PathForm::short_, 0, "@ Notes*", false},
      {PathForm::short_, 1, "@ F1*", true},
      {PathForm::short_, 3, "@ [F1 F2] > F3*", true},
      {PathForm::last, 0, "@ Notes*", false},
      {PathForm::last, 2, "@f F2*", true},
      {PathForm::line, 0, "", false},
      {PathForm::line, 3, "F1 > F2 > F3", false},
      {PathForm::line, 4, "F1 > [F2] > F3 > F4", true},
      {PathForm::line, 5, "F1 > [F2 F3] > F4 > F5", true},
  };
  for (const auto &c : cases) {
    const PathRowPlan plan = planPathRow("Notes", folders(c.parts), c.form, kMeasure);
    EXPECT_EQ(describe(plan), c.items) << int(c.form) << " with " << c.parts;
    EXPECT_EQ(plan.folded, c.folded) << int(c.form) << " with " << c.parts;
  }
}

// The last part has an empty id and so gets the page icon "@", where folders(2) in the same form
// gives "@f".
TEST(PathRowPlan, LastFormUsesThePageIconForAPlainPart) {
  const PathRowPlan plan = planPathRow("Drawings", {{"f1", "Home"}, {{}, "Sketch"}}, PathForm::last, kMeasure);
  EXPECT_EQ(describe(plan), "@ Sketch*");
}

TEST(PathRowPlan, TooltipJoinsThePath) {
  EXPECT_EQ(planPathRow("My notes", folders(2), PathForm::full, kMeasure).tooltip, "My notes › F1 › F2");
  // With an empty root name the tooltip starts at the first part, without a leading separator.
  EXPECT_EQ(planPathRow("", folders(2), PathForm::line, kMeasure).tooltip, "F1 › F2");
}

TEST(PathRowPlan, WidthsDecideBetweenNothingRowAndTooltip) {
  // full, 2 parts: fixed 20 + 2 separators = 68; text "Notes" 50 + 20 + 20 = 90.
  const PathRowPlan plan = planPathRow("Notes", folders(2), PathForm::full, kMeasure);
  // Two separators share 68 - 20 = 48, so each takes 24. The row shows from 68 + 24 = 92 on and
  // shows whole from 68 + 90 = 158 on; the widths below lie on both sides of each limit.
  EXPECT_EQ(plan.fixedWidth, 68);
  EXPECT_EQ(plan.textWidth, 90);
  const struct {
    double width;
    PathRowPlan::Show show;
  } cases[] = {
      {91, PathRowPlan::Show::nothing},  // below fixed + 24
      {92, PathRowPlan::Show::rowWithTooltip},
      {157, PathRowPlan::Show::rowWithTooltip},
      {158, PathRowPlan::Show::row},
  };
  for (const auto &c : cases) EXPECT_EQ(plan.showAt(c.width), c.show) << c.width;
}

TEST(PathRowPlan, LongNamesAreCutAtTheFormsLimitAndAskForTheTooltip) {
  const QString longName(30, 'x');  // 300 px
  const PathRowPlan full = planPathRow("Notes", {{"f", longName}}, PathForm::full, kMeasure);
  EXPECT_TRUE(full.cut);
  // The 300 px name counts as 200 here and as 160 in the last form below, where "Notes" adds
  // nothing because it is not shown.
  EXPECT_EQ(full.textWidth, 50 + 200);
  EXPECT_EQ(full.showAt(2000), PathRowPlan::Show::rowWithTooltip) << "even when it fits";
  const PathRowPlan last = planPathRow("Notes", {{"f", longName}}, PathForm::last, kMeasure);
  EXPECT_EQ(last.textWidth, 160);
  EXPECT_FALSE(planPathRow("Notes", folders(1), PathForm::full, kMeasure).cut);
}

// With three parts the limits 720 and 560 still belong to the wider form. One part at 600 and none
// at 500 stay full, at widths where three parts already take a shorter form.
TEST(PathRowPlan, HeaderFormFollowsWidthAndPartCount) {
  const struct {
    double width;
    int parts;
    PathForm form;
  } cases[] = {
      {800, 3, PathForm::full},   {720, 3, PathForm::full},   {719, 3, PathForm::short_},
      {560, 3, PathForm::short_}, {559, 3, PathForm::last},   {500, 3, PathForm::last},
      {600, 1, PathForm::full},   {500, 0, PathForm::full},
  };
  for (const auto &c : cases) EXPECT_EQ(headerPathForm(c.width, c.parts), c.form) << c.width << "/" << c.parts;
}

TEST(PathRowPlan, FoldMenuLeavesOutPlainPartsAndIndentsByPosition) {
  // C keeps indent 2, its place in the path, though the plain part at 1 has no entry.
  const QList<PathFoldItem> items = pathFoldItems({{"a", "A"}, {{}, "plain"}, {"c", "C"}});
  const QList<PathFoldItem> expected = {{"a", "A", 0}, {"c", "C", 2}};
  EXPECT_EQ(items, expected);
  EXPECT_EQ(pathKey(PathForm::line), "note-path");
  EXPECT_EQ(pathKey(PathForm::short_), "page-path");
}

}  // namespace
}  // namespace tuvo
