// The workspace's shortcut layer in a real window: bindings in table order, and the bare
// keys that only reach the workspace when nothing focused wants them.

#include "platform/desktop/views/workspace_shortcut_layer.h"

#include "platform/desktop/shortcut_settings.h"
#include "store/json_file_store.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Each test gets its own temporary folder with a real store and real settings in it. The callbacks
// it hands out append their names to calls, so one comparison checks both which callbacks ran and
// in what order. Members are destroyed in reverse order: the settings go before the store they
// were built on, and the folder goes last.
class WorkspaceShortcutLayerTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> store;
  std::unique_ptr<ShortcutSettings> shortcuts;
  QStringList calls;

  void SetUp() override {
    QFile file(dir.filePath(u"tuvo-notes.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds an empty JSON object, so the store has a valid document to load and no saved
    // binding in it.
    file.write("{}");
    file.close();
    JsonFileStoreOptions options;
    options.folder = dir.path();
    store = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, options);
    auto loading = store->load();
    // load() hands back a running operation. The settings are built on the store right after this,
    // so the test waits until the load has finished.
    waitUntil([&] { return loading.isFinished(); });
    shortcuts = std::make_unique<ShortcutSettings>(*store);
    shortcuts->load();
  }

  WorkspaceShortcutActions::Action record(const QString &name) {
    return [this, name] { calls << name; };
  }
  // The name is noted before the answer is given, so a callback that declines the key still shows
  // up in calls.
  WorkspaceShortcutActions::KeyAction answer(const QString &name, bool handled) {
    return [this, name, handled] {
      calls << name;
      return handled;
    };
  }
};

// The letter itself serves as the logical id, so it is passed in lower case. A letter missing from
// the key table gets the physical key 0.
KeyCombo ctrlKey(char letter, bool shift = false) {
  const KeyInfo *key = keyByLogicalId(letter);
  KeyCombo combo{letter, key ? key->physicalId : 0};
  combo.control = true;
  combo.shift = shift;
  return combo;
}

// Four callbacks go in and two entries come out: Show tasks falls away because hasTasks is false,
// and Close tab because its binding was removed. New note and Ctrl+Return remain.
TEST_F(WorkspaceShortcutLayerTest, EntriesFollowTheTableAndSkipUnboundOrMissingActions) {
  WorkspaceShortcutActions actions;
  actions.newNote = record(u"new note"_s);
  actions.showTasks = record(u"tasks"_s);  // no Tasks destination: no entry
  actions.closeTab = record(u"close tab"_s);
  actions.ctrlReturn = answer(u"ctrl return"_s, true);
  shortcuts->unbind(ShortcutAction::closeTab);
  const QList<WorkspaceShortcut> entries = workspaceShortcuts(actions, *shortcuts);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].combo, *shortcuts->bindingFor(ShortcutAction::newNote));
  EXPECT_EQ(entries[1].combo.toKeySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_Return))
      << "Ctrl+Return comes right after New note";

  // The flag alone brings Show tasks in, as its callback was set all along. Emptying ctrlReturn
  // takes that entry out, so the count stays at two.
  actions.hasTasks = true;
  actions.ctrlReturn = {};
  const QList<WorkspaceShortcut> withTasks = workspaceShortcuts(actions, *shortcuts);
  ASSERT_EQ(withTasks.size(), 2);
  EXPECT_EQ(withTasks[1].combo, *shortcuts->bindingFor(ShortcutAction::showTasks));
}

TEST_F(WorkspaceShortcutLayerTest, TwoActionsOnOneCombinationRunOnlyTheEarlier) {
  // Open settings comes after Show archive in the table; both on Ctrl+Shift+J.
  shortcuts->setBinding(ShortcutAction::openSettings, ctrlKey('j', true));
  // The bindings are made in the reverse of the table's order, so the result shows that the table
  // decides and not the order in which the bindings were set.
  shortcuts->setBinding(ShortcutAction::showArchive, ctrlKey('j', true));
  WorkspaceShortcutActions actions;
  actions.openSettings = record(u"settings"_s);
  actions.showArchive = record(u"archive"_s);
  WorkspaceShortcutLayer layer(new QWidget, actions, *shortcuts);
  layer.show();
  // The key goes to the layer itself, so its event filter lets it pass and keyPressEvent looks up
  // the binding.
  QTest::keyClick(&layer, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(calls, QStringList{u"archive"_s});

  // A rebinding reaches the layer without a new build of the workspace.
  calls.clear();
  // The change signal of the settings makes the layer build its entries again. Ctrl+Shift+J then
  // has only Open settings left on it, and Ctrl+Shift+U runs Show archive.
  shortcuts->setBinding(ShortcutAction::showArchive, ctrlKey('u', true));
  QTest::keyClick(&layer, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(&layer, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(calls, (QStringList{u"settings"_s, u"archive"_s}));
}

// A window with a text field, a tab bar and a button inside the layer.
struct BareKeyWindow {
  // The plain pointers stay valid as long as the layer lives: its layout takes over content, and
  // content is the parent of the other widgets.
  QWidget *content = new QWidget;
  QLineEdit *field = new QLineEdit(content);
  QTabBar *tabs = new QTabBar(content);
  QPushButton *button = new QPushButton(u"Go"_s, content);
  std::unique_ptr<WorkspaceShortcutLayer> layer;

  BareKeyWindow(WorkspaceShortcutActions actions, ShortcutSettings &settings) {
    auto *column = new QVBoxLayout(content);
    column->addWidget(field);
    column->addWidget(tabs);
    column->addWidget(button);
    tabs->addTab(u"One"_s);
    tabs->addTab(u"Two"_s);
    tabs->setFocusPolicy(Qt::StrongFocus);
    layer = std::make_unique<WorkspaceShortcutLayer>(content, std::move(actions), settings);
    layer->show();
    layer->activateWindow();
  }
  // The key as Qt delivers it: to the focused widget, and up while nobody takes it.
  void press(QWidget *focus, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
    // The layer asks QApplication::focusWidget() who has the focus, so the focus and the active
    // window must both be in place before the key is sent.
    focus->setFocus(Qt::OtherFocusReason);
    QApplication::setActiveWindow(layer.get());
    QTest::keyClick(focus, key, mods);
  }
};

// Left has a callback and Right has none, so the same window covers both an arrow that runs and
// one that is passed over.
TEST_F(WorkspaceShortcutLayerTest, BareKeysReachTheWorkspaceOnlyWhenNothingFocusedWantsThem) {
  WorkspaceShortcutActions actions;
  actions.escapeOrReturn = answer(u"escape or return"_s, true);
  actions.arrowLeft = answer(u"left"_s, true);
  BareKeyWindow window(actions, *shortcuts);

  // An empty expected list means that no callback may run. The field keeps Return and Escape as a
  // text input, while the button keeps Return because it can be activated by it. Shift counts as a
  // held modifier and rules the arrow out, but the keypad modifier does not, so the numpad's Enter
  // works like Return.
  struct Case {
    const char *what;
    QWidget *focus;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QStringList expected;
  };
  const Case cases[] = {
      {"Return in a text field", window.field, Qt::Key_Return, Qt::NoModifier, {}},
      {"Escape in a text field", window.field, Qt::Key_Escape, Qt::NoModifier, {}},
      {"Escape on a focused tab", window.tabs, Qt::Key_Escape, Qt::NoModifier, {u"escape or return"_s}},
      {"Return on a focused button", window.button, Qt::Key_Return, Qt::NoModifier, {}},
      {"Return with focus in the layer", window.layer.get(), Qt::Key_Return, Qt::NoModifier, {u"escape or return"_s}},
      {"numpad Enter", window.layer.get(), Qt::Key_Enter, Qt::KeypadModifier, {u"escape or return"_s}},
      {"Arrow Left", window.layer.get(), Qt::Key_Left, Qt::NoModifier, {u"left"_s}},
      {"Shift+Arrow Left", window.layer.get(), Qt::Key_Left, Qt::ShiftModifier, {}},
      {"Arrow Right without a callback", window.layer.get(), Qt::Key_Right, Qt::NoModifier, {}},
  };
  for (const Case &c : cases) {
    // One window and one list serve all the cases, so what the case before recorded has to go
    // first.
    calls.clear();
    window.press(c.focus, c.key, c.mods);
    EXPECT_EQ(calls, c.expected) << c.what;
  }
}

// When the callback answers false, the layer hands the event to QWidget::keyPressEvent, which
// ignores it, and Qt then offers it to the parent widget.
TEST_F(WorkspaceShortcutLayerTest, AnUnhandledBareKeyPassesOn) {
  WorkspaceShortcutActions actions;
  actions.escapeOrReturn = answer(u"escape or return"_s, false);
  QWidget outer;
  auto *column = new QVBoxLayout(&outer);
  // The override does not ignore the event, so the key stops here and is counted once instead of
  // climbing on to the outer window.
  struct Catcher : QWidget {
    int keys = 0;
    void keyPressEvent(QKeyEvent *) override { ++keys; }
  };
  auto *catcher = new Catcher;
  new QVBoxLayout(catcher);
  // The layer must sit directly inside the catcher, since an ignored key goes to the parent widget
  // next.
  auto *layer = new WorkspaceShortcutLayer(new QWidget, actions, *shortcuts, catcher);
  catcher->layout()->addWidget(layer);
  column->addWidget(catcher);
  outer.show();
  layer->setFocus();
  QApplication::setActiveWindow(&outer);
  QTest::keyClick(layer, Qt::Key_Escape);
  // The name appears once although the layer both filters the application's events and handles its
  // own keys: the filter leaves alone a key aimed at the layer itself.
  EXPECT_EQ(calls, QStringList{u"escape or return"_s});
  EXPECT_EQ(catcher->keys, 1) << "the callback answered false: the key goes on";
}

// The label depends on nothing but its two arguments, so this test does without the fixture and
// its store.
TEST(ShortcutMenuLabelTest, NewThingWithTheBindingAfterTwoBlanks) {
  EXPECT_EQ(shortcutMenuLabel(u"Note"_s, std::nullopt), u"New Note"_s);
  EXPECT_EQ(shortcutMenuLabel(u"Note"_s, ctrlKey('n')), u"New Note  Ctrl + N"_s);
}

}  // namespace
}  // namespace tuvo
