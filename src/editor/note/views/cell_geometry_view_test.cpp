// Cell geometry in the real note editor: the bounds of a drawn table and its cells.
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/views/note_editor.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Checks the table geometry of a shown editor by comparing two answers: the edge lists from
// `tableBounds` and the single rectangles from `cellRect`. `showNote` builds the window and
// returns it only after layout has run, so each test can measure straight away. The expected
// numbers follow from this note, whose table starts at offset 10, after "Shopping" and two line
// breaks.
const QString kNote = u"Shopping\n\n| Item | Qty |\n|---|---:|\n| Apples | 3 |\n| Pears | 12 |\n\nAfter"_s;

std::unique_ptr<NoteEditor> showNote(const QString &text) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  NoteEditorPane pane;
  pane.noteId = u"cells"_s;
  pane.text = text;
  pane.markdownInNotes = true;
  auto editor = std::make_unique<NoteEditor>(std::move(pane));
  editor->resize(640, 420);
  editor->show();
  (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
  // Measuring needs a finished layout, so each rebuild is followed by draining the events it may
  // have queued.
  settleEvents();
  editor->rebuildNow();
  settleEvents();
  editor->rebuildNow();
  settleEvents();
  return editor;
}

TEST(CellGeometryView, BoundsMatchTheCells) {
  auto editor = showNote(kNote);
  const QList<TableGeometry> bounds = editor->tableBounds();
  ASSERT_EQ(bounds.size(), 1);
  const TableGeometry &g = bounds[0];
  EXPECT_EQ(g.tableStart, kNote.indexOf(u'|'));
  // Three drawn rows have four edges, because the `|---|---:|` line gets no row of its own. Two
  // columns have three edges and one limit each.
  ASSERT_EQ(g.rowEdges.size(), 4);
  ASSERT_EQ(g.columnEdges.size(), 3);
  ASSERT_EQ(g.limits.size(), 2);
  const auto table = editor->controller().parsedNote(kNote)->spans().tables.value(0);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 2; ++column) {
      const std::optional<QRectF> rect = editor->cellRect(table, row, column);
      ASSERT_TRUE(rect) << row << column;
      // Neighbours share an edge: the bottom of row 0 and the top of row 1 are both `rowEdges[1]`,
      // so no gap can open between cells.
      EXPECT_DOUBLE_EQ(rect->top(), g.rowEdges[row]);
      EXPECT_DOUBLE_EQ(rect->bottom(), g.rowEdges[row + 1]);
      EXPECT_DOUBLE_EQ(rect->left(), g.columnEdges[column]);
      EXPECT_DOUBLE_EQ(rect->right(), g.columnEdges[column + 1]);
      EXPECT_GE(rect->height(), 30);
    }
  // Valid indexes are columns 0 to 1 and rows 0 to 2. One past either end gives an empty result,
  // not a rectangle.
  EXPECT_FALSE(editor->cellRect(table, 0, 2));
  EXPECT_FALSE(editor->cellRect(table, 3, 0));
  for (const TableColumnLimit &limit : g.limits) EXPECT_LE(limit.min, limit.max);
}

TEST(CellGeometryView, NoTablesNoBounds) {
  auto editor = showNote(u"Plain\n\nText"_s);
  EXPECT_TRUE(editor->tableBounds().isEmpty());
}

}  // namespace
}  // namespace tuvo
