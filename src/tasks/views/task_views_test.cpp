/*
 * Exercises the task list widgets by building each one from a TaskViewEnv plus its inputs, putting
 * it in a real shown window and checking its texts, sizes, colours and accessible nodes. Input
 * arrives as synthetic hover events, QTest clicks and keys, or direct tap() calls, and the
 * callbacks answer by raising counters or appending to a list that the test then reads. Time comes
 * from a fake clock and scheduler, so dates and animation steps are exact. SetUp must run first
 * because the helpers use its palette, environment and window. The last test renders the pieces to
 * image files in several themes.
 */
#include "tasks/views/do_now_card.h"
#include "tasks/views/task_cards.h"
#include "tasks/views/task_ranking_flow.h"
#include "tasks/views/task_row.h"
#include "tasks/views/testdata/task_view_fixtures.h"
#include "testing/fake_clock.h"
#include "testing/kit/menu_probe.h"
#include "kit/views/done_progress_ring.h"
#include "kit/views/menu_view.h"
#include "kit/theme/font_library.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using namespace taskviews;

// Delivers an enter event straight to the widget, so hover can be tested without moving the real
// pointer. sendEvent returns after the handlers have run, which is why callers can check the
// result on the next line.
void hoverOn(QWidget *w) {
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(w, &enter);
}

// Ends a hover begun with hoverOn. The real pointer never entered the widget, so no leave event
// will come from the window system to do this.
void hoverOff(QWidget *w) {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w, &leave);
}

// Returns the node a screen reader would get. Qt keeps the interface in its own cache and owns it,
// so callers must not delete it.
QAccessibleInterface *a11y(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }

// googletest builds a new fixture for each test, so counters start at zero, ran is empty and the
// fake clock is back at its first instant every time.
class TaskViewsTest : public ::testing::Test {
protected:
  // Runs once before the first test of the suite. Sizes derived from text depend on the font, so
  // the families have to be registered before a widget is measured.
  static void SetUpTestSuite() { FontLibrary::registerFolder(FontLibrary::defaultFolder()); }
  void SetUp() override {
    // The toolkit palette is shared by the whole process, while env is passed to each widget. Both
    // are set from the same theme, so colours read from either source agree.
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    env = TaskViewEnv::fromTheme(*ThemePalettes::riverbankLight());
    // A fixed zone keeps expected date texts such as "Added Sun 8 Mar" the same on every machine.
    env.zone = QTimeZone::utc();
    // env holds plain pointers to these two fixture members, so widgets built from it must not
    // outlive the fixture.
    env.images = &images;
    env.animations = &scheduler;
    window.resize(700, 500);
    window.move(0, 0);
    window.show();
    // Parks the real pointer in a corner that place() leaves free, since a widget under it could
    // receive a hover the test did not ask for.
    QCursor::setPos(window.mapToGlobal(QPoint(1, 1)));
  }

  // A widget placed in the window at a width.
  template <typename W>
  W *place(W *w, int width) {
    // The window becomes the owner and deletes the widget with itself. Changing the parent also
    // hides a widget, which makes the show() below necessary.
    w->setParent(&window);
    // Away from the pointer, which rests at the window's corner.
    w->setGeometry(20, 40, width, std::max(w->sizeHint().height(), w->minimumSizeHint().height()));
    w->show();
    QApplication::processEvents();
    // Applies pending layout work at once, so that tests comparing x() and y() of children read
    // final positions instead of those from before the first layout pass.
    if (w->layout()) w->layout()->activate();
    return w;
  }

  // Gives a row with every callback wired to a counter and a full menu. Tests switch a feature off
  // by clearing one input afterwards, for example noteLabel.reset() for a row without a note link.
  TaskRowInputs rowInputs(const TaskItem &item) {
    TaskRowInputs in(item);
    in.key = item.id();
    in.now = nowInstant();
    in.noteLabel = u"Home"_s;
    in.onToggle = [this] { ++toggles; };
    in.onOpenDetails = [this] { ++details; };
    in.onKeep = [this] { ++keeps; };
    in.onRemove = [this] { ++removes; };
    in.menuEntries = menu();
    return in;
  }

  TaskMenuEntries menu() {
    // Takes the label by value into the action, so that running an entry later appends its own
    // label to ran. The order and number of runs can then be checked with a single list
    // comparison.
    const auto entry = [this](const QString &label) {
      return std::optional<TaskMenuEntry>(TaskMenuEntry{label, [this, label] { ran.append(label); }});
    };
    // The two nullopt slots are gaps between groups and still count as positions: "Details" is
    // index 4 and "Remove…" index 7. The menu test relies on these indices, while the accessible
    // action list leaves the gaps out.
    return {entry(u"Do now"_s), entry(u"Add to Up next"_s), entry(u"Move to the end"_s), std::nullopt,
            entry(u"Details"_s), entry(u"Open “Home”"_s), std::nullopt, entry(u"Remove…"_s)};
  }

  // Declaration order matters here. The scheduler takes the clock, so the clock is built first.
  // Members are destroyed in reverse, so window deletes its child widgets while env, images and
  // the scheduler they were built with still exist.
  testing::FakeClock clock{nowInstant()};
  testing::FakeScheduler scheduler{clock};
  FakeImageSource images;
  TaskViewEnv env;
  QWidget window;
  // Other tests borrow these counters for callbacks of their own: the Do now card counts "done" in
  // toggles and "not finished" in keeps.
  int toggles = 0, details = 0, keeps = 0, removes = 0;
  QStringList ran;
};

TEST_F(TaskViewsTest, PillWithoutActionTintsAndDoesNothing) {
  auto *text = new TaskText(u"Got it"_s, taskTextStyle(env.palette.primaryText, 12, 16), 1);
  // The empty braces stand for a missing action. The pill must still tint on hover, show the hand
  // cursor and report itself as a button, and the click below must pass without an action to call.
  auto *pill = place(new TaskPillButton(env, u"Got it"_s, {}, {text}, env.palette.buttonFill, {24, 24, 5, 10}), 200);
  EXPECT_EQ(pill->currentFill(), env.palette.buttonFill);
  hoverOn(pill);
  EXPECT_EQ(pill->currentFill(), env.theme.hoverFill(env.palette.buttonFill));
  EXPECT_NE(pill->currentFill(), env.palette.buttonFill);
  QTest::mouseClick(pill, Qt::LeftButton);
  EXPECT_EQ(pill->cursor().shape(), Qt::PointingHandCursor);
  QAccessibleInterface *node = a11y(pill);
  EXPECT_EQ(node->role(), QAccessible::Button);
  EXPECT_EQ(node->text(QAccessible::Name), u"Got it"_s);
  hoverOff(pill);
  EXPECT_EQ(pill->currentFill(), env.palette.buttonFill);
  EXPECT_GE(pill->height(), 24);
}

TEST_F(TaskViewsTest, CheckBoxWithoutToggleIsFaintAndDisabled) {
  // No toggle callback is what makes the box disabled: it fades to 0.4, leaves the tab order and
  // reports disabled. It still reports checked, because the tick state is a separate argument.
  auto *off = place(new TaskCheckBox(env, {}, u"Buy <b>milk</b>"_s, true), 20);
  EXPECT_DOUBLE_EQ(off->tick()->opacity(), 0.4);
  QTest::mouseClick(off, Qt::LeftButton);
  QAccessibleInterface *node = a11y(off);
  EXPECT_EQ(node->role(), QAccessible::CheckBox);
  EXPECT_TRUE(node->state().disabled);
  EXPECT_TRUE(node->state().checked);
  // The accessible name keeps the angle brackets as typed, since task text is plain text and not
  // markup.
  EXPECT_EQ(node->text(QAccessible::Name), u"Buy <b>milk</b>"_s);

  auto *on = place(new TaskCheckBox(env, [this] { ++toggles; }, u"x"_s, false), 20);
  EXPECT_DOUBLE_EQ(on->tick()->opacity(), 1.0);
  // The width is the 20 given to place(), and the height of 28 comes from the widget's own size
  // hint.
  EXPECT_EQ(on->size(), QSize(20, 28));
  QTest::mouseClick(on, Qt::LeftButton);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(on->focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(off->focusPolicy(), Qt::NoFocus);
  QTest::keyClick(on, Qt::Key_Space);
  EXPECT_EQ(toggles, 2) << "Space ticks a focused box";
  EXPECT_FALSE(a11y(on)->state().disabled);
  EXPECT_FALSE(a11y(on)->state().checked);
}

TEST_F(TaskViewsTest, TagSquaresTakeTheFirstTagAndRepaintOnlyOnChange) {
  // The first tag decides alone. "coloured" gives plum although teal follows, and "plain" gives
  // the default swatch with a border because its first tag has no colour, even though the second
  // one has.
  env.noteTags = [](const QString &id) {
    if (id == u"coloured"_s) return QList<TaskNoteTag>{{TagColour::plum, u"p"_s}, {TagColour::teal, u"t"_s}};
    return QList<TaskNoteTag>{{std::nullopt, u"plain"_s}, {TagColour::teal, u"t"_s}};
  };
  // The corner radius grows with the square in steps: size 8 gives 2, size 10 gives 3 and size 14
  // gives 4.
  NoteTagSquare small(env, makeNote(u"coloured"_s), 8);
  EXPECT_EQ(small.radius(), 2);
  EXPECT_FALSE(small.hasBorder());
  EXPECT_EQ(*small.fill(), env.theme.tagColours[int(TagColour::plum)]);
  NoteTagSquare mid(env, makeNote(u"plain"_s), 10);
  EXPECT_EQ(mid.radius(), 3);
  EXPECT_TRUE(mid.hasBorder());
  EXPECT_EQ(*mid.fill(), env.theme.defaultSwatch);
  NoteTagSquare big(env, makeNote(u"plain"_s), 14);
  EXPECT_EQ(big.radius(), 4);

  NoteTagSquare empty(env, std::nullopt, 10);
  EXPECT_FALSE(empty.fill());
  // Setting the same missing note with the same environment changes nothing visible, so no repaint
  // is requested. The dark environment below changes only the outline colour, and that alone has
  // to count as one.
  empty.setNote(env, std::nullopt);
  EXPECT_EQ(empty.repaintRequests(), 0);
  TaskViewEnv dark = TaskViewEnv::fromTheme(*ThemePalettes::riverbankDark());
  empty.setNote(dark, std::nullopt);
  EXPECT_EQ(empty.repaintRequests(), 1) << "a new outline colour repaints";
}

TEST_F(TaskViewsTest, ThumbnailsLoadThroughTheImageSourceAndFallBack) {
  // The range 0 to 20 selects which attachments belong to the task. Those used here sit at
  // positions 3 and 5, so they all fall inside it.
  TaskLineDetails d;
  d.start = 0;
  d.end = 20;
  d.hasPictures = true;
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  images.images.insert(u"good"_s, red);
  TaskItem withImage = makeItem(u"a"_s, kNowMs, makeNote(u"n"_s, {}, {makeAttachment(3, AttachmentKind::image, u"good"_s)}));
  TaskThumbnail shown(env, withImage, d, 36);
  EXPECT_FALSE(shown.showsPlaceholder());
  EXPECT_EQ(shown.size(), QSize(36, 36));

  // The image at 3 cannot be loaded, so the thumbnail falls back to a placeholder. It is the play
  // symbol because of the video at 5; the file attachment further down gives a placeholder without
  // it.
  TaskItem broken = makeItem(u"b"_s, kNowMs,
                             makeNote(u"n"_s, {},
                                      {makeAttachment(3, AttachmentKind::image, u"missing"_s),
                                       makeAttachment(5, AttachmentKind::video, u"v"_s)}));
  TaskThumbnail failed(env, broken, d, 36);
  EXPECT_TRUE(failed.showsPlaceholder());
  EXPECT_TRUE(failed.placeholderIsPlay()) << "a video lies in the range";
  // Shows that the fallback came after a real request to the image source, not from skipping the
  // image.
  EXPECT_TRUE(images.asked.contains(u"missing"_s));

  TaskItem fileOnly = makeItem(u"c"_s, kNowMs, makeNote(u"n"_s, {}, {makeAttachment(3, AttachmentKind::file, u"f"_s)}));
  TaskThumbnail file(env, fileOnly, d, 36);
  EXPECT_TRUE(file.showsPlaceholder());
  EXPECT_FALSE(file.placeholderIsPlay());

  // With hasPictures off the thumbnail takes no space at all, even though the same note still has
  // an attachment inside the range.
  d.hasPictures = false;
  TaskThumbnail none(env, fileOnly, d, 36);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(none.size(), QSize(0, 0));
}

TEST_F(TaskViewsTest, DetailsBadgeAndNoteChipShowTextAsTyped) {
  TaskItem item = makeItem(u"a"_s);
  EXPECT_TRUE(TaskDetailsBadge(env, item).isEmpty());
  // Details that exist but hold nothing special are enough for the badge. Without details it is
  // empty, and hasPictures changes the words to "Has a picture".
  item.details = TaskLineDetails{};
  TaskDetailsBadge words(env, item);
  EXPECT_EQ(words.info()->tooltip, u"Has details"_s);
  item.details->hasPictures = true;
  TaskDetailsBadge picture(env, item);
  EXPECT_EQ(picture.info()->tooltip, u"Has a picture"_s);

  int opened = 0;
  NoteLinkChip chip(env, makeNote(u"n"_s), u"<i>Home</i> & co"_s, [&opened] { ++opened; });
  EXPECT_EQ(chip.label()->text(), u"<i>Home</i> & co"_s);
  // Qt may treat tooltip text as rich text, so the label has to be escaped there. The chip's own
  // label shows the raw characters, which is why the two expectations differ.
  EXPECT_TRUE(chip.toolTip().contains(u"Open &lt;i&gt;Home&lt;/i&gt; &amp; co"_s));
  chip.tap();
  EXPECT_EQ(opened, 1);
}

TEST_F(TaskViewsTest, RowShowsStepsAndTheNoteColumn) {
  TaskItem item = makeItem(u"Paint"_s);
  item.steps = 3;
  item.doneSteps = 1;
  // The note column follows the row width: 150 at 518 and 80 at 218. One pixel less, 217, drops
  // the column and moves the link under the text.
  auto *row = place(new TaskRow(env, rowInputs(item)), 518);
  EXPECT_EQ(row->rowText()->text(), u"Paint  1 of 3"_s);
  EXPECT_EQ(row->rowText()->colour(), env.palette.primaryText);
  ASSERT_NE(row->noteColumn(), nullptr);
  EXPECT_EQ(row->noteColumn()->width(), 150);
  ASSERT_NE(row->noteChip(), nullptr);
  EXPECT_GE(row->height(), 36);
  row->rowText()->tap();
  EXPECT_EQ(details, 1);

  TaskRowInputs bare = rowInputs(makeItem(u"b"_s));
  // Without a label the column stays, empty, so that the texts of rows with and without a note end
  // at the same place.
  bare.noteLabel.reset();
  auto *noNote = place(new TaskRow(env, bare), 218);
  ASSERT_NE(noNote->noteColumn(), nullptr);
  EXPECT_EQ(noNote->noteColumn()->width(), 80) << "an empty note column keeps its width";
  EXPECT_EQ(noNote->noteChip(), nullptr);

  auto *narrow = place(new TaskRow(env, rowInputs(makeItem(u"c"_s))), 217);
  EXPECT_TRUE(narrow->plan().linkBelow);
  EXPECT_EQ(narrow->noteColumn(), nullptr);
  ASSERT_NE(narrow->noteChip(), nullptr);
  EXPECT_GT(narrow->noteChip()->y(), narrow->rowText()->y()) << "the note link moves under the text";
}

TEST_F(TaskViewsTest, ReviewPromptPlacesAndAnswers) {
  // Exactly at the review age counts as due. The item named recent below is one millisecond
  // younger and gets no prompt, so the two together pin the boundary.
  const TaskItem old = makeItem(u"old"_s, kNowMs - kTaskReviewAfterMs);
  auto *wide = place(new TaskRow(env, rowInputs(old)), 538);
  EXPECT_TRUE(wide->plan().underReview);
  ASSERT_NE(wide->stillWantText(), nullptr);
  EXPECT_EQ(wide->rowText()->colour(), env.palette.mutedText);
  wide->keepButton()->tap();
  wide->removeButton()->tap();
  EXPECT_EQ(keeps, 1);
  EXPECT_EQ(removes, 1);
  hoverOn(wide);
  EXPECT_EQ(wide->moreButton(), nullptr) << "no More while the prompt shows";

  // Three widths give three layouts. 538 shows the question with both buttons, 518 drops the
  // question but stays on one line, and 263 moves the prompt under the text.
  auto *narrow = place(new TaskRow(env, rowInputs(old)), 518);
  EXPECT_EQ(narrow->stillWantText(), nullptr) << "only Keep and Remove under 520";
  EXPECT_FALSE(narrow->plan().promptBelow);

  auto *below = place(new TaskRow(env, rowInputs(old)), 18 + 245);
  EXPECT_TRUE(below->plan().promptBelow);
  EXPECT_GT(below->reviewPrompt()->mapTo(below, QPoint()).y(), below->rowText()->mapTo(below, QPoint()).y());

  const TaskItem recent = makeItem(u"recent"_s, kNowMs - kTaskReviewAfterMs + 1);
  auto *fresh = place(new TaskRow(env, rowInputs(recent)), 538);
  EXPECT_EQ(fresh->reviewPrompt(), nullptr);
}

TEST_F(TaskViewsTest, TickedRowHasNoPromptDateMoreOrMenu) {
  // An added time of 1 ms after the epoch makes the task old enough for a review prompt, so its
  // absence below is due to done alone.
  TaskRowInputs in = rowInputs(makeItem(u"old"_s, 1));
  in.done = true;
  in.menuEntries = {};
  auto *row = place(new TaskRow(env, in), 538);
  hoverOn(row);
  EXPECT_EQ(row->reviewPrompt(), nullptr);
  EXPECT_EQ(row->addedText(), nullptr);
  EXPECT_EQ(row->moreButton(), nullptr);
  EXPECT_FALSE(row->background()) << "no hover fill for a ticked task";
  QTest::mouseClick(row, Qt::RightButton, {}, QPoint(100, 10));
  EXPECT_EQ(testing::lastMenuIn(window), nullptr);
  // The action interface itself remains for a ticked row and only its list is empty, so a screen
  // reader gets a valid answer with nothing to run.
  ASSERT_NE(a11y(row)->actionInterface(), nullptr);
  EXPECT_TRUE(a11y(row)->actionInterface()->actionNames().isEmpty());
}

TEST_F(TaskViewsTest, HoverShowsAddedAndMoreAndTheMenuRunsItsEntry) {
  // Two days before the fake now, Tuesday 10 March, gives "Sun 8 Mar". The entry time set below,
  // one hour ago, is what makes the row show the moved-to-the-end glyph.
  TaskItem item = makeItem(u"x"_s, kNowMs - 2 * 86'400'000);
  item.entry.enteredAt = kNowMs - 3600'000;
  auto *row = place(new TaskRow(env, rowInputs(item)), 600);
  ASSERT_NE(row->requeueGlyph(), nullptr);
  EXPECT_EQ(row->requeueGlyph()->toolTip(), u"Not finished, moved to the end"_s);
  EXPECT_FALSE(row->background());
  hoverOn(row);
  EXPECT_EQ(*row->background(), env.palette.softFill);
  ASSERT_NE(row->addedText(), nullptr);
  EXPECT_EQ(row->addedText()->text(), u"Added Sun 8 Mar"_s);
  ASSERT_NE(row->moreButton(), nullptr);
  // The More button and the glyph are not shown together: on hover the glyph gives way.
  EXPECT_EQ(row->requeueGlyph(), nullptr);
  QApplication::processEvents();
  row->moreButton()->tap();
  MenuView *menu = testing::lastMenuIn(window);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->navigator().entries()[7].key, u"task-menu-Remove…"_s);
  EXPECT_EQ(menu->navigator().entries()[5].key, u"task-menu-Open “Home”"_s);
  // Four Down presses land on indices 0, 1, 2 and then 4, because the gap at 3 is skipped. Hence
  // activate() answers "4", and Return runs "Details".
  for (int i = 0; i < 4; ++i) QTest::keyClick(menu, Qt::Key_Down);
  EXPECT_EQ(menu->navigator().activate(), u"4"_s);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_EQ(ran, QStringList{u"Details"_s});
  QApplication::processEvents();

  QTest::mouseClick(row, Qt::RightButton, {}, QPoint(300, 10));
  MenuView *second = testing::lastMenuIn(window);
  ASSERT_NE(second, nullptr);
  QTest::keyClick(second, Qt::Key_Escape);
  EXPECT_EQ(ran.size(), 1) << "dismissal runs nothing";
  hoverOff(row);
  EXPECT_EQ(row->moreButton(), nullptr);
}

TEST_F(TaskViewsTest, RowOffersItsMenuEntriesAsAccessibleActions) {
  auto *row = place(new TaskRow(env, rowInputs(makeItem(u"x"_s))), 600);
  QAccessibleInterface *node = a11y(row);
  ASSERT_NE(node->actionInterface(), nullptr);
  const QStringList names = node->actionInterface()->actionNames();
  // Six names from eight slots: the gaps are dropped and the order of the menu is kept. An action
  // is then started by its label, not by its index.
  EXPECT_EQ(names, (QStringList{u"Do now"_s, u"Add to Up next"_s, u"Move to the end"_s, u"Details"_s,
                                u"Open “Home”"_s, u"Remove…"_s}));
  node->actionInterface()->doAction(u"Move to the end"_s);
  EXPECT_EQ(ran, QStringList{u"Move to the end"_s});
  EXPECT_EQ(a11y(row->checkBox())->text(QAccessible::Name), u"x"_s);
}

TEST_F(TaskViewsTest, FlashRunsOnceOnTheAnimationClock) {
  TaskRowInputs in = rowInputs(makeItem(u"x"_s));
  in.flash = true;
  auto *row = place(new TaskRow(env, in), 600);
  EXPECT_DOUBLE_EQ(row->flashValue(), 1);
  EXPECT_EQ(*row->background(), env.theme.highlight);
  // No real time passes. After 1008 ms the flash is partly faded, and after 2208 ms in total it is
  // over with nothing left in the scheduler.
  scheduler.advance(std::chrono::milliseconds(1008));
  EXPECT_GT(row->flashValue(), 0);
  EXPECT_LT(row->flashValue(), 1);
  scheduler.advance(std::chrono::milliseconds(1200));
  EXPECT_DOUBLE_EQ(row->flashValue(), 0);
  EXPECT_EQ(scheduler.pendingCount(), 0);
  // The inputs still say flash, as they would when a list is rebuilt with unchanged data. The row
  // has to remember that it already flashed, or each rebuild would light it up again.
  row->setInputs(in);
  EXPECT_DOUBLE_EQ(row->flashValue(), 0) << "a later build never restarts it";
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(TaskViewsTest, EndOfDayCardTextsAndKeepGoing) {
  int kept = 0;
  // The first number is the finished count, and the number left comes from the rows passed in. One
  // row gives the singular sentence; three rows give the plural and add "in this order".
  auto *one = place(new EndOfDayCard(env, 2, {new TaskRow(env, rowInputs(makeItem(u"a"_s)))}, [&kept] { ++kept; }),
                    500);
  EXPECT_EQ(one->objectName(), u"tasks-evening"_s);
  EXPECT_EQ(one->bodyText()->text(), u"2 finished. The 1 left waits here for tomorrow."_s);
  EXPECT_EQ(one->keepGoingButton()->objectName(), u"tasks-keep-going"_s);
  one->keepGoingButton()->tap();
  EXPECT_EQ(kept, 1);
  auto *three = place(new EndOfDayCard(env, 0,
                                       {new TaskRow(env, rowInputs(makeItem(u"a"_s))),
                                        new TaskRow(env, rowInputs(makeItem(u"b"_s))),
                                        new TaskRow(env, rowInputs(makeItem(u"c"_s)))},
                                       {}),
                      500);
  EXPECT_EQ(three->bodyText()->text(), u"0 finished. The 3 left wait here for tomorrow, in this order."_s);

  int opened = 0;
  auto *today = place(new DoneTodayCard(env, 3, [&opened] { ++opened; }), 400);
  EXPECT_EQ(a11y(today)->text(QAccessible::Name), u"3 finished today"_s);
  EXPECT_EQ(a11y(today)->text(QAccessible::Description), u"Opens Done"_s);
  QTest::mouseClick(today, Qt::LeftButton);
  EXPECT_EQ(opened, 1);
}

TEST_F(TaskViewsTest, WaitingRowOpensTheEarliestDayAndIsStaticWithoutADayPlan) {
  const TaskItem a = makeItem(u"a"_s, kNowMs, makeNote(u"na"_s, u"Later A\n☐ a"_s));
  const TaskItem b = makeItem(u"b"_s, kNowMs, makeNote(u"nb"_s, u"Later B\n☐ b"_s));
  const TaskItem c = makeItem(u"c"_s, kNowMs, makeNote(u"nc"_s, u"Later C\n☐ c"_s));
  // Two notes share the earliest day, 12 March, and the row picks the first of them in list order:
  // index 1, note nb. Its description takes "Later B" from the first line of that note.
  const QHash<QString, QDate> days{{u"na"_s, QDate(2026, 3, 14)}, {u"nb"_s, QDate(2026, 3, 12)},
                                   {u"nc"_s, QDate(2026, 3, 12)}};
  QString opened;
  auto *row = place(new WaitingTasksRow(
                        env, {a, b, c},
                        [&days](const TaskItem &i) { return std::optional<QDate>(days.value(i.note->id)); },
                        [&opened](const QString &id) { opened = id; }),
                    500);
  EXPECT_EQ(row->firstIndex(), 1);
  EXPECT_EQ(row->countText()->text(), u"3 tasks wait for their day"_s);
  EXPECT_EQ(row->dayText()->text(), u"Thu 12"_s);
  EXPECT_EQ(a11y(row)->text(QAccessible::Name), u"3 tasks wait for their day, the first on Thu 12"_s);
  EXPECT_EQ(a11y(row)->text(QAccessible::Description), u"Open Later B"_s);
  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(opened, u"nb"_s);

  opened.clear();
  // Without a function that gives the days, the row cannot name a first day, so it shows no day
  // text and ignores clicks even though an open callback is present.
  auto *still = place(new WaitingTasksRow(env, {a}, {}, [&opened](const QString &id) { opened = id; }), 500);
  EXPECT_EQ(still->countText()->text(), u"1 task waits for its day"_s);
  EXPECT_FALSE(still->hasTap());
  EXPECT_EQ(still->dayText(), nullptr);
  QTest::mouseClick(still, Qt::LeftButton);
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(TaskViewsTest, DoneRowPutsTheLinkUnderANarrowText) {
  TaskItem item = makeItem(u"Filed taxes"_s);
  item.entry.doneAt.v = kNowMs;
  // With no callbacks the check box is disabled yet still ticked. At 500 the link stays beside the
  // text; at 250 the body falls under 200 and the link moves below.
  auto *wide = place(new DoneTaskRow(env, item, u"Home"_s, {}, {}), 500);
  EXPECT_FALSE(wide->linkBelow());
  EXPECT_EQ(wide->timeText()->text(), QDateTime::fromMSecsSinceEpoch(kNowMs).toString(u"H:mm"_s));
  EXPECT_TRUE(a11y(wide->checkBox())->state().disabled);
  EXPECT_TRUE(a11y(wide->checkBox())->state().checked);
  EXPECT_EQ(wide->objectName(), item.id());
  auto *narrow = place(new DoneTaskRow(env, item, u"Home"_s, {}, {}), 250);
  EXPECT_LT(narrow->bodyWidth(), 200);
  EXPECT_TRUE(narrow->linkBelow());
  ASSERT_NE(narrow->noteChip(), nullptr);
  EXPECT_GT(narrow->noteChip()->y(), narrow->text()->y());
}

TEST_F(TaskViewsTest, DoNowCardLayoutAndButtons) {
  DoNowCardInputs in(makeItem(u"Write the plan"_s));
  in.noteLabel = u"Work"_s;
  in.onDone = [this] { ++toggles; };
  in.onNotFinished = [this] { ++keeps; };
  in.onOpenDetails = [this] { ++details; };
  // The card is wide from 420 of inner width, and the 30 is added around it. Resizing to 419 + 30
  // must switch the layout at once, without a new build.
  auto *card = place(new DoNowCard(env, in), 420 + 30);
  EXPECT_EQ(card->objectName(), u"tasks-do-now"_s);
  EXPECT_TRUE(card->isWide());
  card->resize(419 + 30, card->height());
  EXPECT_FALSE(card->isWide());
  ASSERT_NE(card->doneButton(), nullptr);
  EXPECT_EQ(card->doneButton()->objectName(), u"tasks-done"_s);
  card->doneButton()->tap();
  card->notFinishedButton()->tap();
  card->taskText()->tap();
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(keeps, 1);
  EXPECT_EQ(details, 1);
  ASSERT_NE(card->square(), nullptr);
  EXPECT_EQ(card->noteText()->text(), u"Work"_s);
  EXPECT_EQ(card->thumbnail(), nullptr) << "no details, no thumbnail row";
  EXPECT_EQ(a11y(card->taskText())->text(QAccessible::Description), u"Opens its details"_s);

  // A copy with the Done callback and the note label removed: a missing callback removes the
  // button itself, and a missing label removes the square and leaves the note text empty.
  DoNowCardInputs viewer = in;
  viewer.onDone = {};
  viewer.noteLabel.reset();
  viewer.item.details = TaskLineDetails{0, 0, u"  see the video  "_s, true, true, {}};
  auto *view = place(new DoNowCard(env, viewer), 300);
  EXPECT_EQ(view->doneButton(), nullptr);
  EXPECT_EQ(view->square(), nullptr) << "a task of the tasks note shows no square";
  EXPECT_TRUE(view->noteText()->text().isEmpty());
  ASSERT_NE(view->thumbnail(), nullptr);
  EXPECT_TRUE(view->thumbnail()->showsPlaceholder());
  // The preview drops the spaces around the typed text.
  EXPECT_EQ(view->previewText()->text(), u"see the video"_s);
  EXPECT_GT(view->notFinishedButton()->mapTo(view, QPoint()).x(), 150) << "alone at the end edge";

  // At 180 the two answers no longer fit side by side, so they wrap, with Done on the lower line.
  auto *tight = place(new DoNowCard(env, in), 180);
  EXPECT_TRUE(tight->answersWrap());
  EXPECT_GT(tight->doneButton()->mapTo(tight, QPoint()).y(), tight->notFinishedButton()->mapTo(tight, QPoint()).y());
  EXPECT_FALSE(card->answersWrap());

  TaskViewEnv big = env;
  // The wide limit scales with the style: 420 × 1.5 = 630, so 629 is still narrow and 630 is wide.
  big.style = {1.5, 1.5};
  auto *scaled = place(new DoNowCard(big, in), 629 + 30);
  EXPECT_FALSE(scaled->isWide());
  scaled->resize(630 + 30, scaled->height());
  EXPECT_TRUE(scaled->isWide());
}

TEST_F(TaskViewsTest, MetaLineAndKeyHint) {
  TaskItem item = makeItem(u"x"_s);
  TaskMetaLine none(env, item, std::nullopt, std::nullopt);
  EXPECT_TRUE(none.text()->text().isEmpty());
  EXPECT_EQ(none.square(), nullptr);
  EXPECT_EQ(none.requeueGlyph(), nullptr);
  // Setting the entry time is what brings the glyph, since the same item had none just above. The
  // label and the added text are joined by a middle dot only when there are parts to join.
  item.entry.enteredAt = 5;
  TaskMetaLine both(env, item, u"Home"_s, u"added 9:05"_s);
  EXPECT_EQ(both.text()->text(), u"Home · added 9:05"_s);
  EXPECT_NE(both.square(), nullptr);
  EXPECT_NE(both.requeueGlyph(), nullptr);
  KeyHint hint(env, u"←"_s);
  EXPECT_EQ(hint.height(), 20);
  EXPECT_GE(hint.width(), 20);
  // The hint is hidden from screen readers, as it only pictures a key.
  EXPECT_TRUE(a11y(&hint)->state().invisible);
}

// Counts the three possible answers apart, so a test can tell which callback a click or key
// reached.
struct RankingCounts {
  int keep = 0, pick = 0, stop = 0;
};

// The callbacks keep a reference to counts, so it has to live for as long as answers are given.
// Only the task with the text "left" gets a note label, which lets tests see one card with a note
// name and one without.
TaskRankingInputs rankingInputs(RankingCounts &counts, UpNextPair pair) {
  TaskRankingInputs in(std::move(pair));
  in.now = nowInstant();
  in.noteLabel = [](const TaskItem &i) { return i.text == u"left"_s ? std::optional<QString>(u"Home"_s) : std::nullopt; };
  in.onKeep = [&counts] { ++counts.keep; };
  in.onPick = [&counts] { ++counts.pick; };
  in.onStop = [&counts] { ++counts.stop; };
  // Asks for the explanation in each test, yet the card shows it only for the first comparison, as
  // the tests with a left task already chosen confirm.
  in.explanation = true;
  return in;
}

TEST_F(TaskViewsTest, RankingCardFirstComparisonAndAnswers) {
  RankingCounts counts;
  // In these pairs the last three numbers add up: 3 still to come and 2 seen make 5, shown as "2
  // of 5 seen". The first flag is false here, and the left caption reads "First on your list".
  UpNextPair pair{makeItem(u"left"_s), false, makeItem(u"right"_s), false, 3, 2, 5};
  auto *card = place(new TaskRankingFlow(env, rankingInputs(counts, pair)), 600);
  EXPECT_EQ(card->objectName(), u"tasks-pair"_s);
  EXPECT_EQ(card->leftCard()->captionText()->text(), u"First on your list"_s);
  EXPECT_NE(card->findChild<TaskText *>(u"tasks-pair-explain"_s), nullptr);
  EXPECT_EQ(card->footerText()->text(), u"Nothing comes off your list."_s);
  EXPECT_EQ(card->chipLabel()->text(), u"2 of 5 seen"_s);
  ASSERT_NE(card->ring(), nullptr);
  EXPECT_EQ(card->findChild<QWidget *>(u"tasks-just-done"_s), nullptr);
  EXPECT_FALSE(card->cardsStacked());
  EXPECT_EQ(card->leftCard()->y(), card->rightCard()->y());
  EXPECT_EQ(a11y(card->leftCard())->text(QAccessible::Name), u"First on your list: left"_s);
  QTest::mouseClick(card->leftCard(), Qt::LeftButton);
  QTest::mouseClick(card->rightCard(), Qt::LeftButton);
  EXPECT_EQ(counts.keep, 1);
  EXPECT_EQ(counts.pick, 1);
  EXPECT_EQ(a11y(card->stopButton())->text(QAccessible::Name), u"Stop choosing and start left"_s);
  EXPECT_EQ(card->stopButton()->objectName(), u"tasks-start"_s);
}

TEST_F(TaskViewsTest, RankingCardStopHighlightsTheLeftCardAndRunsFromKeys) {
  RankingCounts counts;
  // The left flag is now true, which changes the caption to "Most important so far" and drops the
  // explanation.
  UpNextPair pair{makeItem(u"left"_s), true, makeItem(u"right"_s), false, 2, 3, 5};
  auto *card = place(new TaskRankingFlow(env, rankingInputs(counts, pair)), 600);
  EXPECT_EQ(card->leftCard()->captionText()->text(), u"Most important so far"_s);
  EXPECT_EQ(card->findChild<TaskText *>(u"tasks-pair-explain"_s), nullptr);
  // The window hands its first focusable widget the focus; start from none.
  card->stopButton()->clearFocus();
  EXPECT_FALSE(card->leftCard()->isHighlighted());
  // Hovering Stop marks the left card, the task that would be started. Keyboard focus does the
  // same further down, so each is tested with the other one off.
  hoverOn(card->stopButton());
  EXPECT_TRUE(card->stopHighlighted());
  EXPECT_TRUE(card->leftCard()->isHighlighted());
  EXPECT_FALSE(card->rightCard()->isHighlighted());
  hoverOff(card->stopButton());
  EXPECT_FALSE(card->leftCard()->isHighlighted());
  // A widget reports hasFocus() only in the active window, so the window is activated before focus
  // is set and events are processed.
  window.activateWindow();
  card->stopButton()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(card->stopButton()->hasFocus());
  EXPECT_TRUE(card->leftCard()->isHighlighted());
  // Return and Space each run the answer once, which gives the total of 2.
  QTest::keyClick(card->stopButton(), Qt::Key_Return);
  QTest::keyClick(card->stopButton(), Qt::Key_Space);
  EXPECT_EQ(counts.stop, 2);
  card->stopButton()->clearFocus();
  EXPECT_FALSE(card->leftCard()->isHighlighted());
}

TEST_F(TaskViewsTest, RankingCardAfterFinishingWithNewTasks) {
  RankingCounts counts;
  const TaskItem champion = makeItem(u"left"_s, kNowMs - kTaskReviewAfterMs);
  // Three hours less five minutes before a now of 12:00 gives 9:05. Something added today shows
  // its clock time, while the left task from 14 days earlier shows its date, "Tue 24 Feb".
  const TaskItem challenger = makeItem(u"right"_s, kNowMs - 3 * 3'600'000 + 5 * 60'000);
  UpNextPair pair{champion, true, challenger, true, 1, 1, 2};
  TaskRankingInputs in = rankingInputs(counts, pair);
  TaskItem finished = makeItem(u"Ship it"_s);
  finished.entry.doneAt.v = kNowMs - 60'000;
  in.justDone = finished;
  auto *card = place(new TaskRankingFlow(env, in), 600);
  auto *justDone = card->findChild<QWidget *>(u"tasks-just-done"_s);
  ASSERT_NE(justDone, nullptr);
  QStringList texts;
  for (TaskText *t : justDone->findChildren<TaskText *>()) texts << t->text();
  // Comparing the whole list also fixes the order, the sentence before the time, and rules out
  // further texts in that block.
  EXPECT_EQ(texts, (QStringList{u"Ship it is done."_s,
                                QDateTime::fromMSecsSinceEpoch(kNowMs - 60'000).toString(u"H:mm"_s)}));
  EXPECT_EQ(card->rightCard()->captionText()->text(), u"New since you started"_s);
  EXPECT_EQ(card->chipLabel()->text(), u"1 of 2 new"_s);
  EXPECT_EQ(card->rightCard()->metaLine()->text()->text(), u"added 9:05"_s);
  EXPECT_EQ(card->leftCard()->metaLine()->text()->text(), u"Home · added Tue 24 Feb"_s);

  // With 0 left to come, the chip reads "Last one", the ring goes away and the footer adds that
  // this pick becomes Do now.
  UpNextPair last{makeItem(u"left"_s), true, makeItem(u"right"_s), false, 0, 5, 5};
  auto *lastCard = place(new TaskRankingFlow(env, rankingInputs(counts, last)), 600);
  EXPECT_EQ(lastCard->chipLabel()->text(), u"Last one"_s);
  EXPECT_EQ(lastCard->ring(), nullptr);
  EXPECT_EQ(lastCard->footerText()->text(), u"Nothing comes off your list. Your pick becomes Do now."_s);
}

TEST_F(TaskViewsTest, RankingCardsStackUnder440) {
  RankingCounts counts;
  UpNextPair pair{makeItem(u"left"_s), false, makeItem(u"right"_s), false, 3, 2, 5};
  // 440 of inner width is the limit for side by side, with 32 added around it. At 439 the order
  // from top to bottom is left card, "or" text, right card.
  auto *card = place(new TaskRankingFlow(env, rankingInputs(counts, pair)), 439 + 32);
  EXPECT_TRUE(card->cardsStacked());
  EXPECT_LT(card->leftCard()->y(), card->orText()->y());
  EXPECT_LT(card->orText()->y(), card->rightCard()->y());
  card->resize(440 + 32, card->height());
  EXPECT_FALSE(card->cardsStacked());
}

// Every piece in the three looks, for a person to look at.
TEST_F(TaskViewsTest, ScreenshotArtefacts) {
  // The folder comes from the build as a string literal. mkpath also succeeds when the folder
  // already exists, so a repeated run writes over the earlier images.
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  const std::pair<const char *, UiThemePtr> looks[] = {
      {"light", ThemePalettes::riverbankLight()},
      {"dark", ThemePalettes::riverbankDark()},
      {"high-contrast", ThemePalettes::riverbankLight()->highContrast()},
      {"dark-high-contrast", ThemePalettes::riverbankDark()->highContrast()},
  };
  for (const auto &[name, theme] : looks) {
    installToolkitPalette(toToolkitTheme(theme));
    // Declared before page so that it is destroyed after the page and the widgets built from it.
    TaskViewEnv look = TaskViewEnv::fromTheme(*theme);
    look.zone = QTimeZone::utc();
    look.animations = &scheduler;
    look.noteTags = [](const QString &) { return QList<TaskNoteTag>{{TagColour::teal, u"t"_s}}; };
    QWidget page;
    // Lets the page paint its own background from the palette set below, so the saved image has
    // the background of the theme.
    page.setAutoFillBackground(true);
    QPalette pal = page.palette();
    pal.setColor(QPalette::Window, look.theme.background.toQColor());
    page.setPalette(pal);
    page.resize(640, 1500);
    auto *column = new QVBoxLayout(&page);
    column->setSpacing(12);
    RankingCounts counts;
    TaskItem champion = makeItem(u"Book the flights"_s, kNowMs - kTaskReviewAfterMs);
    champion.entry.enteredAt = 1;
    UpNextPair pair{champion, true, makeItem(u"Answer <b>Maria</b>"_s), false, 2, 3, 5};
    TaskRankingInputs rankIn = rankingInputs(counts, pair);
    column->addWidget(new TaskRankingFlow(look, rankIn));
    DoNowCardInputs doNow(makeItem(u"Write the quarterly plan"_s));
    doNow.item.details = TaskLineDetails{0, 0, u"Budget first, then hiring"_s, true, false, {}};
    doNow.noteLabel = u"Work"_s;
    doNow.onDone = [] {};
    column->addWidget(new DoNowCard(look, doNow));
    TaskRowInputs hoverIn = rowInputs(makeItem(u"Call the plumber"_s));
    auto *hovered = new TaskRow(look, hoverIn);
    TaskRowInputs reviewIn = rowInputs(makeItem(u"Renew passport"_s, 1));
    TaskRowInputs stepsIn = rowInputs(makeItem(u"Paint the hall"_s));
    stepsIn.item.steps = 3;
    stepsIn.item.doneSteps = 1;
    stepsIn.item.details = TaskLineDetails{};
    TaskRowInputs flashIn = rowInputs(makeItem(u"Just added"_s));
    // The scheduler is never advanced in this test, so this row stays at full highlight in the
    // image.
    flashIn.flash = true;
    column->addWidget(new TaskRowGroup({hovered, new TaskRow(look, reviewIn), new TaskRow(look, stepsIn),
                                        new TaskRow(look, flashIn)}));
    column->addWidget(new EndOfDayCard(look, 2, {new TaskRow(look, rowInputs(makeItem(u"Tidy the desk"_s)))}, {}));
    column->addWidget(new DoneTodayCard(look, 3, {}));
    column->addWidget(new WaitingTasksRow(
        look, {makeItem(u"w"_s)}, [](const TaskItem &) { return std::optional<QDate>(QDate(2026, 3, 12)); }, {}));
    TaskItem done = makeItem(u"Filed taxes"_s);
    done.entry.doneAt.v = kNowMs;
    column->addWidget(new DoneTaskRow(look, done, u"Home"_s, [] {}, {}));
    column->addWidget(new TasksEmptyMessage(look, tasksEmptyMessage(true)));
    auto *controls = new QWidget;
    auto *controlRow = new QHBoxLayout(controls);
    controlRow->addWidget(new TaskCheckBox(look, {}, u"x"_s, true));
    controlRow->addWidget(new TaskCheckBox(look, [] {}, u"x"_s, false));
    controlRow->addWidget(new NoteTagSquare(look, makeNote(u"n"_s), 14));
    controlRow->addWidget(new NoteTagSquare(look, std::nullopt, 10));
    controlRow->addWidget(new NoteLinkChip(look, makeNote(u"n"_s), u"Home"_s, {}));
    controlRow->addWidget(new KeyHint(look, u"→"_s));
    controlRow->addStretch(1);
    column->addWidget(controls);
    column->addStretch(1);
    page.show();
    QApplication::processEvents();
    // Sent after the page is shown and before the grab, so the picture includes the hover state
    // with its added text and More button.
    hoverOn(hovered);
    QApplication::processEvents();
    EXPECT_TRUE(page.grab().toImage().save(dir + u"/task-views-"_s + QString::fromLatin1(name) + u".png"_s));
  }
  // The loop leaves the shared palette on its last theme, so the light one is put back for
  // whatever runs next in the process.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
