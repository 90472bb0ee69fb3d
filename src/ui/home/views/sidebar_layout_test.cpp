/*
 * Checks the width rules as plain functions first, then drives a real SidebarLayout with hand-made
 * mouse and key events and reads back geometry, focus and the callbacks it made. The first fixture
 * uses two bare widgets and plays the host itself: the layout only reports a width or asks to be
 * hidden, and the test answers with new inputs. The last tests run the same handle and overlay
 * inside a whole workspace view, where the view is the host. Slides are animated, so a test that
 * needs the end position calls finishSlide() before it measures.
 */
#include "ui/home/views/sidebar_layout.h"

#include "core/observable.h"
#include "ui/home/sidebar_layout_rules.h"
#include "kit/views/popover_card.h"
#include "ui/home/views/testdata/workspace_view_fixture.h"

#include "sync/engine/sync_engine.h"
#include "ui/sidebar/views/account_button.h"
#include "ui/sidebar/views/navigation_rail.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// A docked sidebar leaves 320 px to the page, so an area of 600 gives 280. An overlay leaves 48
// px, so an area of 500 gives 452 before the cap. Both results are held between 150 and 420, and
// the shown width is then the stored one held between 150 and that limit.
TEST(SidebarLayoutRules, WidthsFollowTheAreaAndTheMode) {
  struct Case {
    double area;
    bool overlay;
    double stored;
    double upper;
    double shown;
  };
  // The NaN row is a width that cannot be used: it falls back to 344, while a real but small width
  // such as 100 is raised to 150. An area of 0 still gives 150, so the limit never drops below the
  // minimum.
  const Case cases[] = {
      {600, false, 344, 280, 280},  // the stored 344 does not fit beside the page
      {400, false, 344, 150, 150},  // 80 is raised to the minimum
      {500, true, 344, 420, 344},   // 452 is lowered to the maximum
      {1100, false, 344, 420, 344},
      {1100, false, 100, 420, 150},
      {1100, false, qQNaN(), 420, 344},
      {0, false, 344, 150, 150},
  };
  for (const Case &c : cases) {
    const double upper = sidebar_layout::upperLimit(c.area, c.overlay);
    EXPECT_EQ(upper, c.upper) << c.area;
    EXPECT_EQ(sidebar_layout::sidebarWidth(c.stored, std::nullopt, upper), c.shown) << c.area;
  }
  EXPECT_EQ(sidebar_layout::sidebarWidth(344, 200.0, 420), 200) << "a drag's width wins";
  // The arguments are the current width, the pointer's travel and the upper limit: 200 - 500 is
  // raised to 150, and 200 + 500 is cut to 280.
  EXPECT_EQ(sidebar_layout::dragStep(200, -500, 280), 150);
  EXPECT_EQ(sidebar_layout::dragStep(200, 500, 280), 280);
  // The height has a floor of 240 and otherwise follows the area.
  EXPECT_EQ(sidebar_layout::sidebarHeight(100), 240);
  EXPECT_EQ(sidebar_layout::sidebarHeight(700), 700);
}

// A layout of two plain panels, recording what it asks of its host.
class SidebarLayoutTest : public ::testing::Test {
protected:
  QWidget window;
  QWidget *sidebar = new QWidget;
  QWidget *content = new QWidget;
  SidebarLayout *layout = nullptr;
  // Widths reported through onWidthChanged, in order, so a test can check how often one was stored
  // as well as its value.
  QList<double> stored;
  int hides = 0;

  // The column has no margins, so the layout fills the window and the expected rectangles can be
  // written in window coordinates.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    layout = new SidebarLayout(sidebar, content, &window);
    column->addWidget(layout);
  }
  // The callbacks only record. Nothing is fed back into the layout, so a test that wants the
  // host's answer to a drag or a hide must call setInputs() again.
  SidebarLayoutInputs inputs(double storedWidth, bool overlay, bool shown = true) {
    SidebarLayoutInputs in;
    in.storedWidth = storedWidth;
    in.overlay = overlay;
    in.shown = shown;
    in.onWidthChanged = [this](double w) { stored.append(w); };
    in.onHide = [this] { ++hides; };
    return in;
  }
  // The window has to be active before a child can hold the keyboard focus, which the overlay test
  // checks.
  void show(int w, int h) {
    window.resize(w, h);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The pointer is given in global coordinates because the handle moves with the sidebar during a
  // drag, and the local point is worked out anew for each event. The buttons are those still held
  // after the event, so a release passes NoButton.
  void mouse(QEvent::Type type, double globalX, Qt::MouseButtons buttons) {
    SidebarResizeHandle *handle = layout->handle();
    const QPointF global(globalX, 10);
    const QPointF local = handle->mapFromGlobal(global);
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(handle, &event);
  }
  // 7 is the middle column of the 15 px handle, counted from 0.
  double handleX() { return layout->handle()->mapToGlobal(QPointF(7, 10)).x(); }
};

TEST_F(SidebarLayoutTest, DockedWidthIsCutToTheAreaWithoutTouchingTheStoredOne) {
  layout->setInputs(inputs(344, false));
  show(600, 500);
  EXPECT_EQ(layout->upperLimit(), 280);
  EXPECT_EQ(sidebar->width(), 280);
  EXPECT_EQ(layout->slotWidth(), 280);
  EXPECT_EQ(content->geometry(), QRect(280, 0, 320, 500));
  // The edge is at 280, so the handle covers 8 px of the sidebar and 7 px of the page.
  EXPECT_EQ(layout->handle()->geometry(), QRect(272, 0, 15, 500)) << "centred on the edge";
  EXPECT_TRUE(layout->handle()->isVisible());
  EXPECT_EQ(layout->handle()->objectName(), "sidebar-divider");
  EXPECT_EQ(layout->handle()->toolTip(), "Drag to resize. Click to hide notes.");
  EXPECT_EQ(layout->handle()->accessibleName(), "Resize notes sidebar");
  // An area of 400 leaves 80 beside the page, which is raised to 150.
  window.resize(400, 500);
  EXPECT_EQ(sidebar->width(), 150);
  EXPECT_TRUE(stored.isEmpty()) << "only a drag stores a width";
  // The inputs keep 344, so the sidebar can return to that width when the window grows.
  EXPECT_EQ(layout->inputs().storedWidth, 344);
}

// The drag starts from the width on screen, 280, and not from the stored 344: 40 px to the left
// gives 240, where the stored width would have given 304.
TEST_F(SidebarLayoutTest, DragsClampAndStoreTheWidthReachedOnceAtTheEnd) {
  layout->setInputs(inputs(344, false));
  show(600, 500);
  double x = handleX();
  mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
  mouse(QEvent::MouseMove, x - 40, Qt::LeftButton);
  ASSERT_TRUE(layout->dragWidth());
  EXPECT_EQ(*layout->dragWidth(), 240);
  EXPECT_EQ(sidebar->width(), 240) << "the sidebar follows at once";
  EXPECT_TRUE(layout->handle()->dragging());
  // Far moves in both directions reach the two ends of the range, 150 and 280, and nothing is
  // stored while the button is down.
  mouse(QEvent::MouseMove, x - 1000, Qt::LeftButton);
  EXPECT_EQ(*layout->dragWidth(), 150);
  mouse(QEvent::MouseMove, x + 1000, Qt::LeftButton);
  EXPECT_EQ(*layout->dragWidth(), 280) << "the upper limit, not 420";
  EXPECT_TRUE(stored.isEmpty());
  // The release reports the last width once and clears the drag width, after which the stored
  // width counts again.
  mouse(QEvent::MouseButtonRelease, x + 1000, Qt::NoButton);
  EXPECT_EQ(stored, QList<double>{280});
  EXPECT_FALSE(layout->dragWidth());
  EXPECT_EQ(hides, 0);

  // A drag cancelled by Escape still stores the width reached.
  layout->setInputs(inputs(200, false));
  // The new stored width may start a slide; it is ended here so that handleX() reads the resting
  // place of the edge.
  layout->finishSlide();
  x = handleX();
  mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
  mouse(QEvent::MouseMove, x + 30, Qt::LeftButton);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes to the window and not to the handle, so the cancel must work without the handle
  // having the focus. The width reached is 200 + 30 = 230.
  QApplication::sendEvent(&window, &escape);
  EXPECT_EQ(stored, (QList<double>{280, 230}));
  EXPECT_FALSE(layout->handle()->dragging());
  mouse(QEvent::MouseButtonRelease, x + 30, Qt::NoButton);
  EXPECT_EQ(stored.size(), 2) << "the release after a cancel is no second end";
  EXPECT_EQ(hides, 0);
}

// A press and release with no real movement counts as a click and asks the host to hide. No width
// is reported, since none was chosen.
TEST_F(SidebarLayoutTest, AClickWithoutMovingHidesAndTheSlotSlidesShut) {
  layout->setInputs(inputs(300, false));
  show(1000, 500);
  const double x = handleX();
  mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
  mouse(QEvent::MouseMove, x + 1, Qt::LeftButton);  // within the drag distance
  mouse(QEvent::MouseButtonRelease, x + 1, Qt::NoButton);
  EXPECT_EQ(hides, 1);
  EXPECT_TRUE(stored.isEmpty());

  // The click only called onHide. The sidebar closes when the host passes shown = false, which is
  // done here by hand.
  layout->setInputs(inputs(300, false, false));
  // The target is where the slide will end and is set at once, while slotWidth() gets there only
  // as the slide runs or is finished.
  EXPECT_EQ(layout->slotTargetWidth(), 0);
  EXPECT_TRUE(layout->sliding()) << "the slot closes over 160 ms";
  EXPECT_EQ(sidebar->width(), 300) << "the sidebar slides out at its own width";
  EXPECT_FALSE(layout->handle()->isVisible());
  layout->finishSlide();
  EXPECT_EQ(layout->slotWidth(), 0);
  EXPECT_EQ(content->geometry(), QRect(0, 0, 1000, 500));
  EXPECT_FALSE(sidebar->isVisibleTo(&window)) << "a hidden sidebar is out of the keyboard's reach";
  layout->setInputs(inputs(300, false));
  EXPECT_TRUE(layout->sliding());
  layout->finishSlide();
  EXPECT_EQ(layout->slotWidth(), 300);
}

// The overlay starts hidden with the focus on the page, so the test can see the focus move over
// when it is shown.
TEST_F(SidebarLayoutTest, TheOverlayTakesTheFocusAndEscapeOrTheScrimHidesIt) {
  auto *field = new QPushButton("in the sidebar", sidebar);
  auto *page = new QPushButton("on the page", content);
  layout->setInputs(inputs(344, true, false));
  show(500, 400);
  page->setFocus();
  EXPECT_FALSE(layout->scrim()->isVisible());
  layout->setInputs(inputs(344, true, true));
  // An area of 500 gives 452, cut to 420, so the stored 344 fits unchanged.
  EXPECT_EQ(layout->upperLimit(), 420);
  EXPECT_EQ(sidebar->width(), 344);
  EXPECT_EQ(content->geometry(), QRect(0, 0, 500, 400)) << "the page fills the area behind";
  EXPECT_TRUE(layout->scrim()->isVisible());
  EXPECT_EQ(layout->scrim()->objectName(), "sidebar-overlay-barrier");
  EXPECT_FALSE(layout->handle()->isVisible()) << "no handle over the page";
  // Lets queued work run before the focus is checked.
  QApplication::processEvents();
  EXPECT_TRUE(layout->slot()->hasFocus());

  // Tab stays within the sidebar.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(field->hasFocus());
  // The button is the only stop in the sidebar, so a second Tab comes back to it and does not go
  // on to the page's button.
  QTest::keyClick(field, Qt::Key_Tab);
  EXPECT_TRUE(field->hasFocus());

  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(hides, 1);
  // The point at x = 480 lies right of the 344 px sidebar, over the page. The overlay is still
  // shown after Escape because the test did not answer onHide, so the click can ask a second time.
  QTest::mouseClick(layout->scrim(), Qt::LeftButton, {}, QPoint(480, 200));
  EXPECT_EQ(hides, 2);
}

// The sidebar keeps its minimum height of 240 in a slot of 180, so the lowest 60 px are cut off
// and the content is not squeezed.
TEST_F(SidebarLayoutTest, AShortWindowClipsTheSidebar) {
  layout->setInputs(inputs(300, false));
  show(1000, 180);
  EXPECT_EQ(sidebar->height(), 240);
  EXPECT_EQ(layout->slot()->height(), 180);
}

using SidebarInWindowTest = testing::WorkspaceViewFixture;

// Follows a drag, a click on the edge and the overlay through the workspace view, which passes the
// width on and flips the fixture's listOpen.
TEST_F(SidebarInWindowTest, TheWorkspaceStoresADraggedWidthAndClosesTheOverlay) {
  QList<double> storedWidths;
  // Must be set before start(), which calls it once while it fills in the services.
  moreServices = [&](HomeViewServices &s) {
    // This always answers 344, so the 300 found in the inputs after the drag cannot come from
    // reading it again.
    s.sidebarWidth = [] { return 344.0; };
    s.setSidebarWidth = [&](double w) { storedWidths.append(w); };
  };
  start();
  SidebarLayout *layout = view->sidebarLayout();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(view->sidebar()->width(), 344);
  SidebarResizeHandle *handle = layout->handle();
  // Taken once, before the drag, so the later offsets all count from the first edge. The edge ends
  // at -44, which is why the click further down is sent there.
  const QPointF global = handle->mapToGlobal(QPointF(7, 10));
  const auto send = [&](QEvent::Type type, double dx, Qt::MouseButtons buttons) {
    const QPointF at = global + QPointF(dx, 0);
    QMouseEvent event(type, handle->mapFromGlobal(at), at, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(handle, &event);
  };
  send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
  send(QEvent::MouseMove, -44, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, -44, Qt::NoButton);
  EXPECT_EQ(storedWidths, QList<double>{300});
  EXPECT_EQ(layout->inputs().storedWidth, 300) << "rebuilt with the stored width";

  // A click on the edge hides the list through the workspace.
  send(QEvent::MouseButtonPress, -44, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, -44, Qt::NoButton);
  EXPECT_FALSE(listOpen);

  // At 600 px the workspace shows the list as an overlay, where at 1100 it was docked.
  view->resize(600, 500);
  QApplication::setActiveWindow(view.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  listOpen = true;
  // The flag is changed behind the view's back, so the view must be told to read it again.
  view->rebuild();
  EXPECT_TRUE(layout->inputs().overlay);
  QApplication::processEvents();
  ASSERT_TRUE(layout->slot()->hasFocus());
  QTest::keyClick(layout->slot(), Qt::Key_Escape);
  EXPECT_FALSE(listOpen);
  EXPECT_FALSE(layout->scrim()->isVisible());
}


// Builds the whole frame in the light and then the dark theme, checks the account button and the
// streak in each, and saves pictures of both.
TEST_F(SidebarInWindowTest, TheRailShowsTheAccountAndStreakAndScreenshotsOfTheFrame) {
  int railReads = 0;
  Observable accountChanged;
  // Captured by reference: assigning to it changes what the next read returns, and the notifier
  // below is what makes the rail read.
  std::optional<sync::SyncStatus> status = sync::SyncStatus::offline;
  moreServices = [&](HomeViewServices &s) {
    s.openSettings = [](const QString &) {};
    s.accountUser = [&] {
      ++railReads;
      SessionUser user;
      user.id = "u1";
      user.email = "ada@example.org";
      user.name = "Ada";
      return std::optional<SessionUser>(user);
    };
    s.accountSyncStatus = [&] { return status; };
    s.writingStreak = [] { return WritingStreak{5, true}; };
    s.railNotifiers = {&accountChanged};
  };
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  // The pictures show the end of every fade.
  setAnimationsDisabled(true);
  for (const bool dark : {false, true}) {
    // The view refers to the workspace and so goes first. The posted deletions are then carried
    // out, so no widget of the last round is left when the theme changes.
    view.reset();
    home.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    installToolkitTheme(*qApp, toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    // The round before left this at failed.
    status = sync::SyncStatus::offline;
    start();
    AccountButton *account = view->rail()->accountButton();
    EXPECT_EQ(account->toolTip(), "Ada\nOffline. Will retry");
    ASSERT_NE(account->dot(), nullptr);
    EXPECT_EQ(account->syncLook().dot, AccountDot::muted);
    EXPECT_TRUE(view->rail()->streakCounter()->isVisibleTo(view.get()));
    EXPECT_EQ(view->rail()->streakCounter()->text(), "5 days");
    status = sync::SyncStatus::failed;
    emit accountChanged.changed();
    EXPECT_EQ(account->syncLook().dot, AccountDot::error) << "the rail follows the session";
    // The handle drawn as under the pointer, for the picture.
    SidebarResizeHandle *handle = view->sidebarLayout()->handle();
    // No real pointer is over the handle, so the enter event is made by hand.
    QEnterEvent enter(QPointF(7, 50), QPointF(7, 50), handle->mapToGlobal(QPointF(7, 50)));
    QApplication::sendEvent(handle, &enter);
    view->sidebarLayout()->finishSlide();
    const QImage shot = view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(dir + (dark ? "/sidebar_frame_dark.png" : "/sidebar_frame_light.png"));
    // Enlarged three times, since the button is small.
    account->grab().toImage().scaled(account->size() * 3).save(dir + (dark ? "/account_button_dark.png"
                                                                            : "/account_button_light.png"));
  }
  EXPECT_GT(railReads, 0);
  // Animations and palette are shared by the whole process and are set back for the tests that
  // follow.
  setAnimationsDisabled(false);
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
