#include "editor/field/views/field_undo_history.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using markdown::EditorSelection;
using Value = FieldUndoHistory::Value;

TEST(FieldUndoHistory, RecordsTextChangesButNotOpenCompositions) {
  FieldUndoHistory history;
  history.record(Value::withCaret(QStringLiteral("x"), 1));
  history.record(Value::withCaret(QStringLiteral("x"), 0));  // selection only
  Value composing = Value::withCaret(QStringLiteral("xに"), 2);
  composing.composing = {1, 2};
  history.record(composing);
  history.record(Value::withCaret(QStringLiteral("x日"), 2));
  history.record(Value{QStringLiteral("x日!"), {}, {-1, -1}});  // no valid selection
  ASSERT_TRUE(history.canUndo());
  EXPECT_EQ(history.undo()->text, QStringLiteral("x"));
  EXPECT_FALSE(history.canUndo());
  EXPECT_EQ(history.redo()->text, QStringLiteral("x日"));
  EXPECT_FALSE(history.canRedo());
}

TEST(FieldUndoHistory, CaretAfterRestore) {
  struct Case {
    Value current;
    Value restored;
    EditorSelection expected;
  };
  const QString pair = QString::fromUtf8("😀");
  const Case cases[] = {
      // Typing "abc" at the end of "x": the caret lands at the end of the restored "x".
      {Value::withCaret(QStringLiteral("xabc"), 4), Value::withCaret(QStringLiteral("x"), 0), EditorSelection::caret(1)},
      // Same length: the current selection stays.
      {Value::withCaret(QStringLiteral("abcd"), 2), Value::withCaret(QStringLiteral("abXd"), 4), EditorSelection::caret(2)},
      // Same text: the stored selection.
      {Value::withCaret(QStringLiteral("ab"), 2), Value{QStringLiteral("ab"), EditorSelection::range(0, 1)},
       EditorSelection::range(0, 1)},
      // Never between the halves of a surrogate pair: the common suffix starts inside it.
      {Value::withCaret(QStringLiteral("ax") + QChar(0xD83E) + QChar(0xDE00), 1),
       Value::withCaret(QStringLiteral("a") + pair, 0), EditorSelection::caret(3)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(FieldUndoHistory::caretAfterRestore(c.current, c.restored), c.expected) << c.restored.text.toStdString();
  }
}

}  // namespace
}  // namespace tuvo
