// The quick capture window in the whole application, offscreen, with the settings file's
// read held back: what is typed before the notes load becomes the first note opened.
#include "app/views/quick_capture_window.h"
#include "app/views/testdata/held_back_files.h"
#include "app/views/testdata/in_process_app.h"
#include "kit/theme/theme_palettes.h"
#include "model/note_store.h"
#include "platform/system_shutdown.h"
#include "ui/home/home_workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppQuickCaptureTest : public HeldBackStartTest {
protected:
  void SetUp() override {
    startApp();
    spinEvents(100);
  }
  [[nodiscard]] QTextEdit *editor() const {
    return app->window()->findChild<QTextEdit *>(u"instant-capture-editor"_s);
  }
  void letTheNotesLoad() {
    files->released = true;
    waitFor(started);
    spinEvents(100);
  }
};

TEST_F(AppQuickCaptureTest, TextTypedBeforeTheNotesLoadBecomesTheFirstNoteOpened) {
  ASSERT_FALSE(started.isFinished()) << "the notes were not held back";
  ASSERT_TRUE(app->window()->isVisible()) << "the window waits for the notes";
  QTextEdit *field = editor();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isVisible());
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->accessibleName(), u"Quick note"_s);
  EXPECT_EQ(field->font().pixelSize(), 16);
  EXPECT_EQ(field->font().weight(), QFont::Light);
  QTest::keyClicks(field, u"Milk"_s);
  QTest::keyClick(field, Qt::Key_Return);
  QTest::keyClicks(field, u"and bread"_s);

  // Away to another window and back: the caret is in the editor again.
  QWidget other;
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  spinEvents(100);
  EXPECT_FALSE(field->hasFocus());
  app->window()->activateWindow();
  spinEvents(100);
  EXPECT_TRUE(field->hasFocus()) << "the caret did not come back";
  QTest::keyClicks(field, u"!"_s);

  letTheNotesLoad();
  EXPECT_EQ(app->quickCapture(), nullptr);
  EXPECT_EQ(editor(), nullptr) << "the editor stayed after the main view came";
  std::optional<Note> captured;
  for (const Note &n : app->notes().live())
    if (n->body == u"Milk\nand bread!"_s) captured = n;
  ASSERT_TRUE(captured) << "the typed text is not a note";
  ASSERT_NE(app->home(), nullptr);
  EXPECT_EQ(app->home()->activeNoteId(), (*captured)->id);
}

TEST_F(AppQuickCaptureTest, NothingTypedMakesNoNote) {
  ASSERT_NE(editor(), nullptr);
  letTheNotesLoad();
  EXPECT_EQ(editor(), nullptr);
  // Only the welcome note of a first start.
  EXPECT_EQ(app->notes().live().size(), 1);
}

class RecordingShutdown final : public SystemShutdownChannel {
public:
  QList<int> quits;
  void quit(int status) override { quits.append(status); }
  void endSession() {
    emit saveRequested();
    emit shutdownRequested();
  }
};

// The session ends while the notes still load: the text is kept, and the next start takes
// it back into the editor; once the note it became is saved the kept copy goes.
TEST(AppQuickCaptureSessionTest, ASessionEndBeforeTheNotesLoadKeepsTheTextForTheNextStart) {
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  const QString draft = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/quick-capture-draft.txt"_s;
  {
    auto files = std::make_shared<HeldBackFiles>();
    RecordingShutdown shutdown;
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    options.files = files;
    options.shutdown = &shutdown;
    auto app = std::make_unique<AppEntry>(QStringList{}, options);
    QFuture<void> started = app->start();
    spinEvents(100);
    auto *field = app->window()->findChild<QTextEdit *>(u"instant-capture-editor"_s);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, u"Ring the plumber"_s);
    shutdown.endSession();
    EXPECT_EQ(shutdown.quits, QList<int>{0}) << "the end of the session did not end the application";
    QFile kept(draft);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the text was not kept";
    EXPECT_EQ(kept.readAll(), QByteArray("Ring the plumber"));
    EXPECT_EQ(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    files->released = true;
    waitFor(started);
    app.reset();
  }
  // The first run's hand-over made the note already; a fresh home shows the second start.
  QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).remove(u"tuvo-notes.json"_s);
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  auto app = std::make_unique<AppEntry>(QStringList{}, options);
  waitFor(app->start());
  spinEvents(100);
  std::optional<Note> taken;
  for (const Note &n : app->notes().live())
    if (n->body == u"Ring the plumber"_s) taken = n;
  ASSERT_TRUE(taken) << "the kept text is not a note";
  EXPECT_EQ(app->home()->activeNoteId(), (*taken)->id);
  waitUntil([&] { return !QFile::exists(draft); });
  EXPECT_FALSE(QFile::exists(draft)) << "the kept text stayed after its note was saved";
  waitFor(app->saveBeforeQuit());
}

// The editor in the platform's light and dark, before any theme of the person's is read.
TEST(QuickCaptureWindowTest, FollowsThePlatformsBrightness) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    QString text;
    QWidget window;
    window.resize(600, 420);
    auto *capture = new QuickCaptureWindow(text, dark, &window);
    capture->resize(window.size());
    window.show();
    spinEvents(50);
    QTest::keyClicks(capture->editor(), u"Call the bank about the card"_s);
    QTest::keyClick(capture->editor(), Qt::Key_Return);
    QTest::keyClicks(capture->editor(), u"Buy stamps"_s);
    EXPECT_EQ(text, u"Call the bank about the card\nBuy stamps"_s);
    const UiThemePtr theme = dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight();
    EXPECT_EQ(capture->editor()->palette().color(QPalette::Base), theme->surface.toQColor());
    EXPECT_EQ(capture->editor()->palette().color(QPalette::Text), theme->text.toQColor());
    EXPECT_TRUE(window.grab().toImage().save(dir + (dark ? u"/quick_capture_dark.png"_s : u"/quick_capture_light.png"_s)));
  }
}

}  // namespace
}  // namespace tuvo
