// Words the spell checker has suggestions for: a wavy line under them, gone with the text
// they were found in.
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/testdata/field_views_test_support.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using markdown::EditorSelection;

// Shows a real field with known text and colours, then judges the underlines by counting red
// pixels in a grab of its viewport.
class SpellMarksTest : public ::testing::Test {
protected:
  void SetUp() override {
    EditorTextFieldStyle style;
    style.font = testing::fixtureFont();
    field.setFieldStyle(style);
    EditorTextFieldColours colours;
    colours.text = Qt::black;
    colours.background = Qt::white;
    colours.misspelled = Qt::red;
    field.setColours(colours);
    field.setFocusPolicy(Qt::NoFocus);
    field.resize(400, 120);
    field.setText(u"Helo wrld and more"_s);
    field.show();
    settle();
  }
  static void settle() {
    // Several rounds, since handling one event can post another, such as a repaint.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  // Reddish pixels (the line is smoothed) along the bottom of the boxes of [from, to).
  int redUnder(qsizetype from, qsizetype to) {
    const QImage image = field.viewport()->grab().toImage();
    int count = 0;
    for (QRectF box : field.textBoxesFor({from, to})) {
      // Text boxes are converted to viewport coordinates, the ones the grabbed image uses.
      box.moveTopLeft(field.toViewport(box.topLeft()));
      // Takes the box's last four pixels and one below, cut to the image so that no pixel is read
      // outside it.
      const QRect band = QRectF(box.left(), box.bottom() - 4, box.width(), 5).toAlignedRect() & image.rect();
      for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
          const QColor c = image.pixelColor(x, y);
          // White and black score 0 and pure red 255; a smoothed pink of 255, 180, 180 scores 75
          // and still counts.
          if (c.red() - std::max(c.green(), c.blue()) > 60) ++count;
        }
    }
    return count;
  }

  EditorTextField field;
};

TEST_F(SpellMarksTest, MarkedWordsAreUnderlinedAndOthersAreNot) {
  // Baseline: without marks nothing red is found, so later counts come from the underlines.
  EXPECT_EQ(redUnder(0, 18), 0);
  field.setSpellMarks({{5, 9}, {0, 4}});
  settle();
  EXPECT_EQ(field.spellMarks(), (QList<TextRange>{{0, 4}, {5, 9}})) << "kept in order of their starts";
  EXPECT_GT(redUnder(0, 4), 8);
  EXPECT_GT(redUnder(5, 9), 8);
  EXPECT_EQ(redUnder(10, 18), 0) << "\"and more\" is spelt right";
}

TEST_F(SpellMarksTest, RangesOutsideTheTextOrEmptyAreDropped) {
  // The text has 18 characters: {6, 6} is empty, {-1, 2} starts before it and {14, 40} runs past
  // its end.
  field.setSpellMarks({{0, 4}, {6, 6}, {-1, 2}, {14, 40}});
  EXPECT_EQ(field.spellMarks(), (QList<TextRange>{{0, 4}}));
}

TEST_F(SpellMarksTest, AnEditDropsTheMarksOfTheOldText) {
  field.setSpellMarks({{5, 9}});
  settle();
  ASSERT_GT(redUnder(5, 9), 8);
  EditorTextField::Value next = field.value();
  // Three characters go in front, so the marked word moves from 5..9 to 8..12 and the old range
  // would cover other text.
  next.text.insert(0, u"Oh "_s);
  next.selection = EditorSelection::caret(3);
  field.applyEditingValue(next, SelectionCause::keyboard);
  settle();
  EXPECT_TRUE(field.spellMarks().isEmpty());
  EXPECT_EQ(redUnder(0, next.text.size()), 0) << "no line left under the shifted words";
}

}  // namespace
}  // namespace tuvo
