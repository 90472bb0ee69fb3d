// The find bar: counter, buttons and the query field's keys over a real find state.
#include "editor/note/views/find_in_note_bar.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/note/find_in_note_state.h"
#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"
#include "kit/views/app_icon_button.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

// A shown bar over a real state and controller, with a spy on each of its signals. Members are
// built in the order they are declared, so the state exists before the bar binds to it and the bar
// before the spies attach.
struct FindBarTest : ::testing::Test {
  FindBarTest() {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    state.open();
    bar.resize(400, bar.sizeHint().height());
    // The bar has to be shown because count() relies on isVisible, which is false for a child of a
    // hidden widget.
    bar.show();
  }

  // Types the query into the field and recomputes, as the editor does on queryChanged.
  void type(const QString &query) {
    // clear does not emit textEdited, so the state learns the new query from the key clicks alone.
    bar.field().clear();
    QTest::keyClicks(&bar.field(), query);
    state.refresh(*controller);
  }
  // A hidden counter reads as an empty string, whatever text its label still holds.
  [[nodiscard]] QString count() const { return bar.counter().isVisible() ? bar.counter().text() : QString(); }
  [[nodiscard]] bool stepping() const { return bar.previousButton().isEnabled() && bar.nextButton().isEnabled(); }

  // The text holds "red" three times and "green" once, which is where the expected counts come
  // from.
  std::unique_ptr<markdown::NoteTextController> controller =
      markdown::testsupport::makeController(u"t\nred green red blue red"_s);
  FindInNoteState state;
  FindInNoteBar bar{state};
  QSignalSpy next{&bar, &FindInNoteBar::nextRequested};
  QSignalSpy previous{&bar, &FindInNoteBar::previousRequested};
  QSignalSpy close{&bar, &FindInNoteBar::closeRequested};
};

TEST_F(FindBarTest, CounterAndButtonsFollowTheState) {
  EXPECT_EQ(bar.field().placeholderText(), u"Find in note"_s);
  EXPECT_EQ(count(), QString());  // empty query: no counter
  EXPECT_FALSE(bar.previousButton().isEnabled());
  EXPECT_FALSE(bar.nextButton().isEnabled());
  EXPECT_TRUE(bar.closeButton().isEnabled());

  type(u"red"_s);
  EXPECT_EQ(state.query(), u"red"_s);
  EXPECT_EQ(count(), u"1 of 3"_s);
  EXPECT_TRUE(stepping());
  // Passing true steps backwards, so from the first of three matches it wraps round to the last.
  state.step(true);
  EXPECT_EQ(count(), u"3 of 3"_s);

  type(u"green"_s);  // one match still steps
  EXPECT_EQ(count(), u"1 of 1"_s);
  EXPECT_TRUE(stepping());

  // A query without matches still has a counter text, unlike the empty query above, but leaves
  // nothing to step to.
  type(u"purple"_s);
  EXPECT_EQ(count(), u"No matches"_s);
  EXPECT_FALSE(bar.previousButton().isEnabled());
  EXPECT_FALSE(bar.nextButton().isEnabled());

  QTest::mouseClick(&bar.closeButton(), Qt::LeftButton);
  EXPECT_EQ(close.count(), 1);
}

// One press of next against two of previous gives different totals, so swapped signals would show
// up.
TEST_F(FindBarTest, ButtonsAskTheEditor) {
  type(u"red"_s);
  QTest::mouseClick(&bar.nextButton(), Qt::LeftButton);
  QTest::mouseClick(&bar.previousButton(), Qt::LeftButton);
  QTest::mouseClick(&bar.previousButton(), Qt::LeftButton);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(previous.count(), 2);
  EXPECT_EQ(bar.previousButton().toolTip(), u"Previous match"_s);
  EXPECT_EQ(bar.nextButton().toolTip(), u"Next match"_s);
  EXPECT_EQ(bar.closeButton().toolTip(), u"Close"_s);
}

TEST_F(FindBarTest, EnterEscapeAndModifiers) {
  QLineEdit *field = &bar.field();
  QTest::keyClick(field, Qt::Key_Return);
  // Keypad Enter arrives with KeypadModifier set, which must not count as a held shortcut
  // modifier.
  QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
  // Holding Enter keeps stepping.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s, true);
  QCoreApplication::sendEvent(field, &repeat);
  // Return, keypad Enter and the repeated Return make three.
  EXPECT_EQ(next.count(), 3);
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(previous.count(), 1);
  // With any of these modifiers held the keys emit nothing, so the totals below stay at 3, 1 and
  // 0.
  for (const Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
    QTest::keyClick(field, Qt::Key_Return, held);
    QTest::keyClick(field, Qt::Key_Escape, held);
  }
  EXPECT_EQ(next.count(), 3);
  EXPECT_EQ(previous.count(), 1);
  EXPECT_EQ(close.count(), 0);
  QTest::keyRelease(field, Qt::Key_Escape);
  // The last argument marks the press as an auto-repeat.
  QKeyEvent heldEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(field, &heldEscape);
  EXPECT_EQ(close.count(), 0);  // releases and repeats do not close
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(close.count(), 1);
  // Other keys reach the field.
  QTest::keyClicks(field, u"ab"_s);
  EXPECT_EQ(state.query(), u"ab"_s);
}

TEST_F(FindBarTest, AComposingInputMethodKeepsItsKeys) {
  bar.field().setFocus();
  // A non-empty preedit string puts the bar into composing, so the two keys that follow must emit
  // nothing.
  QInputMethodEvent composing(u"ka"_s, {});
  QCoreApplication::sendEvent(&bar.field(), &composing);
  QTest::keyClick(&bar.field(), Qt::Key_Escape);
  QTest::keyClick(&bar.field(), Qt::Key_Return);
  EXPECT_EQ(close.count(), 0);
  EXPECT_EQ(next.count(), 0);

  // This event has commit text and an empty preedit, so it ends the composition. The committed
  // character reaches the state as an edit, and the next Escape closes again.
  QInputMethodEvent commit;
  commit.setCommitString(u"\u304b"_s);
  QCoreApplication::sendEvent(&bar.field(), &commit);
  EXPECT_EQ(state.query(), u"\u304b"_s);
  QTest::keyClick(&bar.field(), Qt::Key_Escape);
  EXPECT_EQ(close.count(), 1);
}

TEST_F(FindBarTest, QueryFromOutsideAndFocus) {
  // The state is already open here. The new query travels through its changed signal into the
  // field, the opposite way from typing.
  state.open(u"blue"_s);  // a one-line selection taken on reopening
  EXPECT_EQ(bar.field().text(), u"blue"_s);
  bar.focusQuery();
  EXPECT_EQ(bar.field().selectedText(), u"blue"_s);
  QTest::keyClicks(&bar.field(), u"r"_s);  // typing replaces the whole query
  EXPECT_EQ(state.query(), u"r"_s);
}

// Covers the plain case of 24 and 19, the edge where 5 leaves exactly 0, and 3, where the right
// side would be negative without the limit.
TEST_F(FindBarTest, InsetsLineUpWithTheText) {
  struct Case {
    double inset;
    int left, right;
  };
  for (const Case c : {Case{24, 24, 19}, Case{5, 5, 0}, Case{3, 3, 0}, Case{0, 0, 0}}) {
    bar.setInset(c.inset);
    const QMargins m = bar.layout()->contentsMargins();
    EXPECT_EQ(m.left(), c.left) << c.inset;
    EXPECT_EQ(m.right(), c.right) << c.inset;
  }
}

TEST_F(FindBarTest, HighlightsOnlyWhileOpenWithMatches) {
  EditorTextField field;
  const UiThemePtr theme = ThemePalettes::riverbankLight();
  type(u"red"_s);
  // Moves from the first match to the second, hence the index of 1 below.
  state.step();
  applyFindHighlights(field, state, *theme);
  ASSERT_TRUE(field.findHighlights());
  EXPECT_EQ(field.findHighlights()->ranges, state.matches());
  EXPECT_EQ(field.findHighlights()->currentIndex, 1);
  EXPECT_NE(field.findHighlights()->match, field.findHighlights()->current);

  // The field still carries the highlights for "red", so this checks that a second call clears
  // them.
  type(u"purple"_s);
  applyFindHighlights(field, state, *theme);
  EXPECT_FALSE(field.findHighlights());
  type(u"red"_s);
  // The query had matches just before closing, so the highlights must go because the search is no
  // longer open.
  state.close(controller->text());
  applyFindHighlights(field, state, *theme);
  EXPECT_FALSE(field.findHighlights());
}

}  // namespace
}  // namespace tuvo
