// The table grips over a real note editor, driven by real pointer events on the overlay.
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/table_hover_state.h"
#include "editor/note/views/note_editor.h"
#include "editor/note/views/table_grips.h"
#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/views/menu_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Drives the table grips by sending mouse events to a shown editor and judges the outcome mostly
// by the note's Markdown. A hover on the text viewport makes pieces appear on the overlay; a click
// or drag then finds a piece by its key and acts on its rectangle. So each gesture needs a hover
// first, and geometry has to be read again after an edit has moved the edges. Menus are separate
// top-level windows, so tests that open one close it themselves.
const QString kGripNote = u"Shopping\n\n| Item | Qty |\n|---|---:|\n| Apples | 3 |\n| Pears | 12 |\n\nAfter"_s;

struct GripFixture {
  std::unique_ptr<NoteEditor> editor;

  // The scheduler is borrowed: a test that passes one must declare it before the fixture, so that
  // it is destroyed after the editor.
  explicit GripFixture(const QString &text = kGripNote, Scheduler *scheduler = nullptr) {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    NoteEditorPane pane;
    pane.noteId = u"grips"_s;
    pane.text = text;
    pane.markdownInNotes = true;
    NoteEditorContext context;
    context.scheduler = scheduler;
    editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(640, 480);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settle();
  }
  // Edits change the text first; the rebuild and the two event drains bring the drawn table up to
  // date before anything is measured.
  void settle() {
    settleEvents();
    editor->rebuildNow();
    settleEvents();
  }
  [[nodiscard]] QString text() { return editor->core().value().text; }
  [[nodiscard]] TableGrips *grips() { return editor->findChild<TableGrips *>(u"table-grips"_s); }
  // Returns a copy that goes stale after an edit. Without a table it is an empty geometry, so
  // check the edge counts before indexing.
  [[nodiscard]] TableGeometry table() { return editor->tableBounds().value(0); }
  // Hovers the note's text at a point of the field's viewport.
  void hover(QPointF point) {
    // Sent, not moved: the cursor may already stand there from an earlier test.
    QWidget *viewport = editor->textField().viewport();
    // No button is held, which makes this a hover and not a drag. The point is in viewport
    // coordinates, and the tests use the same numbers for the overlay.
    QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(viewport, &move);
    settleEvents();
  }
  [[nodiscard]] std::optional<TableGripItem> item(const QString &key) { return grips()->item(key); }
  // A failed assertion here returns from this helper only; the calling test goes on and reports
  // its own failures too.
  void click(const QString &key) {
    const auto piece = item(key);
    ASSERT_TRUE(piece) << key.toStdString();
    QTest::mouseClick(grips(), Qt::LeftButton, {}, piece->rect.center().toPoint());
    settle();
  }
  // Presses on a piece, moves by steps to `to` and releases there (or presses Escape first).
  void drag(const QString &key, QPointF to, bool escape = false) {
    // The piece is a copy, so its rectangle stays usable even if the press changes what the
    // overlay shows.
    const auto piece = item(key);
    ASSERT_TRUE(piece) << key.toStdString();
    const QPoint from = piece->rect.center().toPoint();
    QTest::mousePress(grips(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) {
      // Four equal steps, the last exactly on the target: from y 100 to y 200 the moves land on
      // 125, 150, 175 and 200.
      const QPointF at = QPointF(from) + (to - QPointF(from)) * i / 4.0;
      QMouseEvent move(QEvent::MouseMove, at, grips()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(grips(), &move);
    }
    // Escape goes to the note's viewport, not to the overlay. The release still follows, so a
    // cancelled drag is also checked against a late release.
    if (escape) QTest::keyClick(editor->textField().viewport(), Qt::Key_Escape);
    QTest::mouseRelease(grips(), Qt::LeftButton, {}, to.toPoint());
    settle();
  }
  // Gives the Markdown source of each row in order. Index 0 is the header, and the alignment line
  // is not counted, so the sample note yields three entries.
  [[nodiscard]] QStringList rows() {
    const markdown::TableSpan t = editor->controller().parsedNote(text())->spans().tables.value(0);
    QStringList out;
    for (const markdown::TableRowSpan &r : t.rows) out.append(text().mid(r.start, r.end - r.start));
    return out;
  }
};

// Searches all top-level windows of the application, so a menu left open by an earlier step would
// be found as well.
MenuView *openMenu() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *menu = w->findChild<MenuView *>(); menu && w->isVisible()) return menu;
  return nullptr;
}

// Closes the window that holds the menu, then drains events so the closing has taken effect before
// the next hover.
void closeMenus() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->findChild<MenuView *>() && w->isVisible()) w->close();
  settleEvents();
}

TEST(CellGripsView, HoverShowsGripsGapsAndHandles) {
  GripFixture f;
  ASSERT_TRUE(f.grips());
  const TableGeometry g = f.table();
  ASSERT_EQ(g.rowEdges.size(), 4);
  const double l = g.columnEdges[0];
  // Inside the body: that row's and column's grips, the handles and the add bars.
  f.hover({l + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  // Row 1 lies between edges 1 and 2, so the pointer halfway between them picks the grip with
  // index 1.
  EXPECT_TRUE(f.item(u"table-row-grip-1"_s));
  EXPECT_TRUE(f.item(u"table-column-grip-0"_s));
  EXPECT_FALSE(f.item(u"table-row-grip-2"_s));
  EXPECT_TRUE(f.item(u"table-resize-0"_s));
  EXPECT_TRUE(f.item(u"table-resize-1"_s));
  EXPECT_TRUE(f.item(u"table-add-row"_s));
  EXPECT_TRUE(f.item(u"table-add-column"_s));
  // The label matches the index because the header takes index 0: the first body row is "Row 1".
  EXPECT_EQ(f.item(u"table-row-grip-1"_s)->label, u"Row 1"_s);
  // On an inner row border near the left edge the grip gives way to the gap button.
  f.hover({l + 10, g.rowEdges[2] + 3});
  EXPECT_TRUE(f.item(u"table-row-gap-2"_s));
  EXPECT_FALSE(f.item(u"table-row-grip-1"_s));
  EXPECT_EQ(f.item(u"table-row-gap-2"_s)->label, u"Insert row here"_s);
  // Far from the table: nothing.
  f.hover({l + 30, g.rowEdges.back() + 80});
  EXPECT_TRUE(f.grips()->items().isEmpty());
}

TEST(CellGripsView, GapButtonsInsertAtTheirIndexAndBarsAppend) {
  GripFixture f;
  TableGeometry g = f.table();
  // Two pixels above border 2 gives the same gap button as three pixels below it in the hover
  // test: the border reacts from both sides.
  f.hover({g.columnEdges[0] + 10, g.rowEdges[2] - 2});
  f.click(u"table-row-gap-2"_s);
  // The order is now Item, Apples, the new row, Pears.
  ASSERT_EQ(f.rows().size(), 4);
  EXPECT_TRUE(f.rows()[1].contains(u"Apples"_s));
  EXPECT_FALSE(f.rows()[2].contains(u"Pears"_s)) << "the new row sits at index 2";
  EXPECT_TRUE(f.rows()[3].contains(u"Pears"_s));
  // The insertion pushed the lower edges down, so the old geometry no longer fits.
  g = f.table();
  f.hover({g.columnEdges[0] + 30, g.rowEdges[1] + 5});
  f.click(u"table-add-row"_s);
  ASSERT_EQ(f.rows().size(), 5);
  // Pears staying at index 3 shows that the bar appended its row at index 4 and did not insert it
  // higher up.
  EXPECT_TRUE(f.rows()[3].contains(u"Pears"_s));
  g = f.table();
  f.hover({g.columnEdges[0] + 30, g.rowEdges[1] + 5});
  f.click(u"table-add-column"_s);
  EXPECT_EQ(f.editor->controller().parsedNote(f.text())->spans().tables.value(0).columnCount(), 3);
  // A column gap near the top edge.
  g = f.table();
  f.hover({g.columnEdges[1] + 2, g.rowEdges[0] - 5});
  f.click(u"table-column-gap-1"_s);
  EXPECT_EQ(f.editor->controller().parsedNote(f.text())->spans().tables.value(0).columnCount(), 4);
  // "Item" is still first, so the new column went in at index 1, after it.
  EXPECT_TRUE(f.rows()[0].startsWith(u"| Item |"_s));
}

TEST(CellGripsView, HeaderGripOpensTheMenuButDoesNotDrag) {
  GripFixture f;
  const TableGeometry g = f.table();
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[0] + g.rowEdges[1]) / 2});
  ASSERT_TRUE(f.item(u"table-row-grip-0"_s));
  EXPECT_EQ(f.item(u"table-row-grip-0"_s)->label, u"Header row"_s);
  const QString before = f.text();
  // The target is inside the last body row, where a movable row would have changed places.
  f.drag(u"table-row-grip-0"_s, {g.columnEdges[0], g.rowEdges.back() - 2});
  EXPECT_EQ(f.text(), before);
  // The drag began on a grip that can open a menu. Closing any leftover keeps the `openMenu` check
  // below tied to the click.
  closeMenus();
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[0] + g.rowEdges[1]) / 2});
  f.click(u"table-row-grip-0"_s);
  EXPECT_TRUE(openMenu());
  // The chosen grip stays while the pointer is away from the table.
  f.hover({g.columnEdges.back() + 200, g.rowEdges.back() + 200});
  EXPECT_TRUE(f.item(u"table-row-grip-0"_s));
  EXPECT_FALSE(f.item(u"table-row-grip-1"_s));
  closeMenus();
}

TEST(CellGripsView, MovedRowsAndColumnsClampToTheTable) {
  GripFixture f;
  TableGeometry g = f.table();
  // A body row dragged above the header lands on row 1.
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[2] + g.rowEdges[3]) / 2});
  // Released 30 pixels above the table, the row stops at index 1, since index 0 belongs to the
  // header. The order becomes Item, Pears, Apples.
  f.drag(u"table-row-grip-2"_s, {g.columnEdges[0], g.rowEdges[0] - 30});
  ASSERT_EQ(f.rows().size(), 3);
  EXPECT_TRUE(f.rows()[0].contains(u"Item"_s));
  EXPECT_TRUE(f.rows()[1].contains(u"Pears"_s));
  // Past the bottom: the last row.
  g = f.table();
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  // Index 1 is Pears after the first move, and dropping it far below puts it at index 2, which
  // restores the original order.
  f.drag(u"table-row-grip-1"_s, {g.columnEdges[0], g.rowEdges.back() + 300});
  EXPECT_TRUE(f.rows()[2].contains(u"Pears"_s));
  // A column dragged past the right edge: the last column.
  g = f.table();
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  f.drag(u"table-column-grip-0"_s, {g.columnEdges.back() + 200, g.rowEdges[0]});
  EXPECT_TRUE(f.rows()[0].startsWith(u"| Qty | Item |"_s)) << f.rows()[0].toStdString();
  // Escape during a drag leaves the text unchanged.
  const QString before = f.text();
  g = f.table();
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  // The drop point is in the last row, away from the dragged row's own place, so unchanged text
  // shows that the cancel worked.
  f.drag(u"table-row-grip-1"_s, {g.columnEdges[0], g.rowEdges.back() - 2}, true);
  EXPECT_EQ(f.text(), before);
}

TEST(CellGripsView, ResizesStayWithinLimits) {
  // One-letter cells leave the columns plenty of room to shrink and grow.
  GripFixture f(u"Shopping\n\n| a | b |\n|---|---:|\n| 1 | 2 |\n| 3 | 4 |\n\nAfter"_s);
  TableGeometry g = f.table();
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  // Very narrow: the column still keeps a stored width of four dashes.
  f.drag(u"table-resize-0"_s, {g.columnEdges[0] - 200, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  EXPECT_EQ(f.text().split(u'\n').value(3), u"|----|---:|"_s)
      << g.columnEdges[0] << " " << g.columnEdges[1] << " " << g.limits[0].min << " " << g.limits[0].max;
  // Wide: bounded by what leaves the other column its minimum.
  g = f.table();
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  f.drag(u"table-resize-0"_s, {g.columnEdges[1] + 2000, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  g = f.table();
  // One pixel of slack is allowed above the limit. The check for more than 200 pixels rules out a
  // drag that did nothing to the narrow column.
  EXPECT_LE(g.columnEdges[1] - g.columnEdges[0], g.limits[0].max + 1);
  EXPECT_GT(g.columnEdges[1] - g.columnEdges[0], 200);
  // A double click makes it automatic again: three dashes.
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  const auto handle = f.item(u"table-resize-0"_s);
  ASSERT_TRUE(handle);
  QTest::mouseDClick(f.grips(), Qt::LeftButton, {}, handle->rect.center().toPoint());
  f.settle();
  // Three dashes stand for an automatic width, which is why the narrowest stored width above is
  // four.
  EXPECT_EQ(f.text().split(u'\n').value(3), u"|---|---:|"_s);
}

TEST(CellGripsView, SecondaryClickOpensTheCellMenu) {
  GripFixture f;
  const TableGeometry g = f.table();
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  const auto grip = f.item(u"table-row-grip-1"_s);
  ASSERT_TRUE(grip);
  // The right half of the row grip lies over the first cell.
  QTest::mousePress(f.grips(), Qt::RightButton, {}, QPoint(int(g.columnEdges[0]) + 4, int(grip->rect.center().y())));
  settleEvents();
  EXPECT_TRUE(openMenu());
  closeMenus();
}

TEST(CellGripsView, DraggingNearAnEdgeScrollsEverySixteenMilliseconds) {
  // Time moves only through `advance`, so the number of scroll ticks is exact and does not depend
  // on the machine's speed.
  testing::FakeClock clock;
  testing::FakeScheduler scheduler(clock);
  QString text = kGripNote;
  // Eighty extra lines make the note taller than the 480 pixel window; otherwise there would be
  // nothing to scroll.
  for (int i = 0; i < 80; ++i) text += u"\nline "_s + QString::number(i);
  GripFixture f(text, &scheduler);
  // Work the editor has put on the scheduler runs only when time is advanced, so a few rounds let
  // it finish before positions are measured.
  for (int i = 0; i < 5; ++i) {
    scheduler.advance(std::chrono::milliseconds(16));
    f.settle();
  }
  // The geometry below depends on the scroll position, so the view is set to the top before it is
  // read.
  f.editor->textField().jumpTo(0);
  f.settle();
  const TableGeometry g = f.table();
  ASSERT_EQ(g.rowEdges.size(), 4);
  f.hover({g.columnEdges[0] + 30, (g.rowEdges[1] + g.rowEdges[2]) / 2});
  const auto grip = f.item(u"table-row-grip-1"_s);
  ASSERT_TRUE(grip);
  // Press and moves are sent by hand because `drag` would release at once, and here the pointer
  // has to stay held while time passes.
  QTest::mousePress(f.grips(), Qt::LeftButton, {}, grip->rect.center().toPoint());
  const QPointF nearBottom(g.columnEdges[0], f.grips()->height() - 20);
  // A small move of ten pixels comes first, then one to 20 pixels above the overlay's bottom. The
  // pointer rests there, so later scrolling comes from the scheduler alone.
  for (const QPointF at : {grip->rect.center() + QPointF(0, 10), nearBottom}) {
    QMouseEvent move(QEvent::MouseMove, at, f.grips()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(f.grips(), &move);
  }
  EXPECT_EQ(f.grips()->scrollStep(), 8);
  const double start = f.editor->textField().scrollOffset();
  scheduler.advance(std::chrono::milliseconds(16));
  EXPECT_DOUBLE_EQ(f.editor->textField().scrollOffset(), start + 8);
  // 32 milliseconds are two more ticks of 8 pixels: 8 + 16 = 24 from the start.
  scheduler.advance(std::chrono::milliseconds(32));
  EXPECT_DOUBLE_EQ(f.editor->textField().scrollOffset(), start + 24);
  QTest::keyClick(f.editor->textField().viewport(), Qt::Key_Escape);
  // Two further ticks would have brought the offset to 40 pixels past the start.
  scheduler.advance(std::chrono::milliseconds(32));
  EXPECT_DOUBLE_EQ(f.editor->textField().scrollOffset(), start + 24) << "the gesture's end stops the scroll";
  QTest::mouseRelease(f.grips(), Qt::LeftButton, {}, nearBottom.toPoint());
}

}  // namespace
}  // namespace tuvo
