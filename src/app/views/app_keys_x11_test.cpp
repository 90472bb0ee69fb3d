// The whole application in this process on a real X display with a window manager
// (scripts/on-xvfb.sh): the pointer is moved and pressed by xdotool, so drags travel through
// the X server as a person's do.
#include "app/views/testdata/app_keys_fixture.h"

#include "kit/views/menu_view.h"
#include "ui/home/views/empty_pane.h"
#include "ui/home/views/pane_drop_targets.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <iostream>
#include <optional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppKeysOnXTest : public AppKeysTest {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != u"xcb"_s || QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
      GTEST_SKIP() << "needs an X display and xdotool: run through scripts/on-xvfb.sh";
    AppKeysTest::SetUp();
    ASSERT_TRUE(activateOnX(*app->window())) << "the window did not get the keyboard";
  }
  // Runs xdotool with the steps and keeps the application answering while it acts.
  bool xdotool(const QStringList &steps) { return runXdotool(steps); }
  QPoint rowCentre(const QString &id) {
    for (Sidebar *s : app->window()->findChildren<Sidebar *>()) {
      if (!s->isVisible()) continue;
      NotesListView *list = s->list();
      const int row = s->rows()->rowOf(id);
      if (row < 0) return {};
      return list->viewport()->mapToGlobal(list->visualRect(list->model()->index(row, 0)).center());
    }
    return {};
  }
};

// The X server's times of the first press and of the first move after it, as the application
// received them.
class PressThenMove : public QObject {
public:
  explicit PressThenMove(QCoreApplication &app) : m_app(app) { m_app.installEventFilter(this); }
  ~PressThenMove() override { m_app.removeEventFilter(this); }
  // How long the pointer was held still after the press before it moved, or -1.
  [[nodiscard]] qint64 heldMs() const { return m_press && m_move ? qint64(*m_move - *m_press) : -1; }

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonPress && !m_press) m_press = static_cast<QMouseEvent *>(event)->timestamp();
    if (event->type() == QEvent::MouseMove && m_press && !m_move) m_move = static_cast<QMouseEvent *>(event)->timestamp();
    return false;
  }

private:
  QCoreApplication &m_app;
  std::optional<quint64> m_press;
  std::optional<quint64> m_move;
};

// A row of the notes list dragged onto the empty pane of a split opens there, wherever on
// the pane it is let go: beside an empty pane no new pane is wanted.
TEST_F(AppKeysOnXTest, AListRowDraggedOntoAnEmptySplitPaneOpensThere) {
  const double across[] = {0.5, 0.1, 0.9};  // the share of the pane's width where it lands
  const QStringList ids = seedNotes(4);
  // The whole window on the screen: the window manager may place it partly beyond the screen's
  // right edge, where no drop can land.
  ASSERT_TRUE(xdotool({u"windowmove"_s, u"--sync"_s, QString::number(app->window()->winId()), u"0"_s, u"0"_s}));
  ASSERT_TRUE(spinUntil([&] { return app->window()->frameGeometry().right() < app->window()->screen()->geometry().width(); }))
      << "the window stays at " << app->window()->geometry().x() << "," << app->window()->geometry().y();
  for (double share : across) {
    SCOPED_TRACE(::testing::Message() << "dropped at " << share << " of the pane");
    // A loaded machine can hold xdotool or the X server still between the press and the first
    // move for longer than a long press: the server then delivers a long press (the row's menu),
    // not the drag this test makes. Only such a drag is made again.
    for (int attempt = 1;; ++attempt) {
      clickRow(ids[0]);
      while (app->home()->workspace().activePanes().size() > 1) {
        app->home()->closePane(int(app->home()->workspace().activePanes().size()) - 1);
        spinEvents(100);
      }
      app->home()->splitPane();
      spinEvents(300);
      ASSERT_EQ(app->home()->workspace().activePanes().size(), 2);
      PaneDropTargets *empty = nullptr;
      for (PaneDropTargets *pane : app->window()->findChildren<PaneDropTargets *>()) {
        if (pane->isVisible() && qobject_cast<EmptyPane *>(pane->content())) empty = pane;
      }
      ASSERT_NE(empty, nullptr);
      const QPoint from = rowCentre(ids[1]);
      const QPoint to = empty->mapToGlobal(QPoint(int(empty->width() * share), empty->height() / 2));
      ASSERT_FALSE(from.isNull());
      const auto at = [](QPoint p) {
        return QStringList{u"mousemove"_s, QString::number(p.x()), QString::number(p.y())};
      };
      QStringList steps = at(from);
      // The first move follows the press at once: the X server stamps both within a millisecond
      // and the application reads them together however late it runs, so no long press can
      // come between them.
      steps << u"sleep"_s << u"0.2"_s << u"mousedown"_s << u"1"_s;
      // Sideways, as a drag to a pane goes, in small steps.
      for (int i = 1; i <= 12; ++i) {
        steps << at(from + (to - from) * i / 12) << u"sleep"_s << u"0.05"_s;
      }
      steps << u"sleep"_s << u"0.3"_s << u"mouseup"_s << u"1"_s << u"sleep"_s << u"0.2"_s;
      const PressThenMove held(*qApp);
      ASSERT_TRUE(xdotool(steps));
      spinEvents(300);
      const QList<WorkspacePane> panes = app->home()->workspace().activePanes();
      ASSERT_EQ(panes.size(), 2);
      const bool landed = panes[1].noteId == ids[1];
      if (!landed && held.heldMs() >= NotesListView::kLongPressMs && attempt < 3) {
        std::cout << "held still " << held.heldMs() << " ms after the press: a long press, made again" << std::endl;
        for (MenuView *menu : app->window()->findChildren<MenuView *>()) {
          if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
        }
        spinEvents(200);
        continue;
      }
      EXPECT_EQ(panes[1].noteId, ids[1]) << "held still " << held.heldMs() << " ms after the press; the window at "
                                         << app->window()->geometry().x() << "," << app->window()->geometry().y();
      EXPECT_EQ(app->home()->activeNoteId(), ids[1]);
      break;
    }
  }
}

// Keys pressed on the X keyboard while the caret is in a note: the window's keys act and
// type nothing; the note's own keys still type.
TEST_F(AppKeysOnXTest, WindowKeysFromTheXKeyboardActInsideANote) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  ASSERT_NE(focusedEditorOf(id), nullptr);
  ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"Milk"_s}));
  ASSERT_TRUE(spinUntil([&] { return bodyOf(id).startsWith(u"Milk"_s); })) << bodyOf(id).toStdString();
  const QString before = bodyOf(id);
  ASSERT_TRUE(xdotool({u"key"_s, u"alt+2"_s}));
  EXPECT_TRUE(spinUntil([&] { return app->home()->tasksShown(); }));
  ASSERT_TRUE(xdotool({u"key"_s, u"alt+1"_s}));
  EXPECT_TRUE(spinUntil([&] { return !app->home()->tasksShown(); }));
  spinEvents(300);
  EXPECT_EQ(bodyOf(id), before);
}

}  // namespace
}  // namespace tuvo
