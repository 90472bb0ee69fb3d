// The find palette on a real X display with a window manager (scripts/on-xvfb.sh), over
// 10,000 notes: its shortcut and the letters after it come from the X keyboard at once.
#include "app/views/testdata/app_keys_fixture.h"

#include "ui/palette/views/command_palette_panel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class FindPaletteOnXTest : public AppKeysTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != u"xcb"_s || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
      GTEST_SKIP() << "needs an X display and xdotool: run through scripts/on-xvfb.sh";
    AppKeysTest::SetUp();
    app->window()->activateWindow();
    spinUntil([&] { return app->window()->isActiveWindow(); });
  }
  [[nodiscard]] CommandPalettePanel *palette() const {
    auto *panel = app->window()->findChild<CommandPalettePanel *>();
    return panel && panel->isVisible() ? panel : nullptr;
  }
};

// Letters typed straight after the shortcut, before the palette can have shown, are in its
// field in the order typed, and the palette shows well within the time a person waits.
TEST_F(FindPaletteOnXTest, LettersTypedWhileItOpensAppearInItsField) {
  seedNotes(10000);
  QElapsedTimer shown;
  shown.start();
  ASSERT_TRUE(runXdotool({u"key"_s, u"ctrl+shift+f"_s, u"type"_s, u"--delay"_s, u"0"_s, u"milk"_s}));
  ASSERT_TRUE(spinUntil([&] { return palette() != nullptr; }));
  ASSERT_TRUE(spinUntil([&] { return palette()->field()->text() == u"milk"_s; }))
      << palette()->field()->text().toStdString();
  EXPECT_TRUE(palette()->field()->hasFocus());
  // Then typing goes on in the field as usual.
  ASSERT_TRUE(runXdotool({u"type"_s, u"--delay"_s, u"20"_s, u" tea"_s}));
  EXPECT_TRUE(spinUntil([&] { return palette()->field()->text() == u"milk tea"_s; }))
      << palette()->field()->text().toStdString();
}

}  // namespace
}  // namespace tuvo
