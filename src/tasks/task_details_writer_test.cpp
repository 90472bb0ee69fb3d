/*
 * Pins down how details under a checklist line are read, written, cleared and added, first on
 * plain strings and then through a TaskDetailsWriter on fixture notes. The string tests compare
 * whole texts or exact edits, so a lost or extra blank or line feed fails them. The writer tests
 * wait until busy() turns false before they read the stored body.
 */
#include "tasks/task_details_writer.h"

#include "testing/tasks/task_list_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Returns the first parsed checklist line with these words. A miss only records a failure and
// hands back a default line, so the calling test runs on.
ChecklistLine lineOf(const QString &body, const QString &words) {
  for (const ChecklistLine &line : parseChecklistLines(body))
    if (body.sliced(line.textStart, line.lineEnd - line.textStart) == words) return line;
  ADD_FAILURE() << "no line " << words.toStdString();
  return {};
}

TEST(TaskDetailsText, WritesUnderTheTaskAndRemovesWithTheRightLineFeed) {
  struct Case {
    const char *name;
    QString body;
    QString details;
    QString expected;
  };
  // Details are indented by the width of the task's prefix: two blanks under "☐ ", six under "- [
  // ] ". A block cleared in the middle leaves the one line feed that parts the two tasks; one
  // cleared at the end leaves none.
  const QList<Case> cases = {
      {"first details after a last line", u"☐ Plan"_s, u"Buy paint"_s, u"☐ Plan\n  Buy paint"_s},
      {"first details in the middle", u"☐ Plan\n☐ Go"_s, u"Buy paint"_s, u"☐ Plan\n  Buy paint\n☐ Go"_s},
      {"empty text adds nothing", u"☐ Plan\n"_s, u"  \n "_s, u"☐ Plan\n"_s},
      {"cleared at the very end", u"☐ Plan\n  x\n  y"_s, QString(), u"☐ Plan"_s},
      {"cleared in the middle", u"☐ Plan\n  x\n☐ Go"_s, QString(), u"☐ Plan\n☐ Go"_s},
      {"cleared before a final line feed", u"☐ Plan\n  x\n"_s, QString(), u"☐ Plan"_s},
      {"empty line in the middle has no blanks", u"☐ Plan\n  a\n  b"_s, u"a\n\nb"_s, u"☐ Plan\n  a\n\n  b"_s},
      {"carriage returns are line feeds", u"☐ Plan"_s, u"a\r\nb\rc"_s, u"☐ Plan\n  a\n  b\n  c"_s},
      {"markdown boxes indent by their prefix", u"- [ ] Plan"_s, u"a"_s, u"- [ ] Plan\n      a"_s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(writeTaskDetails(c.body, lineOf(c.body, u"Plan"_s), c.details), c.expected) << c.name;
  }
}

TEST(TaskDetailsText, EditingOneLineLeavesTheOthersByteIdentical) {
  const QString body = u"☐ Plan\n  step one\n      sub step\n  step two\n☐ Next"_s;
  const ChecklistLine line = lineOf(body, u"Plan"_s);
  // Reading strips the two blanks of the prefix and no more: "sub step" stands behind six in the
  // note and four in the details.
  EXPECT_EQ(readTaskDetails(body, line), u"step one\n    sub step\nstep two"_s);
  EXPECT_EQ(writeTaskDetails(body, line, u"step one\n    sub step\nstep 2"_s),
            u"☐ Plan\n  step one\n      sub step\n  step 2\n☐ Next"_s);
}

TEST(TaskDetailsText, AddDetailsPutsALineOfBlanksThatIsItselfADetailsBlock) {
  const QString last = u"☐ Plan"_s;
  const auto atEnd = addTaskDetailsEdit(last, lineOf(last, u"Plan"_s));
  ASSERT_TRUE(atEnd);
  // The box is one UTF-16 unit, so "☐ Plan" ends at 6. No line feed follows, so the edit brings
  // its own in front.
  EXPECT_EQ((TaskTextEdit{6, 6, u"\n  "_s}), *atEnd);
  const QString middle = u"☐ Plan\n☐ Go"_s;
  const auto inMiddle = addTaskDetailsEdit(middle, lineOf(middle, u"Plan"_s));
  ASSERT_TRUE(inMiddle);
  // Position 7 is the start of "☐ Go", so here the line feed comes after the blanks.
  EXPECT_EQ((TaskTextEdit{7, 7, u"  \n"_s}), *inMiddle);
  const QString added = QString(middle).insert(7, u"  \n"_s);
  const auto task = findTaskLine(added, lineOf(added, u"Plan"_s));
  ASSERT_TRUE(task && task->details);
  EXPECT_FALSE(addTaskDetailsEdit(added, lineOf(added, u"Plan"_s)));
  EXPECT_EQ(writeTaskDetails(added, lineOf(added, u"Plan"_s), u"Buy paint"_s), u"☐ Plan\n  Buy paint\n☐ Go"_s);
  EXPECT_FALSE(taskTextEditBetween(added, added));
  // The blanks fill 7 and 8, so text typed behind them goes in at 9, and the edit covers nothing
  // else.
  EXPECT_EQ((TaskTextEdit{9, 9, u"x"_s}), *taskTextEditBetween(added, QString(added).insert(9, u'x')));
}

class TaskDetailsWriterTest : public TaskListFixture {};

// Text typed while a write is on its way is written after it, and only the latest of it.
TEST_F(TaskDetailsWriterTest, WritesAreSerialisedAndCoalescedToTheLatestText) {
  const Note note = makeNote(u"Work\n☐ Plan\n☐ Go"_s);
  TaskDetailsWriter writer(*controller, item(u"Plan"_s));
  int changes = 0;
  // Connected before addDetails, whose write brings the first change. Only that change queues
  // text; without the guard, later changes would queue it again.
  QObject::connect(notes.get(), &Observable::changed, [&] {
    if (++changes != 1) return;
    EXPECT_TRUE(writer.busy());
    writer.write(u"Buy"_s);
    writer.write(u"Buy p"_s);
    writer.write(u"Buy paint"_s);
  });
  writer.addDetails();
  waitUntil([&] { return !writer.busy(); });
  EXPECT_EQ(body(note->id), u"Work\n☐ Plan\n  Buy paint\n☐ Go"_s);
  EXPECT_EQ(writer.edits(), 2);  // the blanks, then the latest text only
  writer.write(QString());
  waitUntil([&] { return !writer.busy(); });
  EXPECT_EQ(body(note->id), u"Work\n☐ Plan\n☐ Go"_s);
}

TEST_F(TaskDetailsWriterTest, AViewersNoteIsNeverWritten) {
  const Note note = makeNote(u"Shared\n☐ Plan"_s);
  readOnly.insert(note->id);
  TaskDetailsWriter writer(*controller, item(u"Plan"_s));
  writer.addDetails();
  writer.write(u"x"_s);
  waitUntil([&] { return !writer.busy(); });
  EXPECT_EQ(body(note->id), u"Shared\n☐ Plan"_s);
  EXPECT_EQ(writer.edits(), 0);
}

}  // namespace
}  // namespace tuvo
