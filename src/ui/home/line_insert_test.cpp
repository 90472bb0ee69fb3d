#include "ui/home/line_insert.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

TEST(InsertLineBelow, Cases) {
  struct Case {
    const char *text;
    qsizetype offset;
    qsizetype selectionEnd;
    qsizetype at;
    const char *piece;
  };
  const Case cases[] = {
      {"one\ntwo\n", 1, 0, 4, "x\n"},     // below the first line
      {"one\ntwo", 5, 0, 7, "\nx\n"},     // last line without a break gets one first
      {"one\n", 4, 0, 4, "x\n"},          // at the very end after a break
      {"", 0, 0, 0, "\nx\n"},             // an empty text
      {"one\ntwo\n", 99, 2, 2, "\nx\n"},  // past the text: at the selection's end
  };
  for (const Case &c : cases) {
    const auto got = insertLineBelow(QString::fromLatin1(c.text), c.offset, c.selectionEnd, QStringLiteral("x"));
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(got->at, c.at) << c.text;
    EXPECT_EQ(got->piece, QString::fromLatin1(c.piece)) << c.text;
  }
  EXPECT_FALSE(insertLineBelow(QStringLiteral("a"), 0, 0, {}).has_value());
}

}  // namespace
}  // namespace tuvo
