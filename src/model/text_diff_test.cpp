#include "model/text_diff.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

TEST(TextDiffTest, MergesBothSides) {
  const struct {
    const char16_t *base, *ours, *theirs, *merged;
  } cases[] = {
      {u"abc", u"abc", u"abc", u"abc"},
      {u"hello", u"hello world", u"Hello", u"Hello world"},
      {u"abc", u"abXc", u"abYc", u"abXYc"},
      {u"abcdef", u"abef", u"abcdef", u"abef"},
      {u"abcdef", u"abef", u"abdef", u"abef"},        // both delete d: gone once
      {u"abcdef", u"af", u"abcXdef", u"aXf"},         // insertion inside the other's delete survives
      {u"", u"x", u"y", u"xy"},
  };
  for (const auto &c : cases) {
    const TextDiff d = TextDiff::between(c.base, c.ours, c.theirs);
    EXPECT_EQ(d.text, QString::fromUtf16(c.merged)) << QString::fromUtf16(c.ours).toStdString();
  }
}

TEST(TextDiffTest, TablesMapEveryUnit) {
  const TextDiff same = TextDiff::between(u"abc", u"abc", u"abc");
  EXPECT_EQ(same.oursStart, (std::vector<qint32>{0, 1, 2}));
  EXPECT_EQ(same.oursEnd, (std::vector<qint32>{1, 2, 3}));
  EXPECT_EQ(same.theirsStart, (std::vector<qint32>{0, 1, 2}));

  // c and d survive in theirs but ours deleted them: equal start and end.
  const TextDiff d = TextDiff::between(u"abcdef", u"abef", u"abcdef");
  EXPECT_EQ(d.theirsStart, (std::vector<qint32>{0, 1, 2, 2, 2, 3}));
  EXPECT_EQ(d.theirsEnd, (std::vector<qint32>{1, 2, 2, 2, 3, 4}));
  EXPECT_EQ(d.oursStart, (std::vector<qint32>{0, 1, 2, 3}));

  const TextDiff x = TextDiff::between(u"abc", u"abXc", u"abYc");
  EXPECT_EQ(x.oursStart, (std::vector<qint32>{0, 1, 2, 4}));
  EXPECT_EQ(x.theirsStart, (std::vector<qint32>{0, 1, 3, 4}));
  EXPECT_EQ(x.compute(x.theirsStart, 2), 3);
  EXPECT_EQ(x.compute(x.theirsStart, 9), 5);
  EXPECT_EQ(x.compute(x.theirsStart, -1), 0);
  EXPECT_EQ(x.lineStartOf(3), 3);
  EXPECT_EQ(x.lineStartOf(0), 0);
  EXPECT_EQ(x.lineStartOf(99), 5);

  const TextDiff empty = TextDiff::between(u"", u"", u"");
  EXPECT_EQ(empty.compute(empty.oursStart, 0), 0);
}

TEST(TextDiffTest, EditsBetween) {
  EXPECT_TRUE(TextDiff::editsBetween(u"same", u"same").isEmpty());
  EXPECT_EQ(TextDiff::editsBetween(u"hello", u"Hello"), (QList<TextEdit>{{0, 1, u"H"_s}}));
  EXPECT_EQ(TextDiff::editsBetween(u"axbxc", u"aybyc"), (QList<TextEdit>{{1, 2, u"y"_s}, {3, 4, u"y"_s}}));
  EXPECT_EQ(TextDiff::editsBetween(u"abc", u"ac"), (QList<TextEdit>{{1, 2, {}}}));
}

TEST(TextDiffTest, MiddlesBeyondTheBoundAreReplacedWhole) {
  QString a;
  QString b;
  for (int i = 0; i < 1200; ++i) {
    a += QChar(char16_t(u'a' + i % 7));
    b += QChar(char16_t(u'A' + i % 5));
  }
  const QString base = u"<"_s + a + u">"_s;
  const QString other = u"<"_s + b + u">"_s;
  EXPECT_EQ(TextDiff::editsBetween(base, other), (QList<TextEdit>{{1, 1201, b}}));
  // Within the bound the script is minimal: two single-unit edits far apart.
  QString near = base;
  near[5] = u'Z';
  near[900] = u'Z';
  EXPECT_EQ(TextDiff::editsBetween(base, near).size(), 2);
}

}  // namespace
}  // namespace tuvo
