/*
 * Drives saveFileAs() with a scripted chooser and real files in a temporary folder, so that the
 * outcome and the bytes on disk are checked together. A last test covers colours derived from the
 * theme: glass, opaque background, danger button and panel text.
 */
#include "kit/file_save.h"

#include "kit/theme_styles.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Answers the save dialog from the test and remembers what it was asked.
class FakeSaveChooser final : public SaveFileChooser {
public:
  // Left unset, it plays a person who cancels.
  std::optional<QString> answer;
  QString askedName;
  QList<SaveFileType> askedTypes;
  std::optional<QString> chooseSavePath(const QString &suggestedName, const QList<SaveFileType> &types) override {
    askedName = suggestedName;
    askedTypes = types;
    return answer;
  }
};

// Returns empty bytes when the file cannot be opened, so a missing file fails the comparison
// instead of stopping the test.
QByteArray savedBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FileSaveTest, TextIsWrittenAsUtf8ThroughTheChosenPath) {
  QTemporaryDir dir;
  FakeSaveChooser chooser;
  const QList<SaveFileType> text{{QStringLiteral("Text file"), {QStringLiteral("text/plain")}, {QStringLiteral("txt")}}};
  // No answer is set yet, so this run is cancelled, but the chooser must still have received the
  // name and types.
  EXPECT_EQ(saveFileAs(chooser, QStringLiteral("Recovery key.txt"), text, writeTextTo(QStringLiteral("ключ 42"))),
            FileExportOutcome::cancelled);
  EXPECT_EQ(chooser.askedName, "Recovery key.txt");
  ASSERT_EQ(chooser.askedTypes.size(), 1);
  EXPECT_EQ(chooser.askedTypes.first().extensions, QStringList{"txt"});

  chooser.answer = dir.filePath(QStringLiteral("key.txt"));
  EXPECT_EQ(saveFileAs(chooser, QStringLiteral("Recovery key.txt"), text, writeTextTo(QStringLiteral("ключ 42"))),
            FileExportOutcome::saved);
  EXPECT_EQ(savedBytes(*chooser.answer), QStringLiteral("ключ 42").toUtf8());

  // The length is passed because these are raw bytes. They include a non-UTF-8 byte and both kinds
  // of line ending character, so a text conversion on the way would show.
  const QByteArray png("\x89PNG\r\n\x1a\n", 8);
  chooser.answer = dir.filePath(QStringLiteral("picture.png"));
  EXPECT_EQ(saveFileAs(chooser, QStringLiteral("Image.png"), {}, writeBytesTo(png)), FileExportOutcome::saved);
  EXPECT_EQ(savedBytes(*chooser.answer), png);
}

TEST(FileSaveTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
  QTemporaryDir dir;
  FakeSaveChooser chooser;
  // The parent folder does not exist and the writer does not create it, so opening fails.
  chooser.answer = dir.filePath(QStringLiteral("missing-folder/key.txt"));
  EXPECT_EQ(saveFileAs(chooser, QStringLiteral("key.txt"), {}, writeTextTo(QStringLiteral("x"))),
            FileExportOutcome::failed);
  // A folder where the file should be: nothing is written and the folder stays.
  const QString folder = dir.filePath(QStringLiteral("taken"));
  ASSERT_TRUE(QDir().mkpath(folder));
  chooser.answer = folder;
  // A file cannot take the place of a folder, so the writer throws and the outcome is failed.
  EXPECT_EQ(saveFileAs(chooser, QStringLiteral("key.txt"), {}, writeTextTo(QStringLiteral("x"))),
            FileExportOutcome::failed);
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ThemeStylesTest, GlassOpaqueBackgroundAndDangerButton) {
  const UiThemePtr light = ThemePalettes::riverbankLight();
  // A changed copy; the light theme itself stays the reference for the checks below.
  const UiThemePtr glassy = light->copyWith([](UiTheme &t) {
    t.glassOpacity = 0.5;
    t.background = t.background.withAlpha(0.3);
  });
  // Glass multiplies the surface's alpha by the opacity, here 0.5, and leaves the colour alone.
  EXPECT_DOUBLE_EQ(glassSurface(*glassy).a, light->surface.a * 0.5);
  EXPECT_EQ(glassSurface(*glassy).r, light->surface.r);
  // The background was set to alpha 0.3 above and must come back fully opaque.
  EXPECT_DOUBLE_EQ(opaqueBackground(*glassy).a, 1.0);

  const ToolkitTheme toolkit = toToolkitTheme(light);
  // An empty state set gives the colours at rest, which the hovered ones are compared with.
  const ButtonColours rest = dangerButtonStyle(toolkit, {});
  EXPECT_EQ(rest.background, toolkit.scheme.error);
  EXPECT_EQ(rest.foreground, light->onAccent);
  EXPECT_EQ(dangerButtonStyle(toolkit, ControlState::Disabled).background, light->fill);
  EXPECT_NE(dangerButtonStyle(toolkit, ControlState::Hovered).background, rest.background);
  EXPECT_EQ(panelTextStyle(toolkit).colour, light->text);
}

}  // namespace
}  // namespace tuvo
