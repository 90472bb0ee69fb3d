// The note editor of the whole application on a real X display with a window manager
// (scripts/on-xvfb.sh): keys and clicks come from xdotool through the X server, and another
// program's window takes the focus, as on a person's desktop.
#include "app/views/app_entry.h"
#include "app/views/testdata/apphour_editor_fixture.h"

#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppHourEditorOnXTest : public AppHourEditorTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != u"xcb"_s || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
      GTEST_SKIP() << "needs an X display and xdotool: run through scripts/on-xvfb.sh";
    AppHourEditorTest::SetUp();
    activate();
  }
  void activate() {
    ASSERT_TRUE(activateOnX(*app->window())) << activeWindowName().toStdString() << " has the focus";
  }
  // The window X says has the focus, by its name, for a failure's message.
  static QString activeWindowName() {
    QProcess tool;
    tool.start(u"xdotool"_s, {u"getactivewindow"_s, u"getwindowname"_s});
    tool.waitForFinished(5000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed() + QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
  }
  // The window's size as the X server has it; empty when unknown.
  QSize serverSize() {
    QProcess tool;
    tool.start(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, QString::number(app->window()->winId())});
    runEventsUntil([&tool] { return tool.state() == QProcess::NotRunning; }, 5000);
    QHash<QString, int> said;
    for (const QString &line : QString::fromLatin1(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
      said.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return QSize(said.value(u"WIDTH"_s), said.value(u"HEIGHT"_s));
  }
  // Opened and with the keyboard's focus in its text.
  NoteEditor *openFocused(const QString &body) {
    NoteEditor *editor = openNote(body);
    // openNote's resize reaches the window manager, which applies it (and moves the window back
    // onto the screen) in its own time: until then the window is narrower than its layout.
    waitUntil([&] { return serverSize() == app->window()->size(); });
    if (editor) waitUntil([&] { return editor->textField().hasFocus(); });
    spinEvents(100);
    return editor;
  }
  static bool type(const QString &text) { return runXdotool({u"type"_s, u"--delay"_s, u"120"_s, text}); }
  // Clicks at a point of the app's window (from mapTo(window)) as the X server places the window
  // now. Qt learns of the window manager's moves later: openNote's resize makes it move the
  // window back onto the screen, and a click at a mapToGlobal point could land where the window
  // had been (beside the cell, or off the table).
  bool clickInWindow(QPoint at) {
    return runXdotool({u"mousemove"_s, u"--window"_s, QString::number(app->window()->winId()), u"--sync"_s,
                       QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
  }
};

// A cell clicked with the X pointer takes every key typed on the X keyboard.
TEST_F(AppHourEditorOnXTest, EveryKeyTypedIntoAClickedCellReachesTheCell) {
  NoteEditor *editor = openFocused(u"Sizes\n| A | B |\n|---|---|\n| 1 | 2 |"_s);
  ASSERT_NE(editor, nullptr);
  // Where a person would click: the cell once the table and the window have taken their places
  // (the table is laid out once its parse arrives; the window manager may still move the window).
  const auto cellCentre = [&]() -> std::optional<QPoint> {
    const markdown::TableSpan table =
        editor->controller().parsedNote(editor->core().value().text)->spans().tables.value(0);
    const std::optional<QRectF> cell = editor->cellRect(table, 1, 1);
    if (!cell) return std::nullopt;
    return editor->textField().viewport()->mapTo(app->window(), cell->center().toPoint());
  };
  std::optional<QPoint> settled;
  waitUntil([&] {
    const std::optional<QPoint> before = cellCentre();
    spinEvents(200);
    const std::optional<QPoint> now = cellCentre();
    if (now && now == before) settled = now;
    return settled.has_value();
  });
  ASSERT_TRUE(settled);
  const QPoint at = *settled;
  ASSERT_TRUE(clickInWindow(at));
  waitUntil([&] { return cellEditor(*editor) && cellEditor(*editor)->hasFocus(); });
  ASSERT_TRUE(runXdotool({u"type"_s, u"--delay"_s, u"800"_s, u"xyz"_s}));
  // The last key can still be on its way from the X server when xdotool ends; on a loaded machine
  // it takes longer than a fixed pause.
  const QString wanted = u"Sizes\n| A | B |\n|---|---|\n| 1 | 2xyz |"_s;
  QElapsedTimer handled;
  handled.start();
  while (!stored().startsWith(wanted) && handled.elapsed() < 5000) spinEvents(20);
  spinEvents(300);  // nothing more arrives after the three keys
  const std::optional<QPoint> cellNow = cellCentre();
  EXPECT_TRUE(stored().startsWith(wanted))
      << stored().toStdString() << "\n  clicked at " << at.x() << "," << at.y() << " of the window; the cell's centre is now at "
      << (cellNow ? QStringLiteral("%1,%2").arg(cellNow->x()).arg(cellNow->y()).toStdString() : std::string("none"));
}

// Another program's window takes the focus and gives it back; the next keys go on where the
// person was, and the note gains no paragraph.
TEST_F(AppHourEditorOnXTest, KeysAfterAnotherWindowHadTheFocusGoOnWhereTheCaretWas) {
  if (QStandardPaths::findExecutable(u"xlogo"_s).isEmpty()) GTEST_SKIP() << "needs xlogo for another window";
  NoteEditor *editor = openFocused(u"Plan\nfirst line\nsecond line"_s);
  ASSERT_NE(editor, nullptr);
  editor->core().setSelection(markdown::EditorSelection::caret(10));  // after "first"
  spinEvents(100);
  ASSERT_TRUE(type(u"X"_s));
  // In before the other window takes the keyboard, or it would go there.
  ASSERT_TRUE(runEventsUntil([&] { return editor->core().value().text.contains(u"firstX"_s); }, 5000))
      << editor->core().value().text.toStdString();
  QProcess other;
  other.start(u"xlogo"_s, {});
  ASSERT_TRUE(other.waitForStarted(5000));
  // Activating a window fails until the window manager has mapped it: wait for it to show, then
  // ask until it has the focus. Each xdotool call ends on its own (no --sync), so the wait
  // below bounds the whole.
  QString otherWindow;
  const auto otherShown = [&] {
    QProcess search;
    search.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--classname"_s, u"xlogo"_s});
    runEventsUntil([&search] { return search.state() == QProcess::NotRunning; }, 5000);
    otherWindow = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).value(0);
    if (otherWindow.isEmpty()) runEventsUntil([] { return false; }, 50);
    return !otherWindow.isEmpty() || other.state() == QProcess::NotRunning;
  };
  runEventsUntil(otherShown, 15000);
  ASSERT_FALSE(otherWindow.isEmpty()) << "xlogo showed no window: "
                                      << (other.state() == QProcess::NotRunning ? "it ended: " : "still running: ")
                                      << other.readAllStandardError().toStdString();
  runEventsUntil(
      [&] {
        (void)runXdotool({u"windowactivate"_s, otherWindow});
        return runEventsUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 500);
      },
      15000);
  EXPECT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive)
      << "the other window has the focus; X gives it to: " << activeWindowName().toStdString();
  activate();
  spinEvents(300);
  ASSERT_TRUE(type(u"g1"_s));
  // The last key can still be on its way from the X server when xdotool ends.
  const QString wanted = u"Plan\nfirstXg1 line\nsecond line"_s;
  runEventsUntil([&] { return stored().startsWith(wanted); }, 5000);
  spinEvents(300);  // nothing more arrives after the keys
  other.kill();
  other.waitForFinished(5000);
  EXPECT_TRUE(stored().startsWith(wanted)) << stored().toStdString();
}

// A click on a box with the X pointer ticks it, and the note stays where it was.
TEST_F(AppHourEditorOnXTest, ClickingABoxTicksItWithoutScrolling) {
  const auto [body, box] = longNoteWithABox();
  NoteEditor *editor = openFocused(body);
  ASSERT_NE(editor, nullptr);
  EditorTextField &field = editor->textField();
  field.jumpTo(field.caretRectFor({box})->top() - field.viewportHeight() / 2);
  spinEvents(200);
  const double before = field.scrollOffset();
  const QPoint at = field.viewport()->mapTo(
      app->window(), field.toViewport(field.caretRectFor({box})->center() + QPointF(4, 0)).toPoint());
  ASSERT_TRUE(clickInWindow(at));
  runEventsUntil([&] { return stored().contains(u"☑ buy milk"_s); }, 5000);
  spinEvents(200);  // a scroll the tick set off would come now
  EXPECT_TRUE(stored().contains(u"☑ buy milk"_s)) << "the box is ticked";
  EXPECT_NEAR(field.scrollOffset(), before, 1.0);
}

}  // namespace
}  // namespace tuvo
