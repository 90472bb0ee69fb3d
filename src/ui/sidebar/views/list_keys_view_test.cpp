/*
 * Sends key presses straight to a notes list and checks what they run and where the focus goes.
 * The fixture builds a set of callbacks that write their names into a shared log, so a test
 * compares the log with the expected text. One test walks a table of keys, modifiers and
 * auto-repeat on a bare list; the other puts the list in an active window and lays a page over it,
 * since taking the focus depends on both.
 */
#include "kit/views/overlay_layer.h"
#include "ui/sidebar/views/notes_list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

struct KeyCase {
  const char *what;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  // Set for the presses a held key produces: moving and extending accept them, entering a note
  // does not.
  bool repeat;
  bool emptyList;  // onSelectAll and onExtend are not given
  bool handled;
  QString call;  // what it runs, empty for nothing
};

class ListKeysTest : public ::testing::Test {
protected:
  QStringList calls;

  // With `emptyList` two callbacks stay unset, and their keys must then go unhandled instead of
  // being swallowed. The lambdas hold the fixture, so the list using them must not outlive it.
  NotesListKeys keys(bool emptyList) {
    NotesListKeys k;
    k.onMove = [this](int step) { calls << u"move %1"_s.arg(step); };
    if (!emptyList) {
      k.onSelectAll = [this] { calls << u"all"_s; };
      k.onExtend = [this](int step) { calls << u"extend %1"_s.arg(step); };
    }
    k.onEscape = [this] { calls << u"escape"_s; };
    k.onEnter = [this] { calls << u"enter"_s; };
    k.onOpenInNewTab = [this] { calls << u"tab"_s; };
    k.onArchive = [this] { calls << u"archive"_s; };
    k.removeBinding = QKeySequence(Qt::Key_Delete);
    return k;
  }
};

TEST_F(ListKeysTest, KeysAreHandledOnlyAsTheirRulesSay) {
  const QList<KeyCase> cases = {
      {"Ctrl+Enter opens a tab", Qt::Key_Return, Qt::ControlModifier, false, false, true, u"tab"_s},
      {"Ctrl+Shift+Enter goes on to others", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false, false,
       false, {}},
      {"Right enters the note", Qt::Key_Right, Qt::NoModifier, false, false, true, u"enter"_s},
      {"Down moves", Qt::Key_Down, Qt::NoModifier, false, false, true, u"move 1"_s},
      {"a held Down repeats the move", Qt::Key_Down, Qt::NoModifier, true, false, true, u"move 1"_s},
      {"a held Shift+Up repeats the extension", Qt::Key_Up, Qt::ShiftModifier, true, false, true, u"extend -1"_s},
      {"a held Right does not repeat", Qt::Key_Right, Qt::NoModifier, true, false, false, {}},
      {"Ctrl+A selects all", Qt::Key_A, Qt::ControlModifier, false, false, true, u"all"_s},
      {"Ctrl+A on an empty list", Qt::Key_A, Qt::ControlModifier, false, true, false, {}},
      {"Shift+Down on an empty list", Qt::Key_Down, Qt::ShiftModifier, false, true, false, {}},
      {"Escape whatever the modifiers", Qt::Key_Escape, Qt::AltModifier, false, false, true, u"escape"_s},
      {"Delete is the binding", Qt::Key_Delete, Qt::NoModifier, false, false, true, u"archive"_s},
      {"Shift+Delete is not Delete", Qt::Key_Delete, Qt::ShiftModifier, false, false, false, {}},
      {"Ctrl+Down is nothing", Qt::Key_Down, Qt::ControlModifier, false, false, false, {}},
  };
  NotesListView list;
  for (const KeyCase &c : cases) {
    list.setKeys(keys(c.emptyList));
    calls.clear();
    QKeyEvent event(QEvent::KeyPress, c.key, c.mods, QString(), c.repeat);
    // A new event starts out accepted. Clearing that first means an accepted event afterwards was
    // claimed by the list, and an unclaimed one shows as such.
    event.setAccepted(false);
    QApplication::sendEvent(&list, &event);
    EXPECT_EQ(event.isAccepted(), c.handled) << c.what;
    // Joining the log also catches a key that runs twice: "move 1,move 1" would not match "move
    // 1".
    EXPECT_EQ(calls.join(','), c.call) << c.what;
  }
}

TEST_F(ListKeysTest, TheListTakesTheFocusOnlyWhileNoPageLiesOverIt) {
  QWidget window;
  auto *column = new QVBoxLayout(&window);
  auto *other = new QLineEdit(&window);
  auto *list = new NotesListView(&window);
  column->addWidget(other);
  column->addWidget(list);
  list->setKeys(keys(false));
  window.resize(300, 400);
  window.show();
  window.activateWindow();
  // `hasFocus()` can be true only in the active window, so the checks below would mean nothing
  // before this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Delivered to the list directly, whichever widget has the focus; that is how the list can react
  // to a key without holding it.
  const auto pressDown = [&] {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(list, &event);
  };

  other->setFocus();
  pressDown();
  EXPECT_FALSE(list->hasFocus()) << "the focus follows after the frame";
  QCoreApplication::processEvents();
  EXPECT_TRUE(list->hasFocus());

  // Another page over the list's (its barrier takes the presses): keys do not pull the focus back.
  OverlayLayer *layer = OverlayLayer::of(&window);
  ASSERT_NE(layer, nullptr);
  OverlayBarrier *page = layer->push({u"Settings"_s, false, std::nullopt, u"settings"_s}, {});
  auto *field = new QLineEdit(page);
  field->show();
  field->setFocus();
  QCoreApplication::processEvents();
  // Drops the move logged by the first press, so the single entry expected below belongs to the
  // press made under the page.
  calls.clear();
  pressDown();
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, QStringList{u"move 1"_s}) << "the key itself still acts";
  EXPECT_FALSE(list->hasFocus());
  EXPECT_TRUE(field->hasFocus());
  // With the page gone the same press takes the focus again, so the page was what held it back.
  layer->close(page);
  QCoreApplication::processEvents();
  pressDown();
  QCoreApplication::processEvents();
  EXPECT_TRUE(list->hasFocus());
}

}  // namespace
}  // namespace tuvo
