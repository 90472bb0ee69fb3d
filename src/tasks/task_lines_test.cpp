// The checklist-line readings the tasks feature builds on (editor/markdown/lines).
#include "editor/markdown/lines/task_lines.h"

#include "model/note.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The default id "n1" is relied on below: the connector id test expects ids that start with "n1~".
Note noteWith(const QString &body, const QString &id = u"n1"_s) {
  NoteData data;
  data.id = id;
  data.body = body;
  return Note(std::move(data));
}

// `textStart` counts UTF-16 units from the start of the body. For a body that is no task,
// `checked` and `textStart` are filler that the loop does not read.
struct LineCase {
  const char16_t *body;
  bool isTask;
  bool checked;
  qsizetype textStart;
};

// A marker needs white space and then some text after it, so "☐ " and "☐Buy" give no line.
// `textStart` passes over all the space after the marker: in "- [ ]   text" the marker takes 5
// units and the spaces 3, which gives 8.
TEST(TaskLinesTest, ChecklistGrammar) {
  const LineCase cases[] = {
      {u"☐ Buy milk", true, false, 2},   {u"☐\tBuy milk", true, false, 2}, {u"  ☑ Done", true, true, 4},
      {u"- [ ] a", true, false, 6},      {u"* [x] a", true, true, 6},      {u"+ [X] a", true, true, 6},
      {u"- [ ]   text", true, false, 8}, {u"☐ ", false, false, 0},                   {u"☐Buy", false, false, 0},
      {u"-  [ ] a", false, false, 0},              {u"- [] a", false, false, 0},               {u"- [y] a", false, false, 0},
      {u"1. [ ] a", false, false, 0},              {u"☐ \u00A0x", false, false, 0},            {u"\t☐ a\r", true, false, 3},
  };
  for (const LineCase &c : cases) {
    const QString body = QString::fromUtf16(c.body);
    const QList<ChecklistLine> lines = parseChecklistLines(body);
    SCOPED_TRACE(body.toStdString());
    // An assert rather than an expect, because `lines[0]` is read below and an empty list must end
    // the test first.
    ASSERT_EQ(lines.size(), c.isTask ? 1 : 0);
    if (!c.isTask) continue;
    EXPECT_EQ(lines[0].checked, c.checked);
    EXPECT_EQ(lines[0].textStart, c.textStart);
    EXPECT_EQ(lines[0].lineEnd, body.size());  // a carriage return stays part of the line
  }
}

// `lineEnd` leaves the line feed out. "☐ a" fills 0 to 2 and ends at 3, the feed sits at 3, so the
// second line runs from 4 to 7 whether or not a feed closes the body.
TEST(TaskLinesTest, LineEndsWithAndWithoutFinalLineFeed) {
  for (const QString &body : {u"☐ a\n☐ b"_s, u"☐ a\n☐ b\n"_s}) {
    const QList<ChecklistLine> lines = parseChecklistLines(body);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].lineEnd, 3);
    EXPECT_EQ(lines[1].lineStart, 4);
    EXPECT_EQ(lines[1].lineEnd, 7);
  }
}

// Without a `block` the loop stops after checking that there are no details, so `preview` and
// `pictures` count only where a block is given.
struct DetailsCase {
  QString body;
  std::optional<std::pair<qsizetype, qsizetype>> block;  // start, end of the first task's details
  QString preview;
  bool pictures = false;
};

// "☐ Plan" is 6 units and its line feed the seventh, so a block starts at 7. A line belongs to it
// from two units of indent on: one space or one tab is too few. The preview is the first line with
// words, without its checklist marker and with inner runs of spaces made one.
TEST(TaskLinesTest, DetailsBlocks) {
  const QString plan = u"☐ Plan\n  step one\n\n  step two\n\nNext"_s;
  const DetailsCase cases[] = {
      // The blank line between the steps joins; the one before "Next" is held and dropped.
      {plan, std::pair<qsizetype, qsizetype>{7, plan.indexOf(u"\n\nNext")}, u"step one"_s},
      {u"☐ Plan\n x"_s, std::nullopt, {}},
      {u"☐ Plan\n\tstep"_s, std::nullopt, {}},  // a tab is one unit of indent
      {u"☐ Plan\n\t\tstep"_s, std::pair<qsizetype, qsizetype>{7, 13}, u"step"_s},
      {u"☐ Plan\n  "_s, std::pair<qsizetype, qsizetype>{7, 9}, {}},  // the "Add details" block
      {u"☐ Plan"_s, std::nullopt, {}},
      {u"☐ Plan\n  ![](img.png)\n  Call Bob"_s, std::pair<qsizetype, qsizetype>{7, 32}, u"Call Bob"_s, true},
      {u"☐ Plan\n  \uFFFC"_s, std::pair<qsizetype, qsizetype>{7, 10}, {}, true},
      {u"☐ Plan\n  - [x] sub  task"_s, std::pair<qsizetype, qsizetype>{7, 24}, u"sub task"_s},
      {u"☐ Plan\n  ☐   nested  "_s, std::pair<qsizetype, qsizetype>{7, 21}, u"nested"_s},
  };
  for (const DetailsCase &c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    const QList<TaskLine> tasks = parseTaskLines(c.body);
    ASSERT_FALSE(tasks.isEmpty());
    const auto &details = tasks[0].details;
    ASSERT_EQ(details.has_value(), c.block.has_value());
    if (!details) continue;
    EXPECT_EQ(details->start, c.block->first);
    EXPECT_EQ(details->end, c.block->second);
    EXPECT_EQ(details->previewText, c.preview);
    EXPECT_EQ(details->hasPictures, c.pictures);
    EXPECT_FALSE(details->hasVideo);
  }
}

// A nested checklist line is reported twice: as a task of its own, and among the `checklistLines`
// of the task above it. That is why three tasks come back while "☐ sub" is also the one step of "☐
// Plan". Code that counts tasks has to leave one of the two out.
TEST(TaskLinesTest, NestedLinesAreDetailsAndTasks) {
  const QString body = u"☐ Plan\n  ☐ sub\nnext\n☐ other"_s;
  const QList<TaskLine> tasks = parseTaskLines(body);
  ASSERT_EQ(tasks.size(), 3);
  ASSERT_TRUE(tasks[0].details);
  ASSERT_EQ(tasks[0].details->checklistLines.size(), 1);
  EXPECT_EQ(tasks[0].details->checklistLines[0].lineStart, 7);
  const auto found = findTaskLine(body, tasks[0].line);
  ASSERT_TRUE(found && found->details);
  EXPECT_EQ(found->details->checklistLines, tasks[0].details->checklistLines);
  // A line whose start moved is not found.
  EXPECT_FALSE(findTaskLine(u"x\n"_s + body, tasks[0].line));
}

// The details start at 7 and are indented by two, so the placeholders sit at 9 and 11, the
// positions given to the attachments. With only the video at 9, the placeholder at 11 has no
// attachment and still counts as a picture, so both flags are set.
TEST(TaskLinesTest, MediaFlagsFollowAttachments) {
  const QString body = u"☐ Plan\n  \uFFFC \uFFFC"_s;
  const Attachment video(9, u"h1"_s, QByteArray(32, 'k'), u"video/mp4"_s, 10, std::nullopt, VideoAttachment{});
  const Attachment image(11, u"h2"_s, QByteArray(32, 'k'), u"image/png"_s, 10, std::nullopt, ImageAttachment{});
  const Attachment video2(11, u"h3"_s, QByteArray(32, 'k'), u"video/mp4"_s, 10, std::nullopt, VideoAttachment{});
  struct MediaCase {
    QList<Attachment> attachments;
    bool pictures;
    bool video;
  };
  const MediaCase cases[] = {
      {{}, true, false},  // without attachments every placeholder counts as a picture
      {{video}, true, true},
      {{video, image}, true, true},
      {{video, video2}, false, true},
  };
  for (const MediaCase &c : cases) {
    const auto tasks = parseTaskLines(body, c.attachments);
    ASSERT_TRUE(tasks[0].details);
    EXPECT_EQ(tasks[0].details->hasPictures, c.pictures);
    EXPECT_EQ(tasks[0].details->hasVideo, c.video);
  }
}

// The exact value is pinned because connector ids contain this hash: another result for the same
// words would change the ids of existing tasks.
TEST(TaskLinesTest, HashIgnoresSurroundingWhiteSpace) {
  EXPECT_EQ(hashTaskText(u"Buy milk"), u"df3db8a9ea05f22c"_s);
  EXPECT_EQ(hashTaskText(u"  Buy milk \u3000"), u"df3db8a9ea05f22c"_s);
}

// An id is the note id, the hash of the words and a count from 0 of earlier tasks with the same
// words. Ticking leaves all three alone. Rewording the first "Call Ann" makes the second one
// number 0, so it takes over the id the first one had.
TEST(TaskLinesTest, ConnectorIdsCountOccurrences) {
  const auto before = listNoteTasks(noteWith(u"Title\n☐ Call Ann\n☐ Call Ann\n☐ Other"_s));
  ASSERT_EQ(before.size(), 3);
  const QString h = hashTaskText(u"Call Ann");
  EXPECT_EQ(before[0].id, u"n1~"_s + h + u"~0"_s);
  EXPECT_EQ(before[1].id, u"n1~"_s + h + u"~1"_s);
  EXPECT_EQ(before[2].id.right(2), u"~0"_s);
  const auto ticked = listNoteTasks(noteWith(u"Title\n☑ Call Ann\n☐ Call Ann\n☐ Other"_s));
  EXPECT_EQ(ticked[0].id, before[0].id);
  EXPECT_EQ(ticked[1].id, before[1].id);
  EXPECT_TRUE(ticked[0].done);
  const auto reworded = listNoteTasks(noteWith(u"Title\n☐ Call Anna\n☐ Call Ann\n☐ Other"_s));
  EXPECT_NE(reworded[0].id, before[0].id);
  EXPECT_EQ(reworded[1].id.right(2), u"~0"_s);
}

// The style comes from the first task, without its indent, and the tick from the argument: "☑ x"
// asked for an open task gives "☐ ". A note without tasks gets the box characters.
TEST(TaskLinesTest, PrefixFollowsFirstTask) {
  struct PrefixCase {
    QString body;
    bool checked;
    QString prefix;
  };
  const PrefixCase cases[] = {
      {u"Shopping"_s, false, u"☐ "_s},
      {u"Shopping"_s, true, u"☑ "_s},
      {u"  - [ ] x\n☐ y"_s, false, u"- [ ] "_s},
      {u"  - [ ] x\n☐ y"_s, true, u"- [x] "_s},
      {u"☑ x\n- [ ] y"_s, false, u"☐ "_s},
  };
  for (const PrefixCase &c : cases) EXPECT_EQ(checklistPrefixFor(noteWith(c.body), c.checked), c.prefix);
}

// The first argument is the start of a line. The details run from 7 to 18, so when folded the line
// at 7 shows the preview, the one at 13 is hidden, and the one at 19 lies past the block and
// stays.
TEST(TaskLinesTest, FoldedLines) {
  const QString body = u"☐ Plan\n  one\n  two\n☐ Next"_s;
  const auto tasks = parseTaskLines(body);
  const QList<TaskFoldState> states{{*tasks[0].details, true}};
  EXPECT_EQ(foldedLineFor(0, states), FoldedLine::keep);
  EXPECT_EQ(foldedLineFor(7, states), FoldedLine::preview);
  EXPECT_EQ(foldedLineFor(13, states), FoldedLine::hidden);
  EXPECT_EQ(foldedLineFor(19, states), FoldedLine::keep);
  EXPECT_EQ(foldedLineFor(7, {{*tasks[0].details, false}}), FoldedLine::keep);
  EXPECT_EQ(foldedLineText(FoldedLine::preview), u"FoldedLine.preview"_s);
}

// Reading takes two units of indent off each line, so "deep" with four spaces keeps two.
// Describing also trims the lines and puts words in place of the placeholders, "pictures" for two
// on a line. `QString()` equals any empty string, so the last two checks do not tell null from
// empty.
TEST(TaskLinesTest, ReadAndDescribeDetails) {
  const QString body = u"☐ Plan\n    deep\n  step\n  \uFFFC\uFFFC\n  \uFFFC\n\n  end"_s;
  const ChecklistLine line = parseChecklistLines(body)[0];
  EXPECT_EQ(readTaskDetails(body, line), u"  deep\nstep\n\uFFFC\uFFFC\n\uFFFC\n\nend"_s);
  EXPECT_EQ(describeTaskDetails(body, line), u"deep\nstep\npictures\npicture\n\nend"_s);
  const QString bare = u"☐ Plan\nnext"_s;
  EXPECT_EQ(readTaskDetails(bare, parseChecklistLines(bare)[0]), QString());
  EXPECT_EQ(describeTaskDetails(bare, parseChecklistLines(bare)[0]), QString());
}

}  // namespace
}  // namespace tuvo
