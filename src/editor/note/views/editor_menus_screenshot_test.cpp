/*
 * Walks one editor through the slash menu, the table picker, the selection toolbar and the link
 * editor, and saves a picture at each stop, once per theme. The stops share the editor, so each
 * one has to leave it ready for the next. The checks cover that a file was written; the looks are
 * left to the viewer.
 */
#include "editor/note/views/editor_menus_fixture.h"

#include "editor/field/slash_command_menu.h"
#include "editor/note/views/note_overlays.h"

#include <QDir>

using namespace Qt::StringLiterals;

// Screenshots of the overlays for a person to look at (artefacts/), not pixel assertions.

namespace tuvo {
namespace {

using OverlayScreenshotTest = EditorMenusTest;

void save(QWidget &window, const QString &name) {
  EditorMenusTest::settle();
  QTest::qWait(200);  // past the entrance
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(window.grab().save(dir + u'/' + name));
}

void shoot(EditorMenusTest &test, const UiThemePtr &theme, const QString &suffix) {
  installToolkitPalette(toToolkitTheme(theme));
  NoteEditorContext context;
  context.theme = theme;
  auto editor = test.open(u"Groceries\nApples and pears for the weekend\n\nMilk\n"_s, {}, context);
  editor->setAutoFillBackground(true);
  QPalette pal = editor->palette();
  pal.setColor(QPalette::Window, theme->background.toQColor());
  editor->setPalette(pal);
  EditorMenusTest::caret(*editor, 43);
  QTest::keyClicks(&editor->textField(), u"/"_s);
  waitUntil([&] { return editor->overlays().slashFrame() != nullptr; });
  QTest::keyClick(&editor->textField(), Qt::Key_Down);
  save(*editor, u"menus_slash_menu_"_s + suffix + u".png"_s);
  QTest::keyClicks(&editor->textField(), u"table"_s);
  EditorMenusTest::settle();
  QTest::keyClick(&editor->textField(), Qt::Key_Return);
  QTest::keyClick(&editor->textField(), Qt::Key_Right);
  QTest::keyClick(&editor->textField(), Qt::Key_Down);
  save(*editor, u"menus_table_picker_"_s + suffix + u".png"_s);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  QTest::keyClick(&editor->textField(), Qt::Key_Escape);
  EditorMenusTest::settle();

  // The range lies inside the second line, offsets 10 to 42; the slash text was typed after it, so
  // these offsets did not move.
  editor->core().setSelection(markdown::EditorSelection::range(20, 29));
  editor->rebuildNow();
  waitUntil([&] { return EditorMenusTest::shown(*editor, u"selection-block"_s) != nullptr; });
  QWidget *block = EditorMenusTest::shown(*editor, u"selection-block"_s);
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  save(*editor, u"menus_toolbar_turn_into_"_s + suffix + u".png"_s);
  // Looked up again, so the second click does not lean on a widget the first one may have
  // replaced.
  block = EditorMenusTest::shown(*editor, u"selection-block"_s);
  QTest::mouseClick(block, Qt::LeftButton, {}, block->rect().center());
  editor->core().startLink();
  waitUntil([&] { return EditorMenusTest::shown(*editor, u"selection-link-field"_s) != nullptr; });
  QTest::keyClicks(EditorMenusTest::shown(*editor, u"selection-link-field"_s), u"https://example.com"_s);
  save(*editor, u"menus_link_editor_"_s + suffix + u".png"_s);
}

TEST_F(OverlayScreenshotTest, LightAndDark) {
  shoot(*this, ThemePalettes::riverbankLight(), u"light"_s);
  shoot(*this, ThemePalettes::riverbankDark(), u"dark"_s);
  // The dark run comes last, so the light palette is put back for whatever follows in the process.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
