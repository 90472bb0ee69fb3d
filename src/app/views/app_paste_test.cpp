// Paste and copy in a note of the running application: a formatted paste offers its plain
// text next to it and marks what it pasted, the note's context menu pastes plain text, and
// a touch tap offers the paste bar.
#include "app/views/testdata/formatted_paste.h"
#include "app/views/testdata/in_process_app.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/paste_options.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_clipboard_view.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "kit/views/editor_context_menu_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPointingDevice>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Both tests run the whole application: a note is opened in a real pane, input goes to its text
// field, and results are read back from the editor's core text. Nearly every step is followed by a
// wait on a condition, because the cards, bars and edits arrive through the event loop.
class AppPasteTest : public InProcessAppTest {
protected:
  // Waits for a caret rectangle at offset 0 as well as for visibility, since the tests place
  // carets and taps by position and need text that is already laid out.
  NoteEditor *open(const QString &text) {
    const Note note = app->notes().createNote(text);
    app->home()->openNoteById(note->id);
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      // Looked up afresh on each poll: the pane may not hold the editor yet, and the cast then
      // gives null and the wait goes on.
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
      return editor && editor->isVisible() && editor->textField().caretRectFor({0}).has_value();
    });
    editor->textField().setFocus();
    return editor;
  }
  // Null while no bar is visible, so it can be polled. A bar may be a window of its own or sit
  // inside one; findChildren leaves out the object it is called on, hence the extra cast.
  static EditorContextMenuBar *shownBar() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
      QList<EditorContextMenuBar *> bars = top->findChildren<EditorContextMenuBar *>();
      if (auto *self = qobject_cast<EditorContextMenuBar *>(top)) bars.append(self);
      for (EditorContextMenuBar *bar : bars)
        if (bar->isVisible()) return bar;
    }
    return nullptr;
  }
};

TEST_F(AppPasteTest, AFormattedPasteOffersItsPlainTextAndTheMenuPastesPlain) {
  NoteEditor *editor = open(u"Shopping\n"_s);
  ASSERT_NE(editor, nullptr);
  // "Shopping" and its line break are 9 characters, so offset 9 is the start of the empty second
  // line.
  editor->core().setSelection(markdown::EditorSelection::caret(9));
  pasteFormatted(editor->textField(), u"<p>Buy <b>milk</b> today</p>"_s, u"Buy milk today"_s);
  PasteOptionsChip *chip = nullptr;
  waitUntil([&] {
    chip = editor->findChild<PasteOptionsChip *>(u"paste-chip"_s);
    return chip && chip->isVisible();
  });
  // The note holds markdown, so the bold word arrives with two asterisks on each side.
  EXPECT_TRUE(editor->core().value().text.contains(u"Buy **milk** today"_s)) << editor->core().value().text.toStdString();
  QTest::mouseClick(chip, Qt::LeftButton);
  PasteOptionsMenu *menu = nullptr;
  waitUntil([&] { return (menu = editor->findChild<PasteOptionsMenu *>(u"paste-menu"_s)) != nullptr; });
  QTest::mouseClick(menu->plainRow(), Qt::LeftButton);
  // The formatted text does not contain this string, as the asterisks break it up; the wait ends
  // only once the plain text has taken its place.
  waitUntil([&] { return editor->core().value().text.contains(u"Buy milk today"_s); });
  waitUntil([&] { return editor->findChild<PasteOptionsChip *>(u"paste-chip"_s) == nullptr; });

  // The menu key opens the note's own menu; its "Paste plain text" pastes the text as it came.
  QGuiApplication::clipboard()->setText(u"one\r\ntwo"_s);
  // The caret goes to the very end so that the pasted text can be checked as the note's ending.
  editor->core().setSelection(markdown::EditorSelection::caret(editor->core().value().text.size()));
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4), editor->textField().mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(&editor->textField(), &menuKey);
  EditorContextActionButton *plain = nullptr;
  waitUntil([&] {
    for (QWidget *top : QApplication::topLevelWidgets()) {
      QList<EditorContextMenuBar *> bars = top->findChildren<EditorContextMenuBar *>();
      if (auto *self = qobject_cast<EditorContextMenuBar *>(top)) bars.append(self);
      for (EditorContextMenuBar *bar : bars) {
        if (!bar->isVisible()) continue;
        for (EditorContextActionButton *row : bar->rows())
          if (row->text() == u"Paste plain text"_s) plain = row;
      }
    }
    return plain != nullptr;
  });
  QTest::mouseClick(plain, Qt::LeftButton);
  // The clipboard's CR LF has become a single line break in the note.
  waitUntil([&] { return editor->core().value().text.endsWith(u"one\ntwo"_s); });
}

TEST_F(AppPasteTest, TheWindowMarksAPasteAndOffersThePasteBarAfterATouchTap) {
  NoteEditor *editor = open(u"Shopping\n"_s);
  ASSERT_NE(editor, nullptr);
  NoteClipboardView &clip = editor->clipboard();
  editor->core().setSelection(markdown::EditorSelection::caret(9));
  auto *data = new QMimeData;
  data->setHtml(u"<p>Buy <b>milk</b> today</p>"_s);
  data->setText(u"Buy milk today"_s);
  // The clipboard takes ownership of the data, so the test must not delete it.
  QGuiApplication::clipboard()->setMimeData(data);
  QTest::keyClick(&editor->textField(), Qt::Key_V, Qt::ControlModifier);
  waitUntil([&] { return clip.pastedHighlight() && clip.pastedHighlight()->shownBand().has_value(); });
  // The card goes at a key; the mark stays until the text changes.
  QTest::keyClick(&editor->textField(), Qt::Key_Left);
  waitUntil([&] { return editor->findChild<PasteOptionsChip *>(u"paste-chip"_s) == nullptr; });
  EXPECT_NE(clip.pastedHighlight(), nullptr);
  QTest::keyClick(&editor->textField(), Qt::Key_Y);
  waitUntil([&] { return clip.pastedHighlight() == nullptr; });

  // A touch tap on the text: a moment later the bar offers "Paste", counted while open.
  QGuiApplication::clipboard()->setText(u"eggs"_s);
  EditorTextField &field = editor->textField();
  // Offset 2 lies between "Sh" and "opping".
  const std::optional<QRectF> caret = field.caretRectFor({2, TextAffinity::Downstream});
  ASSERT_TRUE(caret.has_value());
  static QPointingDevice *screen = QTest::createTouchDevice();
  // The events go to the viewport, so the caret's centre is converted to its coordinates first.
  const QPointF at = field.toViewport(caret->center());
  const QPointF global = field.viewport()->mapToGlobal(at);
  // The touch device passed last is what sets this press apart from an ordinary mouse click.
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, screen);
  QApplication::sendEvent(field.viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, screen);
  QApplication::sendEvent(field.viewport(), &release);
  EditorContextMenuBar *bar = nullptr;
  waitUntil([&] { return (bar = shownBar()) != nullptr; });
  QStringList rows;
  for (EditorContextActionButton *row : bar->rows()) rows.append(row->text());
  EXPECT_TRUE(rows.contains(u"Paste"_s)) << rows.join(u", "_s).toStdString();
  EXPECT_EQ(clip.openContextMenus(), 1);
  for (EditorContextActionButton *row : bar->rows()) {
    if (row->text() == u"Paste"_s) QTest::mouseClick(row, Qt::LeftButton);
  }
  // The tap put the caret at offset 2, so "eggs" lands there: "Sh" + "eggs" + "opping".
  waitUntil([&] { return editor->core().value().text.startsWith(u"Sheggsopping"_s); });
  // Choosing a row closes the bar, and the count must drop back with it.
  EXPECT_EQ(clip.openContextMenus(), 0);
}

}  // namespace
}  // namespace tuvo
