#include "editor/field/views/editor_text_field.h"

#include "editor/field/views/editor_line_layout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QWindow>

#include "editor/field/views/testdata/field_views_test_support.h"
#include "testing/editor/paint_recorder.h"

namespace tuvo {
namespace {

using markdown::EditorSelection;

using testsupport::PaintRecorder;

QString longNote(int lines) {
  QStringList text;
  for (int i = 0; i < lines; ++i) {
    text.append(i % 5 == 0 ? QStringLiteral("**Heading %1** with a marker").arg(i)
                           : QStringLiteral("Line %1 of a long note with some words in it").arg(i));
  }
  return text.join(u'\n');
}

// Lines that start with "**" show their markers bold; others are plain: an edit that makes
// or breaks a marker restyles its line.
EditorLineInfo markerInfo(const QString &line) {
  EditorLineInfo info;
  if (line.startsWith(QStringLiteral("**"))) {
    const qsizetype close = line.indexOf(QStringLiteral("**"), 2);
    if (close > 0) {
      info.runs.append({.start = 0, .length = 2, .hidden = true});
      info.runs.append({.start = int(close), .length = 2, .hidden = true});
    }
  }
  return info;
}

class FieldRepaintTest : public ::testing::Test {
protected:
  void SetUp() override {
    field.resize(420, 300);
    EditorTextFieldStyle style;
    style.font = testing::fixtureFont();
    field.setFieldStyle(style);
    field.setLineInfoSource(
        [this](qsizetype start, qsizetype end) { return markerInfo(field.text().mid(start, end - start)); });
    field.setText(longNote(2000));
    // Without focus: no caret blinks into the frames being compared.
    field.setFocusPolicy(Qt::NoFocus);
    field.show();
    field.jumpTo(20000);
    settle();
    field.viewport()->installEventFilter(&recorder);
  }

  static void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }

  void edit(qsizetype from, qsizetype to, const QString &text) {
    EditorTextField::Value next = field.value();
    next.text.replace(from, to - from, text);
    next.selection = EditorSelection::caret(from + text.size());
    field.applyEditingValue(next, SelectionCause::keyboard);
  }

  // The offset of a character in the middle of the viewport.
  qsizetype middle() {
    const auto [first, last] = field.visibleLines();
    const qsizetype line = (first + last) / 2;
    return field.lineIndex().lineStart(line) + 3;
  }

  QImage onScreen() { return field.screen()->grabWindow(field.window()->winId()).toImage(); }
  QImage repainted() { return field.grab().toImage().convertToFormat(onScreen().format()); }

  EditorTextField field;
  PaintRecorder recorder;
};

TEST_F(FieldRepaintTest, AnEditInALongNoteRepaintsItsRowAndNotTheViewport) {
  const qsizetype at = middle();
  const double row = field.lineLayout().singleRowHeight();
  recorder.painted = {};
  recorder.paints = 0;
  edit(at, at, QStringLiteral("a"));
  settle();
  ASSERT_GT(recorder.paints, 0);
  // The edited row with a margin of a row above and below it.
  EXPECT_LE(recorder.painted.boundingRect().height(), int(4 * row) + 2);
  EXPECT_LT(recorder.painted.boundingRect().height(), field.viewport()->height() / 2);

  // A new line moves every row below it: those are painted again, the rows above are not.
  recorder.painted = {};
  edit(at, at, QStringLiteral("\n"));
  settle();
  const std::optional<double> top = field.lineTop(field.lineIndex().lineOf(at));
  ASSERT_TRUE(top.has_value());
  EXPECT_GE(recorder.painted.boundingRect().top(), int(*top - field.scrollOffset() - 2 * row) - 1);
  EXPECT_EQ(recorder.painted.boundingRect().bottom(), field.viewport()->rect().bottom());
}

// What partial repaints leave on screen is what a whole repaint paints, edit after edit:
// typing, deleting, new lines, pastes of several lines and edits that make or break a
// styled marker.
TEST_F(FieldRepaintTest, PartialRepaintsShowWhatAWholeRepaintPaints) {
  QRandomGenerator random(41);
  const QStringList inserts = {QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("**"),
                               QStringLiteral("two\nlines\nof paste"), QStringLiteral(" ")};
  for (int step = 0; step < 40; ++step) {
    const qsizetype at = std::min(middle() + qsizetype(random.bounded(-120, 120)), field.text().size());
    const qsizetype from = std::max<qsizetype>(at, 0);
    if (random.bounded(3) == 0 && from + 3 <= field.text().size()) {
      edit(from, from + random.bounded(1, 4), QString());
    } else {
      edit(from, from, inserts[random.bounded(inserts.size())]);
    }
    settle();
    ASSERT_EQ(onScreen(), repainted()) << "step " << step;
  }
}

}  // namespace
}  // namespace tuvo
