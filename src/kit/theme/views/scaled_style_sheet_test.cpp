/*
 * Checks the rewriting of sheets on plain strings first, then on a live label. The table compares
 * whole sheets, so it also catches changes to colours, spacing or selectors that should pass
 * through untouched. The label test goes through the application-wide scale and so depends on the
 * notifier reaching existing widgets.
 */
#include "kit/theme/views/scaled_style_sheet.h"

#include "kit/theme/interface_scale.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(ScaledStyleSheet, LengthsFollowTheScaleAndLineWidthsStay) {
  struct Case {
    const char *name;
    QString sheet;
    InterfaceScale scale;
    QString expected;
  };
  // At 1.25 the radius 9 gives 11.25 and is written 11, padding 1 gives 1.25 and stays 1, padding
  // 7 gives 8.75 and becomes 9.
  const QString pill = QStringLiteral("QLabel { background: #ff112233; border-radius: 9px; padding: 1px 7px; }");
  const QString box = QStringLiteral("#box { border: 1px solid #ccc; border-top: 2px solid red; border-radius: 12px; }");
  // At zoom 1.25 and text 1.2 the font goes from 18 to 18 x 1.25 x 1.2 = 27, the padding from 16
  // to 16 x 1.25 = 20.
  const QString title = QStringLiteral("color:white;font-size:18px;padding:0 16px");
  const std::vector<Case> cases{
      {"pill at 100 %", pill, {1.0, 1.0}, pill},
      {"pill at 125 %", pill, {1.25, 1.0},
       QStringLiteral("QLabel { background: #ff112233; border-radius: 11px; padding: 1px 9px; }")},
      {"pill at 200 %", pill, {2.0, 1.0},
       QStringLiteral("QLabel { background: #ff112233; border-radius: 18px; padding: 2px 14px; }")},
      {"hairlines stay at 200 %", box, {2.0, 1.0},
       QStringLiteral("#box { border: 1px solid #ccc; border-top: 2px solid red; border-radius: 24px; }")},
      {"hairlines stay at 125 %", box, {1.25, 1.0},
       QStringLiteral("#box { border: 1px solid #ccc; border-top: 2px solid red; border-radius: 15px; }")},
      // Text follows the text size on top of the zoom; lengths the zoom only.
      {"text size at 125 % and large text", title, {1.25, 1.2},
       QStringLiteral("color:white;font-size:27px;padding:0 20px")},
      {"a bare declaration list", QStringLiteral("text-align: left; padding: 4px 8px"), {1.25, 1.0},
       QStringLiteral("text-align: left; padding: 5px 10px")},
      {"pseudo-states and fractions", QStringLiteral("QPushButton:disabled{min-height:0px;padding:2.5px}"),
       {2.0, 1.0}, QStringLiteral("QPushButton:disabled{min-height:0px;padding:5px}")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scaledStyleSheet(c.sheet, c.scale), c.expected);
  }
}

// A view given its sheet once is written again at each later zoom, and comes back.
TEST(ScaledStyleSheet, AViewMadeOnceFollowsLaterZooms) {
  // The scale is shared by the whole process, so the test sets its own start.
  setInterfaceScale({1.0, 1.0});
  QLabel pill(QStringLiteral("12"));
  setScaledStyleSheet(pill, QStringLiteral("QLabel { border: 1px solid red; padding: 1px 7px; }"));
  pill.show();
  const int widthAt100 = pill.sizeHint().width();
  setInterfaceScale({2.0, 1.0});
  EXPECT_EQ(pill.styleSheet(), QStringLiteral("QLabel { border: 1px solid red; padding: 2px 14px; }"));
  // The side padding grows from 7 to 14 on both sides, 14 px in all; border and text keep their
  // width.
  EXPECT_EQ(pill.sizeHint().width(), widthAt100 + 14);
  // Going back gives 1px and 7px exactly because the kept 100 % sheet is scaled, not the 200 %
  // one.
  setInterfaceScale({1.0, 1.0});
  EXPECT_EQ(pill.styleSheet(), QStringLiteral("QLabel { border: 1px solid red; padding: 1px 7px; }"));
  EXPECT_EQ(pill.sizeHint().width(), widthAt100);
}

}  // namespace
}  // namespace tuvo
