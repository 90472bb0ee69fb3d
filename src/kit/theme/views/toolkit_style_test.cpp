/*
 * Runs the theme code against the live QApplication, so each install replaces what an earlier test
 * left and no test restores it. The tests cover the installed palette and sheet, the growth of
 * controls with the zoom, the landing of a transition, and a set of pictures. Current themes are
 * compared with the expected ones by address, so equal colours in another record do not pass.
 */
#include "kit/theme/views/toolkit_style.h"

#include "kit/theme/views/theme_transition.h"

#include "kit/theme/font_library.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/writing_font.h"

#include "testing/test_environment.h"
#include "testing/wait_for.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(ToolkitStyle, InstallingMakesTheThemeCurrentAndColoursQtControls) {
  // The cast gives null when the test program runs with a plain core application; the assertion
  // then ends the test before the pointer is used.
  auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  const ToolkitTheme theme = toToolkitTheme(ThemePalettes::riverbankLight());
  installToolkitTheme(*app, theme);
  EXPECT_EQ(&currentUiTheme(), ThemePalettes::riverbankLight().get());
  const QPalette palette = QApplication::palette();
  EXPECT_EQ(palette.color(QPalette::Window), theme.ui->surface.toQColor());
  EXPECT_EQ(palette.color(QPalette::Text), theme.ui->text.toQColor());
  EXPECT_EQ(palette.color(QPalette::Link), theme.ui->accentText.toQColor());
  EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::ButtonText), theme.ui->textMuted.toQColor());
  EXPECT_TRUE(app->styleSheet().contains(QStringLiteral("QPushButton[buttonKind=\"filled\"]")));

  // A polished button picks the sheet's fill up without complaint.
  QPushButton button(QStringLiteral("Save"));
  // Attribute selectors are matched when the widget is polished, so the property has to be set
  // first.
  button.setProperty("buttonKind", QStringLiteral("filled"));
  button.ensurePolished();
  EXPECT_FALSE(button.sizeHint().isEmpty());

  // A second install over the first shows that the current theme and the palette are replaced.
  const ToolkitTheme dark = toToolkitTheme(ThemePalettes::riverbankDark()->highContrast());
  installToolkitTheme(*app, dark);
  EXPECT_TRUE(currentUiTheme().isHighContrast);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.ui->surface.toQColor());
}

// The sheet's paddings and heights are at the scale it is built for; with the text held, a
// field and a button grow by their lengths alone.
TEST(ToolkitStyle, TheStyleSheetsLengthsAreAtItsScale) {
  const ToolkitTheme theme = toToolkitTheme(ThemePalettes::riverbankLight());
  // Builds the sheet at the given zoom and puts it on the control itself, where it wins over the
  // application's. The font is pinned at 13 px and the text scale at 1.0, so that only paddings
  // and heights can change the result.
  const auto heightAt = [&theme](QWidget &control, double zoom) {
    QFont font = control.font();
    font.setPixelSize(13);
    control.setFont(font);
    control.setStyleSheet(toolkitStyleSheet(theme, {zoom, 1.0}));
    control.ensurePolished();
    return control.sizeHint().height();
  };
  struct Case {
    const char *name;
    QWidget *control;
    // Field: two paddings of 9 grow by 9 x 0.25 = 2.25 each, 4.5 in all, so at least 4 after
    // rounding. Button: 36 x 0.25 = 9, with 1 px left for rounding.
    int growth;  // at 125 %, at least
  };
  QLineEdit field(QStringLiteral("Groceries"));
  QPushButton button(QStringLiteral("Save"));
  // Padding 9 above and below; the button's 36 px height.
  const std::vector<Case> cases{{"field", &field, 4}, {"button", &button, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int plain = heightAt(*c.control, 1.0);
    const int zoomed = heightAt(*c.control, 1.25);
    EXPECT_GE(zoomed - plain, c.growth) << plain << " px at 100 %, " << zoomed << " px at 125 %";
    // Back at 100 % the height must match the first one, so no size carries over from the zoomed
    // sheet.
    EXPECT_EQ(heightAt(*c.control, 1.0), plain);
  }
}

TEST(ThemeTransition, InterpolatesThenLandsOnTheTarget) {
  auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  ThemeTransition transition(*app);
  // With the light theme current, show() of the same record takes the direct path and starts no
  // animation.
  installToolkitTheme(*app, toToolkitTheme(ThemePalettes::riverbankLight()));
  transition.show(ThemePalettes::riverbankLight());
  EXPECT_EQ(currentUiThemePtr().get(), ThemePalettes::riverbankLight().get());
  EXPECT_FALSE(transition.isRunning());

  const UiThemePtr target = ThemePalettes::riverbankDark();
  transition.show(target);
  EXPECT_TRUE(transition.isRunning());
  // Frames depend on the machine's load, so only the landing is checked; lerp itself is
  // tested with the theme records.
  waitUntil([&] { return !transition.isRunning(); });
  // The landing installs the target record itself, so the addresses must match.
  EXPECT_EQ(currentUiThemePtr().get(), target.get());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), target->surface.toQColor());
}

// One line per text style in every theme, saved for a person to look at; nothing is
// compared pixel by pixel.
TEST(ToolkitStyle, RendersEveryTextStyleInEveryThemeAsAnArtefact) {
  // The bundled families have to be registered before fontFor() is asked for fonts that use them.
  FontLibrary::registerFolder(FontLibrary::defaultFolder());
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  const AppTheme themes[] = {AppTheme::riverbank, AppTheme::graphite,  AppTheme::midnight,
                             AppTheme::dusk,      AppTheme::lamplight, AppTheme::fjord};
  for (AppTheme appTheme : themes) {
    for (bool dark : {false, true}) {
      const UiTheme &u = *themeFor(appTheme, dark);
      const QList<std::pair<QString, TextStyle>> lines{
          {QStringLiteral("Title 16/600"), u.titleStyle()},
          {QStringLiteral("Caption 12/500"), u.captionStyle()},
          {QStringLiteral("Numbers 0123456789"), u.numberStyle()},
          {QStringLiteral("Handwritten note line"), u.handwrittenStyle()},
          {QStringLiteral("Body in Geist 15/400"), makeTextStyle(u.text, 24, 15, 400)},
          {QStringLiteral("Display 22/560"), makeDisplayTextStyle(u.text, 22, 28, 560)},
          {QStringLiteral("Link text"), makeTextStyle(u.accentText, 24, 15, 500)},
          {QStringLiteral("let code = \"mono\";"),
           makeTextStyle(u.codeKeyword, 24, 13, 400, TextStyleOptions().inFamily(QStringLiteral("Geist Mono")))},
          {QStringLiteral("Pixel title"),
           applyWritingFont(
               makeTextStyle(u.text, 24, 17, 400, TextStyleOptions().inFamily(QStringLiteral("Geist Pixel"))),
               WritingFont::pixel)},
          {QStringLiteral("Mixed title"),
           applyWritingFont(makeTextStyle(u.titleText, 24, 15, 400), WritingFont::mixed)},
      };
      // Ten rows of 44 px and a margin of 8 above and below: 44 x 10 + 16 = 456.
      QImage image(520, 44 * int(lines.size()) + 16, QImage::Format_ARGB32_Premultiplied);
      image.fill(u.surface.toQColor());
      QPainter painter(&image);
      int y = 8;
      for (const auto &[label, style] : lines) {
        painter.setFont(FontLibrary::fontFor(style));
        // A style may carry no colour; the theme's text colour then stands in.
        painter.setPen(style.colour.value_or(u.text).toQColor());
        painter.drawText(QRect(12, y, 496, 44), Qt::AlignVCenter | Qt::AlignLeft, label);
        y += 44;
      }
      painter.end();
      // Theme and brightness are both in the name, so the 6 x 2 pictures do not overwrite one
      // another.
      const QString file = QStringLiteral("%1/text-styles-%2-%3.png")
                               .arg(dir, valueName(appTheme), dark ? QStringLiteral("dark") : QStringLiteral("light"));
      EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
  }
}

}  // namespace
}  // namespace tuvo
