// What a new person meets in the first hour with the window, through the whole application in
// this process (offscreen): real key events into the focused editor, the real buttons, and the
// note as the store keeps it.
#include "app/views/app_entry.h"

#include "editor/markdown/styling/styling_basis.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/days/day_strip_model.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

void pump(int ms = 50) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Types the text key by key into whatever holds the focus; "\n" is the Return key.
void typeKeys(const QString &text) {
  for (const QChar ch : text) {
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    if (ch == u'\n') QTest::keyClick(focused, Qt::Key_Return);
    else QTest::keyClicks(focused, QString(ch));
    QCoreApplication::processEvents();
  }
}

class FirstHourTest : public ::testing::Test {
protected:
  QTemporaryDir home;
  QByteArray previousXdg;
  QString previousName;
  FakePlatformChannels channels;
  std::unique_ptr<AppEntry> app;

  void SetUp() override {
    previousXdg = qgetenv("XDG_DATA_HOME");
    previousName = QCoreApplication::applicationName();
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication::setApplicationName(u"tuvo-notes"_s);
  }
  void TearDown() override {
    if (app) {
      waitFor(app->saveBeforeQuit());
      app.reset();
    }
    qputenv("XDG_DATA_HOME", previousXdg);
    QCoreApplication::setApplicationName(previousName);
  }
  void launch() {
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    pump();
  }
  [[nodiscard]] QString bodyOf(const QString &id) const {
    const std::optional<Note> note = app->notes().findNote(id);
    return note ? (*note)->body : QString();
  }
};

TEST_F(FirstHourTest, TypingATableDelimiterRowKeyByKeyKeepsTheRow) {
  launch();
  app->window()->resize(1100, 720);
  const QString id = app->home()->createNote();
  pump(100);
  typeKeys(u"Shopping\n| Item | Qty | Price |\n|---|---|---|\n| Milk | 2 | 3 |"_s);
  pump(400);
  EXPECT_TRUE(bodyOf(id).startsWith(u"Shopping\n| Item | Qty | Price |\n|---|---|---|\n| Milk | 2 | 3 |"_s))
      << bodyOf(id).toStdString();
  // Typed right after a finished table, text still goes below it.
  typeKeys(u"x"_s);
  pump(400);
  EXPECT_TRUE(bodyOf(id).startsWith(u"Shopping\n| Item | Qty | Price |\n|---|---|---|\n| Milk | 2 | 3 |\n\nx"_s))
      << bodyOf(id).toStdString();
}

TEST_F(FirstHourTest, TheSidebarNewNoteButtonOnABlankNoteLeavesTheCaretInIt) {
  launch();
  app->window()->resize(1100, 720);
  pump(100);
  app->home()->setNotesListOpen(true);
  pump(100);
  // The sidebar's header is rebuilt with the workspace: the button is looked up each time.
  const auto newNote = [&]() -> QAbstractButton * {
    for (auto *button : app->window()->findChildren<QAbstractButton *>(u"sidebar-new-note"_s)) {
      if (button->isVisible()) return button;
    }
    return nullptr;
  };
  ASSERT_NE(newNote(), nullptr);
  QTest::mouseClick(newNote(), Qt::LeftButton);
  pump(100);
  const QString blank = app->home()->activeNoteId();
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The focus goes elsewhere (the button itself, here) and the person clicks "New note" again.
    ASSERT_NE(newNote(), nullptr);
    newNote()->setFocus(Qt::MouseFocusReason);
    ASSERT_NE(newNote(), nullptr);
    QTest::mouseClick(newNote(), Qt::LeftButton);
    pump(100);
    ASSERT_EQ(app->home()->activeNoteId(), blank) << "the blank note is reused";
  }
  typeKeys(u"Call the plumber"_s);
  pump(400);
  EXPECT_TRUE(bodyOf(blank).startsWith(u"Call the plumber"_s)) << bodyOf(blank).toStdString();
}

TEST_F(FirstHourTest, OpeningManyTabsNeverWidensTheWindow) {
  launch();
  app->window()->resize(1100, 720);
  pump(100);
  const int minimumBefore = app->window()->minimumSizeHint().width();
  for (int i = 1; i <= 7; ++i) {
    (void)app->home()->createNote();
    pump(60);
    typeKeys(u"A rather long title for tab number %1"_s.arg(i));
    pump(60);
  }
  ASSERT_GE(app->home()->workspace().tabs().size(), 7);
  pump(200);
  EXPECT_EQ(app->window()->width(), 1100);
  EXPECT_LE(app->window()->minimumSizeHint().width(), minimumBefore);
}

TEST_F(FirstHourTest, CalculationColoursStayOffProse) {
  launch();
  app->window()->resize(1100, 720);
  const QString id = app->home()->createNote();
  pump(100);
  typeKeys(u"Recipe: lentil soup\nSimmer 30 minutes, stirring.\n2 + 3"_s);
  pump(300);
  auto *editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(id));
  ASSERT_NE(editor, nullptr);
  const QString text = editor->controller().text();
  ASSERT_TRUE(text.startsWith(u"Recipe: lentil soup\nSimmer 30 minutes, stirring.\n2 + 3"_s)) << text.toStdString();
  const auto basis = editor->controller().stylingBasis(markdown::RunStyle{}, 1.0, std::nullopt);
  const auto tokensOn = [&](int line) {
    const QStringList lines = text.split(u'\n');
    qsizetype start = 0;
    for (int j = 0; j < line; ++j) start += lines[j].size() + 1;
    return basis->calculationTokens.query(start, start + lines[line].size()).size();
  };
  EXPECT_EQ(tokensOn(0), 0) << "a title with a colon is prose";
  EXPECT_EQ(tokensOn(1), 0) << "a sentence with a number and commas is prose";
  EXPECT_GT(tokensOn(2), 0) << "a line with a result keeps its colours";
}

TEST_F(FirstHourTest, GoingToAnotherDayAndBackToTodayKeepsTabsAndPanes) {
  launch();
  app->window()->resize(1100, 720);
  pump(100);
  HomeWorkspace *home = app->home();
  QStringList made;
  for (const QString &title : {u"Groceries"_s, u"Plans"_s, u"Reading list"_s}) {
    made << home->createNote();
    pump(60);
    typeKeys(title);
    pump(60);
  }
  // Plans and Reading list side by side; Groceries closed.
  home->focusTab(QString::number(home->workspace().tabs()[home->workspace().tabIndexOfNote(made[1])].id));
  pump(60);
  home->openBeside(made[2]);
  pump(60);
  const int groceries = home->workspace().tabIndexOfNote(made[0]);
  ASSERT_GE(groceries, 0);
  home->closeTab(QString::number(home->workspace().tabs()[groceries].id));
  pump(100);
  const int tabsBefore = int(home->workspace().tabs().size());
  ASSERT_EQ(home->workspace().activePanes().size(), 2);

  const QDate today = QDate::currentDate();
  const auto clickDay = [&](QDate day) {
    auto *chip = app->window()->findChild<QWidget *>(dayChipKey(day));
    ASSERT_NE(chip, nullptr) << dayChipKey(day).toStdString();
    QTest::mouseClick(chip, Qt::LeftButton);
    pump(150);
  };
  clickDay(today.addDays(-1));
  ASSERT_EQ(home->workspace().dayInTabs(), today.addDays(-1));
  clickDay(today);
  EXPECT_FALSE(home->workspace().dayInTabs().has_value());
  EXPECT_EQ(home->workspace().tabs().size(), tabsBefore);
  EXPECT_LT(home->workspace().tabIndexOfNote(made[0]), 0) << "the closed tab stays closed";
  ASSERT_EQ(home->workspace().activePanes().size(), 2) << "the split view is back";
}

}  // namespace
}  // namespace tuvo
