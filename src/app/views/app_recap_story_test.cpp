// The recap story in the whole application: the sheet of a made recap shows its cover and
// watches it over the whole window, and the closing card keeps it as a note or a picture.
#include "ai/chats/chat_store.h"
#include "ai/model_option.h"
#include "ai/recaps/recap_note_text.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/views/recap_deck.h"
#include "ai/recaps/views/recap_sheet.h"
#include "ai/recaps/views/recap_story_viewer.h"
#include "app/views/testdata/in_process_app.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/sidebar_note_row.h"
#include "ui/sidebar/views/notes_list_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// On a Wednesday in February 2026, with January's notes and its recap made.
class AppRecapStory : public InProcessAppTest {
protected:
  // Holds the application at 10:00 on 4 February 2026, so January is a finished month and the
  // dates below stay true whatever day the test runs.
  StartedClock clock{QDateTime(QDate(2026, 2, 4), QTime(10, 0))};
  const RecapPeriod january = RecapPeriod::containing(QDate(2026, 1, 1), RecapKind::month, Qt::Sunday);
  // Set by the save callback and read by the test: empty until the first picture's save location
  // has been asked for, then the full path given out.
  QString savedTo;
  // The save callback reads this at each call, so flipping it in the middle of a test changes
  // where the next picture goes.
  bool unwritable = false;

  // Puts the fixture's clock and a scripted save location into the options, so no file dialog has
  // to be answered by hand.
  void adjustOptions(AppEntryOptions &options) override {
    options.scheduler = &clock.scheduler;
    const QString dir = QDir(QStringLiteral(TUVO_ARTEFACT_DIR)).absolutePath();
    QDir().mkpath(dir);
    // The folder is captured by value because the local is gone by the time the callback runs;
    // `this` gives it the current value of `unwritable` and a place to report the path.
    options.chooseSaveLocation = [this, dir](const QString &name) -> std::optional<QString> {
      // Returns before `savedTo` is touched, so after a failed save it still names the earlier
      // picture.
      if (unwritable) return u"/nonexistent-folder/"_s + name;
      savedTo = dir + u"/"_s + name;
      // Takes away a picture left by an earlier run, so that finding the file later proves that
      // this run wrote it.
      QFile::remove(savedTo);
      return savedTo;
    };
  }

  // Three notes written on 5 January and the recap of January made, kept in its chat.
  void putJanuarysRecap() {
    QList<Note> notes;
    for (int i = 0; i < 3; ++i) {
      NoteData d;
      d.id = u"garden-%1"_s.arg(i);
      d.body = u"Garden %1\nBeds dug"_s.arg(i);
      d.updatedAt = Instant::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(10 + i, 0)));
      d.createdAt = d.updatedAt;
      notes.append(Note(std::move(d)));
    }
    app->notes().applyImport(notes);
    Recap recap;
    recap.period = january;
    recap.weekStart = Qt::Sunday;
    recap.at = Instant::fromDateTime(QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    recap.zone = u"UTC"_s;
    recap.material = u"0123456789abcdef"_s;
    recap.facts.counts.notes = 3;
    // One entry for each of January's 31 days, counted from zero: index 4 is 5 January, and its 3
    // matches both `counts.notes` and the three notes imported above.
    recap.facts.chart = QList<qint64>(31, 0);
    recap.facts.chart[4] = 3;
    // The recap goes in through the chat store alone, as an answer carrying its text and its JSON
    // record; the test then checks that the recap store finds a story for January from it.
    app->chats().putChat(Chat::withRecapAnswer(std::nullopt, u"TITLE: Digging month\nNEXT: Sow the beans"_s,
                                               cloudModelOption(), recap.at, recap.toJson(), january));
  }

  // Polls about every 20 ms while running the event loop, so work finished elsewhere can reach the
  // window. A null key matches on the type alone. Gives null once `ms` has passed, which callers
  // must check before using the result.
  template <typename T = QWidget>
  T *waitForChild(const QString &key, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
      // Being found is not enough: a widget can exist before it is shown, and a click on it then
      // would not be what a person can do.
      if (T *found = app->window()->findChild<T *>(key); found && found->isVisible()) return found;
      spinEvents(20);
    }
    return nullptr;
  }
};

// Each step uses what the one before it opened: the sidebar's mark opens the sheet, its button
// opens the story, and the last card offers the two ways to save. Checks on pointers are therefore
// ASSERTs, while mere properties are EXPECTs.
TEST_F(AppRecapStory, TheSheetOfAMadeRecapWatchesItAndItsClosingCardSavesANoteAndAPicture) {
  ASSERT_NE(app->recaps(), nullptr);
  ASSERT_EQ(app->recaps()->today(), QDate(2026, 2, 4)) << "the app's own clock";
  putJanuarysRecap();
  ASSERT_TRUE(app->recaps()->storyFor(january));
  // The height matters further down: 800 px is a little less than the story needs, which forces
  // the stage to scale.
  app->window()->resize(1200, 800);
  app->home()->setNotesListOpen(true);
  spinEvents(200);

  auto *sidebar = app->window()->findChild<Sidebar *>();
  ASSERT_NE(sidebar, nullptr);
  // January's row in the months of 2026.
  QString key;
  for (const SidebarItem &item : sidebar->model().items())
    if (item.recapPeriod() == january) key = item.key;
  const int row = sidebar->rows()->rowOfKey(key);
  ASSERT_GE(row, 0) << key.toStdString();
  NotesListView *list = sidebar->list();
  // The mark is an area within a list row and not a widget of its own, so its place is worked out
  // from the row's rectangle. That rectangle is in viewport coordinates, hence the click on the
  // viewport.
  const QRectF mark =
      recapMarkRect(QRectF(list->visualRect(list->model()->index(row, 0))), sidebar->rows()->items()[row]);
  ASSERT_FALSE(mark.isEmpty());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, mark.center().toPoint());
  auto *sheet = waitForChild<RecapSheet>(QString());
  ASSERT_NE(sheet, nullptr);
  // The body follows once the month is gathered, on a worker.
  auto *thumbnail = waitForChild<RecapCoverThumbnail>(QString());
  ASSERT_NE(thumbnail, nullptr) << "the made recap's cover";
  EXPECT_FALSE(thumbnail->picture().isNull());
  auto *watch = sheet->findChild<QAbstractButton *>(u"recap-watch"_s);
  ASSERT_NE(watch, nullptr);
  QTest::mouseClick(watch, Qt::LeftButton);

  auto *stage = waitForChild<RecapStoryStage>(u"recap-story-stage"_s);
  ASSERT_NE(stage, nullptr);
  RecapStoryViewer *viewer = stage->viewer();
  ASSERT_NE(viewer, nullptr);
  QWidget *over = stage->parentWidget();
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->size(), app->window()->size()) << "over the whole window, the sidebar included";
  EXPECT_EQ(over->accessibleName(), u"Close recap"_s);
  EXPECT_TRUE(over->geometry().contains(sidebar->mapTo(app->window(), QPoint(1, 1))));
  // 800 / 826 is about 0.97, which lies between the two bounds: shrunk to fit, but no more than
  // slightly.
  EXPECT_LT(stage->scale(), 1.0) << "826 px of story in an 800 px window";
  EXPECT_GT(stage->scale(), 0.9);
  QElapsedTimer fadeIn;
  fadeIn.start();
  while (fadeIn.elapsed() < 3000 && stage->fading()) spinEvents(10);
  EXPECT_EQ(stage->opacity(), 1.0) << "faded in";
  spinEvents(50);
  EXPECT_TRUE(!sheet->isVisible() || sheet->window() != app->window() || !sheet->isVisibleTo(app->window()));

  // Keys reach the story through the stage that scales it.
  QTest::keyClick(stage, Qt::Key_Right);
  EXPECT_EQ(viewer->index(), 1);
  QTest::keyClick(stage, Qt::Key_Space);
  EXPECT_TRUE(viewer->paused()) << "Space pauses the story";
  QTest::keyClick(stage, Qt::Key_Space);
  EXPECT_FALSE(viewer->paused()) << "a second Space resumes it";
  spinEvents(300);
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  app->window()->grab().save(dir + u"/recap_story_in_window.png"_s);

  // Cards are numbered from zero, so the closing one is at size minus one.
  viewer->goTo(int(viewer->cards().size()) - 1);
  const qsizetype notesBefore = app->notes().notes().size();
  auto *saveNote = viewer->findChild<QAbstractButton *>(u"recap-save-note"_s);
  ASSERT_NE(saveNote, nullptr);
  saveNote->click();
  spinEvents(200);
  ASSERT_EQ(app->notes().notes().size(), notesBefore + 1);
  // Built from the store's own story and not read off the screen, so the saved note is compared
  // with the full text it should hold.
  const QString expected = buildRecapNoteText(*app->recaps()->storyFor(january)).text;
  bool found = false;
  // Looks through all the notes, since nothing here fixes where in the list the new one lands.
  for (const Note &note : app->notes().notes()) found = found || note->body == expected;
  EXPECT_TRUE(found) << expected.toStdString();
  ASSERT_TRUE(viewer->isVisible()) << "saving as a note keeps the story open";

  viewer->findChild<QAbstractButton *>(u"recap-share-image"_s)->click();
  // The path is set when the location is asked for and the file appears only afterwards, so the
  // wait needs both.
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < 3000 && (savedTo.isEmpty() || !QFile::exists(savedTo))) spinEvents(20);
  ASSERT_FALSE(savedTo.isEmpty());
  EXPECT_TRUE(savedTo.endsWith(u"/Recap · January.png"_s)) << savedTo.toStdString();
  // Read back from disk: a file that cannot be decoded gives a null image of width 0, which fails
  // the size bounds as well.
  const QImage picture(savedTo);
  EXPECT_GE(picture.width(), 786);
  EXPECT_GE(picture.height(), 1480);

  // A file that cannot be written: the toast says so and the story runs on.
  unwritable = true;
  spinEvents(50);
  // The first save must be over, or the wait on `busy()` below could be following the wrong one.
  ASSERT_FALSE(viewer->busy());
  viewer->findChild<QAbstractButton *>(u"recap-share-image"_s)->click();
  // `savedTo` is no sign of progress this time, as the failing branch leaves it alone; the
  // viewer's busy state is followed instead.
  wait.restart();
  while (wait.elapsed() < 3000 && viewer->busy()) spinEvents(20);
  EXPECT_FALSE(viewer->busy());
  const ToastCenter *center = toastCenterFor(app->window());
  ASSERT_TRUE(center && center->current());
  EXPECT_EQ(center->current()->message, u"Couldn't save the image"_s);

  // Closing may delete the stage, so it is watched through a QPointer, which turns null where the
  // raw pointer would dangle.
  const QPointer<RecapStoryStage> open(stage);
  QTest::keyClick(stage, Qt::Key_Escape);
  ASSERT_FALSE(open.isNull());
  EXPECT_TRUE(open->isVisible() && open->fading()) << "fading out first";
  wait.restart();
  while (wait.elapsed() < 3000 && !open.isNull() && open->isVisible()) spinEvents(10);
  // Deleted or merely hidden both count as closed.
  EXPECT_TRUE(open.isNull() || !open->isVisible()) << "Escape closes the story";
}

}  // namespace
}  // namespace tuvo
