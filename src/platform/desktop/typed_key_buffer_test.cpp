/*
 * Feeds key presses to a TypedKeyBuffer and compares the replay steps with what the person would
 * expect to have typed. The first test runs a table of key sequences that the buffer takes in
 * full; the second covers the combinations it must leave to the application's shortcuts.
 */
#include "platform/desktop/typed_key_buffer.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using Item = TypedKeyBuffer::Item;

// Key code 0 equals none of the keys the buffer treats specially, so the press counts as plain
// text.
TypedKey text(const QString &t) { return {0, Qt::NoModifier, t}; }
// Without a text argument the press types nothing, as with arrows and function keys.
TypedKey key(int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &t = {}) { return {k, m, t}; }

TEST(TypedKeyBufferTest, KeepsWhatWouldHaveBeenTyped) {
  struct Case {
    const char *name;
    std::vector<TypedKey> keys;
    std::vector<Item> steps;
  };
  const Item::Kind T = Item::Kind::text;
  // Steps are joined runs, not presses: "a", Return, Enter, "b" are four items but one step,
  // "a\n\nb". A paste splits the run, so the texts around it stay separate steps.
  const std::vector<Case> cases{
      {"backspace takes the last character", {text("ab"), key(Qt::Key_Backspace), text("c")}, {{T, "ac"}}},
      {"backspace takes a whole character beyond the basic plane",
       {text("a"), text(QStringLiteral("\U0001F600")), key(Qt::Key_Backspace)}, {{T, "a"}}},
      {"backspace takes a paste", {text("a"), key(Qt::Key_V, Qt::ControlModifier), key(Qt::Key_Backspace)}, {{T, "a"}}},
      {"backspace takes a line break", {text("a"), key(Qt::Key_Return), key(Qt::Key_Backspace), text("b")}, {{T, "ab"}}},
      {"backspace on nothing", {key(Qt::Key_Backspace), text("x")}, {{T, "x"}}},
      {"both Enter keys are line breaks", {text("a"), key(Qt::Key_Return), key(Qt::Key_Enter), text("b")}, {{T, "a\n\nb"}}},
      {"keys without text and control characters are dropped",
       {key(Qt::Key_Left), text("a"), key(Qt::Key_Tab, Qt::NoModifier, "\t"), key(Qt::Key_F5), text("b")},
       {{T, "ab"}}},
      {"escape ends the replay", {text("a"), key(Qt::Key_Escape), text("b")}, {{T, "a"}, {Item::Kind::escape, {}}}},
      {"paste between texts",
       {text("a"), key(Qt::Key_V, Qt::MetaModifier), text("b")},
       {{T, "a"}, {Item::Kind::paste, {}}, {T, "b"}}},
      {"undo, redo, cut and delete with Control are lost",
       {text("a"), key(Qt::Key_Z, Qt::ControlModifier), key(Qt::Key_Y, Qt::ControlModifier),
        key(Qt::Key_X, Qt::ControlModifier), key(Qt::Key_Delete, Qt::ControlModifier), text("b")},
       {{T, "ab"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TypedKeyBuffer buffer;
    // Dropped keys must return true as well, or they would reach the shortcuts.
    for (const TypedKey &k : c.keys) EXPECT_TRUE(buffer.press(k));
    EXPECT_EQ(buffer.replaySteps(), c.steps);
  }
}

TEST(TypedKeyBufferTest, ControlCombinationsOtherThanEditingGoOn) {
  TypedKeyBuffer buffer;
  EXPECT_FALSE(buffer.press(key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier)));
  // Pressing Control alone arrives with its own modifier set and has to pass through, or
  // combinations starting with it would be disturbed.
  EXPECT_FALSE(buffer.press(key(Qt::Key_Control, Qt::ControlModifier)));
  EXPECT_FALSE(TypedKeyBuffer::takes(key(Qt::Key_N, Qt::MetaModifier)));
  EXPECT_TRUE(TypedKeyBuffer::takes(key(Qt::Key_V, Qt::ControlModifier)));
  // Alt and Shift do not count as command keys, so this press is taken as typing.
  EXPECT_TRUE(TypedKeyBuffer::takes(key(Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier)));
  // Refused presses leave no item, and `takes` is static and records nothing.
  EXPECT_TRUE(buffer.items().empty());
}

}  // namespace
}  // namespace tuvo
