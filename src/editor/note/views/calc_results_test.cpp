// Calculation results drawn after calculation lines, the total in the info row and the help
// that a resting pointer brings up over a calculation keyword.
#include "calc/notes/calc_environment.h"
#include "editor/field/line_index.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/calc_result_chip.h"
#include "editor/note/views/editor_info_row.h"
#include "editor/note/views/note_editor.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QClipboard>
#include <QEnterEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::calcresults {
namespace {

using testing::FakeClock;
using testing::FakeScheduler;

const QString kWelcome =
    u"Welcome to Tuvo Notes\n\nThis note is also a calculator.\n\n"
    u"Coffee: 12.40\nOats: 3.99\nPastries: 6.50\n\ntotal\n\n"
    u"Edit any number above and the results keep up. Everything else stays exactly as you wrote it.\n\n"
    u"Now try 20% of 60, or 9 km in miles.\n"_s;

// A visible editor with a pinned calculator and a clock that moves when a test advances it.
// Members are destroyed in reverse order, so the editor goes before the scheduler it was given a
// pointer to, and the scheduler before its clock.
struct Shown {
  FakeClock clock;
  FakeScheduler scheduler{clock};
  std::unique_ptr<NoteEditor> editor;

  explicit Shown(const QString &text, UiThemePtr theme = ThemePalettes::riverbankLight(), QSize size = {640, 520},
                 bool readOnly = false) {
    installToolkitPalette(toToolkitTheme(theme));
    NoteEditorPane pane;
    pane.noteId = u"calc"_s;
    pane.text = text;
    pane.paperStyle = PaperStyle::plain;
    pane.readOnly = readOnly;
    NoteEditorContext context;
    context.scheduler = &scheduler;
    context.theme = theme;
    context.calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
    context.calcScanner = std::make_shared<CalcLineScanner>(context.calculator->catalogue());
    editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(size);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settle();
    // Back to the top, so that the first lines are the visible ones; lines out of view get no
    // chip.
    editor->textField().jumpTo(0);
    settle();
  }
  // Events already waiting are handled first, then the rebuild runs, then the events that the
  // rebuild itself posted.
  void settle() {
    settleEvents();
    editor->rebuildNow();
    settleEvents();
  }
  [[nodiscard]] EditorTextField &field() const { return editor->textField(); }
  // The middle of the text [start, end) in the field's content coordinates.
  [[nodiscard]] QPointF middleOf(qsizetype start, qsizetype end) const {
    // A range that wraps has several boxes and the first one counts. With no box the point lies
    // outside the text, so a hover there meets no word.
    const QList<QRectF> boxes = field().textBoxesFor({start, end});
    return boxes.isEmpty() ? QPointF(-100, -100) : boxes.first().center();
  }
  [[nodiscard]] QRectF inEditor(const QWidget *w) const {
    return QRectF(w->mapTo(editor.get(), QPoint(0, 0)), QSizeF(w->size()));
  }
  // A line's band in the editor's coordinates.
  [[nodiscard]] std::pair<double, double> lineBand(qsizetype line) const {
    // Content coordinates become editor coordinates by adding the offsets of field and viewport
    // and taking off the scroll.
    const double shift = field().y() + field().viewport()->y() - field().scrollOffset();
    // The band ends where the next line starts, so the line asked for must not be the last one.
    return {*field().lineTop(line) + shift, *field().lineTop(line + 1) + shift};
  }
};

// Reads the line from each chip's result, not from its place in the pool, and sorts, so that tests
// can compare with a plain list.
QList<int> chipLines(NoteEditor &editor) {
  QList<int> out;
  for (CalcResultChip *chip : editor.resultChips())
    if (chip->isVisible()) out.append(chip->result().line);
  std::sort(out.begin(), out.end());
  return out;
}

// Compares channel by channel and leaves alpha out; the tolerance absorbs small rounding
// differences in rendering.
bool closeColour(QColor a, QColor b, int tolerance = 6) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(CalcResults, ChipsSitAtTheRightEndOfCalculationLines) {
  Shown s(kWelcome);
  NoteEditor &editor = *s.editor;
  EXPECT_EQ(chipLines(editor), (QList<int>{4, 5, 6, 8}));
  const double side = editor.bodyState().geometry.sidePadding;
  const double column = editor.bodyState().geometry.columnWidth;
  const double columnRight = side + column;
  const QImage shot = editor.grab().toImage();
  for (CalcResultChip *chip : editor.resultChips()) {
    if (!chip->isVisible()) continue;
    const int line = chip->result().line;
    SCOPED_TRACE(line);
    const QRectF box = s.inEditor(chip);
    // The chip's geometry is in whole pixels while the column's edge need not be, hence the
    // tolerance.
    EXPECT_NEAR(box.right(), columnRight, 1.5);
    EXPECT_LE(box.width(), column / 2 + 1);
    const auto [top, bottom] = s.lineBand(line);
    // Holds for a line of one row. A chip on a row of its own below the text would sit lower than
    // the band's middle.
    EXPECT_NEAR(box.center().y(), (top + bottom) / 2, 3);
    // The leader runs from the text's end to the chip and takes no pointer.
    auto *leader = editor.findChild<QWidget *>(u"result-leader-"_s + QString::number(line));
    ASSERT_TRUE(leader);
    EXPECT_TRUE(leader->isVisible());
    EXPECT_TRUE(leader->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRectF lead = s.inEditor(leader);
    // Strictly less, here and at the text's end below: the layer leaves a gap on both sides of the
    // leader.
    EXPECT_LT(lead.right(), box.left());
    const qsizetype lineEnd = s.field().lineIndex().lineEnd(line);
    EXPECT_GT(lead.left(), s.field().caretRectFor({lineEnd})->right());
    // The pill's fill shows in its padding, where the page would otherwise be.
    const QPoint inPad(int(box.left() + 4), int(box.center().y()));
    // The reference pixel is at the same height in the middle of the page's side padding, where
    // neither text nor chip is drawn.
    EXPECT_FALSE(closeColour(shot.pixelColor(inPad), shot.pixelColor(QPoint(int(side / 2), inPad.y()))));
  }
  ASSERT_TRUE(editor.resultChips().value(0));
  EXPECT_EQ(editor.resultChips().value(3)->result().display, u"22.89"_s);
}

TEST(CalcResults, EditingUpdatesResultsAndTheTotal) {
  Shown s(kWelcome);
  NoteEditor &editor = *s.editor;
  auto *row = editor.findChild<EditorInfoRow *>();
  ASSERT_TRUE(row);
  // The note's own total line carries the sum, so the info row has none.
  EXPECT_FALSE(row->total());
  const qsizetype at = kWelcome.indexOf(u"6.50"_s);
  // Selects the four characters of the amount so that the insertion replaces them. No line break
  // is added or removed, so the chips must stay on the same lines.
  s.field().setSelection(markdown::EditorSelection::range(at, at + 4), SelectionCause::keyboard);
  s.field().insertText(u"7.61"_s);
  s.settle();
  EXPECT_EQ(editor.core().calcResult().lines.value(6).display, u"7.61"_s);
  EXPECT_EQ(chipLines(editor), (QList<int>{4, 5, 6, 8}));
  CalcResultChip *total = editor.resultChips().value(3);
  ASSERT_TRUE(total);
  // 12.40 + 3.99 + 7.61 = 24.00, with the two decimals kept.
  EXPECT_EQ(total->result().display, u"24.00"_s);

  // Without a total line the info row shows the sum, and explains it only when asked.
  Shown trip(u"Budget\nrent = 1200\nfood = 300\nrent + food\n"_s);
  auto *tripRow = trip.editor->findChild<EditorInfoRow *>();
  ASSERT_TRUE(tripRow);
  // Adding up the three result lines would give 3,000. The expected 1,500 counts rent and food
  // once, not again through the line that adds them.
  EXPECT_TRUE(tripRow->text().contains(u"Total: 1,500"_s)) << tripRow->text().toStdString();
  // Plain "Total" is what the row answers when there is no explanation, so anything else shows
  // that one was built.
  EXPECT_NE(tripRow->totalTooltip(), u"Total"_s);
}

TEST(CalcResults, HiddenWhenResultsAreOffAndNeverOnTheTitle) {
  Shown s(u"12 + 3\nRent: 1200\nFood: 300\n"_s);
  NoteEditor &editor = *s.editor;
  // Line 0 holds the title gap: its result is not drawn.
  EXPECT_EQ(chipLines(editor), (QList<int>{1, 2}));
  EXPECT_FALSE(editor.findChild<QWidget *>(u"result-leader-0"_s));

  NoteEditorPane off = editor.pane();
  off.showCalcResults = false;
  editor.setPane(off);
  s.settle();
  EXPECT_TRUE(chipLines(editor).isEmpty());
  // Pooled leaders stay in the widget tree under their old names after results are switched off,
  // so the test asks for visibility, not absence.
  for (QWidget *w : editor.findChildren<QWidget *>()) {
    if (w->objectName().startsWith(u"result-leader-"_s)) {
      EXPECT_FALSE(w->isVisible());
    }
  }

  // Switching back on must bring the same lines back, now with views taken from the pool.
  off.showCalcResults = true;
  editor.setPane(off);
  s.settle();
  EXPECT_EQ(chipLines(editor), (QList<int>{1, 2}));
}

TEST(CalcResults, AResultTooLongForTheLineGoesOnARowBelow) {
  const QString longLine = u"Everything we bought for the long weekend away with the family: 1200 + 345"_s;
  // The narrow window leaves no room for the chip after the text.
  Shown s(u"Trip\n"_s + longLine + u"\n"_s, ThemePalettes::riverbankLight(), {420, 400});
  NoteEditor &editor = *s.editor;
  // Lines are counted by line breaks, so a line that wraps over several rows still has one chip.
  ASSERT_EQ(chipLines(editor), (QList<int>{1}));
  EXPECT_TRUE(s.field().lineLayout().decorationBelow(1));
  const QRectF box = s.inEditor(editor.resultChips().value(0));
  // The caret rectangle at the end of the text is in content coordinates and is moved into the
  // editor's to be comparable with the chip's box.
  const QRectF end = s.field().caretRectFor({s.field().lineIndex().lineEnd(1)})->translated(
      s.field().x(), s.field().y() + s.field().viewport()->y() - s.field().scrollOffset());
  EXPECT_GT(box.center().y(), end.bottom());
}

TEST(CalcResults, KeywordHelpShowsAfterHalfASecondOfRest) {
  const QString text = u"Trip\n9 km into miles\n20% Of 60\nfree words here\n"_s;
  Shown s(text);
  NoteEditor &editor = *s.editor;
  const qsizetype into = text.indexOf(u"into"_s);
  editor.updateHover(s.middleOf(into, into + 4));
  EXPECT_EQ(editor.mouseCursor(), EditorMouseCursor::help);
  // The key is the word's range as start:end. "into" starts after "Trip", a line break and "9 km
  // ", which makes it 10:14.
  EXPECT_EQ(editor.hoveredHelp(), QString::number(into) + u':' + QString::number(into + 4));
  // 499 ms and then 1 ms more pin the delay to exactly 500 ms.
  s.scheduler.advance(std::chrono::milliseconds(499));
  EXPECT_FALSE(editor.helpCard());
  s.scheduler.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(editor.helpCard());
  QStringList texts;
  for (QLabel *label : editor.helpCard()->findChildren<QLabel *>()) texts.append(label->text());
  EXPECT_TRUE(texts.contains(u"Converts the value to another unit or currency."_s)) << texts.join(u'|').toStdString();

  // Capitals find the lower-case entry; moving off before 500 ms shows nothing.
  const qsizetype of = text.indexOf(u"Of"_s);
  // Going straight from one keyword to another takes the open card away, and the wait starts over
  // for the new word.
  editor.updateHover(s.middleOf(of, of + 2));
  EXPECT_EQ(editor.mouseCursor(), EditorMouseCursor::help);
  settleEvents();
  EXPECT_FALSE(editor.helpCard());
  // 300 ms is short of the delay, so the wait for "Of" is still running when the pointer moves on.
  s.scheduler.advance(std::chrono::milliseconds(300));
  const qsizetype words = text.indexOf(u"free"_s);
  editor.updateHover(s.middleOf(words, words + 4));
  EXPECT_EQ(editor.mouseCursor(), EditorMouseCursor::text);
  EXPECT_FALSE(editor.hoveredHelp());
  // Long enough for the earlier wait to have run out, had the move not cancelled it.
  s.scheduler.advance(std::chrono::milliseconds(1000));
  EXPECT_FALSE(editor.helpCard());
}

TEST(CalcResults, ChipCopiesItsResult) {
  Shown s(u"Trip\nRent: 1200\n"_s);
  CalcResultChip *chip = s.editor->resultChips().value(0);
  ASSERT_TRUE(chip);
  chip->copy();
  // No writer is set, so this goes through the system clipboard. The copied text is the plain
  // form, which can differ from the one displayed.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), chip->result().plain);
  EXPECT_TRUE(chip->copied());
  // The chip's reset runs on real time, not on the fake scheduler, so the test waits. 3000 ms
  // leaves ample room over the 900 of kCopiedMs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !chip->copied(); }, 3000));
}

// The pointer's cursor: a checkbox is clicked only where the note may be edited, a link always.
TEST(CalcResults, CursorTableForCheckboxesAndLinks) {
  const QString text = u"Trip\n\u2610 milk\n- [ ] bread\nsee https://example.com now\n"_s;
  const qsizetype box = text.indexOf(u'\u2610');
  const qsizetype taskBox = text.indexOf(u"[ ]"_s);
  const qsizetype link = text.indexOf(u"example"_s);
  // Read-only changes the answer over a box but not over a link, which can be followed without
  // editing.
  const struct {
    bool readOnly;
    EditorMouseCursor onBox;
    EditorMouseCursor onLink;
  } cases[] = {
      {false, EditorMouseCursor::click, EditorMouseCursor::click},
      {true, EditorMouseCursor::text, EditorMouseCursor::click},
  };
  for (const auto &c : cases) {
    // Read-only is fixed when the pane is built, so each case gets a new editor.
    Shown s(text, ThemePalettes::riverbankLight(), {640, 520}, c.readOnly);
    s.editor->updateHover(s.middleOf(box, box + 1));
    EXPECT_EQ(s.editor->mouseCursor(), c.onBox) << "read-only " << c.readOnly;
    // A markdown task box answers like a checklist glyph.
    s.editor->updateHover(s.middleOf(taskBox, taskBox + 3));
    EXPECT_EQ(s.editor->mouseCursor(), c.onBox) << "task box, read-only " << c.readOnly;
    s.editor->updateHover(s.middleOf(link, link + 7));
    EXPECT_EQ(s.editor->mouseCursor(), c.onLink) << "read-only " << c.readOnly;
    // Checks the cursor that Qt really shows on the viewport, not just the editor's own state.
    EXPECT_EQ(s.field().viewport()->cursor().shape(), Qt::PointingHandCursor);
  }
}

// A result cut short to its room shows more of itself, up to 340 px more, on hover.
TEST(CalcResults, HoveredChipGrowsBy340) {
  // A bare host is enough here: the chip needs a parent and a theme, not an editor.
  QWidget host;
  host.resize(900, 100);
  auto *chip = new CalcResultChip(&host);
  CalcLineResult result;
  // 200 digits are far wider than 100 + 340, so both the resting and the grown width are set by
  // the limits and not by the text.
  result.display = QString(200, u'8');
  result.plain = result.display;
  chip->setResult(result, 100, ResultChipLook::pill, *ThemePalettes::riverbankLight());
  // With the right end at 880, the grown chip of 440 reaches left to 440 and stays inside the
  // host.
  chip->placeAt(880, 50, 40);
  host.show();
  (void)QTest::qWaitForWindowExposed(&host, 1000);
  const double resting = chip->restingWidth();
  EXPECT_DOUBLE_EQ(resting, 100);
  // The width may still be on its way to the resting one, so it is waited for before the hover
  // begins.
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(chip->width() - resting) <= 1; }, 2000)) << chip->width();
  // Sent directly to the chip, so the test doesn't depend on where the real pointer is.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(chip, &enter);
  EXPECT_TRUE(chip->hovered());
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(chip->width() - (resting + CalcResultChip::kHoverGrowth)) <= 1; },
                              2000))
      << chip->width();
  // It keeps its right end while it grows.
  EXPECT_NEAR(chip->geometry().right() + 1, 880, 1);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(chip, &leave);
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(chip->width() - resting) <= 1; }, 2000)) << chip->width();
}

TEST(CalcResults, ClipboardFailureIsToldNotCelebrated) {
  Shown s(u"Trip\nRent: 1200\n"_s);
  CalcResultChip *chip = s.editor->resultChips().value(0);
  ASSERT_TRUE(chip);
  // Stands in for a clipboard that refuses the text.
  chip->setClipboardWriter([](const QString &) { return false; });
  chip->copy();
  // The copied state must not appear when the writer reports failure; a toast tells the user
  // instead.
  EXPECT_FALSE(chip->copied());
  ToastView *toast = toastViewFor(chip);
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->accessibleName(), u"Couldn't copy to clipboard"_s);
}

TEST(CalcResults, TotalTooltipReadsTotalWithoutABuilder) {
  EditorInfoRow row;
  // An empty function as builder: the tooltip falls back to the plain word.
  row.setTotal(u"1,500"_s, {});
  EXPECT_EQ(row.totalTooltip(), u"Total"_s);
  // A builder with nothing to say leaves it too, and is asked again later.
  int asked = 0;
  row.setTotal(u"1,500"_s, [&] {
    ++asked;
    return QString();
  });
  EXPECT_EQ(row.totalTooltip(), u"Total"_s);
  EXPECT_EQ(row.totalTooltip(), u"Total"_s);
  // Two reads, two calls: an empty answer is not remembered, so a later call can still supply the
  // explanation.
  EXPECT_EQ(asked, 2);
}

TEST(CalcResults, ScreenshotOfTheWelcomeNote) {
  const QString outDir = QStringLiteral(TUVO_ARTEFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(outDir));
  // One picture per theme. The test checks that the files could be saved, not what they look like.
  for (const bool dark : {false, true}) {
    // Made anew in each pass, because the constructor also installs the palette that belongs to
    // the theme.
    Shown s(kWelcome, dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight(), {720, 560});
    const QString path = outDir + (dark ? u"/calc-results-dark.png"_s : u"/calc-results-light.png"_s);
    EXPECT_TRUE(s.editor->grab().save(path));
  }
}

}  // namespace
}  // namespace tuvo::calcresults
