// The keyboard router with frames the test counts: what is typed before the field has the
// focus reaches it, in order, once.
#include "platform/desktop/views/keyboard_router.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>

namespace tuvo {
namespace {

// A one-line field that notes what reached it besides text.
class NotingLineEdit final : public QLineEdit {
public:
  using QLineEdit::QLineEdit;
  // One entry for each Escape press that reached the field, so a test can tell a single delivery
  // from a repeated one.
  QStringList seen;

protected:
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Escape) seen << QStringLiteral("escape");
    QLineEdit::keyPressEvent(event);
  }
};

// Each test starts with a router already installed and holding keys. A test that needs another
// starting focus has to run that router out first, because a second install does nothing while one
// is there.
class KeyboardRouterTest : public ::testing::Test {
protected:
  QWidget window;
  // The three fields are children of the window, which deletes them; the fixture only points at
  // them.
  QLineEdit *before = new QLineEdit(&window);  // has the focus when the router is installed
  NotingLineEdit *line = new NotingLineEdit(&window);
  QPlainTextEdit *multi = new QPlainTextEdit(&window);
  // Tasks the router asked to run after a frame, oldest first. They run only when a test calls
  // frame(), so no real time passes.
  std::deque<std::function<void()>> frames;

  void SetUp() override {
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(line);
    layout->addWidget(multi);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QApplication::processEvents();
    // install() remembers the focus widget of that moment as the one to move away from, so the
    // focus must be settled here first.
    ASSERT_EQ(QApplication::focusWidget(), before);
    KeyboardRouter::install([this](QObject *, std::function<void()> task) { frames.push_back(std::move(task)); });
    ASSERT_TRUE(KeyboardRouter::isInstalled());
  }
  void TearDown() override {
    // A router a failed test left behind would take the next test's keys.
    for (int i = 0; i < 12 && KeyboardRouter::isInstalled(); ++i) frame();
    QApplication::processEvents();
  }
  // Through the window, as the platform delivers keys: shortcuts see them first.
  void type(const QString &text) {
    // Goes through Latin-1, so only characters of that set can be typed here.
    for (QChar c : text) QTest::keyClick(window.windowHandle(), c.toLatin1());
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
  }
  void frame() {
    if (frames.empty()) return;
    // Taken off the queue before it runs, because a check that finds the focus unmoved queues the
    // next check from inside the task.
    std::function<void()> task = std::move(frames.front());
    frames.pop_front();
    task();
  }
  // The field takes the focus at the second frame, as a screen that opens it after one.
  void focusLaterAndRunFrames(QWidget *field) {
    // The first check still finds the old focus and queues another, which then sees the new field
    // and replays. The loop below leaves room for the extra frame a paste waits for.
    frame();
    field->setFocus();
    for (int i = 0; i < 8 && KeyboardRouter::isInstalled(); ++i) frame();
    QApplication::processEvents();
  }
};

TEST_F(KeyboardRouterTest, TextAndBackspaceArriveAsTyped) {
  type(QStringLiteral("ab"));
  press(Qt::Key_Backspace);
  type(QStringLiteral("c"));
  EXPECT_EQ(before->text(), QString()) << "the keys reached the field that had the focus";
  focusLaterAndRunFrames(line);
  EXPECT_EQ(line->text(), QStringLiteral("ac"));
  EXPECT_FALSE(KeyboardRouter::isInstalled());
}

TEST_F(KeyboardRouterTest, EnterRunsAOneLineFieldsActionBetweenTheLines) {
  QStringList actions;
  // Enter does not clear the field, so the action sees "one" and the second line is added behind
  // it, giving "onetwo".
  QObject::connect(line, &QLineEdit::returnPressed, line, [&] { actions << line->text(); });
  type(QStringLiteral("one"));
  press(Qt::Key_Return);
  type(QStringLiteral("two"));
  focusLaterAndRunFrames(line);
  EXPECT_EQ(actions, QStringList{QStringLiteral("one")});
  EXPECT_EQ(line->text(), QStringLiteral("onetwo"));
}

TEST_F(KeyboardRouterTest, EnterIntoAManyLineFieldIsOneInsertionWithALineBreak) {
  int insertions = 0;
  // Counts only changes that add characters. The router commits "one\ntwo" as a single input
  // method event, so the document should report one such change.
  QObject::connect(multi->document(), &QTextDocument::contentsChange, multi,
                   [&](int, int, int added) { insertions += added > 0 ? 1 : 0; });
  type(QStringLiteral("one"));
  // The keypad's Enter, where the one-line test uses Return: both have to be held as a line break.
  press(Qt::Key_Enter);
  type(QStringLiteral("two"));
  focusLaterAndRunFrames(multi);
  EXPECT_EQ(multi->toPlainText(), QStringLiteral("one\ntwo"));
  EXPECT_EQ(insertions, 1);
  multi->undo();  // one undo step takes the whole of it back
  EXPECT_EQ(multi->toPlainText(), QString());
}

TEST_F(KeyboardRouterTest, EscapeDropsWhatFollowsAndReachesTheField) {
  struct Case {
    const char *name;
    QString beforeEscape;
    QString expected;
  };
  for (const Case &c : {Case{"escape first", QString(), QString()},
                        Case{"escape after text", QStringLiteral("ab"), QStringLiteral("ab")}}) {
    SCOPED_TRACE(c.name);
    // The first case uses the router from SetUp, which removes itself after its replay; the second
    // case needs a fresh one.
    if (!KeyboardRouter::isInstalled()) {
      line->clear();
      line->seen.clear();
      before->setFocus();
      // The queue ignores the context object, so a task of a router already gone would stay in it
      // and must not run.
      frames.clear();
      KeyboardRouter::install([this](QObject *, std::function<void()> task) { frames.push_back(std::move(task)); });
    }
    type(c.beforeEscape);
    press(Qt::Key_Escape);
    type(QStringLiteral("xyz"));
    focusLaterAndRunFrames(line);
    EXPECT_EQ(line->text(), c.expected);
    // Exactly one Escape arrives, and "xyz" is lost because the replay ends at that step.
    EXPECT_EQ(line->seen, QStringList{QStringLiteral("escape")});
  }
}

TEST_F(KeyboardRouterTest, ControlVPastesOnceInItsPlaceAndControlZIsLost) {
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  before->insert(QStringLiteral("old"));  // something an undo could take away
  // Replayed as "a", then the paste, then "b" one frame later, so "b" cannot overtake the pasted
  // text.
  type(QStringLiteral("a"));
  press(Qt::Key_V, Qt::ControlModifier);
  press(Qt::Key_Z, Qt::ControlModifier);
  type(QStringLiteral("b"));
  focusLaterAndRunFrames(line);
  EXPECT_EQ(line->text(), QStringLiteral("apastedb"));
  EXPECT_EQ(before->text(), QStringLiteral("old"));
}

TEST_F(KeyboardRouterTest, ShortcutsWaitExceptControlCombinations) {
  // Focus on a view that takes no text, which lets one-key shortcuts through.
  for (int i = 0; i < 12 && KeyboardRouter::isInstalled(); ++i) frame();
  auto *list = new QWidget(&window);
  list->setFocusPolicy(Qt::StrongFocus);
  window.layout()->addWidget(list);
  list->setFocus();
  QApplication::processEvents();
  // Installed only now, so that the list counts as the view that had the focus.
  KeyboardRouter::install([this](QObject *, std::function<void()> task) { frames.push_back(std::move(task)); });
  int plain = 0;
  int command = 0;
  auto *f = new QAction(&window);
  f->setShortcut(QKeySequence(Qt::Key_F));
  QObject::connect(f, &QAction::triggered, &window, [&] { ++plain; });
  auto *find = new QAction(&window);
  find->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  QObject::connect(find, &QAction::triggered, &window, [&] { ++command; });
  window.addActions({f, find});
  // The router accepts the shortcut override for a plain F, so the action stays quiet and the
  // letter is held for the field.
  press(Qt::Key_F);
  // The buffer does not take this combination, so its action runs at once and nothing of it is
  // replayed.
  press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  focusLaterAndRunFrames(line);
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(command, 1);
  EXPECT_EQ(line->text(), QStringLiteral("f"));
}

TEST_F(KeyboardRouterTest, FocusThatNeverMovesGetsTheKeysAfterTheFourthFrame) {
  type(QStringLiteral("kept"));
  // Three checks find the focus unmoved and each queues another; the fourth reaches kMaxFrames and
  // replays into the field that still has the focus.
  for (int i = 0; i < KeyboardRouter::kMaxFrames - 1; ++i) frame();
  EXPECT_TRUE(KeyboardRouter::isInstalled());
  EXPECT_EQ(before->text(), QString());
  frame();
  EXPECT_FALSE(KeyboardRouter::isInstalled());
  EXPECT_EQ(before->text(), QStringLiteral("kept"));
  KeyboardRouter::install([this](QObject *, std::function<void()> task) { frames.push_back(std::move(task)); });
  // An install that went through would ask for its first frame immediately, so this callback would
  // report the failure on the spot.
  KeyboardRouter::install([](QObject *, std::function<void()>) { ADD_FAILURE() << "a second router was made"; });
}

TEST_F(KeyboardRouterTest, AKeyForTheNewFieldBeforeTheFrameSendsWhatWasHeldFirst) {
  type(QStringLiteral("ab"));
  line->setFocus();  // the field is there before the frame comes
  press(Qt::Key_Left);  // an arrow the buffer would drop: it reaches the field
  type(QStringLiteral("c"));
  // Replayed from the event filter, without a frame having run. "ab" goes in first, Left moves the
  // cursor between the two letters, and "c" lands there: "acb".
  EXPECT_FALSE(KeyboardRouter::isInstalled());
  EXPECT_EQ(line->text(), QStringLiteral("acb"));
}

}  // namespace
}  // namespace tuvo
