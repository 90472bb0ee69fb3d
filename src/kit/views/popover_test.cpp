/*
 * Opens popovers, menus and modals in a real 800 by 600 window and judges them by three things:
 * what their callbacks deliver, where the panel lands, and the depth of the window's overlay
 * layer. An outside press is a click on the route's barrier, and keys are sent to a widget inside
 * the layer under test. The callbacks write to locals that start with a marker value or a count,
 * so a close that delivers nothing can be told from a callback that did not run. The last test
 * measures the cards directly, without a popover.
 */
#include "kit/views/popover.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "testing/test_environment.h"
#include "kit/views/menu_view.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover_card.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

class PopoverTest : public ::testing::Test {
protected:
  // Animations go off before anything opens, so a check can follow the press or call it tests with
  // no wait.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    setAnimationsDisabled(true);
    window.resize(800, 600);
    window.show();
  }

  // A menu that stood at (100, 100)-(244, 200), opened at its top-left corner.
  MenuGeometry menuAt() const {
    // The rectangle is in global coordinates, while panel()->pos() is relative to its parent.
    // Mapping from the window makes (100, 100) come back as (100, 100) wherever the window stands
    // on the screen.
    return {QRectF(window.mapToGlobal(QPointF(100, 100)), QSizeF(144, 100)), {-1, -1}, std::nullopt};
  }

  // A plain QWidget has no size hint, so the fixed size is what placement has to go by. Strong
  // focus lets the panel take the keyboard by click or by Tab.
  static QWidget *fixedPanel(QSize size) {
    auto *panel = new QWidget;
    panel->setFixedSize(size);
    panel->setFocusPolicy(Qt::StrongFocus);
    return panel;
  }

  OverlayLayer *layer() { return OverlayLayer::of(&window); }

  // Outlives the locals of a test body, which the callbacks capture by reference. The tests close
  // what they open before they return, so no callback writes to a variable that is gone.
  QWidget window;
};

TEST_F(PopoverTest, OpensWhereTheMenuStoodAndOutsideTapClosesWithNothing) {
  // Starts filled: after an outside press it must have been overwritten with none, which an empty
  // start could not show.
  std::optional<FolderChoice> choice{FolderChoice{"unset"}};
  int closed = 0;
  FolderPickerCallbacks callbacks;
  PopoverRoute *route = showFoldersPopover(
      &window, menuAt(),
      [&](const FolderPickerCallbacks &c) {
        // Kept beyond the builder so that the test can pick a folder later, as the panel's content
        // would.
        callbacks = c;
        return fixedPanel({200, 150});
      },
      [&](std::optional<FolderChoice> c) {
        choice = c;
        ++closed;
      });
  ASSERT_TRUE(route);
  EXPECT_EQ(route->panel()->pos(), QPoint(100, 100)) << "anchored at the menu's corner, no transition";
  EXPECT_EQ(route->barrier()->accessibleName(), "Close folders");
  EXPECT_EQ(layer()->depth(), 1);

  // The panel covers (100, 100) to (300, 250), so (700, 500) is well outside it.
  QTest::mouseClick(route->barrier(), Qt::LeftButton, {}, QPoint(700, 500));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(choice);
  EXPECT_EQ(layer()->depth(), 0);

  // The builder runs again and replaces the kept callbacks, so the pick below goes to this second
  // popover and not to the closed one.
  showFoldersPopover(
      &window, menuAt(),
      [&](const FolderPickerCallbacks &c) {
        callbacks = c;
        return fixedPanel({200, 150});
      },
      [&](std::optional<FolderChoice> c) {
        choice = c;
        ++closed;
      });
  // One call both delivers the folder and ends the popover: closed goes from 1 to 2 without a
  // separate close.
  callbacks.onPick("f-2");
  EXPECT_EQ(closed, 2);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->folderId, "f-2");
}

TEST_F(PopoverTest, FolderNameStaysOpenOnOutsideTapAndRefusal) {
  QStringList submitted;
  int closed = 0;
  // The submit function answers with a refusal text, or with none to accept the name. Starting the
  // field at "Taken" makes the first Return a refusal without any typing.
  PopoverRoute *route = showFolderNamePopover(
      &window, menuAt(),
      [&](const QString &name) -> std::optional<QString> {
        // Recorded before the name is judged, so refused names are counted too.
        submitted.append(name);
        if (name == "Taken") return QStringLiteral("A folder with this name already exists.");
        return std::nullopt;
      },
      QStringLiteral("Taken"), [&] { ++closed; });
  ASSERT_TRUE(route);
  EXPECT_EQ(route->panel()->objectName(), "folder-name-popover");
  // The width is the popover's own, not the 144 of the menu it replaces.
  EXPECT_EQ(route->panel()->width(), 248);
  QTest::mouseClick(route->barrier(), Qt::LeftButton, {}, QPoint(700, 500));
  EXPECT_EQ(closed, 0) << "an outside tap leaves it open";

  auto *edit = route->panel()->findChild<QLineEdit *>("folder-name-input");
  ASSERT_TRUE(edit);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(submitted, QStringList{"Taken"});
  EXPECT_EQ(closed, 0);
  auto *refusal = route->panel()->findChild<QLabel *>("folder-name-refusal");
  ASSERT_TRUE(refusal);
  // isHidden() looks at the label's own state, so the check does not depend on whether its
  // ancestors are on screen.
  EXPECT_FALSE(refusal->isHidden());

  // This name gets no refusal text, so the same key now closes the popover and closed goes from 0
  // to 1.
  edit->setText("Recipes");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(layer()->depth(), 0);

  // Escape cancels even though outside taps do not.
  PopoverRoute *second = showFolderNamePopover(
      &window, menuAt(), [](const QString &) { return std::nullopt; }, {}, [&] { ++closed; });
  ASSERT_TRUE(second);
  auto *secondEdit = second->panel()->findChild<QLineEdit *>("folder-name-input");
  ASSERT_TRUE(secondEdit);
  // Sent to the field, where the keyboard is while a name is typed, so Escape has to work from
  // there and not just from the panel.
  QTest::keyClick(secondEdit, Qt::Key_Escape);
  EXPECT_EQ(closed, 2);
}

TEST_F(PopoverTest, TagsPopoverNeedsAScope) {
  int closed = 0;
  // With no scope there is no route, yet the closed callback still runs once. A caller can
  // therefore wait for that callback without checking the result first.
  EXPECT_FALSE(showTagsPopover(&window, menuAt(), {"n1"}, [&] { ++closed; }));
  EXPECT_EQ(closed, 1) << "returns at once outside a TagsScope";
  EXPECT_EQ(layer()->depth(), 0);

  QStringList pickedFor;
  std::function<void()> done;
  // Attached to the window, which owns it, and then found from a widget nested in that window. The
  // builder gets the ids unchanged and a function that ends the popover.
  new TagsScope(
      [&](const QStringList &ids, std::function<void()> d) {
        pickedFor = ids;
        done = std::move(d);
        return fixedPanel({220, 120});
      },
      &window);
  auto *inner = new QWidget(&window);
  PopoverRoute *route = showTagsPopover(inner, menuAt(), {"n1", "n2"}, [&] { ++closed; });
  ASSERT_TRUE(route);
  EXPECT_EQ(pickedFor, (QStringList{"n1", "n2"}));
  EXPECT_EQ(route->barrier()->accessibleName(), "Close tags");
  // The content ends the popover through the function it was given; closed goes from 1, left by
  // the refused call above, to 2.
  done();
  EXPECT_EQ(closed, 2);
}

TEST_F(PopoverTest, EscapeClosesOnlyTheTopLayer) {
  std::optional<QString> menuResult = QStringLiteral("unset");
  ContextMenuConfig menu;
  menu.globalPosition = window.mapToGlobal(QPoint(50, 50));
  menu.entries = groupMenuEntries({{{"a", "A", iconPencil(), {}, false, true, {}}}}, std::nullopt, {});
  menu.onResult = [&](std::optional<QString> id) { menuResult = id; };
  // Opened before the popover and so beneath it; the order decides which of the two the first
  // Escape may close.
  MenuView *menuView = showContextMenu(&window, menu);
  ASSERT_TRUE(menuView);
  int popoverClosed = 0;
  PopoverRoute *route = showPopover(
      &window, {QStringLiteral("Close"), [](PopoverRoute &) { return fixedPanel({100, 100}); },
                [&](const std::optional<QVariant> &) { ++popoverClosed; }});
  ASSERT_TRUE(route);
  EXPECT_EQ(layer()->depth(), 2);
  QTest::keyClick(route->panel(), Qt::Key_Escape);
  EXPECT_EQ(popoverClosed, 1);
  EXPECT_EQ(menuResult, "unset") << "the menu below stays open";
  EXPECT_EQ(layer()->depth(), 1);
  // With the popover gone the menu is on top, and Escape now reports none in place of "unset".
  QTest::keyClick(menuView, Qt::Key_Escape);
  EXPECT_FALSE(menuResult);
  EXPECT_EQ(layer()->depth(), 0);
}

TEST_F(PopoverTest, ModalDimsCentresAndHonoursBarrierDismissible) {
  int closed = 0;
  std::optional<QVariant> result;
  // A QPointer turns null if the route is deleted, so the variable can be used again for the next
  // modal without keeping a stale address.
  QPointer<PopoverRoute> route =
      showAppModal(&window, {[](PopoverRoute &) { return fixedPanel({300, 200}); },
                             [&](std::optional<QVariant> r) {
                               result = r;
                               ++closed;
                             },
                             true, std::nullopt, QStringLiteral("command-palette")});
  ASSERT_TRUE(route);
  // Centred in the window: (800 - 300) / 2 = 250 and (600 - 200) / 2 = 200.
  EXPECT_EQ(route->panel()->geometry(), QRect(250, 200, 300, 200));
  EXPECT_EQ(route->barrier()->objectName(), "command-palette");
  EXPECT_TRUE(route->barrier()->config().barrierColour.has_value());
  QTest::mouseClick(route->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(closed, 1);

  route = showAppModal(&window, {[](PopoverRoute &) { return fixedPanel({300, 200}); },
                                 [&](std::optional<QVariant> r) {
                                   result = r;
                                   ++closed;
                                 },
                                 false});
  ASSERT_TRUE(route);
  // The same press that closed the first modal leaves this one open, so closed stays at 1.
  QTest::mouseClick(route->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(closed, 1);
  // Closing from code still works when the barrier does not dismiss, and it carries its value to
  // the callback.
  route->close(QVariant(42));
  EXPECT_EQ(closed, 2);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->toInt(), 42);

  // A dialog at work holds its barrier; done, a press beside it closes it again.
  route = showAppModal(&window, {[](PopoverRoute &) { return fixedPanel({300, 200}); },
                                 [&](std::optional<QVariant>) { ++closed; }});
  ASSERT_TRUE(route);
  // Changed while the modal is open, so the barrier has to go by the present setting at each
  // press, not the one it was opened with.
  route->setBarrierDismissible(false);
  QTest::mouseClick(route->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(closed, 2);
  route->setBarrierDismissible(true);
  QTest::mouseClick(route->barrier(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(closed, 3);
}

// A panel placed at an anchor near the window's corner whose content then grows, and the window
// then shrinks: it is placed again, whole and inside the window, each time.
TEST_F(PopoverTest, APanelThatGrowsAfterItWasPlacedIsPlacedAgainInsideTheWindow) {
  // Both ways of placing a panel run through the same body with the same anchor, (560, 400), and
  // must give the same results.
  const std::pair<const char *, std::function<void(QWidget *)>> placements[] = {
      {"where a menu stood",
       [this](QWidget *panel) {
         placeAtMenuGeometry(panel, {QRectF(window.mapToGlobal(QPointF(560, 400)), QSizeF(1, 1)), {-1, -1}, {}});
       }},
      {"at a point", [this](QWidget *panel) { placeAtPoint(panel, window.mapToGlobal(QPoint(560, 400))); }},
  };
  for (const auto &[name, place] : placements) {
    SCOPED_TRACE(name);
    // The pass before has left the window at 500 by 400, so each pass restores the size its
    // numbers rest on.
    window.resize(800, 600);
    QWidget *content = nullptr;
    QPointer<PopoverRoute> route = showPopover(&window, {QStringLiteral("Close"), [&](PopoverRoute &) {
                                                           auto *panel = new QWidget;
                                                           auto *column = new QVBoxLayout(panel);
                                                           column->setContentsMargins(0, 0, 0, 0);
                                                           // Content that must show whole.
                                                           column->setSizeConstraint(QLayout::SetMinimumSize);
                                                           // Kept outside the builder so that the test can
                                                           // resize it once the panel is placed.
                                                           content = fixedPanel({200, 100});
                                                           column->addWidget(content);
                                                           return panel;
                                                         }});
    ASSERT_TRUE(route && content);
    QWidget *panel = route->panel();
    place(panel);
    // It fits as it stands: 560 + 200 = 760 and 400 + 100 = 500, both inside the 792 by 592
    // checked below, so the anchor is kept.
    EXPECT_EQ(panel->geometry(), QRect(560, 400, 200, 100));
    // Content that grows wider than the room right of the anchor.
    content->setFixedSize(300, 150);
    // The layout passes the new size on through posted events, so the event loop has to run before
    // the panel is measured.
    QTest::qWait(20);
    EXPECT_EQ(panel->size(), QSize(300, 150)) << "it holds what it grew by";
    // At the old place the right edge would be 560 + 300 = 860, so the panel must move left to x =
    // 492 or less. The 8 px margin is checked at the right and bottom edges only.
    EXPECT_TRUE(QRect(0, 0, 800 - 8, 600 - 8).contains(panel->geometry()))
        << panel->x() << ',' << panel->y() << ' ' << panel->width() << 'x' << panel->height();
    // The 300 by 150 panel still fits in 492 by 392, so it must move and not shrink: x at most
    // 192, y at most 242.
    window.resize(500, 400);
    QTest::qWait(20);
    EXPECT_TRUE(QRect(0, 0, 500 - 8, 400 - 8).contains(panel->geometry()))
        << panel->x() << ',' << panel->y() << ' ' << panel->width() << 'x' << panel->height();
    route->close();
  }
}

TEST_F(PopoverTest, CardsClampWidthAndPlaceTheChild) {
  auto *narrow = new QWidget;
  narrow->setFixedSize(50, 20);
  PopoverCard small(narrow, QMargins(4, 4, 4, 4), 144);
  // The width 50 + 4 + 4 = 58 is raised to the minimum of 144; the height is simply 20 + 4 + 4 =
  // 28.
  EXPECT_EQ(small.sizeHint(), QSize(144, 28));
  auto *wide = new QWidget;
  wide->setFixedSize(500, 20);
  PopoverCard big(wide, QMargins(), 144);
  // The child asks for 500, which the default maximum cuts to 320.
  EXPECT_EQ(big.sizeHint().width(), 320);

  auto *child = new QWidget;
  child->setFixedSize(60, 30);
  OutlinedCard flush(child, {});
  flush.resize(flush.sizeHint());
  EXPECT_EQ(child->geometry(), QRect(0, 0, 60, 30)) << "zero padding: the child meets the border";
  // On a screen with a ratio of 2 this is 0.5 logical pixels.
  EXPECT_DOUBLE_EQ(hairlineWidth(&flush), 1.0 / flush.devicePixelRatioF());
}

}  // namespace
}  // namespace tuvo
