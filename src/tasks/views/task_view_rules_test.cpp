/*
 * Checks the display rules for task palettes, rows, menus, tag squares, thumbnails and card texts
 * without creating a widget. Most tests build an item or a note with the fixture helpers, pass it
 * to a rule function and compare the returned plan, colour or text. Times are offsets from the
 * fixtures' fixed kNowMs, so results do not depend on the day of the run. Where a rule has a
 * threshold, the cases often sit on the bound and one unit beside it, so changing a comparison or
 * a constant in the rules should fail here.
 */
#include "tasks/views/task_card_texts.h"
#include "tasks/views/task_palette.h"
#include "tasks/views/task_view_rules.h"
#include "tasks/views/testdata/task_view_fixtures.h"
#include "kit/theme/theme_palettes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using namespace taskviews;

// Returns the roles by value, so each test works on a copy of its own.
TaskThemeRoles darkRoles() { return taskThemeRoles(*ThemePalettes::riverbankDark()); }
TaskThemeRoles lightRoles() { return taskThemeRoles(*ThemePalettes::riverbankLight()); }

TEST(TaskPaletteRules, LightThemesTakeTheThemeValues) {
  const TaskThemeRoles t = lightRoles();
  ASSERT_FALSE(t.isDark());
  const TaskPalette p = taskPalette(t);
  EXPECT_EQ(p.keyHintText, p.mutedText);
  // Key hints and muted text share the tertiary colour here; in the dark test below, key hints
  // follow the secondary text instead.
  EXPECT_EQ(p.keyHintText, t.tertiaryText);
  EXPECT_EQ(p.secondaryText, t.secondaryText);
  EXPECT_EQ(p.accent, t.accentText);
  // The edge is a faint black: 15 of 255 is about 6 percent alpha.
  EXPECT_EQ(p.cardEdge, Colour::black().withAlpha8(15));
  EXPECT_EQ(p.border, t.border);
  EXPECT_EQ(p.keyCapOutline, t.raisedControlFill);
  EXPECT_EQ(p.buttonFill, t.selectedFill);
  EXPECT_EQ(p.selectedFill, t.sidebarFill);
}

TEST(TaskPaletteRules, DarkThemesBlendOverTheRaisedSurfaceAndRaiseContrast) {
  const TaskThemeRoles t = darkRoles();
  ASSERT_TRUE(t.isDark());
  const TaskPalette p = taskPalette(t);
  // The expected fill goes through blendOver as well, so this pins the alpha and the surface
  // beneath, not the blending itself.
  EXPECT_EQ(p.buttonFill, blendOver(t.primaryText.withAlpha(0.0817), t.raisedSurface));
  EXPECT_EQ(p.inlineCardFill, blendOver(t.primaryText.withAlpha(0.05), t.raisedSurface));
  EXPECT_EQ(p.selectedFill, blendOver(t.primaryText.withAlpha(0.06), t.raisedSurface));
  EXPECT_EQ(p.keyHintText, p.secondaryText) << "key hints take the raised secondary text in the dark";
  // A lower bound rather than an exact value, because the colour is raised in steps and may land
  // somewhat above 4.5.
  EXPECT_GE(contrastRatio(p.secondaryText, p.buttonFill), 4.5);
  EXPECT_EQ(p.cardEdge, Colour::white().withAlpha8(18));
  EXPECT_EQ(p.border, t.primaryText.withAlpha8(20));
  EXPECT_EQ(p.keyCapOutline, t.primaryText.withAlpha8(36));
}

TEST(TaskPaletteRules, RaiseContrastStopsWhenReachedOrAfterTwentySteps) {
  const Colour light = Colour::rgb(0xEDEDED);
  const Colour back = Colour::rgb(0x2A2A2A);
  // Already at 4.5:1: unchanged.
  const Colour readable = Colour::rgb(0xB0B0B0);
  ASSERT_GE(contrastRatio(readable, back), 4.5);
  EXPECT_EQ(raiseContrast(readable, back, light), readable);
  // Against a background as light as the light end nothing ever reaches 4.5:1.
  const Colour grey = Colour::rgb(0x404040);
  const Colour stuck = raiseContrast(grey, light, light);
  // Each step covers a tenth of the remaining gap, so twenty steps cover 1 - 0.9^20, about 0.878.
  // In 8-bit terms the red channel goes from 64 towards 237 and ends near 216.
  const double moved = 1 - std::pow(0.9, 20);
  EXPECT_NEAR(stuck.r, grey.r + (light.r - grey.r) * moved, 1e-9);
  EXPECT_NEAR(stuck.g, grey.g + (light.g - grey.g) * moved, 1e-9);
  // A colour not darker than the light end stays.
  EXPECT_EQ(raiseContrast(Colour::white(), back, light), Colour::white());
}

// High contrast replaces the translucent edge and border with the theme's solid roles. Key caps
// differ by brightness: dark themes take controlBorder, while light ones keep the
// raisedControlFill they also have without high contrast.
TEST(TaskPaletteRules, HighContrastSwitchesEdgeBorderAndKeyCaps) {
  TaskThemeRoles dark = taskThemeRoles(*ThemePalettes::riverbankDark()->highContrast());
  ASSERT_TRUE(dark.highContrast);
  const TaskPalette d = taskPalette(dark);
  EXPECT_EQ(d.cardEdge, dark.border);
  EXPECT_EQ(d.border, dark.border);
  EXPECT_EQ(d.keyCapOutline, dark.controlBorder);
  TaskThemeRoles light = taskThemeRoles(*ThemePalettes::riverbankLight()->highContrast());
  const TaskPalette l = taskPalette(light);
  EXPECT_EQ(l.cardEdge, light.border);
  EXPECT_EQ(l.border, light.border);
  EXPECT_EQ(l.keyCapOutline, light.raisedControlFill);
}

TEST(TaskPaletteRules, TextStylesDefaultToWeight400) {
  EXPECT_EQ(taskTextStyle(Colour::black(), 13, 18).weight, 400);
  EXPECT_EQ(taskTextStyle(Colour::black(), 13, 18, 500).weight, 500);
  // Height is stored as a factor of the font size, so an 18 px line at 13 px is 18 / 13, about
  // 1.385.
  EXPECT_DOUBLE_EQ(*taskTextStyle(Colour::black(), 13, 18).height, 18.0 / 13.0);
}

TEST(TaskRowRules, ReviewStartsAtExactlyTwoWeeks) {
  TaskItem item = makeItem(u"old"_s, kNowMs - kTaskReviewAfterMs);
  EXPECT_TRUE(taskNeedsReview(item, nowInstant()));
  // One millisecond short of two weeks, which with the case above pins the comparison as "at
  // least".
  item.entry.addedAt = kNowMs - kTaskReviewAfterMs + 1;
  EXPECT_FALSE(taskNeedsReview(item, nowInstant()));
  // The latest of the three times counts.
  item.entry.addedAt = 0;
  item.entry.enteredAt = kNowMs - 1000;
  EXPECT_FALSE(taskNeedsReview(item, nowInstant()));
  item.entry.enteredAt = 0;
  // With the other two stamps at 0, touchedAt alone decides, and it sits exactly on the bound.
  item.entry.touchedAt = kNowMs - kTaskReviewAfterMs;
  EXPECT_TRUE(taskNeedsReview(item, nowInstant()));
  // Microseconds below a millisecond do not count.
  EXPECT_TRUE(taskNeedsReview(item, Instant::fromMicros(kNowMs * 1000 + 999)));
}

TEST(TaskRowRules, TheCurrentDoNowIsNeverReviewedAnOverruledOneIs) {
  // Stamped one millisecond after the epoch, so age alone would put it under review and only the
  // Do now state can prevent that.
  TaskItem item = makeItem(u"old"_s, 1);
  item.entry.doNow.v = true;
  EXPECT_FALSE(taskNeedsReview(item, nowInstant()));
  // Once overruled, the item no longer counts as the current Do now, although its own mark is
  // still set, and the age rule applies again.
  item.doNowOverruled = true;
  EXPECT_TRUE(taskNeedsReview(item, nowInstant()));
}

TEST(TaskRowRules, StepsJoinTheText) {
  TaskItem item = makeItem(u"Paint"_s);
  // A fresh item has fewer than two steps, so its text comes back without a counter.
  EXPECT_EQ(taskRowText(item), u"Paint"_s);
  item.steps = 3;
  item.doneSteps = 1;
  EXPECT_EQ(taskRowText(item), u"Paint  1 of 3"_s);
}

// Each row sits on or next to one threshold. The wide review row traces as follows: 520 reaches
// the limit of 520, the reserve is 163 + 50 = 213, the rest is 520 - 213 = 307, and the note
// column takes 0.4 of that, 122.8.
TEST(TaskRowRules, WidthsTable) {
  const TaskItem fresh = makeItem(u"new"_s);
  // The ancient stamp puts this item under review, so the rows using it have a reserve; those
  // using the fresh item have 0.
  const TaskItem old = makeItem(u"old"_s, 1);
  struct Case {
    const char *name;
    const TaskItem *item;
    bool hasNote;
    double width;
    double s;
    bool wide, promptBelow, linkBelow, stillWant;
    // At width 246 the reserve of 123 fits exactly twice, so the prompt stays inline. That leaves
    // a rest of 123, under 200, which sends the link below and makes the column 0. One pixel less
    // and the prompt moves down, leaving the full 245.
    double reserve, rest, noteColumn;
  };
  // reserve = s * (wide ? 163 : 73) + 50
  const Case cases[] = {
      {"wide open row", &fresh, true, 600, 1, true, false, false, false, 0, 600, 150},
      {"wide review", &old, true, 520, 1, true, false, false, true, 213, 307, 122.8},
      {"narrow review just under 519", &old, true, 519, 1, false, false, false, false, 123, 396, 150},
      {"prompt below just under 2 x reserve", &old, true, 245, 1, false, true, false, false, 123, 245, 98},
      {"prompt inline at 2 x reserve", &old, true, 246, 1, false, false, true, false, 123, 123, 0},
      {"link below under 200", &fresh, true, 199, 1, false, false, true, false, 0, 199, 0},
      {"no note keeps its column", &fresh, false, 199, 1, false, false, false, false, 0, 199, 79.6},
      {"scale 1.5 needs 780 for wide", &old, true, 779, 1.5, false, false, false, false, 159.5, 619.5, 150},
  };
  for (const Case &c : cases) {
    // Adds the row's name to a failure message, which would otherwise show only the values.
    SCOPED_TRACE(c.name);
    // The order is done, hovered, hasNoteLabel, width, s, s16. The case's one scale fills both
    // scale fields, and zoom stays at its default of 1, so the column cap is 150. At scale 1.5 the
    // reserve is 73 * 1.5 + 50 = 159.5.
    const TaskRowPlan p = planTaskRow(*c.item, nowInstant(), {false, false, c.hasNote, c.width, c.s, c.s});
    EXPECT_EQ(p.wide, c.wide);
    EXPECT_DOUBLE_EQ(p.reserve, c.reserve);
    EXPECT_EQ(p.promptBelow, c.promptBelow);
    EXPECT_DOUBLE_EQ(p.rest, c.rest);
    EXPECT_EQ(p.linkBelow, c.linkBelow);
    // Compared with a tolerance because 0.4 has no exact binary form.
    EXPECT_NEAR(p.noteColumnWidth, c.noteColumn, 1e-9);
    EXPECT_EQ(p.stillWant, c.stillWant);
  }
}

TEST(TaskRowRules, PartsFollowDoneHoverAndReview) {
  TaskItem item = makeItem(u"x"_s);
  // A non-zero entry time makes the requeue glyph possible, and one this recent keeps the item out
  // of review.
  item.entry.enteredAt = kNowMs - 10;
  TaskRowPlan idle = planTaskRow(item, nowInstant(), {false, false, true, 600, 1, 1});
  EXPECT_TRUE(idle.requeueGlyph);
  EXPECT_FALSE(idle.moreButton);
  EXPECT_FALSE(idle.addedLabel);
  TaskRowPlan hovered = planTaskRow(item, nowInstant(), {false, true, true, 600, 1, 1});
  EXPECT_TRUE(hovered.moreButton);
  EXPECT_TRUE(hovered.addedLabel);
  EXPECT_FALSE(hovered.requeueGlyph);
  TaskItem old = makeItem(u"old"_s, 1);
  // Old and hovered, yet done: being done switches off both review and hover, and with them the
  // parts that depend on them. Only the muted text remains.
  TaskRowPlan ticked = planTaskRow(old, nowInstant(), {true, true, true, 600, 1, 1});
  EXPECT_FALSE(ticked.underReview);
  EXPECT_FALSE(ticked.moreButton);
  EXPECT_FALSE(ticked.addedLabel);
  EXPECT_FALSE(ticked.hoverActive);
  EXPECT_TRUE(ticked.mutedText);
  // At 600 the reserve of 213 fits twice, since 426 is less than 600, so the prompt is inline. An
  // inline prompt hides the added label, and review itself hides the more button and the glyph.
  TaskRowPlan review = planTaskRow(old, nowInstant(), {false, true, true, 600, 1, 1});
  EXPECT_TRUE(review.promptInline);
  EXPECT_FALSE(review.moreButton);
  EXPECT_FALSE(review.addedLabel);
  EXPECT_FALSE(review.requeueGlyph);
  EXPECT_TRUE(review.mutedText);
  // With an entry time of 0 the glyph goes, even though the row is idle and not under review.
  item.entry.enteredAt = 0;
  EXPECT_FALSE(planTaskRow(item, nowInstant(), {false, false, true, 600, 1, 1}).requeueGlyph);
}

TEST(TaskRowRules, FlashFallsOnTheEaseInCurveAndMixes) {
  EXPECT_DOUBLE_EQ(taskFlashValue(0), 1);
  EXPECT_DOUBLE_EQ(taskFlashValue(2000), 0);
  // A straight fall would give exactly 0.5 halfway. A value above that shows that the curve starts
  // slowly, and the range leaves room for the spline's rounding.
  const double half = taskFlashValue(1000);
  EXPECT_GT(half, 0.5) << "ease-in: slow at the start";
  EXPECT_LT(half, 0.8);
  // The highlight is half transparent and the soft fill opaque, so the mix has to carry alpha as
  // well as colour.
  const Colour highlight = Colour::fromArgb(0x80FF0000);
  const Colour soft = Colour::rgb(0x00FF00);
  EXPECT_EQ(*taskRowBackground(0.5, false, highlight, soft), lerpColour(highlight, soft, 0.5));
  // A flash of 1 means a mix of 0, so the highlight comes back unchanged.
  EXPECT_EQ(*taskRowBackground(1, false, highlight, soft), highlight);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(taskRowBackground(nan, false, highlight, soft).has_value()) << "NaN counts as 0";
  // With the flash counted as 0, hover alone decides the background.
  EXPECT_EQ(*taskRowBackground(nan, true, highlight, soft), soft);
  EXPECT_FALSE(taskRowBackground(0, false, highlight, soft).has_value());
}

TEST(TaskRowRules, MenuItemsAreKeyedByLabelAndRunByPosition) {
  QStringList ran;
  const auto entry = [&ran](const QString &label) {
    // The action captures its label by value, because it runs after the helper's parameter is
    // gone; the list of runs is captured by reference and outlives the entries.
    return std::optional<TaskMenuEntry>(TaskMenuEntry{label, [&ran, label] { ran.append(label); }});
  };
  // Eight positions, with separators at 3 and 6. The checks below use these positions as indexes
  // and as ids.
  const TaskMenuEntries entries{entry(u"Do now"_s),  entry(u"Add to Up next"_s), entry(u"Move to the end"_s),
                                std::nullopt,        entry(u"Details"_s),        entry(u"Open “Home”"_s),
                                std::nullopt,        entry(u"Remove…"_s)};
  const QList<MenuEntry> items = taskMenuItems(entries);
  // An assertion rather than an expectation, because a shorter list would make the indexing below
  // run past its end.
  ASSERT_EQ(items.size(), 8);
  EXPECT_EQ(items[3].kind, MenuEntry::Kind::separator);
  EXPECT_DOUBLE_EQ(items[3].height(), 9);
  EXPECT_DOUBLE_EQ(items[4].height(), 32);
  EXPECT_EQ(items[7].key, u"task-menu-Remove…"_s);
  EXPECT_EQ(items[5].key, u"task-menu-Open “Home”"_s);
  // The item after the first separator has id 4, not 3, which shows that separators count as
  // positions.
  runTaskMenuChoice(entries, items[4].action.id);
  EXPECT_EQ(ran, QStringList{u"Details"_s});
  runTaskMenuChoice(entries, std::nullopt);
  runTaskMenuChoice(entries, u"3"_s);
  runTaskMenuChoice(entries, u"99"_s);
  EXPECT_EQ(ran.size(), 1) << "dismissal, a separator or a stale position run nothing";
}

// The sizes 8 and 14 are the bounds themselves: 8 still gets radius 2 and no border, while 14
// already gets 4.
TEST(TaskControlRules, TagSquareRadiusBorderAndFirstTagOnly) {
  EXPECT_EQ(noteTagSquareRadius(8), 2);
  EXPECT_FALSE(noteTagSquareHasBorder(8));
  EXPECT_EQ(noteTagSquareRadius(10), 3);
  EXPECT_TRUE(noteTagSquareHasBorder(10));
  EXPECT_EQ(noteTagSquareRadius(14), 4);
  const TaskThemeRoles t = lightRoles();
  EXPECT_EQ(noteTagFill({}, t), t.defaultSwatch);
  EXPECT_EQ(noteTagFill({{TagColour::teal, u"a"_s}}, t), t.tagColours[int(TagColour::teal)]);
  // The first tag has no colour, and the rose of the second is not used in its place.
  EXPECT_EQ(noteTagFill({{std::nullopt, u"a"_s}, {TagColour::rose, u"b"_s}}, t), t.defaultSwatch)
      << "only the first tag counts";
}

TEST(TaskControlRules, ThumbnailFindsTheFirstPictureOrAPlaceholder) {
  TaskLineDetails details;
  details.start = 10;
  details.end = 30;
  details.hasPictures = false;
  // A note without attachments, which shows that hasPictures alone decides whether a thumbnail
  // appears.
  const Note plain = makeNote(u"n"_s);
  EXPECT_FALSE(planTaskThumbnail(plain, details).shown);
  details.hasPictures = true;
  const TaskThumbnailPlan markdownImage = planTaskThumbnail(plain, details);
  EXPECT_TRUE(markdownImage.shown) << "a markdown image has no attachment: the placeholder";
  EXPECT_FALSE(markdownImage.pictureHash);
  // A markdown image or a file: no image attachment in range, the picture placeholder.
  const Note file = makeNote(u"n"_s, {}, {makeAttachment(12, AttachmentKind::file, u"f"_s)});
  TaskThumbnailPlan p = planTaskThumbnail(file, details);
  EXPECT_TRUE(p.shown);
  EXPECT_FALSE(p.pictureHash);
  EXPECT_FALSE(p.videoFound);
  // The range is 10 to 30. The images at 5 and 31 fall outside, the video at 10 counts as the
  // lower end, and the images at 20 and 30 are both inside, so the one at 20 wins by coming first.
  const Note mixed = makeNote(u"n"_s, {},
                              {makeAttachment(5, AttachmentKind::image, u"before"_s),
                               makeAttachment(10, AttachmentKind::video, u"v"_s),
                               makeAttachment(20, AttachmentKind::image, u"img"_s),
                               makeAttachment(30, AttachmentKind::image, u"second"_s),
                               makeAttachment(31, AttachmentKind::image, u"after"_s)});
  p = planTaskThumbnail(mixed, details);
  EXPECT_EQ(p.pictureHash, u"img"_s);
  EXPECT_TRUE(p.videoFound) << "both ends of the range are included";
}

TEST(TaskCardTexts, EndOfDayWaitingAndDoneToday) {
  // With one task left the verb is singular and the words about order are dropped, since a single
  // task has none; the next case has both.
  EXPECT_EQ(endOfDayBodyText(2, 1), u"2 finished. The 1 left waits here for tomorrow."_s);
  EXPECT_EQ(endOfDayBodyText(0, 3), u"0 finished. The 3 left wait here for tomorrow, in this order."_s);
  EXPECT_EQ(doneTodayLabel(4), u"4 finished today"_s);
  EXPECT_EQ(tasksEmptyMessage(true), u"Nothing left to do today."_s);
  EXPECT_EQ(tasksEmptyMessage(false), u"No tasks yet"_s);
  EXPECT_EQ(waitingCountText(1), u"1 task waits for its day"_s);
  EXPECT_EQ(waitingCountText(2), u"2 tasks wait for their day"_s);
  const QDate d1(2026, 3, 12), d2(2026, 3, 11);
  // Index 0 has no day and is passed over. The 11th at indexes 2 and 3 comes before the 12th at
  // index 1, and the tie goes to the lower index.
  EXPECT_EQ(waitingFirstIndex({std::nullopt, d1, d2, d2}), 2) << "earliest day, the first of equal days";
  EXPECT_EQ(waitingFirstIndex({d1, d1}), 0);
  // When no task has a day there is no first one, so the result is empty rather than 0.
  EXPECT_EQ(waitingFirstIndex({std::nullopt, std::nullopt}), std::nullopt);
  EXPECT_EQ(waitingAccessibleLabel(2, d2), u"2 tasks wait for their day, the first on Wed 11"_s);
}

TEST(TaskCardTexts, DatesAndMetaLine) {
  EXPECT_EQ(taskShortDate(QDate(2026, 1, 5), QDate(2026, 3, 10)), u"Mon 5 Jan"_s);
  // The year is written only when it differs from that of the second date, the day taken as today.
  EXPECT_EQ(taskShortDate(QDate(2025, 12, 29), QDate(2026, 3, 10)), u"Mon 29 Dec 2025"_s);
  EXPECT_EQ(taskDayLabel(QDate(2026, 3, 10)), u"Tue 10"_s);
  EXPECT_EQ(taskMetaText(std::nullopt, std::nullopt), QString());
  // The dot appears only between two parts; a single part stands alone, and none gives an empty
  // string.
  EXPECT_EQ(taskMetaText(u"Home"_s, u"added 9:05"_s), u"Home · added 9:05"_s);
  EXPECT_EQ(taskMetaText(std::nullopt, u"added 9:05"_s), u"added 9:05"_s);
}

TEST(TaskCardTexts, WidthThresholds) {
  EXPECT_TRUE(doNowCardIsWide(420, 1));
  EXPECT_FALSE(doNowCardIsWide(419, 1));
  // Limits grow with the text scale: 420 * 1.5 is 630, so 629 falls one short.
  EXPECT_FALSE(doNowCardIsWide(629, 1.5));
  EXPECT_TRUE(doNowCardIsWide(630, 1.5));
  EXPECT_TRUE(doneRowLinkBelow(199, 1));
  EXPECT_FALSE(doneRowLinkBelow(200, 1));
  EXPECT_DOUBLE_EQ(doneRowChipMaxWidth(300), 120);
  // Four tenths of 300 is the 120 above, but the same share of 1000 would be 400, so this shows
  // the cap of 220.
  EXPECT_DOUBLE_EQ(doneRowChipMaxWidth(1000), 220);
  EXPECT_TRUE(pickCardsStacked(439, 1));
  EXPECT_FALSE(pickCardsStacked(440, 1));
  // The limit of 440 becomes 660 at scale 1.5, so 659 still stacks.
  EXPECT_TRUE(pickCardsStacked(659, 1.5));
}

// Only the flags and the three counts vary between cases; the two items are fixed.
UpNextPair pairOf(bool picked, bool newOnly, int remaining, int position, int total) {
  return UpNextPair{makeItem(u"left"_s), picked, makeItem(u"right"_s), newOnly, remaining, position, total};
}

TEST(TaskRankingTexts, FirstComparisonLaterAndLast) {
  // Nothing picked and not limited to new tasks makes this the first comparison. The second
  // argument is whether the hint may still show, and turning it off removes the explanation.
  RankingTexts first = rankingTexts(pairOf(false, false, 3, 2, 5), true);
  EXPECT_TRUE(first.firstComparison);
  EXPECT_EQ(first.leftCaption, u"First on your list"_s);
  EXPECT_EQ(first.rightCaption, u"Next on your list"_s);
  EXPECT_EQ(first.explanation,
            u"Tasks shows two at a time. Pick the more important one. The most important becomes Do now."_s);
  EXPECT_EQ(first.footer, u"Nothing comes off your list."_s);
  EXPECT_EQ(first.chipLabel, u"2 of 5 seen"_s);
  EXPECT_TRUE(first.showRing);
  EXPECT_FALSE(rankingTexts(pairOf(false, false, 3, 2, 5), false).explanation) << "once the hint is dismissed";

  RankingTexts later = rankingTexts(pairOf(true, false, 2, 3, 5), true);
  EXPECT_FALSE(later.firstComparison);
  EXPECT_EQ(later.leftCaption, u"Most important so far"_s);
  // The hint is allowed here too, yet no explanation comes, since it belongs to the first
  // comparison.
  EXPECT_FALSE(later.explanation);
  EXPECT_EQ(later.footer, u"Nothing comes off your list. Earlier picks wait in Up next."_s);

  // Nothing remains after this pair, so the chip drops its counter, the ring goes and the footer
  // names the result of the pick.
  RankingTexts last = rankingTexts(pairOf(true, false, 0, 5, 5), true);
  EXPECT_EQ(last.chipLabel, u"Last one"_s);
  EXPECT_FALSE(last.showRing);
  EXPECT_EQ(last.footer, u"Nothing comes off your list. Your pick becomes Do now."_s);

  // Nothing is picked here either, but a round of new tasks does not count as a first comparison,
  // and the chip says "new" instead of "seen".
  RankingTexts fresh = rankingTexts(pairOf(false, true, 1, 1, 2), true);
  EXPECT_FALSE(fresh.firstComparison);
  EXPECT_EQ(fresh.rightCaption, u"New since you started"_s);
  EXPECT_EQ(fresh.chipLabel, u"1 of 2 new"_s);
}

TEST(TaskRankingTexts, AddedLabels) {
  const QTimeZone utc = QTimeZone::utc();
  // Three hours less five minutes before the fixtures' noon in UTC. The zone is passed in, so the
  // system's own does not change the expected text.
  const TaskItem recent = makeItem(u"r"_s, kNowMs - 3 * 3'600'000 + 5 * 60'000);  // 9:05
  EXPECT_EQ(rankingAddedLabel(recent, true, true, nowInstant(), utc), u"added 9:05"_s);
  // A recent item needs both flags for its label; this case and the next switch off one each.
  EXPECT_EQ(rankingAddedLabel(recent, false, true, nowInstant(), utc), std::nullopt);
  EXPECT_EQ(rankingAddedLabel(recent, true, false, nowInstant(), utc), std::nullopt);
  const TaskItem old = makeItem(u"o"_s, kNowMs - kTaskReviewAfterMs);  // Tue 24 Feb
  // Both flags are off, yet an item that has reached review age still gets a label, now with a
  // date instead of a time.
  EXPECT_EQ(rankingAddedLabel(old, false, false, nowInstant(), utc), u"added Tue 24 Feb"_s) << "no year this year";
  // The LL suffix is needed because 120 days are 10,368,000,000 ms, more than a 32-bit int holds.
  // The result falls in the year before, so the year is shown.
  const TaskItem older = makeItem(u"o"_s, kNowMs - 120LL * 86'400'000);
  EXPECT_EQ(rankingAddedLabel(older, false, false, nowInstant(), utc), u"added Mon 10 Nov 2025"_s);
  EXPECT_EQ(justDoneText(recent), u"r is done."_s);
  EXPECT_EQ(stopChoosingAccessibleLabel(u"Plan"_s), u"Stop choosing and start Plan"_s);
}

}  // namespace
}  // namespace tuvo
