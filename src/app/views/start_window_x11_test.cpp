// The start on a real X display with a window manager (scripts/on-xvfb.sh): the window a
// person sees first, wherever it was left, and the keys typed into it while the notes load.
#include "app/views/testdata/app_keys_fixture.h"
#include "app/views/testdata/held_back_files.h"

#include "editor/field/views/editor_text_field.h"
#include "testing/used_profile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTextEdit>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Runs an X tool, the application answering meanwhile; what it printed.
QString askX(const QString &tool, const QStringList &arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForStarted(5000)) return {};
  runEventsUntil([&process] { return process.state() == QProcess::NotRunning; }, 15000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

class StartOnXTest : public HeldBackStartTest {
protected:
  UsedProfile profile;

  void SetUp() override {
    if (QGuiApplication::platformName() != u"xcb"_s || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"xprop"_s).isEmpty())
      GTEST_SKIP() << "needs an X display, xdotool and xprop: run through scripts/on-xvfb.sh";
  }

  void writeProfile(int fillers) {
    profile.fillers = fillers;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    QFile file(folder + u"/tuvo-notes.json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(profile.settingsFile());
  }
  // Reading tens of thousands of notes and building the main view while xdotool types takes
  // longer than the usual wait when other tests share the core.
  bool startedWithin(int ms) {
    runEventsUntil([this] { return started.isFinished(); }, ms);
    QCoreApplication::processEvents();
    return started.isFinished();
  }
  [[nodiscard]] QWindow *window() const { return app->window()->windowHandle(); }
  // Shown as the window manager says: managed in the normal state, and drawable.
  [[nodiscard]] bool mapped() const {
    return window() && window()->isExposed() &&
           askX(u"xprop"_s, {u"-id"_s, QString::number(window()->winId()), u"WM_STATE"_s}).contains(u"Normal"_s);
  }
  // Typed as the capture shows and on while the notes are read and the main view comes.
  void expectEveryKeyInTheCaptureNote() {
    ASSERT_TRUE(runEventsUntil([this] { return QGuiApplication::focusWindow() == window(); }, 15000))
        << "the quick capture did not get the keyboard";
    auto *capture = app->window()->findChild<QTextEdit *>(u"instant-capture-editor"_s);
    ASSERT_NE(capture, nullptr);
    ASSERT_TRUE(runEventsUntil([capture] { return capture->hasFocus(); }, 5000));
    ASSERT_TRUE(runXdotool({u"type"_s, u"--delay"_s, u"25"_s, u"captured "_s}));
    // The rest is typed while the notes are read and the main view is built.
    QProcess typing;
    typing.start(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"25"_s, u"early text typed on while the notes are read"_s});
    ASSERT_TRUE(typing.waitForStarted(5000));
    files->released = true;
    ASSERT_TRUE(startedWithin(60000)) << "the start over " << profile.fillers << " notes did not end";
    runEventsUntil([&typing] { return typing.state() == QProcess::NotRunning; }, 20000);
    const QString expected = u"captured early text typed on while the notes are read"_s;
    const auto captured = [this, &expected]() -> std::optional<Note> {
      for (const Note &n : app->notes().live())
        if (n->body.startsWith(u"captured"_s) || n->body == expected) return n;
      return std::nullopt;
    };
    runEventsUntil([&] { return captured() && (*captured())->body == expected; }, 5000);
    ASSERT_TRUE(captured()) << "no note holds the typed text";
    EXPECT_EQ((*captured())->body.toStdString(), expected.toStdString());
    EXPECT_EQ((*app->notes().findNote(profile.openNoteId))->body.toStdString(), profile.openNoteBody.toStdString())
        << "typed keys reached another note";
    const QString id = (*captured())->id;
    EXPECT_EQ(app->home()->activeNoteId().toStdString(), id.toStdString()) << "the capture's note is not the one opened";
    QWidget *editor = app->homeView()->panesArea()->editorOf(id);
    auto *field = editor ? editor->findChild<EditorTextField *>() : nullptr;
    ASSERT_NE(field, nullptr) << "the capture's note is not shown";
    EXPECT_TRUE(runEventsUntil([field] { return field->hasFocus(); }, 5000)) << "the caret is not in the capture's note";
    EXPECT_EQ(field->selection().start(), expected.size());
    EXPECT_TRUE(field->selection().isCollapsed());
    // And typing goes on after the text.
    ASSERT_TRUE(runXdotool({u"type"_s, u"--delay"_s, u"25"_s, u" more"_s}));
    EXPECT_TRUE(runEventsUntil([&] { return (*app->notes().findNote(id))->body == expected + u" more"_s; }, 5000))
        << (*app->notes().findNote(id))->body.toStdString();
  }
};

// Whether the notes are read before the window manager has shown the first window or after,
// the window is never taken back while it is being shown (a window shown, taken back and shown
// again before the manager answered may stay unmapped for good), and it ends shown where it was.
TEST_F(StartOnXTest, TheWindowShowsAtItsSavedPlaceWhicheverFinishesFirst) {
  struct Order {
    const char *name;
    bool notesAfterTheWindowShows;
  };
  for (const Order order : {Order{"the notes read at once", false}, Order{"the notes read once the window shows", true}}) {
    SCOPED_TRACE(order.name);
    TearDown();
    files = std::make_shared<HeldBackFiles>();
    writeProfile(200);
    files->released = !order.notesAfterTheWindowShows;
    startApp();
    int takenBack = 0;
    QObject::connect(window(), &QWindow::visibleChanged, app.get(), [&takenBack](bool visible) {
      if (!visible) ++takenBack;
    });
    if (order.notesAfterTheWindowShows) {
      ASSERT_TRUE(runEventsUntil([this] { return window()->isExposed(); }, 15000)) << "the quick capture never showed";
      files->released = true;
    }
    ASSERT_TRUE(startedWithin(60000)) << "the start over " << profile.fillers << " notes did not end";
    // Not shown for good (the fault this catches) or late on a loaded core: what X and Qt say tells.
    EXPECT_TRUE(runEventsUntil([this] { return mapped(); }, 30000))
        << "the window is not shown: exposed " << window()->isExposed() << ", X says "
        << askX(u"xprop"_s, {u"-id"_s, QString::number(window()->winId()), u"WM_STATE"_s}).toStdString();
    EXPECT_EQ(takenBack, 0) << "the window was hidden and shown again while it was being placed";
    EXPECT_TRUE(runEventsUntil([this] { return window()->position() == profile.windowPlace; }, 5000))
        << window()->position().x() << "," << window()->position().y();
  }
}

// Typed as soon as the window shows, over 40,000 notes: the keys typed while the main view
// takes the quick capture's place all reach the capture's note, in order; none reaches the note
// that was open before; the capture's note is the one opened, with the caret after the text.
TEST_F(StartOnXTest, KeysTypedWhileTheMainViewComesAllReachTheCaptureNote) {
  struct Left {
    const char *name;
    bool openNoteIsTheDefault;  // the note the person chose to open at every start
  };
  for (const Left left : {Left{"a note left open", false}, Left{"the note opened at every start", true}}) {
    SCOPED_TRACE(left.name);
    TearDown();
    files = std::make_shared<HeldBackFiles>();
    profile.openNoteIsDefault = left.openNoteIsTheDefault;
    writeProfile(40000);
    startApp();
    expectEveryKeyInTheCaptureNote();
  }
}

}  // namespace
}  // namespace tuvo
