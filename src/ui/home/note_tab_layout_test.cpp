#include "ui/home/note_tab_layout.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Every character 10 px wide, so a title of n characters is 10n px and a tab 10n + 58.
double tenPerChar(const QString &text) { return 10.0 * double(text.size()); }

NoteTabItem tabItem(const QString &id, int titleChars, std::optional<bool> pinned = std::nullopt) {
  return {id, QString(titleChars, QLatin1Char('x')), NoteTabGlyph::note, pinned};
}

QStringList shownIds(const NoteTabLayout &layout) {
  QStringList out;
  for (const NoteTabShown &s : layout.shown) out.append(s.id);
  return out;
}

QStringList hiddenIds(const NoteTabLayout &layout) {
  QStringList out;
  for (const NoteTabItem &s : layout.hidden) out.append(s.id);
  return out;
}

TEST(NoteTabLayout, TitleWidthsAndCut) {
  const QList<NoteTabItem> items{tabItem("1", 0), tabItem("2", 16), {"3", QStringLiteral("x"), {}, {}}};
  // 160 whole; 160.5 cut.
  const auto measure = [](const QString &t) { return t.isEmpty() ? 0.0 : t.size() == 16 ? 160.0 : 160.5; };
  const NoteTabLayout layout = layoutNoteTabs(items, "1", {"1", "2", "3"}, 10000, measure, tenPerChar);
  ASSERT_EQ(layout.shown.size(), 3);
  EXPECT_DOUBLE_EQ(layout.shown[0].tabWidth(), 58);
  EXPECT_FALSE(layout.shown[1].titleCut);
  EXPECT_DOUBLE_EQ(layout.shown[1].tabWidth(), 218);
  EXPECT_TRUE(layout.shown[2].titleCut);
  EXPECT_DOUBLE_EQ(layout.shown[2].titleWidth, 160);
  EXPECT_TRUE(layout.hidden.isEmpty());
  EXPECT_DOUBLE_EQ(layout.moreLabelWidth, 0);
}

TEST(NoteTabLayout, AllFitExactly) {
  // Two tabs of 10 chars: 158 each + 2 gap = 318; available = width - 56.
  const QList<NoteTabItem> items{tabItem("1", 10), tabItem("2", 10)};
  EXPECT_TRUE(layoutNoteTabs(items, "1", {"1", "2"}, 374, tenPerChar, tenPerChar).hidden.isEmpty());
  EXPECT_EQ(hiddenIds(layoutNoteTabs(items, "1", {"1", "2"}, 373, tenPerChar, tenPerChar)), QStringList{"2"});
}

TEST(NoteTabLayout, HidingOrder) {
  // Five tabs of 10 chars (158 px). Most recent first: 3, 5, 1 (pinned), 2, 4 (pinned).
  const QList<NoteTabItem> items{tabItem("1", 10, true), tabItem("2", 10, false), tabItem("3", 10),
                                 tabItem("4", 10, true), tabItem("5", 10)};
  const QStringList recent{"3", "5", "1", "2", "4"};
  // "5 more" is 60 px: reserve 94. Room for n tabs: 158n + 2(n-1) + 94 + 56 = 160n + 148.
  struct Case {
    double width;
    QString active;
    QStringList shown;
  };
  const Case cases[] = {
      {160 * 4 + 148, "3", {"1", "3", "4", "5"}},  // the least recent unpinned (2) leaves first
      {160 * 3 + 148, "3", {"1", "3", "4"}},       // then 5; pinned 1 and 4 stay
      {160 * 2 + 148, "3", {"1", "3"}},            // unpinned all gone: the least recent pinned (4)
      {160 * 1 + 148, "3", {"3"}},
      {10, "3", {"3"}},                            // never fewer than one
      {10, "2", {"2"}},                            // the active tab stays though least recent
      {160 * 2 + 148, "2", {"1", "2"}},
  };
  for (const Case &c : cases) {
    const NoteTabLayout layout = layoutNoteTabs(items, c.active, recent, c.width, tenPerChar, tenPerChar);
    EXPECT_EQ(shownIds(layout), c.shown) << c.width << " " << c.active.toStdString();
    EXPECT_EQ(layout.shown.size() + layout.hidden.size(), items.size());
    EXPECT_DOUBLE_EQ(layout.moreLabelWidth, 60);
  }
  // Hidden ones keep the strip order.
  EXPECT_EQ(hiddenIds(layoutNoteTabs(items, "3", recent, 160 * 2 + 148, tenPerChar, tenPerChar)),
            (QStringList{"2", "4", "5"}));
}

TEST(NoteTabLayout, MoreReserveCountsAllTabs) {
  QList<NoteTabItem> items;
  QStringList recent;
  for (int i = 1; i <= 12; ++i) {
    items.append(tabItem(QString::number(i), 10));
    recent.append(QString::number(i));
  }
  QStringList measured;
  const auto measureMore = [&](const QString &t) {
    measured.append(t);
    return 70.0;
  };
  // Room for 11 tabs with the reserve: only one is hidden, but the label counts twelve.
  const NoteTabLayout layout = layoutNoteTabs(items, "1", recent, 160 * 11 + 2 + 70 + 32 + 56 - 2, tenPerChar, measureMore);
  EXPECT_EQ(hiddenIds(layout), QStringList{"12"});
  EXPECT_EQ(measured, QStringList{"12 more"});
}

TEST(NoteTabLayout, NoActiveTabAndCompactLabels) {
  const QList<NoteTabItem> items{tabItem("1", 10), tabItem("2", 10)};
  const NoteTabLayout layout = layoutNoteTabs(items, std::nullopt, {"1", "2"}, 0, tenPerChar, tenPerChar);
  EXPECT_EQ(shownIds(layout), QStringList{"1"});
  EXPECT_TRUE(layoutNoteTabs({}, std::nullopt, {}, 0, tenPerChar, tenPerChar).shown.isEmpty());
  EXPECT_EQ(compactKeyLabel(QStringLiteral("Ctrl + Shift + W")), QStringLiteral("Ctrl+Shift+W"));
}

}  // namespace
}  // namespace tuvo
