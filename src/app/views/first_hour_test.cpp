// What a new person meets in the first hour with the window, through the whole application in
// this process (offscreen): real key events into the focused editor, the real buttons, and the
// note as the store keeps it.
#include "app/views/app_entry.h"
#include "ui/home/views/note_tab_strip.h"

#include "editor/markdown/styling/styling_basis.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/days/day_strip_model.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

void pump(int ms = 50) {
  runEventsUntil([] { return false; }, ms);
}

// Runs the event loop until the condition holds (5 s at most): a loaded machine is slow.
bool pumpUntil(const std::function<bool()> &done) {
  runEventsUntil(done, 5000);
  return done();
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
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  std::unique_ptr<AppEntry> app;

  void TearDown() override {
    if (app) {
      waitFor(app->saveBeforeQuit());
      app.reset();
    }
  }
  void launch() {
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    pump();
  }
  // A new note's editor takes the focus a frame after it opens.
  [[nodiscard]] bool editorFocused(const QString &id) const {
    QWidget *editor = app->homeView()->panesArea()->editorOf(id);
    QWidget *focused = QApplication::focusWidget();
    return editor && focused && (focused == editor || editor->isAncestorOf(focused));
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
  ASSERT_TRUE(pumpUntil([&] { return editorFocused(id); }));
  typeKeys(u"Shopping\n| Item | Qty | Price |\n|---|---|---|\n| Milk | 2 | 3 |"_s);
  EXPECT_TRUE(pumpUntil([&] {
    return bodyOf(id).startsWith(u"Shopping\n| Item | Qty | Price |\n|---|---|---|\n| Milk | 2 | 3 |"_s);
  })) << bodyOf(id).toStdString();
  // Typed right after a finished table, text still goes below it.
  typeKeys(u"x"_s);
  EXPECT_TRUE(pumpUntil([&] {
    return bodyOf(id).startsWith(u"Shopping\n| Item | Qty | Price |\n|---|---|---|\n| Milk | 2 | 3 |\n\nx"_s);
  })) << bodyOf(id).toStdString();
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
  // The list slides in: under load it may take longer than the pause above.
  ASSERT_TRUE(pumpUntil([&] { return newNote() != nullptr; }));
  QTest::mouseClick(newNote(), Qt::LeftButton);
  pump(100);
  const QString blank = app->home()->activeNoteId();
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The focus goes elsewhere (the button itself, here) and the person clicks "New note" again.
    // The header is rebuilt after each click, and under load the new button shows a little later.
    ASSERT_TRUE(pumpUntil([&] { return newNote() != nullptr; }));
    newNote()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(pumpUntil([&] { return newNote() != nullptr; }));
    QTest::mouseClick(newNote(), Qt::LeftButton);
    pump(100);
    ASSERT_EQ(app->home()->activeNoteId(), blank) << "the blank note is reused";
  }
  typeKeys(u"Call the plumber"_s);
  EXPECT_TRUE(pumpUntil([&] { return bodyOf(blank).startsWith(u"Call the plumber"_s); })) << bodyOf(blank).toStdString();
}

TEST_F(FirstHourTest, OpeningManyTabsNeverWidensTheWindow) {
  launch();
  app->window()->resize(1100, 720);
  pump(100);
  const int minimumBefore = app->window()->minimumSizeHint().width();
  for (int i = 1; i <= 7; ++i) {
    const QString id = app->home()->createNote();
    ASSERT_TRUE(pumpUntil([&] { return editorFocused(id); }));
    typeKeys(u"A rather long title for tab number %1"_s.arg(i));
    pump(60);
  }
  ASSERT_GE(app->home()->workspace().tabs().size(), 7);
  pump(200);
  EXPECT_EQ(app->window()->width(), 1100);
  EXPECT_LE(app->window()->minimumSizeHint().width(), minimumBefore);
  // Tabs that do not fit go to the "more" list; the active one stays in view.
  NoteTabView *active = nullptr;
  for (auto *tab : app->window()->findChildren<NoteTabView *>()) {
    if (tab->isVisible() && tab->inputs().active) active = tab;
  }
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(pumpUntil([&] { return active->visibleRegion().boundingRect().width() >= active->width() / 2; }))
      << active->visibleRegion().boundingRect().width();
}

TEST_F(FirstHourTest, CalculationColoursStayOffProse) {
  launch();
  app->window()->resize(1100, 720);
  const QString id = app->home()->createNote();
  ASSERT_TRUE(pumpUntil([&] { return editorFocused(id); }));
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
    ASSERT_TRUE(pumpUntil([&] { return editorFocused(made.back()); }));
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
  ASSERT_TRUE(pumpUntil([&] { return home->workspace().dayInTabs() == today.addDays(-1); }));
  clickDay(today);
  EXPECT_TRUE(pumpUntil([&] { return !home->workspace().dayInTabs().has_value(); }));
  EXPECT_EQ(home->workspace().tabs().size(), tabsBefore);
  EXPECT_LT(home->workspace().tabIndexOfNote(made[0]), 0) << "the closed tab stays closed";
  ASSERT_EQ(home->workspace().activePanes().size(), 2) << "the split view is back";
}

// The smaller faults, each against the window as a person sees it.
TEST_F(FirstHourTest, TheWindowAndTheEditorLookRightFromTheFirstStart) {
  launch();
  QWidget *window = app->window();
  pump(100);
  // The first start puts the window at the middle of the right edge, all of its title on screen.
  const QRect area = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  EXPECT_EQ(frame.right(), area.right()) << frame.x() << "," << frame.y() << " " << frame.width();
  EXPECT_GE(frame.top(), area.top());

  window->resize(1100, 720);
  const QString id = app->home()->createNote();
  ASSERT_TRUE(pumpUntil([&] { return editorFocused(id); }));
  typeKeys(u"Soup\n- onions\n\n1. chop\n\n- [ ] stock\n\n> A stew\n\nplain"_s);
  pump(300);
  auto *editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(id));
  ASSERT_NE(editor, nullptr);
  auto *field = editor->findChild<EditorTextField *>();
  ASSERT_NE(field, nullptr);
  const QString text = editor->controller().text();
  const auto xOf = [&](const QString &word) {
    const qsizetype at = text.indexOf(word);
    const std::optional<QRectF> caret = field->caretRectFor({at, TextAffinity::Downstream});
    return caret ? caret->left() : -1.0;
  };
  const double plain = xOf(u"plain"_s);
  const double bullet = xOf(u"onions"_s);
  // Bullets, numbers and check boxes all put their text at one indentation (up to the
  // rounding of measured widths against the laid-out text).
  EXPECT_GT(bullet, plain + 10);
  EXPECT_NEAR(xOf(u"chop"_s), bullet, 2.0);
  EXPECT_NEAR(xOf(u"stock"_s), bullet, 2.0);
  // Quoted text keeps clear of the quote's bar (3 px wide at the text's left edge).
  EXPECT_GT(xOf(u"A stew"_s), plain + 8);
  // A short note needs no scroll bar while the person types.
  EXPECT_FALSE(field->verticalScrollBar()->isVisible()) << field->verticalScrollBar()->maximum();
  // Nor once a long note has become short again.
  QString lines;
  for (int i = 0; i < 40; ++i) lines += u"\nline"_s;
  typeKeys(lines);
  ASSERT_TRUE(pumpUntil([&] { return field->verticalScrollBar()->isVisible(); })) << "a long note scrolls";
  for (int i = 0; i < 200; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  ASSERT_FALSE(editor->controller().text().contains(u"line"_s)) << editor->controller().text().toStdString();
  EXPECT_TRUE(pumpUntil([&] { return !field->verticalScrollBar()->isVisible(); }))
      << field->verticalScrollBar()->maximum();

  // Only the active tab's title stands out.
  QList<NoteTabView *> labels;
  for (auto *tab : window->findChildren<NoteTabView *>()) {
    if (tab->isVisible()) labels.append(tab);
  }
  ASSERT_GE(labels.size(), 2);
  QSet<QRgb> active, inactive;
  for (NoteTabView *label : labels) {
    (label->inputs().active ? active : inactive).insert(label->titleColour().rgba());
  }
  ASSERT_EQ(active.size(), 1);
  ASSERT_FALSE(inactive.isEmpty());
  EXPECT_FALSE(inactive.contains(*active.cbegin()));
}

}  // namespace
}  // namespace tuvo
