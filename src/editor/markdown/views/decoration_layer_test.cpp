// The decoration layer's scroll listener and the toolkit measurer's hidden markers.
#include "editor/markdown/views/decoration_layer.h"
#include "editor/markdown/views/qt_text_measurer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

class Scroll final : public Observable {
public:
  void scrolled() { notifyChanged(); }
};

TEST(DecorationLayer, ListensOnlyWhileShownAndToTheCurrentController) {
  Scroll first, second;
  DecorationLayer layer;
  layer.resize(200, 100);
  layer.setScrollController(&first);
  EXPECT_FALSE(layer.isListening());
  layer.setScrollController(&second);  // detached: no listener added
  EXPECT_FALSE(layer.isListening());
  layer.show();
  ASSERT_TRUE(layer.isListening());

  QApplication::processEvents();
  const int painted = layer.paintCount();
  first.scrolled();
  QApplication::processEvents();
  EXPECT_EQ(layer.paintCount(), painted);
  second.scrolled();
  QApplication::processEvents();
  EXPECT_GT(layer.paintCount(), painted);

  layer.hide();
  EXPECT_FALSE(layer.isListening());
}

TEST(QtTextMeasurer, HiddenMarkersTakeAlmostNoRoom) {
  const QtTextMeasurer measurer;
  RunStyle body;
  body.text.fontSize = 15;
  RunStyle hidden = body;
  hidden.text.fontSize = 0.01;
  const double word = measurer.advance({{QStringLiteral("word"), body}}, 1);
  const double marked = measurer.advance(
      {{QStringLiteral("**"), hidden}, {QStringLiteral("word"), body}, {QStringLiteral("**"), hidden}}, 1);
  EXPECT_GT(word, 10);
  EXPECT_NEAR(marked, word, 0.5);
  RunStyle spaced = body;
  spaced.text.letterSpacing = 6.8;
  EXPECT_NEAR(
      measurer.advance({{QStringLiteral("> "), spaced}}, 1) - measurer.advance({{QStringLiteral("> "), body}}, 1), 13.6,
      0.5);
}

}  // namespace
}  // namespace tuvo::markdown
