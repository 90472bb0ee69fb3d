// The note's status line as segments: what shows, in which order, and what gives way first.
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/editor_info_row.h"
#include "editor/note/views/note_day_scope.h"
#include "editor/note/views/note_editor.h"
#include "testing/wait_for.h"

#include "kit/colours.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/inline_save_status.h"
#include "kit/views/save_state_label.h"
#include "model/records/note_day_store.h"
#include "store/json_file_store.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/fake_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// In order from left to right. The tests name what is left of a narrowed row as the first few of
// these; the save chip's key, note-saved, is not among them.
const QStringList kAllSegments{u"note-edited"_s, u"note-progress"_s, u"note-total"_s, u"typing-presence"_s,
                               u"view-only-status"_s};

// Starts each test with a row 800 wide and content for all five segments, so a test only has to
// change what it is about.
class EditorFooterTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    row = new EditorInfoRow(&area);
    const QDateTime edited(QDate(2026, 3, 10), QTime(9, 30));
    row->setContent(edited, edited, u"View only"_s);
    row->setProgress(2, 5);
    row->setTotal(u"1,500 EUR"_s, {});
    row->setCoEditors({{u"u-bo"_s, u"Bo"_s}});
    row->setColour(QColor(0x777777), QColor(0x333333));
    area.resize(900, 40);
    area.show();
    setWidth(800);
  }
  void setWidth(int width) {
    // The cast drops any fraction of the row's height, and the extra pixel makes up for it.
    row->setGeometry(0, 0, width, int(EditorInfoRow::kHeight) + 1);
    QCoreApplication::processEvents();
  }
  // The right edge of the last text segment while every segment is placed.
  [[nodiscard]] int naturalWidth() const {
    // Works only while the last segment is shown; otherwise the expectation fails and 0 is
    // returned. The edge is rounded up so that a row of this width holds every segment.
    const std::optional<QRectF> last = row->segmentRect(kAllSegments.last());
    EXPECT_TRUE(last);
    return last ? int(std::ceil(last->right())) : 0;
  }

  // The order matters on the way out, which runs from the bottom up: the status goes before the
  // area that is its parent, so the area does not try to delete a member. The row is the area's
  // child and is deleted with it.
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  SaveIndicator indicator{scheduler, StoreWrite::written};
  QWidget area;
  InlineSaveStatus status{indicator, &area};
  EditorInfoRow *row = nullptr;
};

TEST_F(EditorFooterTest, EverySegmentInOrderWithSeparatorsAndTheTypingSentence) {
  EXPECT_EQ(row->shownKeys(), kAllSegments);
  // The total was set with an ordinary space; the row shows it with a no-break one.
  EXPECT_EQ(row->text(), u"Tue 10 Mar · 9:30 · 2 of 5 done · Total: 1,500\u00A0EUR · Bo is typing… · View only"_s);
  EXPECT_EQ(row->shownTotal(), u"1,500\u00A0EUR"_s) << "it fits: the code stays with its amount";
  // Each segment follows the one before it with the separator's room between.
  double right = -1;
  for (const QString &key : kAllSegments) {
    const QRectF r = *row->segmentRect(key);
    EXPECT_GT(r.left(), right) << key.toStdString();
    right = r.right();
  }
  EXPECT_TRUE(row->accessibleName().contains(u"Bo is typing…"_s));
  // An empty list and a checklist of 0 items take their segments out, although the row still has
  // room for them.
  row->setCoEditors({});
  row->setProgress(0, 0);
  EXPECT_EQ(row->shownKeys(), (QStringList{u"note-edited"_s, u"note-total"_s, u"view-only-status"_s}))
      << "no co-editors, no checklist: neither segment nor their separators";
}

TEST_F(EditorFooterTest, FourPeopleShowThreeDotsAndTheCount) {
  row->setCoEditors({{u"a"_s, u"Ann"_s}, {u"b"_s, u"Bo"_s}, {u"c"_s, u"Cy"_s}, {u"d"_s, u"Di"_s}});
  EXPECT_TRUE(row->text().contains(u"Ann and 3 others are typing…"_s));
  const QRectF presence = *row->segmentRect(u"typing-presence"_s);
  QImage image(row->size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is filled before the row is drawn over it.
  image.fill(Qt::white);
  row->render(&image);
  const int y = row->height() / 2;
  for (int i = 0; i < 4; ++i) {
    // The dots are 9 pixels apart, sampled at 3, 12 and 21 from the segment's left. The fourth
    // sample, at 30, is where another dot would be. The ids a to d give the expected colours.
    const QColor dot = image.pixelColor(int(presence.left() + 3 + i * 9), y);
    if (i < 3)
      EXPECT_EQ(dot, personColour(QString(QChar(u'a' + i)), false)) << "dot " << i;
    else
      EXPECT_NE(dot, personColour(u"d", false)) << "only three dots";
  }
}

TEST_F(EditorFooterTest, ANarrowRowDropsSegmentsFromTheRight) {
  // Measured before the row shrinks, since the last segment has no place once it is dropped.
  const int full = naturalWidth();
  // Two pixels past the total's right edge: enough for three segments, but not for a separator and
  // a fourth.
  setWidth(int(row->segmentRect(u"note-total"_s)->right()) + 2);
  EXPECT_EQ(row->shownKeys(), kAllSegments.mid(0, 3));
  // Ends before the second segment begins, so only the first can stay.
  setWidth(int(row->segmentRect(u"note-progress"_s)->left()) - 2);
  EXPECT_EQ(row->shownKeys(), kAllSegments.mid(0, 1)) << "the first segment stays, squeezed";
  setWidth(full);
  EXPECT_EQ(row->shownKeys(), kAllSegments);
}

TEST_F(EditorFooterTest, AShownSegmentMayGrowFifteenPixelsAtTheSameWidth) {
  // No slack at all, so any growth in a segment has to be covered by the hold and not by spare
  // room.
  setWidth(naturalWidth());
  ASSERT_EQ(row->shownKeys(), kAllSegments);
  row->setContent(QDateTime(QDate(2026, 3, 10), QTime(9, 30)), QDateTime(QDate(2026, 3, 10), QTime(9, 30)),
                  u"View only!!"_s);  // a few pixels wider
  EXPECT_EQ(row->shownKeys(), kAllSegments) << "held while the width stays";
  row->setContent(QDateTime(QDate(2026, 3, 10), QTime(9, 30)), QDateTime(QDate(2026, 3, 10), QTime(9, 30)),
                  u"View only, shared with you"_s);  // far more than 15 pixels
  EXPECT_EQ(row->shownKeys(), kAllSegments.mid(0, 4));
  // The same text that was held above. This time the segment was already dropped, so the allowance
  // does not bring it back.
  row->setContent(QDateTime(QDate(2026, 3, 10), QTime(9, 30)), QDateTime(QDate(2026, 3, 10), QTime(9, 30)),
                  u"View only!!"_s);
  EXPECT_EQ(row->shownKeys(), kAllSegments.mid(0, 4)) << "not shown before: no hold";
}

TEST_F(EditorFooterTest, ATotalTooLongForTheRowKeepsItsOrdinarySpace) {
  row->setTotal(u"123,456,789,012.00 EUR"_s, {});
  // Far too narrow for the amount and its code on one line, so the two are not joined.
  setWidth(60);
  EXPECT_EQ(row->shownTotal(), u"123,456,789,012.00 EUR"_s);
  row->setTotal(u"12 eur"_s, {});
  // There is plenty of room now, yet the space stays ordinary: the lower-case word is not joined
  // to its amount as EUR is.
  setWidth(800);
  EXPECT_EQ(row->shownTotal(), u"12 eur"_s);
}

TEST_F(EditorFooterTest, AFailedSaveStaysAndSavedGoesFirst) {
  status.set(true, std::nullopt);
  indicator.beginSaving();
  scheduler.advance(1100ms);  // through to "Saved"
  // Room for the chip after the five segments, with 400 to spare.
  setWidth(naturalWidth() + 400);
  ASSERT_TRUE(row->saveChip() && row->saveChip()->entry());
  EXPECT_EQ(row->saveChip()->entry()->label, u"Saved"_s);
  EXPECT_EQ(row->shownKeys().last(), u"note-saved"_s);
  // Exactly the five segments' width, so something has to go, and it is the chip although it is a
  // sixth segment that was just shown.
  setWidth(naturalWidth());
  EXPECT_FALSE(row->shownKeys().contains(u"note-saved"_s)) << "a transient chip is the first to go";
  EXPECT_EQ(row->shownKeys(), kAllSegments);
  // The same chip now reports a failure, and at 200, much narrower than before, it is the other
  // segments that give way.
  indicator.setWriteState(StoreWrite::failed);
  setWidth(200);
  EXPECT_TRUE(row->shownKeys().contains(u"note-saved"_s)) << "a failure is kept";
  EXPECT_LE(row->saveChip()->geometry().right(), row->width());
}

TEST_F(EditorFooterTest, Screenshots) {
  // QStringLiteral takes only a literal, so the macro has to expand to a quoted path.
  const QString outDir = QStringLiteral(TUVO_ARTEFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(outDir));
  for (const bool dark : {false, true}) {
    const UiThemePtr theme = dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight();
    // Installed for each theme before its widgets are made, and again on the second pass, so the
    // dark picture does not keep the light palette.
    installToolkitPalette(toToolkitTheme(theme));
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, theme->surface.toQColor());
    page.setPalette(palette);
    page.resize(760, 30);
    auto *footer = new EditorInfoRow(&page);
    footer->setContent(QDateTime(QDate(2025, 3, 10), QTime(9, 30)), QDateTime(QDate(2026, 3, 10), QTime(9, 30)),
                       u"View only"_s);
    footer->setProgress(3, 7);
    footer->setTotal(u"1,500 EUR"_s, {});
    footer->setTotalHighlighted(true);
    footer->setCoEditors({{u"u-bo"_s, u"Bo"_s}, {u"u-cy"_s, u"Cy"_s}});
    footer->setColour(theme->textMuted.toQColor(), theme->textSecondary.toQColor());
    footer->setDark(dark);
    footer->setGeometry(10, 6, 740, 18);
    page.show();
    QCoreApplication::processEvents();
    // Makes sure the picture shows the full row before it is saved.
    EXPECT_EQ(footer->shownKeys(), kAllSegments);
    EXPECT_TRUE(page.grab().save(outDir + (dark ? u"/note_footer_dark.png"_s : u"/note_footer_light.png"_s)));
  }
}

// The editor counts the note's checklist for the row: once on opening, then at most every
// 300 ms while typing.
TEST(EditorFooterInEditor, TheChecklistCountFollowsTheNote) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  NoteEditorPane pane;
  pane.noteId = u"list"_s;
  // One ticked box and one open one, which gives the "1 of 2" below.
  pane.text = u"Shopping\n\u2611 milk\n\u2610 bread\n"_s;
  NoteEditorContext context;
  context.scheduler = &scheduler;
  // Declared after the scheduler it uses, so it is destroyed first.
  NoteEditor editor(std::move(pane), context);
  editor.resize(600, 400);
  editor.show();
  (void)QTest::qWaitForWindowExposed(&editor, 1000);
  settleEvents();
  editor.rebuildNow();
  auto *row = editor.findChild<EditorInfoRow *>();
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->text().contains(u"1 of 2 done"_s)) << row->text().toStdString();
  // The text ends with a line break, so a caret at its end puts the new item on a line of its own.
  const qsizetype end = editor.textField().text().size();
  editor.textField().setSelection(markdown::EditorSelection::caret(end), SelectionCause::keyboard);
  editor.textField().insertText(u"\u2610 eggs\n"_s);
  settleEvents();
  editor.rebuildNow();
  // The recount waits on the fake scheduler, whose time moves only when the test advances it.
  scheduler.advance(300ms);
  settleEvents();
  EXPECT_TRUE(row->text().contains(u"1 of 3 done"_s)) << row->text().toStdString();
}

// The values the editor feeds the row from outside the note's text: the day a day scope
// places the note on, and whether the calculation total misses some of its lines.
class EditorFooterSources : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    ASSERT_TRUE(dir.isValid());
    // The file is loaded before a test places a day in the store that is built on it.
    waitFor(file.load());
  }
  void open(const QString &text, QWidget *parent = nullptr) {
    NoteEditorPane pane;
    pane.noteId = u"trip"_s;
    pane.text = text;
    // Both the instant and the zone conversion are in UTC, so the expected 9:30 does not depend on
    // the machine's time zone.
    pane.lastEditedAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC));
    pane.inTimeZone = [](Instant at) { return at.toDateTime().toUTC(); };
    NoteEditorContext context;
    context.scheduler = &scheduler;
    context.calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
    // Opening again deletes the editor before it, and its row too, so the row pointer is looked up
    // afresh below.
    editor = std::make_unique<NoteEditor>(std::move(pane), context, parent);
    editor->resize(600, 400);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor->window(), 1000);
    settle();
    row = editor->findChild<EditorInfoRow *>();
    // Inside a helper this leaves only the helper; the calling test runs on.
    ASSERT_TRUE(row);
  }
  // Runs the pending events, lets 300 ms pass for delayed work and runs what that posted. The
  // rebuild comes last so that the row is built from the settled values.
  void settle() {
    settleEvents();
    scheduler.advance(300ms);
    settleEvents();
    editor->rebuildNow();
  }

  // Each member uses ones above it: the file needs the directory and the scheduler, and the day
  // store needs the file and the clock. The editor is declared after them and so is destroyed
  // before them.
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  QTemporaryDir dir;
  JsonFileStore file{u"tuvo-notes.json"_s, JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}}};
  NoteDayStore days{file, clock};
  std::unique_ptr<NoteEditor> editor;
  EditorInfoRow *row = nullptr;
};

TEST_F(EditorFooterSources, APlacedDayShowsInsideADayScopeAndFollowsTheStore) {
  QWidget home;
  home.resize(600, 400);
  days.setDay(u"trip"_s, QDate(2026, 2, 14));
  open(u"Trip\nHotel 300\n"_s);
  EXPECT_EQ(row->inputs().shownDay, std::nullopt) << "no scope around the editor: no placed day";
  EXPECT_TRUE(row->text().startsWith(u"Tue 10 Mar · "_s)) << row->text().toStdString();

  NoteDayScope::install(home, days);
  // Changing its parent hides a widget, so the editor has to be shown again once it is inside the
  // scope.
  editor->setParent(&home);
  home.show();
  editor->show();
  settle();
  EXPECT_EQ(row->inputs().shownDay, QDate(2026, 2, 14));
  EXPECT_TRUE(row->text().startsWith(u"Sat 14 Feb · "_s)) << "the placed day, the edit's clock time: "
                                                         << row->text().toStdString();
  days.setDay(u"trip"_s, QDate(2026, 2, 15));
  settle();
  EXPECT_EQ(row->inputs().shownDay, QDate(2026, 2, 15)) << "a new placement rebuilds the row";
  days.clearDay(u"trip"_s);
  settle();
  EXPECT_EQ(row->inputs().shownDay, std::nullopt);
  // The local `home` is destroyed before the fixture and would delete the editor as its child,
  // leaving the fixture's pointer to delete it again. Resetting here avoids that.
  editor.reset();
}

TEST_F(EditorFooterSources, ATotalMissingSomeLinesIsHighlighted) {
  struct Case {
    const char16_t *text;
    bool total;
    bool highlighted;
  };
  // The two flags are separate: kilograms still leave a total of 5 EUR to show, but a highlighted
  // one, while a note with its own total line shows none in the row.
  const Case cases[] = {
      {u"Trip\n10 EUR\n5 EUR\n", true, false},
      {u"Trip\n10 kg\n5 EUR\n", true, true},  // kg does not add to EUR
      {u"Trip\nHotel 300\nFood 120\ntotal\n", false, false},  // the total stands on a line
  };
  for (const Case &c : cases) {
    // Every case gets a new editor, so no total or highlight carries over from the one before.
    open(QString::fromUtf16(c.text));
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_EQ(row->total().has_value(), c.total);
    EXPECT_EQ(row->inputs().totalHighlighted, c.highlighted);
  }
}

}  // namespace
}  // namespace tuvo
