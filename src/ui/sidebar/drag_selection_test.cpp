/*
 * Drives a drag recognizer by hand through press, move and release, without widgets or real
 * events. Rows supplies the hit test and records what the two callbacks report, so a test can
 * compare the recognizer's state and the reported ids after each step. The first test follows one
 * accepted drag to its release, and the second goes through gestures that must start nothing or
 * extend nothing.
 */
#include "ui/sidebar/drag_selection.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Rows 20 px high from y 0: "r0", "r1", …; the 4 px at the bottom of each row are a gap.
struct Rows {
  QStringList started;
  QStringList extended;
  // The callbacks capture this, so a Rows has to stay where it was built.
  DragSelectRecognizer recognizer{{[](QPointF p) -> std::optional<QString> {
                                     const int row = int(p.y()) / 20;
                                     // The sign is tested on the real value because int(-0.5) is 0
                                     // and would pass as row 0. For example y 37 gives 37 % 20 =
                                     // 17, a gap, while y 45 gives row 2.
                                     if (p.y() < 0 || int(p.y()) % 20 >= 16) return std::nullopt;
                                     return u"r"_s + QString::number(row);
                                   },
                                   [this](const QString &id) { started << id; },
                                   [this](const QString &id) { extended << id; }}};
};

TEST(DragSelection, AMostlyVerticalMouseDragExtendsByRows) {
  Rows rows;
  ASSERT_TRUE(rows.recognizer.press({10, 5}, DragPointerKind::mouse));
  EXPECT_EQ(rows.recognizer.move({11, 6}), DragSelectRecognizer::State::waiting) << "within the 1 px slop";
  EXPECT_EQ(rows.recognizer.move({10, 7}), DragSelectRecognizer::State::accepted) << "2 px down";
  EXPECT_EQ(rows.started, QStringList{u"r0"_s});
  EXPECT_EQ(rows.recognizer.move({60, 8}), DragSelectRecognizer::State::accepted) << "sideways after acceptance";
  rows.recognizer.move({60, 25});
  rows.recognizer.move({62, 27});   // the same row again
  rows.recognizer.move({62, 37});   // a gap: ignored
  rows.recognizer.move({62, 45});
  // Going back to r1 is reported again: repeats are dropped against the last reported row, not
  // against all rows seen so far.
  rows.recognizer.move({62, 26});   // back
  rows.recognizer.move({62, 24});
  EXPECT_EQ(rows.extended, (QStringList{u"r1"_s, u"r2"_s, u"r1"_s})) << "once per change of row";
  EXPECT_TRUE(rows.recognizer.extended());
  rows.recognizer.release();
  EXPECT_EQ(rows.recognizer.state(), DragSelectRecognizer::State::idle);
}

TEST(DragSelection, WhatIsNotADragSelection) {
  Rows between;
  EXPECT_FALSE(between.recognizer.press({10, 17}, DragPointerKind::mouse)) << "a press between rows";
  between.recognizer.move({10, 60});
  EXPECT_TRUE(between.started.isEmpty());
  EXPECT_TRUE(between.extended.isEmpty());

  Rows touch;
  EXPECT_FALSE(touch.recognizer.press({10, 5}, DragPointerKind::touch)) << "a touch drag scrolls";
  EXPECT_FALSE(touch.recognizer.press({10, 5}, DragPointerKind::pen));
  touch.recognizer.move({10, 60});
  EXPECT_TRUE(touch.started.isEmpty());

  Rows sideways;
  ASSERT_TRUE(sideways.recognizer.press({10, 5}, DragPointerKind::mouse));
  EXPECT_EQ(sideways.recognizer.move({14, 6}), DragSelectRecognizer::State::rejected) << "left to the note drag";
  // y 45 lies in r2, yet nothing is reported: a rejected gesture stays rejected however it goes
  // on.
  sideways.recognizer.move({14, 45});
  EXPECT_TRUE(sideways.started.isEmpty());
  EXPECT_TRUE(sideways.extended.isEmpty());

  Rows still;
  ASSERT_TRUE(still.recognizer.press({10, 5}, DragPointerKind::mouse));
  still.recognizer.move({10, 9});
  EXPECT_EQ(still.started, QStringList{u"r0"_s});
  EXPECT_TRUE(still.extended.isEmpty()) << "a drag within its row reports no other row";
  EXPECT_FALSE(still.recognizer.extended());
}

}  // namespace
}  // namespace tuvo
