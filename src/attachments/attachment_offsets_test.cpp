/*
 * Checks how attachments follow their anchors through edits, filtering and line moves. Each table
 * row gives bodies, attachments and the expected result, and the attachments are compared as
 * "name@offset" strings built by placed, so one comparison covers survival, order and position.
 * The row's name is printed on failure to tell which case broke.
 */
#include "attachments/attachment_offsets.h"

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The name goes into both the hash and the file details, which makes each attachment distinct and
// lets placed read it back; the other values are fixed filler.
Attachment at(qsizetype offset, const QString &name) {
  return Attachment(offset, u"h-"_s + name, QByteArray(32, 'k'), u"text/plain"_s, 1, std::nullopt,
                    FileAttachment{name});
}

// "name@offset" for each attachment, in order.
QStringList placed(const QList<Attachment> &list) {
  // file() is null for other kinds, so these lists may hold file attachments only.
  QStringList out;
  for (const Attachment &a : list) out.append(a.file()->name + u'@' + QString::number(a.offset()));
  return out;
}

// The two backspace rows differ only in the hint. Caret 1 yields the range [0, 1), so A goes and B
// slides to 0; without it the common prefix takes the first anchor, the range is [1, 2) and A
// stays. In the equal-bodies row the attachment sits on "a" and still comes back, since that path
// does no filtering.
TEST(AttachmentAnchors, ShiftFollowsTheEditAndItsSelection) {
  struct Case {
    const char *name;
    QString before, after;
    QList<Attachment> list;
    std::optional<qsizetype> selStart, selEnd;
    QStringList expected;
  } cases[] = {
      {"typing right before an anchor", u"ab▣c"_att, u"abx▣c"_att, {at(2, u"A"_s)}, 2, 2, {u"A@3"_s}},
      {"typing right after an anchor", u"ab▣c"_att, u"ab▣xc"_att, {at(2, u"A"_s)}, 3, 3, {u"A@2"_s}},
      {"deleting a selection across an anchor", u"a▣bc▣d"_att, u"a▣d"_att, {at(1, u"A"_s), at(4, u"B"_s)}, 1, 4,
       {u"B@1"_s}},
      {"backspace between two anchors, with the hint", u"▣▣"_att, u"▣"_att, {at(0, u"A"_s), at(1, u"B"_s)}, 1, 1,
       {u"B@0"_s}},
      {"backspace between two anchors, no hint", u"▣▣"_att, u"▣"_att, {at(0, u"A"_s), at(1, u"B"_s)},
       std::nullopt, std::nullopt, {u"A@0"_s}},
      {"delete key after the caret", u"x▣▣"_att, u"x▣"_att, {at(1, u"A"_s), at(2, u"B"_s)}, 1, 1, {u"B@1"_s}},
      {"pasting over an anchor", u"a▣b"_att, u"aZZb"_att, {at(1, u"A"_s)}, 1, 2, {}},
      {"a hint that does not explain the edit", u"a▣b"_att, u"xa▣b"_att, {at(1, u"A"_s)}, 3, 3, {u"A@2"_s}},
      {"equal bodies", u"a▣"_att, u"a▣"_att, {at(0, u"stale"_s)}, std::nullopt, std::nullopt, {u"stale@0"_s}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(placed(shiftAttachments(c.list, c.after, c.before, c.selStart, c.selEnd)), c.expected) << c.name;
  }
}

// The duplicate row pins that list order decides, and the last row that the result is sorted
// whatever order came in.
TEST(AttachmentAnchors, OffsetsKeepOneAttachmentPerAnchor) {
  struct Case {
    const char *name;
    QString body;
    QList<Attachment> list;
    QStringList expected;
  } cases[] = {
      {"same offset twice", u"▣"_att, {at(0, u"A"_s), at(0, u"B"_s)}, {u"A@0"_s}},
      {"ordinary character and past the end", u"a▣"_att, {at(0, u"A"_s), at(5, u"B"_s), at(1, u"C"_s)}, {u"C@1"_s}},
      {"no anchor at all", u"plain"_s, {at(0, u"A"_s)}, {}},
      {"sorted by offset", u"▣a▣"_att, {at(2, u"B"_s), at(0, u"A"_s)}, {u"A@0"_s, u"B@2"_s}},
  };
  for (const Case &c : cases) EXPECT_EQ(placed(attachmentOffsets(c.list, c.body)), c.expected) << c.name;
}

// The refused moves cover both gaps beside the line, a line holding more than the anchor, and a
// target past lineCount: "a\n▣" has two lines, so 3 is out of range.
TEST(AttachmentAnchors, LinesAreCountedAndAnAttachmentLineMoves) {
  EXPECT_EQ(lineCount(u""_s), 0);
  EXPECT_EQ(lineCount(u"one"_s), 1);
  EXPECT_EQ(lineCount(u"one\n"_s), 1);
  EXPECT_EQ(lineCount(u"one\ntwo"_s), 2);

  struct Case {
    const char *name;
    QString body;
    qsizetype to, from;
    std::optional<QString> expected;
  } cases[] = {
      {"line 2 to the top", u"a\nbb\n▣"_att, 0, 2, u"▣\na\nbb"_att},
      {"line 0 to the end", u"▣\na\nbb"_att, 3, 0, u"a\nbb\n▣"_att},
      {"onto itself", u"a\n▣\nb"_att, 1, 1, std::nullopt},
      {"just below itself", u"a\n▣\nb"_att, 2, 1, std::nullopt},
      {"a line with text besides", u"a\nx▣\nb"_att, 0, 1, std::nullopt},
      {"beyond the last line", u"a\n▣"_att, 3, 1, std::nullopt},
  };
  for (const Case &c : cases) {
    const auto moved = moveAttachmentLine(c.body, {at(c.body.indexOf(QChar(0xFFFC)), u"A"_s)}, c.to, c.from);
    // This has to be an ASSERT, because the expected body is dereferenced below whenever a move
    // came back.
    ASSERT_EQ(moved.has_value(), c.expected.has_value()) << c.name;
    if (!moved) continue;
    EXPECT_EQ(moved->body, *c.expected) << c.name;
    EXPECT_EQ(placed(moved->attachments), QStringList{u"A@"_s + QString::number(c.expected->indexOf(QChar(0xFFFC)))})
        << c.name;
  }
  // The mapping carries any offset with its line: "bb" starts at 2 before and at 4 after.
  const auto moved = moveAttachmentLine(u"a\nbb\n▣"_att, {}, 0, 2);
  ASSERT_TRUE(moved);
  // The new body is "▣\na\nbb", so the line starts 0, 2, 5 become 2, 4, 0. Offset 3, the second
  // "b", maps to 3 + 4 - 2 = 5.
  EXPECT_EQ(moved->mapping(0), 2);
  EXPECT_EQ(moved->mapping(3), 5);
  EXPECT_EQ(moved->mapping(5), 0);
}

}  // namespace
}  // namespace tuvo
