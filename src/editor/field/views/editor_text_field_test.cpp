/*
 * Checks the field's geometry, scrolling, input method, undo, line index, find colours and caret
 * blinking, mostly by calling it directly and reading back what it reports. The fixture shows the
 * field at a fixed size with a test font and a line source that styles each line from its current
 * text; tests that need the keyboard also call showFocused(). Geometry is in content coordinates,
 * so a place on screen is a line's top minus the scroll offset. Long notes are generated with
 * uneven line lengths, which makes estimated heights differ from measured ones.
 */
#include "editor/field/views/editor_text_field.h"

#include "editor/field/line_index.h"
#include "editor/field/views/editor_line_layout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>

#include "editor/field/views/testdata/field_views_test_support.h"
#include "testing/attachment_text.h"
#include "testing/test_environment.h"

namespace tuvo {
namespace {

using testing::fixtureFont;

using markdown::EditorSelection;

// A note with what makes caret geometry hard: hidden bold markers, a list item that wraps
// under its bullet, a ZWJ emoji and a combining accent, a Hebrew run with points inside
// English, an inline placeholder, an empty line and a long wrapped paragraph.
QString fixtureNote() {
  // Tests refer to these lines by index: 0 is the title, 1 the wrapping list item, 2 the Hebrew
  // line, 3 the placeholder, 4 the empty line and 5 the long paragraph.
  return QStringLiteral("Title with **bold** words\n") +
         QStringLiteral("• a list item with a family ") + QString::fromUtf8("👨‍👩‍👧") +
         QStringLiteral(" and cafe\u0301 that wraps onto the next row under its bullet\n") +
         QString::fromUtf8("English then שָׁלוֹם עולם and back\n") + u"image [▣] placeholder\n\n"_att +
         QStringLiteral("A long paragraph ").repeated(12);
}

// Offsets in the result count from the start of the line, not of the note. For the title line the
// hidden runs start at 11 and 17, on either side of "bold".
EditorLineInfo fixtureInfo(const QString &line) {
  EditorLineInfo info;
  // Stepping by 2 goes past the marker just found, so no run overlaps another.
  for (qsizetype at = line.indexOf(QStringLiteral("**")); at >= 0; at = line.indexOf(QStringLiteral("**"), at + 2)) {
    info.runs.append({.start = int(at), .length = 2, .hidden = true});
  }
  const qsizetype object = line.indexOf(QChar(kAttachmentChar));
  if (object >= 0) {
    info.placeholders.append({int(object), 40});
  }
  if (line.startsWith(QStringLiteral("• "))) {
    // The prefix is the bullet and its space; continuation rows line up with the text after it.
    info.prefixLength = 2;
    info.indent = 4;
  }
  return info;
}

class FieldTest : public ::testing::Test {
protected:
  void SetUp() override {
    field.resize(420, 300);
    field.show();
    EditorTextFieldStyle style;
    style.font = fixtureFont();
    field.setFieldStyle(style);
    // The text is read each time the field asks, so the same source keeps working after setText()
    // and after edits.
    field.setLineInfoSource([this](qsizetype start, qsizetype end) {
      return fixtureInfo(field.text().mid(start, end - start));
    });
  }

  // SetUp() shows the field but does not focus it; tests that depend on key events or the caret's
  // reveal call this after setting their text.
  void showFocused() {
    field.show();
    QApplication::setActiveWindow(&field);
    field.setFocus();
    QApplication::processEvents();
  }

  QList<qsizetype> graphemeOffsets() const {
    QList<qsizetype> offsets;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, field.text());
    // The list holds both ends of the text. At the end toNextBoundary() returns -1, which stops
    // the loop: "ab" gives 0, 1 and 2.
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary()) {
      offsets.append(at);
    }
    return offsets;
  }

  EditorTextField field;
};

// Takes the caret rectangle of each grapheme boundary, hits its centre and expects the same offset
// back, or another offset whose caret is drawn in the same place.
TEST_F(FieldTest, EveryCaretOffsetRoundTripsThroughHitTesting) {
  field.setText(fixtureNote());
  field.layoutViewport();
  ASSERT_GT(field.lineLayout().linePainter(1).lineCount(), 1) << "the list item must wrap";
  int exact = 0;
  const QList<qsizetype> offsets = graphemeOffsets();
  for (const qsizetype offset : offsets) {
    const std::optional<QRectF> caret = field.caretRectFor({offset});
    ASSERT_TRUE(caret.has_value()) << offset;
    const TextPosition hit = field.positionAt(caret->center());
    if (hit.offset == offset) {
      ++exact;
      continue;
    }
    // Where a right-to-left run meets left-to-right text, or a hidden marker sits, two
    // offsets share one caret: the hit must be drawn at the very same place.
    const std::optional<QRectF> other = field.caretRectFor(hit);
    ASSERT_TRUE(other.has_value());
    EXPECT_NEAR(other->center().x(), caret->center().x(), 0.6) << offset << " hit " << hit.offset;
    EXPECT_NEAR(other->top(), caret->top(), 0.01) << offset << " hit " << hit.offset;
  }
  // Shared carets are the exception. Without this bound a hit test that often picked a
  // neighbouring offset with the same caret could still pass.
  EXPECT_GT(exact, offsets.size() * 9 / 10);
}

TEST_F(FieldTest, RowBoundariesFollowTheWrappedRows) {
  field.setText(fixtureNote());
  field.layoutViewport();
  const qsizetype start = field.lineIndex().lineStart(1);
  const qsizetype end = field.lineIndex().lineEnd(1);
  // Offset 3 of the line is just past the bullet, so this is the line's first visual row.
  const TextRange first = field.lineBoundaryAt(start + 3);
  EXPECT_EQ(first.start, start);
  // The row has to end before the line does, or there would be no second row to test.
  ASSERT_LT(first.end, end);
  // The end of the first row is the same offset as the start of the second; asked about that
  // offset, the field must answer with the later row.
  const TextRange second = field.lineBoundaryAt(first.end);
  EXPECT_EQ(second.start, first.end);
  // The caret at a continuation row's start sits after the bullet, not at the indent.
  const std::optional<QRectF> bulletText = field.caretRectFor({start + 2});
  const std::optional<QRectF> rowStart = field.caretRectFor({second.start});
  ASSERT_TRUE(bulletText && rowStart);
  EXPECT_NEAR(rowStart->left(), bulletText->left(), 0.6);
  EXPECT_GT(rowStart->top(), bulletText->top());
  // The point left of a row hits its start; a point right of a line's end its end.
  EXPECT_EQ(field.positionAt({-50, rowStart->center().y()}).offset, second.start);
  // The Hebrew line fits on one row, so a point far to its right hits the end of the line and not
  // a wrap.
  const std::optional<QRectF> lastLine = field.caretRectFor({field.lineIndex().lineStart(2)});
  EXPECT_EQ(field.positionAt({4000, lastLine->center().y()}).offset, field.lineIndex().lineEnd(2));
  // Below the last line is the end of the text.
  EXPECT_EQ(field.positionAt({5, field.contentHeight() + 50}).offset, field.text().size());
}

// The middle line is hidden. The lines start at 0, 4 and 11, so offset 5 lies in the hidden line
// and 11 is the first character after it.
TEST_F(FieldTest, HiddenLinesTakeNoRoomAndShowNoCaret) {
  field.setText(QStringLiteral("one\nfolded\nthree"));
  field.setLineInfoSource([this](qsizetype start, qsizetype) {
    EditorLineInfo info;
    info.hidden = field.lineIndex().lineOf(start) == 1;
    return info;
  });
  field.layoutViewport();
  // Equal tops mean that the hidden line has no height.
  EXPECT_EQ(field.lineTop(1), field.lineTop(2));
  EXPECT_FALSE(field.caretRectFor({5}).has_value());
  EXPECT_TRUE(field.textBoxesFor({4, 10}).isEmpty());
  const std::optional<QRectF> three = field.caretRectFor({11});
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(field.positionAt(three->center()).offset, 11);
}

// The size is counted in UTF-16 code units, as QString does. Whole lines are added until it is
// reached, so the result can run over by less than one line, which the extra 200 reserved leaves
// room for.
QString bigNote(qsizetype bytes) {
  QString text;
  text.reserve(bytes + 200);
  for (int i = 0; text.size() < bytes; ++i) {
    // Line lengths vary so that estimates and measured heights disagree.
    text += QStringLiteral("line %1 ").arg(i) + QString(QChar(u'a' + i % 26)).repeated((i * 37) % 170) + u'\n';
  }
  return text;
}

TEST_F(FieldTest, OnlyVisibleLinesAreLaidOut) {
  field.setText(bigNote(1 << 20));
  field.layoutViewport();
  // Both ends are included, hence the + 1 in the layout count below.
  const auto [first, last] = field.visibleLines();
  EXPECT_EQ(first, 0);
  EXPECT_LT(last - first, 40);
  // The two sample texts are measured apart from painters.
  EXPECT_LE(field.lineLayout().layoutCount(), last - first + 1);
  // The count keeps growing over the field's life, so the jump is judged by the difference.
  const qint64 before = field.lineLayout().layoutCount();
  field.jumpTo(field.maxScrollOffset() / 2);
  const auto [middleFirst, middleLast] = field.visibleLines();
  // Shows that the jump really went far into the note; the lines passed over must not be laid out
  // on the way.
  EXPECT_GT(middleFirst, 1000);
  EXPECT_LE(field.lineLayout().layoutCount() - before, middleLast - middleFirst + 3);
}

// Lines above the viewport start with estimated heights and get measured ones later. The field
// keeps its position relative to a line, so such corrections must not move what is on screen.
TEST_F(FieldTest, ScrollingKeepsTheAnchorLineWhereItIs) {
  field.setText(bigNote(1 << 20));
  field.layoutViewport();
  field.jumpTo(field.maxScrollOffset() / 2);
  const qsizetype line = field.visibleLines().first + 1;
  // Where the line is on screen: its top in the content less the scroll offset.
  const double y0 = *field.lineTop(line) - field.scrollOffset();
  const double total0 = field.contentHeight();
  // Scrolling up into lines measured only now: what is on screen moves by the step exactly.
  for (int step = 1; step <= 20; ++step) {
    // Each step moves the content down by 13, so after 20 steps the line should be 260 lower,
    // however much the heights above it were corrected.
    field.scrollBy(-13);
    EXPECT_NEAR(*field.lineTop(line) - field.scrollOffset(), y0 + 13 * step, 1e-6) << step;
  }
  // If no height had changed, the loop above would have proved nothing about corrections.
  EXPECT_NE(field.contentHeight(), total0) << "measured heights should differ from the estimates";

  // An edit far above that changes line heights leaves the screen where it is.
  const qsizetype kept = field.visibleLines().first + 2;
  const double y1 = *field.lineTop(kept) - field.scrollOffset();
  const qsizetype caret = field.lineIndex().lineStart(kept);
  // 300 lines up is well outside the viewport.
  const qsizetype above = field.lineIndex().lineStart(kept - 300);
  EditorTextField::Value next = field.value();
  const QString inserted = QStringLiteral("much longer now ").repeated(40) + QStringLiteral("\nand a new line\n");
  next.text.insert(above, inserted);
  // The caret stays before the same character, so its offset grows by the length of the inserted
  // text.
  next.selection = EditorSelection::caret(caret + inserted.size());
  field.applyEditingValue(next, SelectionCause::tap);
  QApplication::processEvents();
  field.layoutViewport();
  // The insertion holds two line breaks, so the line that was kept is now kept + 2.
  EXPECT_NEAR(*field.lineTop(kept + 2) - field.scrollOffset(), y1, 1e-6);
}

TEST_F(FieldTest, CaretRevealBringsAFarCaretIntoView) {
  field.setText(bigNote(200000));
  showFocused();
  // Each generated line starts with "line ", so 3 is inside the line and not on its edge.
  const qsizetype target = field.lineIndex().lineStart(field.lineIndex().lineCount() / 2) + 3;
  field.setSelection(EditorSelection::caret(target), SelectionCause::keyboard);
  // Processing several rounds also runs work that an earlier round has queued, so the reveal can
  // settle.
  for (int frame = 0; frame < 4; ++frame) {
    QApplication::processEvents();
  }
  const std::optional<QRectF> caret = field.caretRectFor({target});
  ASSERT_TRUE(caret.has_value());
  // The caret rectangle and the scroll offset are both in content coordinates; the whole height of
  // the caret has to fit in the visible span.
  EXPECT_GE(caret->top(), field.scrollOffset() - 1e-6);
  EXPECT_LE(caret->bottom(), field.scrollOffset() + field.viewportHeight() + 1e-6);
  // A caret on the first line scrolls fully to the top.
  field.setSelection(EditorSelection::caret(2), SelectionCause::keyboard);
  for (int frame = 0; frame < 4; ++frame) {
    QApplication::processEvents();
  }
  EXPECT_EQ(field.scrollOffset(), 0);
}

// Follows one composition from its first preedit to its commit, then a correction, then read-only.
// The formatter passes every value through unchanged and only counts the changes from composing to
// not composing.
TEST_F(FieldTest, InputMethodPreeditIsTheComposingRangeAndCommitReplacesIt) {
  field.setText(QStringLiteral("ab\ncd"));
  int compositionsEnded = 0;
  field.setInputFormatters({[&](const EditorTextField::Value &old, const EditorTextField::Value &next) {
    if (old.hasComposing() && !next.hasComposing()) {
      ++compositionsEnded;
    }
    return next;
  }});
  showFocused();
  field.setSelection(EditorSelection::caret(1), SelectionCause::tap);

  // The cursor attribute puts the caret 2 into the preedit. The preedit starts at 1, so the caret
  // is at 3 and the composing range is 1 to 3.
  QInputMethodEvent preedit(QString::fromUtf8("にほ"), {{QInputMethodEvent::Cursor, 2, 1, {}}});
  QApplication::sendEvent(&field, &preedit);
  EXPECT_EQ(field.text(), QString::fromUtf8("aにほb\ncd"));
  EXPECT_EQ(field.composingRange(), (markdown::TextRange{1, 3}));
  EXPECT_EQ(field.selection(), EditorSelection::caret(3));

  // A new preedit takes the place of the old one and is not added to it: three characters from 1
  // give the range 1 to 4.
  QInputMethodEvent longer(QString::fromUtf8("にほん"), {});
  QApplication::sendEvent(&field, &longer);
  EXPECT_EQ(field.text(), QString::fromUtf8("aにほんb\ncd"));
  EXPECT_EQ(field.composingRange(), (markdown::TextRange{1, 4}));
  // Replacing the preedit must not look like the end of a composition to the formatters.
  EXPECT_EQ(compositionsEnded, 0);

  // The event has a commit string and an empty preedit, so the composing text is removed and two
  // characters are put at 1, leaving the caret at 3.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("日本"));
  QApplication::sendEvent(&field, &commit);
  EXPECT_EQ(field.text(), QString::fromUtf8("a日本b\ncd"));
  EXPECT_FALSE(field.value().hasComposing());
  EXPECT_EQ(field.selection(), EditorSelection::caret(3));
  EXPECT_EQ(compositionsEnded, 1);

  // A commit that replaces text before the caret (a correction).
  QInputMethodEvent correction;
  // The start is relative to the caret: from 3 it goes back 2 to offset 1 and replaces 2
  // characters, so both committed characters become "X" and the caret ends at 2.
  correction.setCommitString(QStringLiteral("X"), -2, 2);
  QApplication::sendEvent(&field, &correction);
  EXPECT_EQ(field.text(), QStringLiteral("aXb\ncd"));
  EXPECT_EQ(field.selection(), EditorSelection::caret(2));

  // Read-only: the input method and the shell's typing service change nothing.
  field.setReadOnly(true);
  EXPECT_FALSE(field.inputMethodQuery(Qt::ImEnabled).toBool());
  QInputMethodEvent refused(QStringLiteral("zz"), {});
  QApplication::sendEvent(&field, &refused);
  field.insertText(QStringLiteral("no"));
  EXPECT_EQ(field.text(), QStringLiteral("aXb\ncd"));
  EXPECT_FALSE(field.value().hasComposing());
}

TEST_F(FieldTest, InputMethodSeesOnlyAWindowAroundTheCaret) {
  const QString text = bigNote(1 << 20);
  field.setText(text);
  showFocused();
  // Put the caret just after a surrogate pair so no window edge may split one.
  const qsizetype middle = text.size() / 2;
  // The emoji takes two UTF-16 code units, so the caret after it is at middle + 2.
  EditorTextField::Value next = field.value();
  next.text.insert(middle, QString::fromUtf8("😀"));
  next.selection = EditorSelection::caret(middle + 2);
  field.applyEditingValue(next, SelectionCause::tap);

  const QString surrounding = field.inputMethodQuery(Qt::ImSurroundingText).toString();
  const int cursor = field.inputMethodQuery(Qt::ImCursorPosition).toInt();
  const TextRange window = field.inputWindow();
  // The window is 4096 long at its base and may grow by up to 200 at each end to reach a line
  // break.
  EXPECT_LE(surrounding.size(), 4096 + 2 * 200);
  EXPECT_EQ(surrounding, field.text().mid(window.start, window.end - window.start));
  // The cursor is relative to the window, so adding the window's start gives back the offset in
  // the note.
  EXPECT_EQ(window.start + cursor, middle + 2);
  // A window that starts with a low surrogate or ends with a high one would have cut a character
  // in half.
  EXPECT_FALSE(surrounding.at(0).isLowSurrogate());
  EXPECT_FALSE(surrounding.back().isHighSurrogate());
  // The window is widened to whole lines where that is close.
  EXPECT_TRUE(window.start == 0 || field.text().at(window.start - 1) == u'\n');
}

// Each typed character is an undo step of its own here: three undos lead from "xabc" to "x", and
// one redo brings back only the "a".
TEST_F(FieldTest, UndoRestoresTheTextWithTheCaretAfterTheChange) {
  field.setText(QStringLiteral("x"));
  showFocused();
  QTest::keyClicks(&field, QStringLiteral("abc"));
  ASSERT_EQ(field.text(), QStringLiteral("xabc"));
  QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(field.text(), QStringLiteral("xab"));
  field.undo();
  field.undo();
  QApplication::processEvents();
  EXPECT_EQ(field.text(), QStringLiteral("x"));
  EXPECT_EQ(field.selection(), EditorSelection::caret(1));
  QTest::keyClick(&field, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(field.text(), QStringLiteral("xa"));
}

// Random keys, one formatter rewriting "--" to a dash: the range the field tells its
// formatters holds the key's whole change, and its line index matches the text after each key.
TEST_F(FieldTest, KeysTellTheirRangeAndKeepTheLineIndex) {
  field.setText(fixtureNote());
  showFocused();
  int told = 0;
  field.setInputFormatters({[&](const EditorTextField::Value &old, const EditorTextField::Value &next) {
    // editRange() may give no range, and the comparison is then skipped; the count at the end
    // makes sure that this is not the usual case.
    if (const std::optional<ChangedRange> range = field.editRange(old.text, next.text)) {
      ++told;
      // The range told may be wider than the real change. Once tightened it must equal the one
      // found by comparing the two texts.
      EXPECT_EQ(tightenedRange(old.text, next.text, *range), changedRange(old.text, next.text));
    }
    const qsizetype dash = next.text.indexOf(QStringLiteral("--"));
    if (dash < 0) return next;
    EditorTextField::Value out = next;
    out.text.replace(dash, 2, QStringLiteral("—"));
    // The dash is one character shorter than what it replaces, so a caret at the end has to move
    // back: "a--" with the caret at 3 becomes two characters with the caret at 2.
    out.selection = EditorSelection::caret(std::min(next.selection.extent, out.text.size()));
    return out;
  }});
  const QList<std::pair<int, Qt::KeyboardModifiers>> keys = {
      {Qt::Key_A, Qt::NoModifier},         {Qt::Key_Minus, Qt::NoModifier},    {Qt::Key_Return, Qt::NoModifier},
      {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},   {Qt::Key_Backspace, Qt::ControlModifier},
      {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Space, Qt::NoModifier}};
  // The fixed seed repeats the same keys on every run, so a reported step can be reproduced.
  QRandomGenerator random(17);
  for (int step = 0; step < 300; ++step) {
    // About one step in ten first moves the caret elsewhere. The upper bound is exclusive, so + 1
    // lets it land at the very end of the text too.
    if (random.bounded(10) == 0)
      field.setSelection(EditorSelection::caret(random.bounded(int(field.text().size() + 1))),
                         SelectionCause::keyboard);
    const auto [key, modifiers] = keys[random.bounded(int(keys.size()))];
    QTest::keyClick(&field, Qt::Key(key), modifiers);
    const QString &text = field.text();
    const LineIndex &lines = field.lineIndex();
    ASSERT_NO_THROW(lines.checkInvariants()) << step;
    // Even an empty text has one line.
    ASSERT_EQ(lines.lineCount(), text.count(u'\n') + 1) << step;
    // Walks the text from break to break next to the index. After the last line indexOf() gives -1
    // and the start becomes 0, but the loop has ended by then.
    for (qsizetype line = 0, at = 0; line < lines.lineCount(); ++line) {
      ASSERT_EQ(lines.lineStart(line), at) << step << " " << line;
      at = text.indexOf(u'\n', at) + 1;
    }
  }
  EXPECT_GT(told, 100);
}

TEST_F(FieldTest, OnlyTheCurrentFindMatchTakesTheFindTextColour) {
  field.setText(QStringLiteral("alpha beta alpha"));
  // The matches are the two "alpha"s, and index 1 makes the second one, 11 to 16, the current
  // match.
  field.setFindHighlights(FindHighlights{QColor(255, 255, 0), QColor(255, 160, 0), QColor(0, 0, 255), 1, {{0, 5}, {11, 16}}});
  field.layoutViewport();
  const QImage image = field.viewport()->grab().toImage();
  // Counts the pixels under a text range that pass a colour test. The field is not scrolled, so
  // content coordinates match the image; clipping to the image keeps the pixel reads within it.
  const auto count = [&](TextRange range, auto &&test) {
    int n = 0;
    for (const QRectF &box : field.textBoxesFor(range)) {
      const QRect r = box.toAlignedRect().intersected(image.rect());
      for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
          n += test(QColor(image.pixel(x, y))) ? 1 : 0;
        }
      }
    }
    return n;
  };
  // The limits leave room for smoothed glyph edges, whose colour is a mix of text and background.
  const auto blue = [](const QColor &c) { return c.blue() > 150 && c.red() < 120; };
  // The orange (255, 160, 0) does not count as yellow, since its green is below 200.
  const auto yellow = [](const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; };
  EXPECT_GT(count({11, 16}, blue), 5);
  EXPECT_EQ(count({0, 5}, blue), 0);
  EXPECT_GT(count({0, 5}, yellow), 20);
  // "beta" lies between the matches, so no highlight may spill onto it.
  EXPECT_EQ(count({6, 10}, yellow), 0);
}

TEST_F(FieldTest, CaretBlinksOnlyWhileFocusedAndEditable) {
  field.setText(QStringLiteral("abc"));
  // The field is visible here but has no focus, so being shown is not enough for the caret to
  // blink.
  EXPECT_FALSE(field.caretBlinking());
  showFocused();
  EXPECT_TRUE(field.caretBlinking());
  // Focus stays where it is; turning read-only on must stop the blinking by itself.
  field.setReadOnly(true);
  EXPECT_FALSE(field.caretBlinking());
}

}  // namespace
}  // namespace tuvo
