// The story viewer on a clock stepped by hand: cards move on every seven seconds, keys, taps and
// long presses change or stop them, and the closing card's actions reach the owner.
#include "ai/recaps/views/recap_story_viewer.h"

#include "ai/recaps/views/recap_motion.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"

#include "ai/recaps/views/testdata/recap_story_fixtures.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover_card.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QStyleHints>
#include <QTest>

#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::recapStoryOf;
using testing::threeCardDayStory;

// Frames of 16 ms while running, as many as the step holds.
class SteppedClock final : public RecapFrameClock {
public:
  // Only the flag changes here, so a test can read running() to learn whether the viewer currently
  // wants frames.
  void setRunning(bool running) override { m_running = running; }
  [[nodiscard]] bool running() const override { return m_running; }
  // Time is cut into frames of 16 ms with a shorter last one: step(200) gives twelve of 16 and one
  // of 8. They are emitted synchronously, so the viewer's state can be checked as soon as this
  // returns.
  void step(double ms) {
    for (double done = 0; done < ms; done += 16) {
      // Asked again before each frame, because a frame may make the viewer stop the clock. The
      // rest of the step is then dropped, not saved for the next one.
      if (!m_running) return;
      emit frame(std::min(16.0, ms - done));
    }
  }

private:
  bool m_running = false;
};

// Lets real time pass for painting, long presses and coroutine sleeps. The stepped clock does not
// advance here, so cards keep their timer value however long this takes.
void spinFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Delivers the event at once and directly to the widget given. Setting repeat marks it as
// auto-repeat, which is how a key held down is told apart from separate presses.
void sendKey(QWidget *to, Qt::Key key, bool repeat = false, QEvent::Type type = QEvent::KeyPress) {
  const QString text = key == Qt::Key_Space ? u" "_s : QString();
  QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
  QApplication::sendEvent(to, &event);
}

class RecapStoryViewerTest : public ::testing::Test {
protected:
  // Declared before the viewer so that it is destroyed after it: the viewer keeps a plain pointer
  // to this clock.
  SteppedClock clock;
  // Closing and the actions write to this one log, so a test can check their order as well as
  // their presence.
  QStringList calls;
  int closes = 0;
  QList<QPair<QByteArray, QString>> images;
  QList<Chat> stored;
  std::unique_ptr<RecapStoryViewer> viewer;

  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankDark())); }
  void TearDown() override {
    // Both settings outlive a single test, so they are put back here, which also happens when an
    // assertion ends the test early.
    setAnimationsDisabled(false);
    AccessibleNavigation::instance().setOverride(std::nullopt);
  }

  RecapStoryActions actions() {
    RecapStoryActions a;
    a.openNote = [this](const QString &id) { calls << u"open "_s + id; };
    a.playQuote = [this](const RecapQuote &q) { calls << u"play "_s + q.title; };
    // Only the first line of the note is logged, which keeps the expected strings short.
    a.saveAsNote = [this](const QString &text) { calls << u"note "_s + text.section(u'\n', 0, 0); };
    // The picture is recorded before the wait, then the task stays unfinished for 60 ms. That gap
    // is what lets a test see the viewer busy and press the button again.
    a.saveImage = [this](QByteArray png, QString name) -> QCoro::Task<void> {
      images.append({png, name});
      co_await QCoro::sleepFor(std::chrono::milliseconds(60));
    };
    a.remake = [this] { calls << u"remake"_s; };
    a.storeChat = [this](const Chat &chat) { stored.append(chat); };
    return a;
  }

  // Replaces the viewer of an earlier call, so a reference returned before must not be used after
  // the next call.
  RecapStoryViewer &open(RecapStory story, RecapStoryActions a = {}) {
    // An empty saveImage stands for no actions given: the whole set is then replaced, including
    // any other callback the caller had filled in.
    if (!a.saveImage) a = actions();
    RecapStoryViewerOptions options;
    options.clock = &clock;
    // Closing is only counted; the viewer stays alive and can still be examined afterwards.
    options.close = [this] {
      ++closes;
      calls << u"close"_s;
    };
    viewer = std::make_unique<RecapStoryViewer>(std::move(story), std::move(a), std::move(options));
    viewer->show();
    viewer->activateWindow();
    // A widget has keyboard focus only in the active window, so activation comes before setFocus,
    // and the short spin lets the pending show and focus events arrive.
    QApplication::setActiveWindow(viewer.get());
    viewer->setFocus();
    spinFor(30);
    return *viewer;
  }

  [[nodiscard]] QString announced() const {
    QAccessibleInterface *card = QAccessible::queryAccessibleInterface(viewer->cardArea());
    return card ? card->text(QAccessible::Name) : QString();
  }
  // Looks the widget up by object name and gives null when there is none, which the tests use to
  // show that an action is not offered.
  template <typename T = QAbstractButton>
  [[nodiscard]] T *button(const QString &key) const {
    return viewer->findChild<T *>(key);
  }
};

TEST_F(RecapStoryViewerTest, CardsMoveOnEverySevenSecondsAndStayOnTheClosingCard) {
  RecapStoryViewer &v = open(threeCardDayStory());
  ASSERT_EQ(v.cards().size(), 3);
  EXPECT_EQ(announced(), u"Card 1 of 3"_s);
  clock.step(6900);
  EXPECT_EQ(v.index(), 0);
  EXPECT_NEAR(v.markValues()[0], 6900.0 / 7000, 0.01);
  // The card changes on the frame that reaches 7012 ms, leaving about 88 ms for the second card.
  // That is still inside the 160 ms fade and fills its mark to only about 0.013.
  clock.step(200);
  EXPECT_EQ(announced(), u"Card 2 of 3"_s);
  EXPECT_TRUE(v.crossFading()) << "the card before fades out";
  EXPECT_EQ(v.markValues()[0], 1);
  EXPECT_LT(v.markValues()[1], 0.02) << "the new card starts from 0";
  EXPECT_EQ(v.markValues()[2], 0);
  clock.step(160);
  EXPECT_FALSE(v.crossFading()) << "over in 160 ms";
  clock.step(7000);
  EXPECT_EQ(v.index(), 2);
  // Two further full durations: the first fills the last mark, the second shows that the story
  // neither wraps round nor closes.
  clock.step(7000);
  clock.step(7000);
  EXPECT_EQ(v.index(), 2);
  EXPECT_EQ(v.markValues(), (QList<double>{1, 1, 1}));
  EXPECT_FALSE(clock.running()) << "nothing left to run";

  QAccessibleInterface *card = QAccessible::queryAccessibleInterface(v.cardArea());
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->actionInterface(), nullptr);
  EXPECT_EQ(card->actionInterface()->actionNames(), (QStringList{u"Next card"_s, u"Previous card"_s}));
  card->actionInterface()->doAction(u"Previous card"_s);
  EXPECT_EQ(announced(), u"Card 2 of 3"_s);
  EXPECT_EQ(v.accessibleName(), u"Recap story"_s);
}

// Without motion a day story of three cards stays on its first, its mark full, and the right
// arrow moves on at once.
void expectStillButSteppable(RecapStoryViewer &v, SteppedClock &clock) {
  // More than four card durations, so any movement by itself would show in the index.
  clock.step(30000);
  EXPECT_EQ(v.index(), 0);
  EXPECT_EQ(v.markValues(), (QList<double>{1, 0, 0})) << "the shown card's mark is full";
  sendKey(&v, Qt::Key_Right);
  EXPECT_EQ(v.index(), 1);
  EXPECT_FALSE(v.crossFading()) << "a change is immediate";
}

TEST_F(RecapStoryViewerTest, WithoutMotionNothingMovesByItselfButKeysAndTapsDo) {
  setAnimationsDisabled(true);
  RecapStoryViewer &v = open(threeCardDayStory());
  expectStillButSteppable(v, clock);
  // The card area is 393 px wide, so its left third ends at 131: a tap at 132 goes forward and one
  // at 130 goes back.
  QTest::mouseClick(v.cardArea(), Qt::LeftButton, {}, QPoint(132, 400));
  EXPECT_EQ(v.index(), 2);
  QTest::mouseClick(v.cardArea(), Qt::LeftButton, {}, QPoint(130, 400));
  EXPECT_EQ(v.index(), 1);
}

// A screen reader steering the desktop stops the cards moving by themselves, as animations off
// do; when it stops, the shown card runs again.
TEST_F(RecapStoryViewerTest, AccessibleNavigationHoldsTheCardsUntilItEnds) {
  // Set before the viewer is built, to cover the state at opening; the later change to false
  // covers a switch while the story is shown.
  AccessibleNavigation::instance().setOverride(true);
  RecapStoryViewer &v = open(threeCardDayStory());
  EXPECT_FALSE(v.motionAllowed());
  expectStillButSteppable(v, clock);

  AccessibleNavigation::instance().setOverride(false);
  EXPECT_TRUE(clock.running()) << "the change is followed at once";
  // Slightly more than one duration, enough for a single move from index 1 to the last card.
  clock.step(7100);
  EXPECT_EQ(v.index(), 2);
}

// The period's title over the card is a heading to assistive technology.
TEST_F(RecapStoryViewerTest, TheHeaderTitleIsAHeading) {
  RecapStoryViewer &v = open(threeCardDayStory());
  auto *header = v.findChild<QWidget *>(u"recap-story-header"_s);
  ASSERT_NE(header, nullptr);
  QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(header);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->role(), QAccessible::Heading);
  EXPECT_EQ(heading->text(QAccessible::Name), threeCardDayStory().recap.period.title());
}

// The dim behind the story comes and goes with it over 180 ms; with animations off, at once.
// It covers the whole window, and a press on it closes the story.
TEST_F(RecapStoryViewerTest, TheDimFadesWithTheStory) {
  for (const bool still : {false, true}) {
    SCOPED_TRACE(still ? "animations off" : "animations on");
    setAnimationsDisabled(still);
    QWidget window;
    QPalette white = window.palette();
    // A white window makes the dim measurable: black at 189/255 over white leaves a lightness of
    // about 66, against 255 without it.
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);
    window.resize(1000, 900);
    window.show();
    int closed = 0;
    const QPointer<PopoverRoute> route = showRecapStory(&window, threeCardDayStory(), actions(), [&] { ++closed; });
    ASSERT_TRUE(route);
    auto *stage = window.findChild<RecapStoryStage *>();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(route->barrier()->config().barrierColour->alpha(), 0) << "the barrier itself draws no dim";
    // Long enough to process pending events but far shorter than the 180 ms fade, so the dim can
    // still be caught below its full level.
    spinFor(1);
    EXPECT_EQ(stage->geometry(), window.rect()) << "the dim covers the whole window";
    if (still) {
      EXPECT_EQ(stage->dimAlpha(), 189);
    } else {
      EXPECT_LT(stage->dimAlpha(), 189) << "no pop";
      QElapsedTimer waited;
      waited.start();
      int seenBetween = 0;
      // The limit of three seconds turns a fade that never ends into a failed expectation instead
      // of a hang.
      while (stage->fading() && waited.elapsed() < 3000) {
        if (stage->dimAlpha() > 0 && stage->dimAlpha() < 189) ++seenBetween;
        spinFor(5);
      }
      EXPECT_GT(seenBetween, 0) << "it passes through the levels between";
      EXPECT_EQ(stage->dimAlpha(), 189);
    }
    const QColor corner = window.grab().toImage().pixelColor(5, 5);
    EXPECT_LT(corner.lightness(), 128) << "the white window is dimmed";

    // A graphics view takes its mouse events on the viewport. The point (5, 5) lies in the 24 px
    // margin, so it can't hit the story.
    QTest::mouseClick(stage->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QElapsedTimer waited;
    waited.start();
    int fadingOut = 0;
    // The closed count is tested before the stage is touched, since the stage is a plain pointer
    // and may go away once the story has closed.
    while (closed == 0 && waited.elapsed() < 3000) {
      if (stage->dimAlpha() > 0 && stage->dimAlpha() < 189) ++fadingOut;
      spinFor(5);
    }
    EXPECT_EQ(closed, 1) << "a press on the dim closes the story";
    if (!still) {
      EXPECT_GT(fadingOut, 0) << "the dim fades out before the story goes";
    }
    // processEvents alone does not carry out deleteLater outside a running event loop, so the
    // deferred deletions are delivered by hand before the weak handle is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(route);
  }
}

TEST_F(RecapStoryViewerTest, SpaceTogglesOncePerPressAndHeldArrowsStopAtTheEnds) {
  RecapStoryViewer &v = open(threeCardDayStory());
  clock.step(2000);
  sendKey(&v, Qt::Key_Space);
  EXPECT_TRUE(v.paused());
  for (int i = 0; i < 3; ++i) {
    sendKey(&v, Qt::Key_Space, true);
    EXPECT_TRUE(v.paused()) << "a held Space does not toggle again, repeat " << i;
  }
  sendKey(&v, Qt::Key_Space, false, QEvent::KeyRelease);
  EXPECT_TRUE(v.paused());
  const double stopped = v.timerValue();
  clock.step(5000);
  // Exact equality is meant: while paused not even one frame may add to the value.
  EXPECT_EQ(v.timerValue(), stopped);
  sendKey(&v, Qt::Key_Space);
  EXPECT_FALSE(v.paused());
  clock.step(1000);
  // From about 0.286 after two seconds to about 0.429 after the third; a restart from zero would
  // give about 0.143.
  EXPECT_NEAR(v.timerValue(), stopped + 1000.0 / 7000, 0.01) << "resumed where it stopped";

  // The first press is a real one and the other five are repeats. Unlike Space, the arrows act on
  // repeats, and the index stops at the last card.
  for (int i = 0; i < 6; ++i) sendKey(&v, Qt::Key_Right, i > 0);
  EXPECT_EQ(v.index(), 2);
  for (int i = 0; i < 6; ++i) sendKey(&v, Qt::Key_Left, i > 0);
  EXPECT_EQ(v.index(), 0);
  EXPECT_FALSE(button(u"recap-previous"_s)->isVisible()) << "no card before the first";
  EXPECT_TRUE(button(u"recap-next"_s)->isVisible());

  // A focused button takes Space and Enter; the story does not pause.
  QAbstractButton *nextButton = button(u"recap-next"_s);
  nextButton->setFocus();
  ASSERT_TRUE(nextButton->hasFocus());
  QTest::keyClick(nextButton, Qt::Key_Space);
  EXPECT_EQ(v.index(), 1);
  EXPECT_FALSE(v.paused());
  QTest::keyClick(nextButton, Qt::Key_Return);
  EXPECT_EQ(v.index(), 2);
  EXPECT_FALSE(v.paused());
  // The key goes to the close button rather than the viewer, so this covers keys that arrive while
  // a child has the focus.
  sendKey(button(u"recap-story-close"_s), Qt::Key_Left);
  EXPECT_EQ(v.index(), 1) << "the arrows still act from a button";
  sendKey(&v, Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
}

TEST_F(RecapStoryViewerTest, TapsByThirdsLongPressAndPlayingTheQuotePause) {
  RecapStory day = recapStoryOf(RecapKind::day);
  RecapStoryViewer &v = open(day);
  // The tap positions below depend on this width, so a changed layout fails here first.
  ASSERT_EQ(v.cardArea()->width(), 393);
  QTest::mouseClick(v.cardArea(), Qt::LeftButton, {}, QPoint(132, 400));
  EXPECT_EQ(v.index(), 1);
  QTest::mouseClick(v.cardArea(), Qt::LeftButton, {}, QPoint(130, 400));
  EXPECT_EQ(v.index(), 0);

  clock.step(1000);
  // At x = 300 a short tap would move forward, so an unchanged index after the release proves that
  // the long press swallowed it.
  QTest::mousePress(v.cardArea(), Qt::LeftButton, {}, QPoint(300, 400));
  // The hold delay is a platform setting counted in real time, hence spinning rather than
  // stepping, with 150 ms to spare.
  spinFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 150);
  EXPECT_TRUE(v.held());
  const double stopped = v.timerValue();
  clock.step(3000);
  EXPECT_EQ(v.timerValue(), stopped);
  QTest::mouseRelease(v.cardArea(), Qt::LeftButton, {}, QPoint(300, 400));
  EXPECT_FALSE(v.held());
  EXPECT_EQ(v.index(), 0) << "the end of a long press is no tap";
  clock.step(1000);
  EXPECT_GT(v.timerValue(), stopped);

  // The position is looked up because the cards of a story depend on its content.
  v.goTo(int(v.cards().indexOf(RecapCard::voice)));
  auto *play = button(u"recap-play-quote"_s);
  ASSERT_NE(play, nullptr);
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_TRUE(v.paused());
  EXPECT_EQ(calls, QStringList{u"play Garden walk"_s});
  // Longer than one card's duration, so an unpaused story would have moved on.
  clock.step(10000);
  EXPECT_EQ(v.cards()[v.index()], RecapCard::voice) << "paused until Space";

  v.goTo(int(v.cards().indexOf(RecapCard::highlights)));
  // The first log entry is the quote played above, so the comparison skips it.
  QTest::mouseClick(button(u"recap-highlight-n2"_s), Qt::LeftButton);
  EXPECT_EQ(calls.mid(1), (QStringList{u"close"_s, u"open n2"_s})) << "closed before the note opens";
}

TEST_F(RecapStoryViewerTest, ShareAsImageTwiceHandsOverOnePicture) {
  RecapStoryViewer &v = open(recapStoryOf(RecapKind::month));
  v.goTo(int(v.cards().size()) - 1);
  // Gets past the 160 ms cross-fade, so the closing card stands alone before it is pictured.
  clock.step(200);
  QAbstractButton *share = button(u"recap-share-image"_s);
  ASSERT_NE(share, nullptr);
  QTest::mouseClick(share, Qt::LeftButton);
  // Comes while the first save is still waiting, so the viewer has to ignore it for the single
  // picture expected below.
  QTest::mouseClick(share, Qt::LeftButton);
  EXPECT_TRUE(v.busy());
  EXPECT_FALSE(clock.running());
  spinFor(150);
  ASSERT_EQ(images.size(), 1);
  EXPECT_EQ(images[0].second, u"Recap · January.png"_s);
  const QImage picture = QImage::fromData(images[0].first, "PNG");
  // Twice the card area's width of 393, because saved pictures use a pixel ratio of at least 2;
  // the height of 1480 follows the same rule for 740.
  EXPECT_GE(picture.width(), 786);
  EXPECT_GE(picture.height(), 1480);
  EXPECT_FALSE(v.busy());
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  v.grab().save(dir + u"/recap_story_closing_dark.png"_s);
}

TEST_F(RecapStoryViewerTest, AFailingSaveClearsBusyAndTheStoryRunsOn) {
  RecapStoryActions failing = actions();
  failing.saveImage = [](QByteArray, QString) -> QCoro::Task<void> {
    // Waiting first makes the exception arrive through the awaited task, after the viewer has
    // become busy, and not from the call itself.
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    throw std::runtime_error("disk full");
  };
  RecapStoryViewer &v = open(threeCardDayStory(), failing);
  v.goTo(2);
  QTest::mouseClick(button(u"recap-share-image"_s), Qt::LeftButton);
  EXPECT_TRUE(v.busy());
  spinFor(100);
  EXPECT_FALSE(v.busy());
  // The last card's mark is not yet full here; once full, the clock would rightly be stopped even
  // without a save.
  EXPECT_TRUE(clock.running()) << "the story runs on";
}

TEST_F(RecapStoryViewerTest, EndActions) {
  RecapStoryViewer &v = open(recapStoryOf(RecapKind::month));
  v.goTo(int(v.cards().size()) - 1);
  ASSERT_NE(button(u"recap-save-note"_s), nullptr);
  EXPECT_EQ(button(u"recap-remake"_s), nullptr);
  QTest::mouseClick(button(u"recap-save-note"_s), Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{u"note Recap · January"_s});
  EXPECT_EQ(closes, 0) << "the viewer stays open";

  RecapStory gone = recapStoryOf(RecapKind::month);
  gone.takenOut = true;
  // This destroys the first viewer, so v is not used from here on.
  RecapStoryViewer &taken = open(gone);
  taken.goTo(int(taken.cards().size()) - 1);
  EXPECT_EQ(button(u"recap-save-note"_s), nullptr);
  ASSERT_NE(button(u"recap-share-image"_s), nullptr);
  ASSERT_NE(button(u"recap-remake"_s), nullptr);
  EXPECT_EQ(button(u"recap-remake"_s)->width(), button(u"recap-share-image"_s)->width());
  // The log still holds the note saved from the first viewer.
  calls.clear();
  QTest::mouseClick(button(u"recap-remake"_s), Qt::LeftButton);
  // The story closes before the remake is asked for, the same order as when a note is opened.
  EXPECT_EQ(calls, (QStringList{u"close"_s, u"remake"_s}));
}

TEST_F(RecapStoryViewerTest, ATrimmedStoryWritesItsAnswerBackOnceAfterTheFirstFrame) {
  RecapStory trimmed = recapStoryOf(RecapKind::month);
  trimmed.trimmed = true;
  trimmed.chat.id = u"chat-1"_s;
  RecapStoryActions a = actions();
  RecapStoryViewerOptions options;
  options.clock = &clock;
  // Built without open(), which would show it at once and leave no moment before the first frame
  // to check.
  viewer = std::make_unique<RecapStoryViewer>(trimmed, a, options);
  spinFor(20);
  EXPECT_TRUE(stored.isEmpty()) << "nothing before the first frame";
  viewer->show();
  spinFor(50);
  // Asks for a second paint, which must not store the chat again.
  viewer->update();
  spinFor(50);
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].latestAnswerText().value_or(QString()), trimmed.answer.toText());

  stored.clear();
  open(recapStoryOf(RecapKind::month));
  spinFor(50);
  EXPECT_TRUE(stored.isEmpty()) << "an untrimmed story writes nothing";
}

TEST_F(RecapStoryViewerTest, TheStageScalesTheStoryDownToFitButNeverUp) {
  RecapStoryViewerOptions options;
  options.clock = &clock;
  // The scene owns the viewer through its proxy, so nothing here deletes it. The clock belongs to
  // the fixture and outlives the stage.
  RecapStoryStage stage(new RecapStoryViewer(threeCardDayStory(), actions(), options));
  const QSize natural = stage.viewer()->size();
  EXPECT_EQ(stage.sizeHint(), natural + QSize(48, 48)) << "24 px around it";
  stage.resize(2000, 2000);
  stage.show();
  spinFor(20);
  EXPECT_EQ(stage.scale(), 1.0);
  // After the 48 px of margins the width still fits at full size but only half the height does, so
  // the smaller ratio decides. The tolerance allows for an odd height being halved.
  stage.resize(natural.width() + 48, natural.height() / 2 + 48);
  spinFor(20);
  EXPECT_NEAR(stage.scale(), 0.5, 0.01);
}

}  // namespace
}  // namespace tuvo
