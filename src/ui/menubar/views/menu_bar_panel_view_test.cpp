// The panel's widgets: the empty welcome, the capture field's keys, the outcome line, rows
// reached with the keyboard, and the height it reports to the channel.
#include "ui/menubar/views/menu_bar_panel.h"

#include "platform/desktop/shortcut_settings.h"
#include "platform/menu_bar_panel_channel.h"
#include "settings/app_settings.h"
#include "testing/tasks/task_list_fixture.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Accepts each call, reports a live view with id 1 and ignores reveal, hide and resize, so the
// channel can run without a real window and the tests read its state instead of the screen.
class ViewPanelHost final : public PanelHost {
public:
  bool isSupported() override { return true; }
  std::optional<int> show(double, bool) override { return 1; }
  bool hasView(int) override { return true; }
  void reveal() override {}
  void hide() override {}
  void resize(double) override {}
};

// Wires a real panel to real settings, shortcuts and a channel, on top of the notes, tasks, file
// and clock inherited from the base fixture. The channel is shown in SetUp, before a panel exists;
// each test then calls build() itself, so it can create notes first.
class MenuBarPanelViewTest : public TaskListFixture {
protected:
  void SetUp() override {
    TaskListFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    settings = std::make_unique<AppSettings>(*file, nullptr, &clock);
    settings->load();
    shortcuts = std::make_unique<ShortcutSettings>(*file);
    (void)channel.show();
  }
  // The panel holds raw pointers to objects the base fixture provides, so it is destroyed before
  // the base tears down.
  void TearDown() override {
    panel.reset();
    TaskListFixture::TearDown();
  }
  // Opening a note only appends to ran, so a test can check which id was asked for. A second call
  // would replace the previous panel.
  MenuBarPanel &build() {
    MenuBarPanelInputs in;
    in.channel = &channel;
    in.notes = notes.get();
    in.tasks = controller.get();
    in.settings = settings.get();
    in.shortcuts = shortcuts.get();
    in.canEdit = [](const Note &) { return true; };
    in.workspace.openNote = [this](const QString &id) { ran << u"openNote "_s + id; };
    // No shortcut counts as refused, which the welcome's shortcut hint relies on.
    in.isHotkeyTaken = [](ShortcutAction) { return false; };
    in.clock = &clock;
    in.scheduler = &scheduler;
    panel = std::make_unique<MenuBarPanel>(std::move(in));
    panel->resize(360, 600);
    panel->show();
    settle();
    return *panel;
  }
  // A rebuild can be queued rather than run at once, and handling one event may post another, so
  // several passes are made. The clock is not advanced here.
  static void settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
  }
  // Searches all descendants by object name and gives null when the name or the type does not
  // match, so it serves checks for presence and for absence. Needs build() first.
  template <typename W = QWidget>
  W *child(const QString &key) const {
    return panel->findChild<W *>(key);
  }

  testing::FakeScheduler scheduler{clock};
  ViewPanelHost host;
  // Built from host and scheduler, so it must stay declared after both.
  MenuBarPanelChannel channel{host, scheduler};
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<ShortcutSettings> shortcuts;
  std::unique_ptr<MenuBarPanel> panel;
  QStringList ran;
};

TEST_F(MenuBarPanelViewTest, WritingANoteFromTheEmptyTab) {
  MenuBarPanel &p = build();
  ASSERT_TRUE(child(u"menu-bar-empty"_s));
  EXPECT_TRUE(child(u"menu-bar-tab-notes"_s));
  EXPECT_TRUE(child(u"menu-bar-search"_s));
  // The panel's own key is offered while it is bound and not refused.
  QStringList texts;
  for (const QLabel *l : child(u"menu-bar-empty"_s)->findChildren<QLabel *>()) texts << l->text();
  EXPECT_TRUE(texts.contains(u"Open this from anywhere with"_s)) << texts.join(u'|').toStdString();

  QTest::keyClicks(p.field(), u"Milk"_s);
  QTest::keyClick(p.field(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(p.field(), u"bread"_s);
  settle();
  // Before it is submitted, the draft can already be read from the channel, line break included.
  EXPECT_EQ(channel.text(0), u"Milk\nbread"_s);
  QTest::keyClick(p.field(), Qt::Key_Return);
  settle();
  ASSERT_EQ(notes->live().size(), 1);
  EXPECT_EQ(notes->live().first()->body, u"Milk\nbread"_s);
  EXPECT_EQ(p.field()->toPlainText(), QString());
  auto *open = child<QAbstractButton>(u"menu-bar-link-Open"_s);
  ASSERT_TRUE(open);
  open->click();
  // Comparing the whole list also shows that saving the note did not open it by itself.
  EXPECT_EQ(ran, QStringList{u"openNote "_s + notes->live().first()->id});
  // The reported height fits the content and never passes 600.
  EXPECT_EQ(channel.height(), p.sizeHint().height());
  EXPECT_LE(channel.height(), 600);
}

TEST_F(MenuBarPanelViewTest, RowsAreReachedWithTheKeyboard) {
  QList<Note> made;
  for (int i = 0; i < 3; ++i) {
    // Gives each note its own creation time, five minutes apart.
    clock.advance(std::chrono::minutes(5));
    made << notes->createNote(u"note %1"_s.arg(i));
  }
  MenuBarPanel &p = build();
  EXPECT_TRUE(child(u"menu-bar-note-"_s + made[0]->id));
  QTest::keyClick(p.field(), Qt::Key_Down);
  settle();
  EXPECT_EQ(p.state().selectedRow(), 0);
  auto *list = child<QScrollArea>(u"menu-bar-list"_s);
  ASSERT_TRUE(list);
  // The first Down, sent to the field, selected row 0; this one moves to row 1. That is made[1],
  // the middle of three notes, whichever end the list starts from.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  settle();
  EXPECT_EQ(ran, QStringList{u"openNote "_s + made[1]->id});

  // Ctrl+2 from the list switches to Tasks, which has nothing yet.
  QTest::keyClick(list, Qt::Key_2, Qt::ControlModifier);
  settle();
  EXPECT_EQ(p.state().tab(), PanelTab::tasks);
  EXPECT_EQ(p.field()->placeholderText(), u"Add a task…"_s);
  EXPECT_FALSE(child(u"menu-bar-empty"_s));
  // A task is one line: Shift+Return adds no line break.
  QTest::keyClicks(p.field(), u"call"_s);
  QTest::keyClick(p.field(), Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(p.field()->toPlainText(), u"call"_s);
}

TEST_F(MenuBarPanelViewTest, PickingTheTasksNote) {
  const Note shop = notes->createNote(u"Shopping"_s);
  MenuBarPanel &p = build();
  p.state().selectTab(PanelTab::tasks);
  settle();
  auto *chip = child<QAbstractButton>(u"menu-bar-note-chip"_s);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->accessibleName(), u"Add to note: No note"_s);
  chip->click();
  settle();
  auto *find = child<QLineEdit>(u"menu-bar-pick-find"_s);
  ASSERT_TRUE(find);
  EXPECT_TRUE(child(u"menu-bar-pick-none"_s));
  EXPECT_TRUE(child(u"menu-bar-pick-"_s + shop->id));
  // The open picker makes the panel tall enough to show it.
  EXPECT_GE(channel.height(), child(u"menu-bar-picker"_s)->geometry().bottom());

  // A query that matches nothing: no "No note" row, and Return sets no target.
  QTest::keyClicks(find, u"zzz"_s);
  settle();
  EXPECT_FALSE(child(u"menu-bar-pick-none"_s));
  QTest::keyClick(find, Qt::Key_Return);
  settle();
  // Return closes the picker even when there is nothing to choose.
  EXPECT_FALSE(child(u"menu-bar-picker"_s));
  EXPECT_EQ(channel.taskNoteId(), std::nullopt);

  chip->click();
  settle();
  // The picker was closed in between, so its find field is looked up again, while the chip pointer
  // stays in use.
  find = child<QLineEdit>(u"menu-bar-pick-find"_s);
  ASSERT_TRUE(find);
  // Lower-case "shop" finds "Shopping". Return follows without settling, so it has to act on the
  // query just typed.
  QTest::keyClicks(find, u"shop"_s);
  QTest::keyClick(find, Qt::Key_Return);
  settle();
  EXPECT_EQ(channel.taskNoteId(), shop->id);
  EXPECT_EQ(chip->accessibleName(), u"Add to note: Shopping"_s);
  EXPECT_EQ(p.state().focus(), MenuBarPanelState::Focus::field);

  // Escape in the picker closes only the picker.
  chip->click();
  settle();
  QTest::keyClick(child<QLineEdit>(u"menu-bar-pick-find"_s), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(child(u"menu-bar-picker"_s));
  EXPECT_TRUE(channel.isShown());
}

}  // namespace
}  // namespace tuvo
