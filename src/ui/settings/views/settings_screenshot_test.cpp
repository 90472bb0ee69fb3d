// Pictures of the page in both layouts and both brightnesses, and of the kit's panel styles,
// for a person to look at; nothing here compares pixels.
#include "ui/settings/views/settings_page.h"

#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/wait_for.h"
#include "kit/theme_styles.h"
#include "kit/views/rounded_panel.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Creates the output folder on demand, missing parents included. mkpath also succeeds when the
// folder is already there, so either test can run first or alone.
QString settingsShotPath(const QString &name) {
  const QString dir = QStringLiteral(TUVO_SETTINGS_ARTEFACT_DIR);
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name;
}

TEST(SettingsScreenshot, BothLayoutsLightAndDark) {
  QTemporaryDir dir;
  // The store works in a temporary folder. dir is declared before file, so the store is destroyed
  // before the folder is removed.
  JsonFileStore file(QStringLiteral("tuvo-notes.json"), JsonFileStore::Options{dir.path(), nullptr, nullptr, {}});
  waitFor(file.load());
  AppSettings settings(file, nullptr);
  settings.load();
  // Switches the night theme on, from 22 * 60 = 1320 to 6 * 60 = 360 minutes after midnight. The
  // rows for the night theme and its hours exist only while it is on, so this puts them in the
  // pictures.
  settings.setNightTheme({true, AppTheme::lamplight, 1320, 360});
  settings.setPaper(PaperStyle::ruled);
  struct Shot {
    UiThemePtr theme;
    QSize window;
    QString name;
  };
  const Shot shots[] = {{ThemePalettes::riverbankLight(), {1000, 760}, "settings_two_panes_light.png"},
                        {ThemePalettes::riverbankDark(), {1000, 760}, "settings_two_panes_dark.png"},
                        {ThemePalettes::riverbankLight(), {520, 900}, "settings_one_column_light.png"},
                        {ThemePalettes::riverbankDark(), {520, 900}, "settings_one_column_dark.png"}};
  for (const Shot &shot : shots) {
    // Installed before the window and page are built, so they are created under the palette of
    // this shot.
    installToolkitPalette(toToolkitTheme(shot.theme));
    QWidget window;
    window.resize(shot.window);
    window.show();
    SettingsPageInputs in;
    in.settings = &settings;
    auto *page = new SettingsPage(in, &window);
    page->show();
    // No event loop runs in the test, so showing and layout work is handled here. The repeated
    // passes pick up what earlier handling has posted before the page is grabbed.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QImage image = page->grab().toImage();
    // A null image ends the whole test, while a failed save is recorded and the next shot still
    // runs.
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(settingsShotPath(shot.name)));
  }
  // Waits for the store to flush while its temporary folder still exists.
  waitFor(file.flush());
}

TEST(SettingsScreenshot, RoundedPanelAndDangerButton) {
  for (const UiThemePtr &theme : {ThemePalettes::riverbankLight(), ThemePalettes::riverbankDark()}) {
    installToolkitPalette(toToolkitTheme(theme));
    const ToolkitTheme toolkit = toToolkitTheme(theme);
    QWidget stage;
    // A plain widget needs this to fill itself with the Window colour set below.
    stage.setAutoFillBackground(true);
    QPalette pal = stage.palette();
    pal.setColor(QPalette::Window, opaqueBackground(*theme).toQColor());
    stage.setPalette(pal);
    auto *line = new QHBoxLayout(&stage);
    line->setContentsMargins(24, 24, 24, 24);
    auto *panel = new RoundedPanel(new QLabel(QStringLiteral("A floating panel in the panel text style")),
                                   QMargins(16, 12, 16, 12), {}, {360, 200}, &stage);
    line->addWidget(panel);
    auto *swatches = new QLabel(&stage);
    QImage buttons(240, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled. Transparent ones let the stage show
    // between the swatches.
    buttons.fill(Qt::transparent);
    {
      // The inner block ends the painter before the image is turned into a pixmap.
      QPainter p(&buttons);
      p.setRenderHint(QPainter::Antialiasing);
      int x = 0;
      for (ControlStates states : {ControlStates(), ControlStates(ControlState::Hovered),
                                   ControlStates(ControlState::Pressed), ControlStates(ControlState::Disabled)}) {
        const ButtonColours colours = dangerButtonStyle(toolkit, states);
        p.setPen(Qt::NoPen);
        p.setBrush(colours.background.toQColor());
        p.drawRoundedRect(QRectF(x, 4, 54, 32), 8, 8);
        p.setPen(colours.foreground.toQColor());
        p.drawText(QRectF(x, 4, 54, 32), Qt::AlignCenter, QStringLiteral("Delete"));
        // Steps of 60 leave a gap of 6 after each 54 wide swatch. The four start at 0, 60, 120 and
        // 180, and the last ends at 234 of 240.
        x += 60;
      }
    }
    swatches->setPixmap(QPixmap::fromImage(buttons));
    line->addWidget(swatches);
    stage.resize(680, 140);
    stage.show();
    QApplication::processEvents();
    // One name for each brightness keeps the second pass from overwriting the first.
    const QString name = theme->isDark() ? QStringLiteral("kit_panel_styles_dark.png")
                                         : QStringLiteral("kit_panel_styles_light.png");
    EXPECT_TRUE(stage.grab().toImage().save(settingsShotPath(name)));
  }
}

}  // namespace
}  // namespace tuvo
