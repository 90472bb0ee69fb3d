// Folds of task details: defaults, stored flags and which lines a fold hides.
#include "editor/note/task_folds.h"

#include "editor/markdown/editing/note_text.h"

#include "tasks/task_hints.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Sets the note and hints and parses the text, but leaves the hints unloaded, so each test chooses
// whether to call load() and can check the behaviour before it.
class TaskFoldsTest : public ::testing::Test {
protected:
  // Declared before the hints, which take its path; members are destroyed in reverse order, so the
  // directory outlives the store that uses it.
  QTemporaryDir dir;
  TaskHints hints{JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}}};
  TaskFolds folds;
  // An open task and a done one, each with two lines of details.
  const QString text = u"☐ open task\n  first detail\n  second\n☑ done task\n  hidden one\n  hidden two\nend"_s;

  void SetUp() override {
    folds.setNoteId(u"n1"_s);
    folds.setHints(&hints);
    (void)folds.taskLines(text);
  }
  void load() {
    QFuture<void> loading = hints.load();
    waitUntil([&] { return hints.isLoaded(); });
  }
  // Gives a line's start only when the words include the indent: "  first" is found at 12, "first"
  // at 14.
  [[nodiscard]] qsizetype lineStart(const QString &words) const { return text.indexOf(words); }
};

TEST_F(TaskFoldsTest, DoneTasksStartFoldedAndTheirDetailsShowAPreviewThenNothing) {
  load();
  const QList<TaskLine> &lines = folds.taskLines(text);
  // An assertion that ends the test, since lines[1] below needs two entries.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_FALSE(folds.isTaskFolded(lines[0]));
  EXPECT_TRUE(folds.isTaskFolded(lines[1]));
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  first"_s)), FoldedLine::keep);
  // Only the done task's block is folded. It starts at 48, which makes that line the preview; the
  // line at 61 lies inside it, and "end" at 74 lies past it.
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  hidden one"_s)), FoldedLine::preview);
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  hidden two"_s)), FoldedLine::hidden);
  EXPECT_EQ(folds.lineDisplay(lineStart(u"end"_s)), FoldedLine::keep);
}

TEST_F(TaskFoldsTest, BeforeTheLoadTicksDecideAndNothingIsStored) {
  const QList<TaskLine> lines = folds.taskLines(text);
  EXPECT_TRUE(folds.isTaskFolded(lines[1]));
  // Refused because the hints are not loaded, so the last check still sees the state given by the
  // tick.
  EXPECT_FALSE(folds.toggleTaskFold(lines[1]));
  EXPECT_FALSE(folds.unfoldTaskAt(lineStart(u"  hidden two"_s)));
  EXPECT_TRUE(folds.isTaskFolded(lines[1]));
}

TEST_F(TaskFoldsTest, ToggleAndCaretStoreFlagsUnderTheNoteAndTaskKey) {
  load();
  const QList<TaskLine> lines = folds.taskLines(text);
  ASSERT_TRUE(folds.toggleTaskFold(lines[0]));
  EXPECT_TRUE(folds.isTaskFolded(lines[0]));
  // The entry is the note id, a line break and the fingerprint of the words without their box.
  EXPECT_EQ(hints.taskFolds().value(u"n1\n"_s + taskFoldKey(u"open task"_s)), json::Value(true));
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  first"_s)), FoldedLine::preview);

  // The caret inside the done task's details (its end included) opens it and stores false.
  EXPECT_FALSE(folds.unfoldTaskAt(lineStart(u"end"_s) + 1));
  // This offset is 65, inside the block that starts at 48; the 75 tried before it is already in
  // "end".
  ASSERT_TRUE(folds.unfoldTaskAt(lineStart(u"  hidden two"_s) + 4));
  EXPECT_FALSE(folds.isTaskFolded(lines[1]));
  // Opening a ticked task has to store an explicit false, because without a flag the tick would
  // fold it again.
  EXPECT_EQ(hints.taskFolds().value(u"n1\n"_s + taskFoldKey(u"done task"_s)), json::Value(false));
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  hidden two"_s)), FoldedLine::keep);
  EXPECT_FALSE(folds.unfoldTaskAt(lineStart(u"  hidden two"_s)));  // already open
}

TEST_F(TaskFoldsTest, EditingATasksWordsGivesItTheDefaultAgain) {
  load();
  ASSERT_TRUE(folds.toggleTaskFold(folds.taskLines(text)[1]));  // done task opened
  EXPECT_FALSE(folds.isTaskFolded(folds.taskLines(text)[1]));
  QString edited = text;
  // The changed words have another fingerprint with no flag stored, so the tick decides; the false
  // stored above stays under the old words.
  edited.replace(u"done task"_s, u"done task!"_s);
  EXPECT_TRUE(folds.isTaskFolded(folds.taskLines(edited)[1]));
}

// Checks that both sides agree on having details before it dereferences them, then compares those
// field by field.
bool sameTasks(const QList<TaskLine> &a, const QList<TaskLine> &b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (!(a[i].line == b[i].line) || a[i].details.has_value() != b[i].details.has_value()) return false;
    if (!a[i].details) continue;
    const TaskLineDetails &x = *a[i].details, &y = *b[i].details;
    if (x.start != y.start || x.end != y.end || x.previewText != y.previewText || x.hasPictures != y.hasPictures ||
        x.hasVideo != y.hasVideo || x.checklistLines != y.checklistLines)
      return false;
  }
  return true;
}

// Parsing only around each edit gives what a whole parse gives, for random edits of task
// notes with nested tasks, details, blank lines and line breaks typed or removed anywhere.
TEST(TaskFoldsParse, EditsParsedAroundTheChangeMatchAWholeParse) {
  const QStringList pieces{u"☐ a\n"_s,   u"☑ b\n"_s,  u"  detail\n"_s, u"    deeper\n"_s, u"\n"_s,
                           u"  ☐ sub\n"_s, u"text\n"_s, u"- [ ] md\n"_s, u"- [x] done\n"_s,  u"   \n"_s};
  const QStringList inserts{u"\n"_s, u" "_s, u"☐ "_s, u"x"_s, u"  "_s, u"\n  "_s, u"- [ ] "_s};
  // A fixed seed repeats the same edits on every run, so a reported round and step can be
  // reproduced.
  quint32 seed = 12345;
  const auto next = [&seed](quint32 bound) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the upper ones are used. The
    // bound must not be 0; the calls below pass at least 1.
    return (seed >> 8) % bound;
  };
  // Every other round starts without tasks: typing may make the first one.
  const QStringList plainPieces{u"  detail\n"_s, u"    deeper\n"_s, u"\n"_s, u"text\n"_s, u"   \n"_s, u"- [ x\n"_s};
  for (int round = 0; round < 300; ++round) {
    const QStringList &from = round % 2 == 0 ? pieces : plainPieces;
    QString text;
    for (int i = 0; i < 25; ++i) text += from[next(from.size())];
    // One object serves all 40 steps of a round, so a wrong shift in one step is carried into the
    // next and shows up there.
    TaskFolds folds;
    (void)folds.taskLines(text);
    for (int step = 0; step < 40; ++step) {
      const qsizetype at = next(quint32(text.size() + 1));
      if (next(2) == 0 && at < text.size()) {
        // Removes one to six characters and never runs past the end: with three left, the count is
        // 1 to 3. At the very end there is nothing to remove, so the step inserts.
        text.remove(at, 1 + next(std::min<quint32>(6, quint32(text.size() - at))));
      } else {
        text.insert(at, inserts[next(inserts.size())]);
      }
      const QList<TaskLine> incremental = folds.taskLines(text);
      const QList<TaskLine> whole = parseTaskLines(text);
      if (!sameTasks(incremental, whole)) {
        std::string detail;
        // Writes each task as line start/text start, then "d" with the range of its details; "i"
        // marks the incremental parse and "w" the whole one.
        for (const TaskLine &t : incremental) detail += " i" + std::to_string(t.line.lineStart) + "/" + std::to_string(t.line.textStart) + (t.details ? "d" + std::to_string(t.details->start) + "-" + std::to_string(t.details->end) : "");
        detail += " |";
        for (const TaskLine &t : whole) detail += " w" + std::to_string(t.line.lineStart) + "/" + std::to_string(t.line.textStart) + (t.details ? "d" + std::to_string(t.details->start) + "-" + std::to_string(t.details->end) : "");
        // Replaces line breaks in a copy, so the note prints on one line.
        FAIL() << round << " " << step << detail << "\n" << QString(text).replace(u'\n', u'|').toStdString();
      }
    }
  }
}

// The same through the note's document: the folds take its changes since the text they parsed
// last (one edit, several, or more than it keeps) instead of comparing texts.
TEST(TaskFoldsParse, DocumentChangesMatchAWholeParse) {
  const QStringList pieces{u"☐ a\n"_s, u"☑ b\n"_s, u"  detail\n"_s, u"\n"_s, u"  ☐ sub\n"_s, u"text\n"_s, u"- [ ] md\n"_s};
  const QStringList inserts{u"\n"_s, u" "_s, u"☐ "_s, u"x"_s, u"  "_s, u"- [ ] "_s};
  QRandomGenerator random(77);
  for (int round = 0; round < 200; ++round) {
    QString text;
    for (int i = 0; i < 20; ++i) text += pieces[random.bounded(int(pieces.size()))];
    markdown::NoteText doc;
    doc.reset(markdown::EditorTextValue::withCaret(text, 0));
    TaskFolds folds;
    // Set before the first parse, so that parse can record the document's revision and later calls
    // can ask for the changes since it.
    folds.setDocument(&doc);
    (void)folds.taskLines(doc.text());
    for (int step = 0; step < 40; ++step) {
      // About one step in four makes 1 to 19 edits before the next parse, as the upper bound is
      // excluded; the others make one. The folds thus also meet changes that span several
      // revisions.
      for (int edits = random.bounded(4) == 0 ? random.bounded(1, 20) : 1; edits > 0; --edits) {
        // Read anew for each edit, since the one before changed the length and an old size could
        // put the range outside the text.
        const qsizetype n = doc.text().size();
        const qsizetype at = random.bounded(int(n + 1));
        if (random.bounded(2) == 0 && at < n) {
          doc.replace(at, at + 1 + random.bounded(int(std::min<qsizetype>(6, n - at))), {});
        } else {
          // An empty range replaces nothing, which makes this a pure insertion, also at the end of
          // the text.
          doc.replace(at, at, inserts[random.bounded(int(inserts.size()))]);
        }
      }
      ASSERT_TRUE(sameTasks(folds.taskLines(doc.text()), parseTaskLines(doc.text())))
          << round << " " << step << " " << QString(doc.text()).replace(u'\n', u'|').toStdString();
    }
  }
}

}  // namespace
}  // namespace tuvo
