// Small layout faults of the whole application as a person sees them: text cut where there is
// room, a field wider than its column, a line in larger text than its rows, a wrapped line
// narrower than its section, a row indented more than its neighbours, a message away from its field.
#include "app/views/testdata/app_devices.h"
#include "app/views/testdata/app_keys_fixture.h"

#include "account/screens/views/unlock_screen.h"
#include "editor/field/views/slash_menu_frame.h"
#include "kit/views/menu_view.h"
#include "settings/app_settings.h"
#include "testing/kit/menu_probe.h"
#include "ui/settings/views/settings_rows.h"
#include "ui/sidebar/views/folder_name_field.h"
#include "ui/sidebar/views/folder_tree_view.h"
#include "ui/sidebar/views/folder_tree_view_switch.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppSeamsLayoutTest : public AppKeysTest {
protected:
  SettingsPage *openSettingsAt(const QString &section, const std::optional<QString> &reveal = std::nullopt) {
    app->openSettings(section, reveal);
    SettingsPage *page = nullptr;
    spinUntil([&] { return (page = shownSettings()) != nullptr && page->findRowByKey(reveal.value_or(QString())); });
    spinEvents(200);
    return shownSettings();
  }
  void closeSettings() {
    if (SettingsPage *page = shownSettings()) page->close();
    spinUntil([&] { return shownSettings() == nullptr; });
  }
  Sidebar *shownSidebar() const {
    for (Sidebar *s : app->window()->findChildren<Sidebar *>()) {
      if (s->isVisible()) return s;
    }
    return nullptr;
  }
  // Where a widget lies in the window.
  QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(app->window(), QPoint(0, 0)), w->size()); }
};

// Every entry of the open note's row menu shows its whole label at the zooms and text sizes where
// "Archive note" with its key is the widest entry and so sets the menu's width.
TEST_F(AppSeamsLayoutTest, TheOpenNotesRowMenuShowsEveryLabelWhole) {
  const QStringList ids = seedNotes(3);
  clickRow(ids.first());
  const struct {
    double zoom;
    AppTextSize size;
  } looks[] = {{1.0, AppTextSize::standard}, {1.0, AppTextSize::large}, {1.1, AppTextSize::large},
               {1.25, AppTextSize::large}, {0.9, AppTextSize::large}};
  for (const auto &look : looks) {
    SCOPED_TRACE("zoom " + std::to_string(look.zoom) + ", text size " + std::to_string(int(look.size)));
    app->settings().setZoom(look.zoom);
    app->settings().setAppTextSize(look.size);
    spinEvents(150);
    Sidebar *sidebar = shownSidebar();
    ASSERT_NE(sidebar, nullptr);
    NotesListView *list = sidebar->list();
    const int row = sidebar->rows()->rowOf(ids.first());
    ASSERT_GE(row, 0);
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    MenuView *menu = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (menu = testing::shownMenuIn(*app->window())) != nullptr; }));
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    ASSERT_TRUE(testing::menuLabels(menu).contains(u"Archive note"_s));
    const QList<MenuEntry> &entries = menu->navigator().entries();
    for (int i = 0; i < entries.size(); ++i) {
      if (entries[i].kind != MenuEntry::Kind::action) continue;
      EXPECT_EQ(menu->shownLabel(i), entries[i].action.label) << "cut in a menu " << menu->width() << " px wide";
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return testing::shownMenuIn(*app->window()) == nullptr; }));
  }
  app->settings().setZoom(1.0);
  app->settings().setAppTextSize(AppTextSize::standard);
}

// The new folder's name field lies inside the column of the search field and the New folder
// button above it, at the place of a new top-level folder and of one inside a folder.
TEST_F(AppSeamsLayoutTest, TheFolderNameFieldStaysInsideItsColumn) {
  app->window()->resize(1200, 800);
  app->home()->setNotesListOpen(true);
  spinEvents(150);
  Sidebar *sidebar = shownSidebar();
  ASSERT_TRUE(sidebar && sidebar->foldersSwitch());
  NotesFoldersSwitch *toggle = sidebar->foldersSwitch();
  QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(true).center());
  ASSERT_TRUE(spinUntil([&] { return sidebar->showingFolders(); }));
  FolderTreeView *tree = sidebar->folderTree();
  const QRect column = inWindow(sidebar->newFolderButton());
  const auto checkField = [&](const char *where) {
    SCOPED_TRACE(where);
    ASSERT_TRUE(spinUntil([&] { return tree->nameField() != nullptr && tree->nameField()->isVisible(); }));
    spinEvents(50);
    FolderNameDialog *field = tree->nameField();
    const QRectF box = field->boxRect().translated(QPointF(field->mapTo(app->window(), QPoint(0, 0))));
    EXPECT_GE(box.left(), column.left()) << "the column starts at " << column.left();
    EXPECT_LE(box.right(), column.right() + 1) << "the column ends at " << column.right();
    EXPECT_GE(inWindow(field->edit()).left(), int(box.left()));
  };
  QTest::mouseClick(sidebar->newFolderButton(), Qt::LeftButton);
  checkField("a new top-level folder");
  QTest::keyClicks(tree->nameField()->edit(), u"Work"_s);
  QTest::keyClick(tree->nameField()->edit(), Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return tree->nameField() == nullptr; }));
  QTest::mouseClick(sidebar->newFolderButton(), Qt::LeftButton);
  checkField("a second one beside a folder");
}

// Settings › Voice & AI: the speech model's line is in the text of its rows' descriptions, and
// a licence line wraps only where the section ends.
TEST_F(AppSeamsLayoutTest, TheSpeechModelLineAndTheLicenceLinesFollowTheirSection) {
  SettingsPage *page = openSettingsAt(u"voice"_s, u"transcribe-with"_s);
  ASSERT_NE(page, nullptr);
  auto *model = page->findChild<QLabel *>(u"voice-local-model-label"_s);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->text().startsWith(u"Speech model"_s)) << model->text().toStdString();
  QWidget *row = page->findRowByKey(u"transcribe-with"_s);
  ASSERT_NE(row, nullptr);
  SettingsRow *rowText = row->findChild<SettingsRow *>();
  ASSERT_TRUE(rowText && rowText->subtitleLabel());
  EXPECT_EQ(QFontInfo(model->font()).pixelSize(), QFontInfo(rowText->subtitleLabel()->font()).pixelSize());

  int credits = 0;
  for (QLabel *credit : page->findChildren<QLabel *>()) {
    if (!credit->objectName().startsWith(u"voice-local-model-credit-"_s)) continue;
    ++credits;
    SCOPED_TRACE(credit->objectName().toStdString());
    const int line = int(std::ceil(QFontMetricsF(credit->font()).horizontalAdvance(credit->text())));
    ASSERT_GT(credit->parentWidget()->width(), line * 2) << "no room for the line";
    EXPECT_GE(credit->width(), line) << "wrapped in a section " << credit->parentWidget()->width() << " px wide";
    EXPECT_LT(credit->height(), credit->fontMetrics().lineSpacing() * 2);
    EXPECT_LE(QFontInfo(credit->font()).pixelSize(), QFontInfo(rowText->subtitleLabel()->font()).pixelSize());
  }
  EXPECT_GT(credits, 0);
}

// The menu-bar panel's task row shows the whole "No note" beside a task of the Tasks note.
TEST_F(AppSeamsLayoutTest, TheMenuBarPanelsTaskRowShowsItsNoteWhole) {
  app->home()->showTasksAndAdd(u"water the plants"_s);
  spinEvents(100);
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  ASSERT_NE(focusedEditorOf(id), nullptr);
  pressInFocus(Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier);
  QPlainTextEdit *field = nullptr;
  QWidget *panel = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto *f = w->findChild<QPlainTextEdit *>(u"menu-bar-field"_s)) {
        field = f;
        panel = w;
      }
    }
    return field != nullptr && field->isVisible();
  }));
  QTest::keyClick(field, Qt::Key_2, Qt::ControlModifier);
  QWidget *label = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (QWidget *w : panel->findChildren<QWidget *>()) {
      if (w->isVisible() && w->accessibleName() == u"No note"_s && w->parentWidget()->objectName().startsWith(u"menu-bar-task-"_s))
        label = w;
    }
    return label != nullptr;
  }));
  EXPECT_EQ(label->fontMetrics().elidedText(u"No note"_s, Qt::ElideRight, label->width()), u"No note"_s)
      << label->width() << " px";
}

// The Number format row's title starts where its neighbours' titles do, at both text sizes.
TEST_F(AppSeamsLayoutTest, TheNumberFormatRowLinesUpWithItsNeighbours) {
  for (const AppTextSize size : {AppTextSize::standard, AppTextSize::large}) {
    SCOPED_TRACE(int(size));
    app->settings().setAppTextSize(size);
    spinEvents(150);
    SettingsPage *page = openSettingsAt(u"notes"_s, u"number-format-setting"_s);
    ASSERT_NE(page, nullptr);
    const auto titleLeft = [&](const QString &key) {
      QWidget *row = page->findRowByKey(key);
      SettingsRow *text = row ? row->findChild<SettingsRow *>() : nullptr;
      return text ? inWindow(text->titleLabel()).left() : -1;
    };
    const int numberFormat = titleLeft(u"number-format-setting"_s);
    ASSERT_GE(numberFormat, 0);
    for (const QString &key : {u"markdown-toggle"_s, u"daily-separators-toggle"_s, u"time-zone-setting"_s})
      EXPECT_EQ(numberFormat, titleLeft(key)) << key.toStdString();
    closeSettings();
  }
  app->settings().setAppTextSize(AppTextSize::standard);
}

// The slash menu opens beside the line being typed, never over it, wherever the line is in the
// window and at both text sizes: the query stays in sight.
TEST_F(AppSeamsLayoutTest, TheSlashMenuNeverCoversTheLineBeingTyped) {
  const auto shownMenu = [&]() -> SlashMenuFrame * {
    for (SlashMenuFrame *frame : app->window()->findChildren<SlashMenuFrame *>()) {
      if (frame->isVisible()) return frame;
    }
    return nullptr;
  };
  for (const AppTextSize size : {AppTextSize::standard, AppTextSize::large}) {
    app->settings().setAppTextSize(size);
    spinEvents(150);
    const QString id = app->home()->createNote();
    ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
    EditorTextField *field = focusedEditorOf(id);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, u"Weekend"_s);
    // The window settles around the new note (its tab comes in) before the lines are typed.
    QPoint was(-1, -1);
    ASSERT_TRUE(spinUntil([&] {
      const QPoint at = field->viewport()->mapTo(app->window(), QPoint());
      const bool still = at == was;
      was = at;
      spinEvents(100);
      return still;
    }));
    // Line by line down the window: the card finds room below, then above, and the window's
    // foot is reached.
    for (int line = 0; line < 24; ++line) {
      SCOPED_TRACE("text size " + std::to_string(int(size)) + ", line " + std::to_string(line));
      QTest::keyClick(field, Qt::Key_Return);
      QTest::keyClicks(field, u"/"_s);
      SlashMenuFrame *menu = nullptr;
      ASSERT_TRUE(spinUntil([&] { return (menu = shownMenu()) != nullptr; }));
      spinEvents(30);
      const QRect caret =
          field->cursorRectangle().toAlignedRect().translated(field->viewport()->mapTo(app->window(), QPoint()));
      const QRect card = menu->geometry().translated(menu->parentWidget()->mapTo(app->window(), QPoint()));
      EXPECT_FALSE(card.intersects(caret)) << "the card " << card.top() << ".." << card.bottom() << " over the line "
                                           << caret.top() << ".." << caret.bottom();
      QTest::keyClick(field, Qt::Key_Escape);
      ASSERT_TRUE(spinUntil([&] { return shownMenu() == nullptr; }));
      QTest::keyClicks(field, u"line"_s);
    }
  }
  app->settings().setAppTextSize(AppTextSize::standard);
}

// A second device of the account on the unlock screen, a wrong passphrase typed.
class AppSeamsUnlockTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(server.listen()); }
  void TearDown() override {
    second.reset();
    first.reset();
  }
  const QString kEmail = u"ann@example.org"_s;
  standin::StandInServer server;
  std::unique_ptr<testing::AppDevice> first;
  std::unique_ptr<testing::AppDevice> second;
};

// The refusal of a wrong passphrase sits under the field, above the button and the links.
TEST_F(AppSeamsUnlockTest, TheWrongPassphraseMessageSitsUnderTheField) {
  first = std::make_unique<testing::AppDevice>(server);
  second = std::make_unique<testing::AppDevice>(server);
  first->start();
  first->signIn(server, kEmail, true);
  second->start();
  session::SessionController &c = second->controller();
  ASSERT_TRUE(spinUntil([&] { return c.state() == session::AccountState::signedOut; }));
  ASSERT_TRUE(testing::awaitTask(c.sendSignInCode(kEmail)));
  testing::awaitTask(c.signInWithCode(server.service().latestCode(kEmail), kEmail));
  second->app->openSettings(u"account"_s);
  accountui::UnlockScreen *screen = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    screen = second->app->window()->findChild<accountui::UnlockScreen *>();
    return screen && screen->isVisible();
  }));
  screen->secretField()->setText(u"not the passphrase"_s);
  screen->unlock();
  ASSERT_TRUE(spinUntil([&] { return !screen->busy() && screen->error().has_value(); }));
  auto *line = screen->findChild<QLabel *>(u"account-error"_s);
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(spinUntil([&] { return line->isVisible() && line->height() > 0; }));
  spinEvents(100);
  const auto inScreen = [&](const QWidget *w) { return QRect(w->mapTo(screen, QPoint(0, 0)), w->size()); };
  const QRect message = inScreen(line);
  EXPECT_GE(message.top(), inScreen(screen->secretField()).bottom()) << "above the field's bottom";
  for (const QString &key : {u"unlock"_s, u"unlock-switch-mode"_s, u"unlock-sign-out"_s, u"reset-encryption"_s}) {
    auto *control = screen->findChild<QPushButton *>(key);
    ASSERT_NE(control, nullptr) << key.toStdString();
    EXPECT_LE(message.bottom(), inScreen(control).top()) << "below " << key.toStdString();
  }
}

}  // namespace
}  // namespace tuvo
