// Kit views made at one zoom follow a later one: the flow layout's gap and the cards'
// padding, widths and size.
#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/flow_layout.h"
#include "kit/views/popover_card.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tuvo {
namespace {

class ZoomedKitViewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    setInterfaceScale({1.0, 1.0});
  }
  void TearDown() override { setInterfaceScale({1.0, 1.0}); }

  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  static QWidget *block(QWidget *parent, int width, int height) {
    auto *w = new QWidget(parent);
    w->setFixedSize(width, height);
    return w;
  }
};

// Three 40 × 20 blocks with a 6 px gap; the blocks keep their size, only the gap follows.
TEST_F(ZoomedKitViewsTest, AFlowLayoutsGapFollowsAZoomChange) {
  struct Case {
    const char *name;
    double zoom;
    int secondX;       // the second block, on the first row
    int wrappedHeight;  // two rows at a width that holds two blocks
  };
  const std::vector<Case> cases{
      {"100 %", 1.0, 46, 46},
      {"125 %", 1.25, 48, 48},
      {"200 %", 2.0, 52, 52},
      {"back to 100 %", 1.0, 46, 46},
  };
  QWidget chips;
  auto *flow = new FlowLayout(6, &chips);
  for (int i = 0; i < 3; ++i) flow->addWidget(block(&chips, 40, 20));
  chips.resize(300, 100);
  chips.show();
  settle();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    setInterfaceScale({c.zoom, 1.0});
    settle();
    EXPECT_EQ(flow->itemAt(1)->geometry().x(), c.secondX);
    EXPECT_EQ(flow->heightForWidth(100), c.wrappedHeight);
    EXPECT_EQ(flow->sizeHint().width(), 3 * 40 + 2 * (c.secondX - 40));
  }
}

// A card made at 100 % around a child whose lengths follow the zoom too.
TEST_F(ZoomedKitViewsTest, APopoverCardsPaddingAndWidthsFollowAZoomChange) {
  struct Case {
    const char *name;
    double zoom;
    QSize card;
    QPoint child;
    int minimumWidth;
    int maximumWidth;
  };
  const std::vector<Case> cases{
      {"100 %", 1.0, {150, 64}, {10, 12}, 150, 320},
      // The padding grows with the child; the wider minimum holds the card.
      {"125 %", 1.25, {188, 80}, {13, 15}, 188, 400},
      {"200 %", 2.0, {300, 128}, {20, 24}, 300, 640},
      {"back to 100 %", 1.0, {150, 64}, {10, 12}, 150, 320},
  };
  auto *child = new QWidget;
  setScaledFixedSize(*child, 100, 40);
  PopoverCard card(child, QMargins(10, 12, 10, 12), 150);
  card.show();
  settle();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    setInterfaceScale({c.zoom, 1.0});
    settle();
    EXPECT_EQ(card.sizeHint(), c.card);
    // Nothing lays the card out: it sizes itself.
    EXPECT_EQ(card.size(), c.card);
    EXPECT_EQ(child->pos(), c.child);
    EXPECT_EQ(card.minimumWidth(), c.minimumWidth);
    EXPECT_EQ(card.maximumWidth(), c.maximumWidth);
  }
}

// A card in a layout (a dialog's, a sheet's) asks for its new size and pads its child anew.
TEST_F(ZoomedKitViewsTest, ACardInALayoutAsksForItsNewSize) {
  struct Case {
    const char *name;
    std::function<QWidget *(QWidget *child)> make;
    QSize before;
    QRect childAfter;
  };
  const std::vector<Case> cases{
      {"popover card",
       [](QWidget *child) { return new PopoverCard(child, QMargins(20, 20, 20, 20), 0); },
       {240, 80},
       {25, 25, 250, 50}},
      {"outlined card",
       [](QWidget *child) {
         return new OutlinedCard(child, {QMargins(12, 10, 12, 10), 12, std::nullopt, std::nullopt});
       },
       {224, 60},
       {15, 13, 250, 50}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    setInterfaceScale({1.0, 1.0});
    QWidget panel;
    auto *column = new QVBoxLayout(&panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto *child = new QWidget;
    setScaledFixedSize(*child, 200, 40);
    column->addWidget(c.make(child));
    panel.show();
    settle();
    EXPECT_EQ(panel.size(), c.before);
    setInterfaceScale({1.25, 1.0});
    settle();
    EXPECT_EQ(child->geometry(), c.childAfter);
    const QRect inner = c.childAfter;
    EXPECT_EQ(panel.size(), QSize(inner.right() + 1 + inner.left(), inner.bottom() + 1 + inner.top()));
  }
}

}  // namespace
}  // namespace tuvo
