// Paste and copy in a note of the running application: a formatted paste offers its plain
// text next to it, and the note's context menu pastes plain text.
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
#include "ui/kit/views/editor_context_menu_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppPasteTest : public InProcessAppTest {
protected:
  NoteEditor *open(const QString &text) {
    const Note note = app->notes().createNote(text);
    app->home()->openNoteById(note->id);
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
      return editor && editor->isVisible() && editor->textField().caretRectFor({0}).has_value();
    });
    editor->textField().setFocus();
    return editor;
  }
};

TEST_F(AppPasteTest, AFormattedPasteOffersItsPlainTextAndTheMenuPastesPlain) {
  NoteEditor *editor = open(u"Shopping\n"_s);
  ASSERT_NE(editor, nullptr);
  editor->core().setSelection(markdown::EditorSelection::caret(9));
  auto *data = new QMimeData;
  data->setHtml(u"<p>Buy <b>milk</b> today</p>"_s);
  data->setText(u"Buy milk today"_s);
  QGuiApplication::clipboard()->setMimeData(data);
  QTest::keyClick(&editor->textField(), Qt::Key_V, Qt::ControlModifier);
  PasteOptionsChip *chip = nullptr;
  waitUntil([&] {
    chip = editor->findChild<PasteOptionsChip *>(u"paste-chip"_s);
    return chip && chip->isVisible();
  });
  EXPECT_TRUE(editor->core().value().text.contains(u"Buy **milk** today"_s)) << editor->core().value().text.toStdString();
  QTest::mouseClick(chip, Qt::LeftButton);
  PasteOptionsMenu *menu = nullptr;
  waitUntil([&] { return (menu = editor->findChild<PasteOptionsMenu *>(u"paste-menu"_s)) != nullptr; });
  QTest::mouseClick(menu->plainRow(), Qt::LeftButton);
  waitUntil([&] { return editor->core().value().text.contains(u"Buy milk today"_s); });
  waitUntil([&] { return editor->findChild<PasteOptionsChip *>(u"paste-chip"_s) == nullptr; });

  // The menu key opens the note's own menu; its "Paste plain text" pastes the text as it came.
  QGuiApplication::clipboard()->setText(u"one\r\ntwo"_s);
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
  waitUntil([&] { return editor->core().value().text.endsWith(u"one\ntwo"_s); });
}

}  // namespace
}  // namespace tuvo
