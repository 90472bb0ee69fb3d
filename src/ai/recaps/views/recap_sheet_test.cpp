// The recap sheet's body over a real recap store on a fake clock: the step it shows, Create
// recap starting a making that the sheet follows part by part, the busy note of another
// period's making, and the made step with its changed notes.
#include "ai/recaps/views/recap_sheet.h"

#include "ai/recaps/testdata/recap_store_fixture.h"
#include "ai/recaps/testdata/scripted_recap_provider.h"
#include "ai/recaps/views/recap_palette.h"
#include "kit/views/popover.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <QAbstractButton>
#include <QPointer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using recap_test::kPastWeek;

// Fixture for sheets over the store of the base fixture. The sheets report into `asked` and
// `closed`, so a test can tell which period was asked about and how often a sheet was closed.
class RecapSheetTest : public recap_test::RecapStoreFixture {
protected:
  // The theme belongs to the application and stays when a test ends, so it is set again here: the
  // palette test ends in the dark theme, and a later one must still start in the light.
  void SetUp() override {
    RecapStoreFixture::SetUp();
    installToolkitTheme(*qApp, toToolkitTheme(ThemePalettes::riverbankLight()));
  }
  // The callbacks capture the fixture, so a sheet may not outlive its test. `storyFor`,
  // `openStory` and `today` keep their defaults, which leaves the sheet without a story to draw
  // on.
  std::unique_ptr<RecapSheet> sheetOf(const RecapPeriod &period, bool anchored = true) {
    RecapSheetInputs in;
    in.period = period;
    in.store = store.get();
    in.anchored = anchored;
    in.actions.askAbout = [this](const RecapPeriod &p) { asked.append(p); };
    in.onClose = [this] { ++closed; };
    return std::make_unique<RecapSheet>(std::move(in));
  }
  // A part that is absent, or is neither a label nor a button, reads as a null string, so a wrong
  // body fails the comparison instead of crashing the test.
  static QString textOf(const RecapSheet &sheet, const QString &key) {
    if (auto *label = qobject_cast<QLabel *>(sheet.part(key))) return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(sheet.part(key))) return button->text();
    return {};
  }
  static QAbstractButton *button(const RecapSheet &sheet, const QString &key) {
    return qobject_cast<QAbstractButton *>(sheet.part(key));
  }
  static QString step(const RecapSheet &sheet) {
    return sheet.step() ? recapDrawerStepName(*sheet.step()) : u"none"_s;
  }
  // Several rounds, because handling one event may post another. This waits for no real time; the
  // making's waits pass only when a test advances `scheduler`.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  QList<RecapPeriod> asked;
  // A count rather than a flag, so that a sheet closing twice would show.
  int closed = 0;
};

TEST_F(RecapSheetTest, CreateRecapMakesItAndTheSheetFollowsThePartsToTheEnd) {
  // One note on each of the seven days, which the making below splits into two parts.
  for (int i = 0; i < 7; ++i) noteOn(kPastWeek.first.addDays(i), u"Note %1"_s.arg(i));
  // The first part is busy with a wait of a minute: the making stands at part 1 of 2.
  cloud->replies = {recap_test::busy()};
  const std::unique_ptr<RecapSheet> sheet = sheetOf(kPastWeek);
  EXPECT_EQ(step(*sheet), u"ready"_s);
  if (qEnvironmentVariableIsSet("TUVO_SAVE_PNG")) sheet->grab().save(u"/tmp/recap-sheet-ready.png"_s);
  EXPECT_EQ(textOf(*sheet, u"recap-footnote"_s),
            u"Create recap makes the story once. Ask Tuvo AI is a separate chat that answers from the notes from "_s +
                kPastWeek.label() + u'.');
  EXPECT_EQ(textOf(*sheet, u"recap-ask"_s), u"Ask Tuvo AI"_s) << "the short label in a popover";
  EXPECT_EQ(sheet->part(u"recap-cost"_s), nullptr) << "no cost line on the cloud route";
  ASSERT_NE(button(*sheet, u"recap-create"_s), nullptr);
  // Asserted rather than expected, since the click below needs a live, enabled button to start
  // anything.
  ASSERT_TRUE(button(*sheet, u"recap-create"_s)->isEnabled());

  QTest::mouseClick(button(*sheet, u"recap-create"_s), Qt::LeftButton);
  settle();
  EXPECT_EQ(step(*sheet), u"making"_s);
  if (qEnvironmentVariableIsSet("TUVO_SAVE_PNG")) sheet->grab().save(u"/tmp/recap-sheet-making.png"_s);
  EXPECT_EQ(textOf(*sheet, u"recap-part"_s), u"Part 1 of 2"_s);
  EXPECT_EQ(textOf(*sheet, u"recap-reading"_s), u"Reading 7 notes"_s);
  EXPECT_EQ(sheet->part(u"recap-parts"_s)->accessibleName(), u"Part 1 of 2"_s);
  EXPECT_EQ(closed, 0) << "the sheet stays open";

  // Stopping takes effect only once the part under way comes back from its wait. Until the clock
  // moves, the sheet must show the request as taken and refuse a second press.
  QTest::mouseClick(button(*sheet, u"recap-stop"_s), Qt::LeftButton);
  settle();
  EXPECT_EQ(textOf(*sheet, u"recap-stop"_s), u"Stopping…"_s);
  EXPECT_FALSE(button(*sheet, u"recap-stop"_s)->isEnabled());

  // At most five fake minutes pass, so a making that never ends fails the step check below instead
  // of hanging the test. The loop leaves early once the run is gone or carries a failure.
  for (int i = 0; i < 5 && store->runFor(kPastWeek) && !store->runFor(kPastWeek)->failure; ++i) {
    scheduler.advance(std::chrono::seconds(60));
    settle();
  }
  EXPECT_EQ(step(*sheet), u"ready"_s) << "a stopped making leaves the period as it was";

  // Made this time, through both parts.
  QTest::mouseClick(button(*sheet, u"recap-create"_s), Qt::LeftButton);
  // Bounded in the same way; here the recap's presence in the store ends the loop, whatever number
  // of waits the parts needed.
  for (int i = 0; i < 5 && !store->hasRecap(kPastWeek); ++i) {
    scheduler.advance(std::chrono::seconds(60));
    settle();
  }
  EXPECT_EQ(step(*sheet), u"made"_s);
  EXPECT_NE(sheet->part(u"recap-watch"_s), nullptr);
  EXPECT_EQ(sheet->part(u"recap-changed"_s), nullptr) << "nothing changed since";
  // The last digit is left open because the number of minutes advanced depends on how the loops
  // above ended: 12:03 and 12:07 both pass.
  EXPECT_TRUE(textOf(*sheet, u"recap-made-at"_s).startsWith(u"Made today at 12:0"_s))
      << textOf(*sheet, u"recap-made-at"_s).toStdString();
  ASSERT_NE(sheet->thumbnailSlot(), nullptr);

  // A note added to the week since: the sheet opened again says so.
  noteOn(kPastWeek.first.addDays(2), u"Late"_s);
  // The first sheet stays open beside this one; both read the same store, and the click further
  // down goes to the first.
  const std::unique_ptr<RecapSheet> again = sheetOf(kPastWeek);
  EXPECT_EQ(textOf(*again, u"recap-changed"_s), u"1 note changed since then"_s);
  EXPECT_TRUE(button(*again, u"recap-again"_s)->isEnabled());

  QTest::mouseClick(button(*sheet, u"recap-ask"_s), Qt::LeftButton);
  EXPECT_EQ(closed, 1) << "closed first";
  EXPECT_EQ(asked, QList<RecapPeriod>{kPastWeek});
}

// A sheet left open follows plain note edits, which tell no recap: the changed line appears
// without opening the sheet again.
TEST_F(RecapSheetTest, AnOpenSheetFollowsPlainNoteEdits) {
  // Kept in day order, so that `ids[2]` is the note titled "Note 2" when it is edited below.
  QStringList ids;
  for (int i = 0; i < 7; ++i) ids << noteOn(kPastWeek.first.addDays(i), u"Note %1"_s.arg(i));
  ASSERT_TRUE(make(kPastWeek));
  const std::unique_ptr<RecapSheet> sheet = sheetOf(kPastWeek);
  ASSERT_EQ(step(*sheet), u"made"_s);
  EXPECT_EQ(sheet->part(u"recap-changed"_s), nullptr);
  // A minute passes on the fake clock, so that the edits come later than the making.
  scheduler.advance(std::chrono::seconds(60));
  settle();
  // Both edits are made before events are processed, so one refresh may have to account for the
  // two of them; the line must still count 2.
  notes->updateContent(ids[2], u"Note 2\nAbout Note 2, and more"_s, {}, {}, std::nullopt, false);
  notes->updateContent(ids[3], u"Note 3\nAbout Note 3, and more"_s, {}, {}, std::nullopt, false);
  settle();
  EXPECT_EQ(textOf(*sheet, u"recap-changed"_s), u"2 notes changed since then"_s);
}

// With inputs a worker may read, the body waits for the gathering and then shows the notes as
// they are: a sheet closed meanwhile leaves nothing behind, and a change meanwhile is counted.
TEST_F(RecapSheetTest, ABodyGatheredOnAWorkerShowsTheNotesAsTheyAreNow) {
  const auto gate = std::make_shared<QSemaphore>(0);  // shut
  for (int i = 0; i < 7; ++i) noteOn(kPastWeek.first.addDays(i), u"Note %1"_s.arg(i));
  adjustInputs = [this, gate](RecapInputs &in) { recap_test::detachBehindGate(in, days, gate, 0); };
  // Waits in real time, as the gathering runs on a worker. Events must be processed here for its
  // result to reach the sheet on this thread. The limit of 20 seconds turns a lost result into a
  // failed check.
  const auto untilShown = [this](const RecapSheet &sheet) {
    QElapsedTimer waited;
    waited.start();
    while ((!sheet.step() || store->gathering()) && waited.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
  };
  {
    // This local hides the fixture's counter of the same name. The block's end destroys the sheet
    // while its gathering is still held at the gate.
    const std::unique_ptr<RecapSheet> closed = sheetOf(kPastWeek);
    EXPECT_EQ(step(*closed), u"none"_s);
    EXPECT_NE(closed->part(u"recap-gathering"_s), nullptr);
  }
  // The gathering goes on without the sheet that asked for it, so the note added next falls into
  // the middle of it.
  ASSERT_TRUE(store->gathering());
  noteOn(kPastWeek.first, u"While it gathered"_s);
  const std::unique_ptr<RecapSheet> sheet = sheetOf(kPastWeek);
  EXPECT_EQ(step(*sheet), u"none"_s) << "the gathering under way read the notes before the change";
  gate->release();
  untilShown(*sheet);
  ASSERT_EQ(step(*sheet), u"ready"_s);
  // The seven first notes and the one added while the gate was shut: 7 + 1 = 8. A body built from
  // the first gathering alone would say 7.
  EXPECT_EQ(textOf(*sheet, u"recap-material-notes"_s), u"8"_s);
  EXPECT_EQ(sheet->part(u"recap-gathering"_s), nullptr);

  // An edit sends the open sheet to gather again; another comes while it does.
  gate->acquire();
  // The permit has been taken back, so the gathering that this note sets off stops at the gate
  // again and the tenth note surely arrives during it.
  noteOn(kPastWeek.first.addDays(1), u"Ninth"_s);
  QElapsedTimer waited;
  waited.start();
  while (!store->gathering() && waited.elapsed() < 5000) QCoreApplication::processEvents();
  // The loop above also ends after five seconds without a gathering, which this tells apart from
  // success.
  ASSERT_TRUE(store->gathering());
  EXPECT_EQ(step(*sheet), u"none"_s);
  noteOn(kPastWeek.first.addDays(2), u"Tenth"_s);
  gate->release();
  untilShown(*sheet);
  ASSERT_EQ(step(*sheet), u"ready"_s);
  // The eight from before, the ninth that started this gathering and the tenth that came during
  // it.
  EXPECT_EQ(textOf(*sheet, u"recap-material-notes"_s), u"10"_s);
}

// The sheet draws in the story's colours of the theme shown: the header badge in the cover and
// accent colours, the primary button in the play colours, the part bar's track.
TEST_F(RecapSheetTest, TheSheetTakesTheStorysPaletteOfTheTheme) {
  for (int i = 0; i < 7; ++i) noteOn(kPastWeek.first.addDays(i), u"Note %1"_s.arg(i));
  // The busy reply holds the making at its first part with nothing finished, so the bar shows its
  // bare track when it is probed.
  cloud->replies = {recap_test::busy()};
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // Installed before the sheet is built, so that its widgets are made under the theme being
    // checked.
    installToolkitTheme(*qApp, toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    const RecapPalette palette = dark ? RecapPalette::dark() : RecapPalette::light();
    const std::unique_ptr<RecapSheet> sheet = sheetOf(kPastWeek);
    sheet->show();
    settle();
    // The point is in image pixels, which match widget coordinates at a device pixel ratio of 1.
    const auto pixel = [](QWidget *w, QPoint at) { return w->grab().toImage().pixelColor(at); };
    QWidget *badge = sheet->findChild<QWidget *>(u"recap-drawer-badge"_s);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(pixel(badge, QPoint(badge->width() / 2, 3)), palette.coverSurface) << "inside the badge, off the glyph";
    QAbstractButton *create = button(*sheet, u"recap-create"_s);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(pixel(create, QPoint(4, create->height() / 2)), palette.playFill);
    // Only the dark round, which is the last, starts a making. Started in the light round, it
    // would leave the next sheet in the making step, without the Create button probed above.
    if (dark) {
      QTest::mouseClick(create, Qt::LeftButton);
      settle();
      ASSERT_EQ(step(*sheet), u"making"_s);
    }
    if (dark) {
      QWidget *bar = sheet->part(u"recap-parts"_s);
      ASSERT_NE(bar, nullptr);
      // With two parts, a quarter of the width lies in the middle of the first one, away from the
      // division between them.
      EXPECT_EQ(pixel(bar, QPoint(bar->width() / 4, 2)), palette.track) << "no part made yet";
    }
  }
  // Lets the making wind down on the fake clock before the fixture is taken apart.
  store->stop(kPastWeek);
  for (int i = 0; i < 3; ++i) {
    scheduler.advance(std::chrono::seconds(60));
    settle();
  }
}

TEST_F(RecapSheetTest, AnotherPeriodBeingMadeHoldsBackCreateRecap) {
  const QDate busyDay = kPastWeek.first.addDays(1);
  for (int i = 0; i < 3; ++i) noteOn(busyDay, u"Day note %1"_s.arg(i));
  // These fall on the fourth to the seventh day. The week's first day stays empty, which the
  // too-little case below relies on.
  for (int i = 0; i < 4; ++i) noteOn(kPastWeek.first.addDays(3 + i), u"Note %1"_s.arg(i));
  cloud->replies = {recap_test::busy()};
  const std::unique_ptr<RecapSheet> week = sheetOf(kPastWeek);
  QTest::mouseClick(button(*week, u"recap-create"_s), Qt::LeftButton);
  settle();
  ASSERT_EQ(step(*week), u"making"_s);

  const RecapPeriod day{RecapKind::day, busyDay};
  const std::unique_ptr<RecapSheet> sheet = sheetOf(day, false);
  EXPECT_EQ(step(*sheet), u"ready"_s);
  EXPECT_FALSE(button(*sheet, u"recap-create"_s)->isEnabled());
  EXPECT_EQ(textOf(*sheet, u"recap-footnote"_s),
            u"One recap is made at a time. The "_s + kPastWeek.label() + u" recap is being made now."_s);
  EXPECT_EQ(textOf(*sheet, u"recap-ask"_s), u"Ask Tuvo AI about "_s + day.label()) << "the long label in a bottom sheet";

  // Opened while the week is still being made: a period without enough notes says so, rather than
  // showing the busy note.
  const std::unique_ptr<RecapSheet> empty = sheetOf(RecapPeriod{RecapKind::day, kPastWeek.first});
  EXPECT_EQ(step(*empty), u"tooLittle"_s);
  EXPECT_EQ(empty->title()->text(), RecapPeriod(RecapKind::day, kPastWeek.first).label()) << "the bare label";
  store->stop(kPastWeek);
  for (int i = 0; i < 3; ++i) {
    scheduler.advance(std::chrono::seconds(60));
    settle();
  }
}

// A row without a measurable place opens the sheet as a bottom sheet: the long ask label, on
// the window's bottom edge.
TEST_F(RecapSheetTest, WithoutAnAnchorTheSheetStandsOnTheWindowsBottomEdge) {
  for (int i = 0; i < 7; ++i) noteOn(kPastWeek.first.addDays(i), u"Note %1"_s.arg(i));
  QWidget window;
  window.resize(900, 700);
  window.show();
  const QPointer<PopoverRoute> route = showRecapSheetFor(&window, kPastWeek, std::nullopt, store.get(), {}, {});
  settle();
  ASSERT_TRUE(route);
  auto *sheet = window.findChild<RecapSheet *>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(step(*sheet), u"ready"_s);
  EXPECT_EQ(textOf(*sheet, u"recap-ask"_s), u"Ask Tuvo AI about "_s + kPastWeek.label());
  QWidget *card = sheet->parentWidget();
  ASSERT_NE(card, nullptr);
  const QRect onWindow(card->mapTo(&window, QPoint(0, 0)), card->size());
  // `QRect::bottom()` is the last row inside the rectangle, one less than top plus height, hence
  // the 1.
  EXPECT_EQ(onWindow.bottom() + 1, window.height());
  EXPECT_EQ(onWindow.left() + onWindow.width() / 2, window.width() / 2);
  // Closed while `window`, which holds the sheet, still exists.
  route->close();
}

}  // namespace
}  // namespace tuvo
