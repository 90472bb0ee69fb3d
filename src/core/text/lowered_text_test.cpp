#include "core/text/lowered_text.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::text {
namespace {

using namespace Qt::StringLiterals;

TEST(LoweredText, KeepsOffsetsWhenLengthsHold) {
  const LoweredText lower(u"ÀbÇ😀"_s);
  EXPECT_EQ(lower.text(), u"àbç😀"_s);
  EXPECT_TRUE(lower.preservesOffsets());
  EXPECT_EQ(lower.sourceStart(2), 2);
  EXPECT_EQ(lower.sourceEnd(3), 3);
}

TEST(LoweredText, MapsLengthenedTextBackToTheSource) {
  // "İ" lower-cases to "i" + U+0307: every later offset moves by one per "İ".
  const QString source = u"aİİb😀c"_s;
  const LoweredText lower(source);
  EXPECT_FALSE(lower.preservesOffsets());
  EXPECT_EQ(lower.text(), u"ai\u0307i\u0307b😀c"_s);
  const qsizetype b = lower.text().indexOf(u'b');
  EXPECT_EQ(lower.sourceStart(b), 3);
  EXPECT_EQ(lower.sourceEnd(b + 1), 4);
  // Half of an expansion maps to the whole source character.
  EXPECT_EQ(lower.sourceStart(2), 1);
  EXPECT_EQ(lower.sourceEnd(2), 2);
  const qsizetype c = lower.text().indexOf(u'c');
  EXPECT_EQ(lower.sourceStart(c), source.size() - 1);
  EXPECT_EQ(lower.sourceEnd(c), source.size() - 1);
  EXPECT_EQ(lower.sourceEnd(lower.text().size()), source.size());
  EXPECT_EQ(lower.sourceStart(-1), 0);
}

}  // namespace
}  // namespace tuvo::text
