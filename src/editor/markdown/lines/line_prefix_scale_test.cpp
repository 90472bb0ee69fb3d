// The checklist item whose details hold a line, found from the lines above it, against the
// first such item of every task line of the note.
#include "editor/markdown/lines/line_prefix.h"
#include "editor/markdown/lines/task_lines.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tuvo {
using namespace Qt::StringLiterals;
namespace {

// The slow reference answer: among the tasks whose details hold the line the topmost wins, as
// parseTaskLines lists them in text order. The "+ 1" also admits an empty line right behind the
// block: with details [4, 7) that line is [8, 8), and 8 <= 7 + 1.
std::optional<qsizetype> itemByWholeNote(const LinePrefix &line) {
  for (const TaskLine &task : parseTaskLines(line.text))
    if (task.details && task.details->start <= line.lineStart && line.lineEnd <= task.details->end + 1)
      return task.line.lineStart;
  return std::nullopt;
}

TEST(LinePrefixScale, ItemOfADetailsLineEqualsTheWholeNotesTasks) {
  // "- [ ] " asks its details for an indent of 6 and "☐ " for 2, so the indents here fall on both
  // sides of the limit.
  static const QStringList kLines = {u"- [ ] buy milk"_s, u"☐ call the bank"_s, u"  - [x] nested"_s, u"  details"_s,
                                     u"    deeper"_s,     u"\ttabbed"_s,        u""_s,               u"   "_s,
                                     u"plain line"_s,     u"- item"_s,          u"☑ done"_s,         u"      far in"_s};
  QRandomGenerator rng(142);
  for (int round = 0; round < 200; ++round) {
    QStringList lines;
    const int count = 1 + rng.bounded(14);
    for (int i = 0; i < count; ++i) lines << kLines[rng.bounded(int(kLines.size()))];
    const QString text = lines.join(u'\n');
    // start may equal the size, so an empty last line is checked too.
    for (qsizetype start = 0; start <= text.size();) {
      const LinePrefix line = LinePrefix::analyse(text, start);
      const std::optional<LinePrefix> found = line.ofListItemAt();
      const std::optional<qsizetype> expected = itemByWholeNote(line);
      ASSERT_EQ(found ? std::optional<qsizetype>(found->lineStart) : std::nullopt, expected)
          << "line at " << start << " of:\n" << text.toStdString();
      start = line.lineEnd + 1;
    }
  }
}

}  // namespace
}  // namespace tuvo
