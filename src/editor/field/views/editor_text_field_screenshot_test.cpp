/*
 * Paints one Markdown note in the light and the dark palette and saves both pictures as PNG files.
 * The note goes through a NoteTextController, whose styling reaches the field as line information,
 * so the field is shown here together with real styling.
 */
#include "editor/field/views/controller_line_source.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/views/qt_text_measurer.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/ui_theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

// Screenshots are for a person to look at (artefacts/), not pixel assertions.
const QString kStyledNote = QStringLiteral(
    "# A heading\n"
    "## A smaller heading\n"
    "Some **bold** and *italic* text with a [link](https://example.com) in it.\n"
    "- a list item\n"
    "- another item that is long enough to wrap onto a second row under its bullet\n"
    "- [ ] a task to do\n"
    "- [x] a task done\n"
    "> a quoted line\n"
    "```\n"
    "let code = 1;\n"
    "```\n"
    "| Column 1 | Column 2 |\n"
    "Plain closing line.");

QImage shoot(const UiThemePtr &theme, const QString &name) {
  markdown::StylingServices services;
  services.measurer = std::make_shared<markdown::QtTextMeasurer>();
  // Declared before the field, so it is destroyed after it: the field holds a pointer to this
  // controller.
  markdown::NoteTextController controller(kStyledNote, {}, nullptr, true, theme, WritingFont::clean, services);
  controller.setRevealFlags({true, false});
  // The caret sits at offset 3, inside the first heading, and nothing is being composed.
  controller.setValue({kStyledNote, {3, 3}, {-1, -1}});
  markdown::RunStyle base;
  base.text.colour = theme->text;
  base.text.fontSize = 15;
  base.text.height = 1.6;

  EditorTextField field;
  EditorTextFieldStyle style;
  style.font = QFont(QStringLiteral("DejaVu Sans"));
  // The same size as the base run style given to the line source.
  style.font.setPixelSize(15);
  style.sidePadding = 16;
  field.setFieldStyle(style);
  field.setColours(fieldColoursFor(*theme));
  field.setController(&controller);
  field.setLineInfoSource(controllerLineSource(controller, base));
  field.resize(640, 560);
  field.show();
  // Lets the pending show and resize events run before the picture is taken.
  QApplication::processEvents();
  const QImage image = field.viewport()->grab().toImage();
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  // QImage::save() does not create folders; mkpath() also succeeds when the folder already exists.
  QDir().mkpath(dir);
  EXPECT_TRUE(image.save(dir + QStringLiteral("/") + name));
  return image;
}

TEST(FieldScreenshot, StyledNoteInLightAndDarkTheme) {
  const QImage light = shoot(ThemePalettes::riverbankLight(), QStringLiteral("field_styled_note_light.png"));
  const QImage dark = shoot(ThemePalettes::riverbankDark(), QStringLiteral("field_styled_note_dark.png"));
  ASSERT_FALSE(light.isNull());
  ASSERT_FALSE(dark.isNull());
  // This pixel lies within the side padding of 16, clear of the text, so it compares the two
  // backgrounds.
  EXPECT_NE(light.pixel(2, 2), dark.pixel(2, 2));
}

}  // namespace
}  // namespace tuvo
