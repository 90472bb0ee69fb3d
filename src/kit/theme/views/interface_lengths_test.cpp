#include "kit/theme/views/interface_lengths.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_font.h"

#include <QBoxLayout>
#include <QFontInfo>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// A view made once, at 100 %, with every kind of kept length, one length set the plain way and
// a kept font.
struct MadeOnce {
  QWidget view;
  QVBoxLayout *column = new QVBoxLayout(&view);
  QHBoxLayout *inner = new QHBoxLayout;
  QWidget *icon = new QWidget(&view);
  QWidget *bar = new QWidget(&view);
  QLabel *label = new QLabel(QStringLiteral("Groceries"), &view);
  QWidget *plain = new QWidget(&view);

  MadeOnce() {
    setScaledMargins(*column, 4, 8, 12, 16);
    setScaledSpacing(*column, 10);
    column->addLayout(inner);
    setScaledMargins(*inner, 2, 0, 2, 0);
    inner->addWidget(icon);
    addScaledSpacing(*inner, 20);
    inner->addWidget(bar);
    addScaledSpacing(*column, 8);
    column->addWidget(label);
    column->addWidget(plain);
    setScaledFixedSize(*icon, 24, 16);
    setScaledMinimumHeight(*bar, 30);
    setScaledMaximumWidth(*bar, 200);
    setScaledMargins(*label, 6, 0, 6, 0);
    setInterfaceFont(*label, QFont(), 13);
    plain->setFixedHeight(40);
  }

  // Every length and the text size, in one line to compare.
  [[nodiscard]] std::vector<int> lengths() const {
    const QMargins outer = column->contentsMargins();
    const QMargins labelMargins = label->contentsMargins();
    const auto gap = [](QLayout *layout, int index) {
      const QSize size = layout->itemAt(index)->sizeHint();
      return size.width() + size.height();
    };
    return {outer.left(),          outer.top(),       outer.right(),         outer.bottom(),
            column->spacing(),     inner->contentsMargins().left(),          gap(inner, 1),
            gap(column, 1),        icon->width(),     icon->height(),        bar->minimumHeight(),
            bar->maximumWidth(),   labelMargins.left(), plain->height(),     QFontInfo(label->font()).pixelSize()};
  }
};

TEST(InterfaceLengths, AViewMadeOnceFollowsLaterScales) {
  struct Case {
    const char *name;
    InterfaceScale scale;
    std::vector<int> expected;
  };
  // Margins, spacing, inner margin, both gaps, icon, bar, label margin, the plain length, text.
  const std::vector<Case> cases{
      {"zoom 125 %", {1.25, 1.0}, {5, 10, 15, 20, 13, 3, 25, 10, 30, 20, 38, 250, 8, 40, 16}},
      {"zoom 80 %", {0.8, 1.0}, {3, 6, 10, 13, 8, 2, 16, 6, 19, 13, 24, 160, 5, 40, 10}},
      // The text size scales text only.
      {"large text", {1.0, 1.2}, {4, 8, 12, 16, 10, 2, 20, 8, 24, 16, 30, 200, 6, 40, 16}},
      {"back to 100 %", {1.0, 1.0}, {4, 8, 12, 16, 10, 2, 20, 8, 24, 16, 30, 200, 6, 40, 13}},
  };
  setInterfaceScale({1.0, 1.0});
  MadeOnce made;
  made.view.resize(400, 300);
  made.view.show();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    setInterfaceScale(c.scale);
    made.column->activate();
    EXPECT_EQ(made.lengths(), c.expected);
  }
  setInterfaceScale({1.0, 1.0});
}

// Made at a zoom, a view starts at that zoom's lengths and keeps the ones before it.
TEST(InterfaceLengths, AViewMadeAtAZoomStartsThereAndComesBack) {
  setInterfaceScale({1.5, 1.0});
  {
    MadeOnce made;
    EXPECT_EQ(made.icon->width(), 36);
    EXPECT_EQ(made.column->contentsMargins().bottom(), 24);
    setInterfaceScale({1.0, 1.0});
    EXPECT_EQ(made.icon->width(), 24);
    EXPECT_EQ(made.column->contentsMargins().bottom(), 16);
  }
  setInterfaceScale({1.0, 1.0});
}

}  // namespace
}  // namespace tuvo
