/*
 * Checks the three-way merge, its offset tables and both edit finders. Small literal texts pin
 * exact offsets and edits, so they also fix the order in which insertions are merged and how steps
 * are joined. One test passes the step bound, and another applies the edits of seeded random line
 * texts back to the base, which accepts any script that rebuilds the other text.
 */
#include "model/text_diff.h"

#include "testing/test_environment.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

TEST(TextDiffTest, MergesBothSides) {
  // In the abXYc row both sides insert at base offset 2; between handles ours first at each
  // offset, so X precedes Y.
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

  // Merged text is abXYc. An offset past the table maps to its length, 5, and a negative one to
  // the first entry. lineStartOf(3) reads the end of X, 3, where oursStart would give 4, beyond Y.
  const TextDiff x = TextDiff::between(u"abc", u"abXc", u"abYc");
  EXPECT_EQ(x.oursStart, (std::vector<qint32>{0, 1, 2, 4}));
  EXPECT_EQ(x.theirsStart, (std::vector<qint32>{0, 1, 3, 4}));
  EXPECT_EQ(x.compute(x.theirsStart, 2), 3);
  EXPECT_EQ(x.compute(x.theirsStart, 9), 5);
  EXPECT_EQ(x.compute(x.theirsStart, -1), 0);
  EXPECT_EQ(x.lineStartOf(3), 3);
  EXPECT_EQ(x.lineStartOf(0), 0);
  EXPECT_EQ(x.lineStartOf(99), 5);

  // Empty tables have no front entry to read, so compute must answer 0 itself.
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
  // No letter is shared, so the middle would take 2400 steps against a bound of 1000; only the
  // angle brackets are kept.
  EXPECT_EQ(TextDiff::editsBetween(base, other), (QList<TextEdit>{{1, 1201, b}}));
  // Within the bound the script is minimal: two single-unit edits far apart.
  QString near = base;
  near[5] = u'Z';
  near[900] = u'Z';
  EXPECT_EQ(TextDiff::editsBetween(base, near).size(), 2);
}

// Line edits turn the base into the other text exactly, whatever the lines and their breaks,
// and an attachment character alone on a line that moved is removed and written anew.
TEST(TextDiffTest, LineEditsRebuildTheOtherText) {
  const auto applied = [](QString text, const QList<TextEdit> &edits) {
    // Offsets refer to the unedited base, so edits go in from the last to the first.
    for (qsizetype i = edits.size() - 1; i >= 0; --i)
      text.replace(edits[i].start, edits[i].end - edits[i].start, edits[i].text);
    return text;
  };
  const QStringList fragments = {u"a\n"_s,  u"b\n"_s, u"\uFFFC\n"_s, u"\uFFFC"_s,
                                 u"a"_s,    u"\n"_s,  u"bb\n"_s,     u"x\uFFFC\n"_s};
  // The fixed seed repeats the same texts on every run.
  QRandomGenerator random(42);
  const auto text = [&] {
    QString t;
    for (int n = random.bounded(8); n > 0; --n) t += fragments[random.bounded(int(fragments.size()))];
    return t;
  };
  for (int i = 0; i < 5000; ++i) {
    const QString base = text();
    // One time in four a fragment is appended to the base, which makes last lines that differ only
    // in their break, such as "a" and "a\n".
    const QString other = random.bounded(4) ? text() : base + fragments[random.bounded(int(fragments.size()))];
    const std::optional<QList<TextEdit>> edits = TextDiff::lineEditsBetween(base, other);
    // At most 7 lines face 8, far below the step bound, so a script must exist.
    ASSERT_TRUE(edits.has_value());
    // Strictly less: touching edits must have been joined into one.
    for (qsizetype e = 1; e < edits->size(); ++e) ASSERT_LT((*edits)[e - 1].end, (*edits)[e].start);
    ASSERT_EQ(applied(base, *edits), other) << base.toStdString() << " -> " << other.toStdString();
  }
  const QList<TextEdit> moved = *TextDiff::lineEditsBetween(u"R\n\uFFFC\ntwo\nthree\n"_s, u"R\ntwo\n\uFFFC\nthree\n"_s);
  EXPECT_EQ(moved, (QList<TextEdit>{{2, 4, {}}, {8, 8, u"\uFFFC\n"_s}}));
  // The whole line is replaced, not just "!" inserted; the attachment line before it belongs to
  // the agreeing start and stays.
  EXPECT_EQ(*TextDiff::lineEditsBetween(u"R\n\uFFFC\ntwo\n"_s, u"R\n\uFFFC\ntwo!\n"_s),
            (QList<TextEdit>{{4, 8, u"two!\n"_s}}));
}

}  // namespace
}  // namespace tuvo
