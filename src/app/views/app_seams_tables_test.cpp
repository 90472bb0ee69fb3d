// A table typed into a note in the whole application offscreen, and its cells edited there as
// a person does: a click on a cell, keys into the cell editor, a click on another cell.
#include "app/views/testdata/app_keys_fixture.h"

#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppSeamsTablesTest : public AppKeysTest {
protected:
  NoteEditor *editor = nullptr;
  QString id;

  // A new note holding a two-column table with one body row, typed into it, drawn as a grid.
  void typeTable() {
    id = app->home()->createNote();
    ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
    editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(id));
    ASSERT_NE(editor, nullptr);
    EditorTextField *field = focusedEditorOf(id);
    ASSERT_NE(field, nullptr);
    for (const QString &line : {u"Header"_s, u"| A | B |"_s, u"|---|---|"_s, u"| 1 | 2 |"_s}) {
      QTest::keyClicks(field, line);
      QTest::keyClick(field, Qt::Key_Return);
    }
    QTest::keyClicks(field, u"after"_s);
    ASSERT_TRUE(spinUntil([&] { return bodyOf(id).endsWith(u"after\n"_s); })) << bodyOf(id).toStdString();
    ASSERT_TRUE(spinUntil([&] { return cell(0, 0) && cell(1, 0); })) << "no grid drawn";
  }
  [[nodiscard]] markdown::TableSpan table() {
    return editor->controller().parsedNote(editor->core().value().text)->spans().tables.value(0);
  }
  [[nodiscard]] std::optional<QRectF> cell(int row, int column) { return editor->cellRect(table(), row, column); }
  [[nodiscard]] EditorTextField *cellEditor() {
    auto *open = editor->findChild<EditorTextField *>(u"table-cell-editor"_s);
    return open && open->isVisible() ? open : nullptr;
  }
  [[nodiscard]] bool editing(int row, int column) {
    const std::optional<EditingCell> at = editor->core().editingCell();
    return cellEditor() && at && at->row == row && at->column == column;
  }
  void click(QPointF point) {
    QTest::mouseClick(editor->textField().viewport(), Qt::LeftButton, {}, point.toPoint());
    spinEvents(30);
  }
  // Typed key by key into what has the focus, each key's edit and build let through.
  void type(const QString &text) {
    for (const QChar c : text) {
      QWidget *focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      QTest::keyClicks(focused, QString(c));
      spinEvents(5);
    }
    spinEvents(60);
  }
};

// While a header cell is typed in, the grid keeps its rows: a word that fits leaves the header
// row as high as it was and the body row where it was drawn, so that a click there opens the
// body cell; a text that needs more lines grows the header row, and the body row goes down
// below it with its grid.
TEST_F(AppSeamsTablesTest, TypingInAHeaderCellKeepsTheGridAndAClickOnTheBodyLandsThere) {
  struct Case {
    const char *name;
    QString header;
    bool grows;
  };
  const QList<Case> cases = {
      {"a short word", u"Names"_s, false},
      {"a text wider than the column can be",
       u" with a header long enough that its cell wraps onto more lines than one at any width of the window"_s, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    typeTable();
    if (HasFatalFailure()) return;
    const QRectF header = *cell(0, 0);
    const QRectF body = *cell(1, 0);
    click(header.center());
    ASSERT_TRUE(spinUntil([&] { return editing(0, 0); }));
    type(c.header);
    ASSERT_TRUE(spinUntil([&] { return bodyOf(id).contains(u"| A"_s + c.header + u" |"_s); })) << bodyOf(id).toStdString();
    const std::optional<QRectF> headerTyped = cell(0, 0);
    const std::optional<QRectF> bodyTyped = cell(1, 0);
    ASSERT_TRUE(headerTyped && bodyTyped) << "the grid is no longer drawn";
    // Rows are placed by summed line heights: a fraction of a pixel apart at most.
    EXPECT_NEAR(bodyTyped->top(), headerTyped->bottom(), 0.5) << "the body row is not below the header row";
    EXPECT_NEAR(bodyTyped->height(), body.height(), 0.5) << "the body row is drawn otherwise";
    if (c.grows) {
      EXPECT_GT(headerTyped->height(), header.height());
    } else {
      EXPECT_EQ(*headerTyped, header) << "the header row grew for a word that fits";
    }
    // The body row's upper part, where it shows: where it was while the header row keeps its
    // height. A header row grown over it took this click.
    const QRectF target = c.grows ? *bodyTyped : body;
    click(QPointF(target.center().x(), target.top() + target.height() / 4));
    ASSERT_TRUE(spinUntil([&] { return editing(1, 0); })) << "the click on the body row opened no body cell";
    type(u"Bob"_s);
    EXPECT_TRUE(spinUntil([&] { return bodyOf(id).contains(u"| 1Bob | 2 |"_s); })) << bodyOf(id).toStdString();
    QTest::keyClick(cellEditor(), Qt::Key_Escape);
    spinEvents(30);
  }
}

}  // namespace
}  // namespace tuvo
