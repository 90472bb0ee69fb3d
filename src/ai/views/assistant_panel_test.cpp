// The assistant panel driven by its keys over a real assistant with a held cloud answer, the
// layout that docks or floats it, and the chat list's rename, delete and groups.
#include "ai/panel/testdata/panel_fixture.h"
#include "ai/views/assistant_layout.h"
#include "ai/views/assistant_panel.h"
#include "ai/views/answer_view.h"
#include "ai/views/chat_list.h"
#include "ai/views/chat_thread_view.h"
#include "ai/views/model_picker.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Shared base for the view tests below. It adds a palette, the inputs a panel needs and a lookup
// for visible widgets. The callbacks in the inputs capture the test object, so a panel has to be
// gone before the fixture is; the tests get this by holding their views in locals.
class PanelViews : public testing::PanelFixture {
protected:
  void SetUp() override {
    PanelFixture::SetUp();
    // Set before any view is built, because views may read their colours while they are being
    // constructed, as the chat list does.
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  }
  AssistantPanelInputs inputs() {
    AssistantPanelInputs in;
    in.controller = controller.get();
    in.panel = &panel;
    in.chats = chats.get();
    // An id with no note gives nullopt, not an empty title.
    in.noteTitle = [this](const QString &id) -> std::optional<QString> {
      const std::optional<Note> note = notes->findNote(id);
      return note ? std::optional<QString>(note->displayTitle()) : std::nullopt;
    };
    in.close = [this] { panel.close(); };
    in.clock = [this] { return clock.now(); };
    return in;
  }
  std::unique_ptr<AssistantPanel> makePanel() {
    // The shared panel state is opened before the view is built, so the view starts out on an open
    // panel. Calling this again after a close opens it again.
    panel.open();
    auto made = std::make_unique<AssistantPanel>(inputs());
    made->resize(360, 700);
    made->show();
    settle();
    return made;
  }
  // Rebuilt pieces wait for their deletion while the test runs no event loop of its own.
  template <typename T>
  static T *shown(QWidget *root, const QString &name) {
    // A plain findChild could return an old piece of the same name that still waits to be deleted,
    // so hidden matches are passed over. The result is null when nothing visible has the name,
    // which is why tests assert on it before use.
    for (T *w : root->findChildren<T *>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  static void key(QWidget *target, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(target, k, mods);
  }
};

TEST_F(PanelViews, EnterSendsAndNeverAddsALineShiftEnterDoes) {
  // Without this the question would stop at the consent blocker, as the next test shows.
  chats->settings().giveCloudConsent();
  auto view = makePanel();
  QPlainTextEdit *field = view->field();
  // Return in an empty box must neither send nor leave a line break behind, so both the field and
  // the list of questions are checked.
  key(field, Qt::Key_Return);
  EXPECT_TRUE(field->toPlainText().isEmpty());
  EXPECT_TRUE(cloud->questions.isEmpty()) << "an empty ask box sends nothing";

  QTest::keyClicks(field, u"first"_s);
  key(field, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(field, u"second"_s);
  EXPECT_EQ(field->toPlainText(), u"first\nsecond"_s);
  // Key_Enter is the keypad's key; it has to send just as Key_Return does.
  key(field, Qt::Key_Enter);
  settle();
  EXPECT_TRUE(field->toPlainText().isEmpty());
  ASSERT_EQ(cloud->questions.size(), 1);
  EXPECT_EQ(cloud->questions[0], u"first\nsecond"_s);
}

TEST_F(PanelViews, EmptyEnterWithAPendingCloudConsentGoesAhead) {
  auto view = makePanel();
  QTest::keyClicks(view->field(), u"What did I plan?"_s);
  // The question is taken but held back: the controller reports the missing consent and the cloud
  // has seen nothing yet.
  key(view->field(), Qt::Key_Return);
  settle();
  ASSERT_TRUE(controller->blocker());
  ASSERT_TRUE(std::holds_alternative<NeedsCloudConsent>(*controller->blocker()));
  EXPECT_TRUE(cloud->questions.isEmpty());
  // Nothing was typed since, so this Return counts as a yes to the consent. It records the consent
  // and sends the waiting question, once.
  key(view->field(), Qt::Key_Return);
  settle();
  EXPECT_TRUE(chats->settings().hasCloudConsent());
  EXPECT_EQ(cloud->questions, QStringList{u"What did I plan?"_s});
  EXPECT_TRUE(view->field()->toPlainText().isEmpty()) << "no line break was typed";
}

TEST_F(PanelViews, WhileAnAnswerIsOnItsWayTypedTextWaitsAndEnterDoesNothing) {
  chats->settings().giveCloudConsent();
  // Keeps the answer back until release(), so the busy state lasts while the keys are tried.
  cloud->holding = true;
  auto view = makePanel();
  view->submit(u"One?"_s);
  settle();
  ASSERT_TRUE(controller->busy());
  QTest::keyClicks(view->field(), u"Two?"_s);
  key(view->field(), Qt::Key_Return);
  settle();
  // The text stays in the field, neither sent nor cleared, and is there for when the answer has
  // come.
  EXPECT_EQ(view->field()->toPlainText(), u"Two?"_s);
  QAbstractButton *send = shown<QAbstractButton>(view.get(), u"tuvo-ai-send"_s);
  ASSERT_TRUE(send);
  EXPECT_FALSE(send->isEnabled());
  auto *notice = view->findChild<QLabel *>(u"tuvo-ai-busy"_s);
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), u"Tuvo AI is still answering"_s);
  cloud->release();
  settle();
  EXPECT_FALSE(controller->busy());
  // The button is looked up again because it may have been rebuilt. The notice is read through the
  // old pointer, so that label has to outlive the change of state.
  send = shown<QAbstractButton>(view.get(), u"tuvo-ai-send"_s);
  ASSERT_TRUE(send);
  EXPECT_TRUE(send->isEnabled());
  EXPECT_FALSE(notice->isVisible());
  // Release does not send "Two?" by itself: an Enter pressed while busy is dropped, not queued.
  EXPECT_EQ(cloud->questions, QStringList{u"One?"_s});
}

TEST_F(PanelViews, EscapeClosesThePickerThenThePanel) {
  auto view = makePanel();
  auto *chip = shown<QAbstractButton>(view.get(), u"tuvo-ai-model-button"_s);
  ASSERT_TRUE(chip);
  chip->click();
  settle();
  ASSERT_TRUE(view->pickerOpen());
  ASSERT_TRUE(view->picker());
  EXPECT_EQ(view->picker()->objectName(), u"tuvo-ai-picker"_s);
  // The key goes to the ask field although the picker is open. The first Escape closes just the
  // picker, and the second one, with no picker left, closes the panel.
  key(view->field(), Qt::Key_Escape);
  EXPECT_FALSE(view->pickerOpen());
  EXPECT_TRUE(panel.isOpen());
  key(view->field(), Qt::Key_Escape);
  EXPECT_FALSE(panel.isOpen());
}

TEST_F(PanelViews, EscapeWithTheChatListShownClosesThePanel) {
  auto view = makePanel();
  shown<QAbstractButton>(view.get(), u"tuvo-ai-chats"_s)->click();
  settle();
  ASSERT_TRUE(view->showsChats());
  // The chats are in view here, so the key goes to the panel itself and not to the ask field. One
  // Escape is enough, with no step back to the conversation first.
  view->setFocus();
  key(view.get(), Qt::Key_Escape);
  EXPECT_FALSE(panel.isOpen());
}

TEST_F(PanelViews, KeptTextComesBackAndPendingTextJoinsOnANewLine) {
  {
    // This view is destroyed at the end of the block, so the text can come back in the next view
    // only if it is kept outside the widget.
    auto view = makePanel();
    QTest::keyClicks(view->field(), u"half a thought"_s);
  }
  panel.close();
  auto view = makePanel();
  EXPECT_EQ(view->field()->toPlainText(), u"half a thought"_s);

  // Blanks at the end of the draft are dropped at the join: "half a thought   " and the new text
  // become two lines with no trailing spaces on the first.
  QTest::keyClicks(view->field(), u"   "_s);
  panel.open(u"What’s next?"_s);
  settle();
  EXPECT_EQ(view->field()->toPlainText(), u"half a thought\nWhat’s next?"_s);
  // The caret ends up behind the joined text, ready for more typing.
  EXPECT_EQ(view->field()->textCursor().position(), view->field()->toPlainText().size());
  // Pending text is used up once it has been put in the field, so it can't be added a second time.
  EXPECT_FALSE(panel.pendingText());
}

TEST_F(PanelViews, BackShowsTheChatsOnceAndForwardReturns) {
  auto view = makePanel();
  // The picker is opened first to show that going back to the chats also closes it.
  view->setPickerOpen(true);
  // The result of step() says whether the panel used the step. It is true when the view changed,
  // and false when the panel was already at that end.
  EXPECT_TRUE(view->step(BackForwardStep::back));
  EXPECT_TRUE(view->showsChats());
  EXPECT_FALSE(view->pickerOpen());
  EXPECT_TRUE(view->chatList());
  EXPECT_FALSE(view->step(BackForwardStep::back)) << "a second back is not used";
  EXPECT_TRUE(view->step(BackForwardStep::forward));
  EXPECT_FALSE(view->showsChats());
  EXPECT_FALSE(view->step(BackForwardStep::forward));
}

TEST_F(PanelViews, ANoteScopeShowsItsChipAndANoteSuggestion) {
  const QString id = notes->createNote(u"Trip plan\nflights\n"_s)->id;
  // The view is built by hand here because makePanel() calls open() without a note id.
  panel.open(std::nullopt, id);
  auto view = std::make_unique<AssistantPanel>(inputs());
  view->show();
  settle();
  auto *chip = shown<QWidget>(view.get(), u"tuvo-ai-chip"_s);
  ASSERT_TRUE(chip);
  EXPECT_EQ(view->hint(), u"Ask Tuvo AI…"_s);
  // Removing the chip must clear the scope in the shared panel state, not just hide the chip.
  shown<QAbstractButton>(view.get(), u"tuvo-ai-chip-remove"_s)->click();
  settle();
  EXPECT_FALSE(panel.noteId());
}

TEST_F(PanelViews, ALongChatOpensAtItsEndAndScrollingUpBringsEarlierMessages) {
  Chat chat = storedChat(u"long"_s, u"Long"_s, clock.now());
  for (int i = 0; i < 40; ++i) {
    ChatMessage m;
    m.id = u"m%1"_s.arg(i);
    // Odd numbers are answers, so 40 messages hold 20 of them, the count the end of the test waits
    // for.
    m.role = i % 2 ? TuvoRole::assistant : TuvoRole::user;
    // About 1000 characters each: "Message 0 " is 10 characters and the filler 990. Messages this
    // long make the chat far taller than the 700 px panel.
    m.text = u"Message %1 "_s.arg(i) + QString(990, u'x');
    m.at = clock.now();
    chat.messages.append(m);
  }
  chats->putChat(chat);
  controller->selectChat(chat.id);
  auto view = makePanel();
  auto *thread = qobject_cast<ChatThreadView *>(view->conversation());
  ASSERT_TRUE(thread);
  // Counts the answers now in the conversation, with hidden ones left out. The conversation is
  // fetched on each call because it may have been replaced since the last one.
  auto answers = [&] {
    qsizetype n = 0;
    for (AnswerView *a : view->conversation()->findChildren<AnswerView *>()) n += a->isVisibleTo(view.get());
    return n;
  };
  const qsizetype first = answers();
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 20) << "the thread opens with its newest messages only";
  QScrollBar *bar = thread->verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
  // Reaching the top is what brings in earlier messages, so the count of answers has to grow after
  // this.
  bar->setValue(bar->minimum());
  settle();
  EXPECT_GT(answers(), first);
  // Each pass scrolls to the top and lets the next batch arrive. The limit of 10 passes makes a
  // thread that stops loading fail at the check below instead of looping forever.
  for (int i = 0; i < 10 && answers() < 20; ++i) {
    auto *now = qobject_cast<ChatThreadView *>(view->conversation());
    ASSERT_TRUE(now);
    now->verticalScrollBar()->setValue(0);
    settle();
  }
  EXPECT_EQ(answers(), 20) << "every answer is reachable";
}

// The layout.

class LayoutViews : public PanelViews {
protected:
  // Builds a layout 800 px high, the height the expected rectangles rely on. The factory calls
  // inputs() anew for each panel the layout asks for.
  std::unique_ptr<AssistantLayout> layoutAt(int width) {
    auto *content = new QWidget;
    auto made = std::make_unique<AssistantLayout>(
        *controller, panel, [this](QWidget *parent) { return new AssistantPanel(inputs(), parent); }, content);
    made->resize(width, 800);
    made->show();
    settle();
    return made;
  }
};

TEST_F(LayoutViews, TheWindowWidthDecidesBetweenFloatingAndDocked) {
  panel.open();
  struct Case {
    int width;
    bool floats;
  };
  // The two widths are one pixel apart, right at the switch: 1179 still floats the panel and 1180
  // docks it.
  for (const Case c : {Case{1179, true}, Case{1180, false}}) {
    auto layout = layoutAt(c.width);
    ASSERT_TRUE(layout->panel()) << c.width;
    EXPECT_EQ(layout->floats(), c.floats) << c.width;
    QWidget *overlay = layout->findChild<QWidget *>(u"tuvo-ai-overlay"_s);
    // When docked, the overlay may be absent or merely hidden; both count as not floating.
    EXPECT_EQ(overlay != nullptr && overlay->isVisible(), c.floats) << c.width;
    if (c.floats) {
      // At 1179 the overlay's left edge is 1179 - 12 - 360 = 807 and its height 776, which leaves
      // 12 px free above, below and to the right.
      EXPECT_EQ(overlay->geometry(), QRect(c.width - 12 - 360, 12, 360, 800 - 24));
      EXPECT_EQ(layout->content()->width(), c.width) << "the content keeps the whole width";
    } else {
      // At 1180 the panel starts at 820 and fills the height. The content gets 819, so one more
      // pixel than the panel's 360 is taken from it.
      EXPECT_EQ(layout->panel()->geometry(), QRect(c.width - 360, 0, 360, 800));
      EXPECT_EQ(layout->content()->width(), c.width - 361);
    }
    // The marker says that the assistant is open next to the content, whether it floats or is
    // docked.
    EXPECT_TRUE(AssistantSideScope::isBeside(layout->content()));
  }
}

// Counts its paint events, so a repaint that reaches the content shows up as a number above 0.
class PaintCounter final : public QWidget {
public:
  using QWidget::QWidget;
  int paints = 0;

protected:
  void paintEvent(QPaintEvent *) override { ++paints; }
};

// A change of the assistant while the panel stays where it is puts a new marker over the content;
// the content's views are not asked to rebuild or repaint for it.
TEST_F(LayoutViews, ANewSideMarkerLeavesTheContentAlone) {
  // The answer has to be false even when the value differs, not just when it stays the same.
  EXPECT_FALSE(AssistantSideScope{true}.updateShouldNotify(AssistantSideScope{false}));
  EXPECT_FALSE(AssistantSideScope{true}.updateShouldNotify(AssistantSideScope{true}));
  panel.open();
  // 1300 docks the panel and 1000 floats it, so both arrangements are covered.
  for (const int width : {1300, 1000}) {
    auto layout = layoutAt(width);
    auto *view = new PaintCounter(layout->content());
    view->setGeometry(0, 0, 400, 400);
    view->show();
    // The first paints come with the window being exposed and shortly after. They have to be over
    // before the counter is reset, or they would be taken for repaints caused by the new chat.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(layout.get()));
    QTest::qWait(30);
    ASSERT_TRUE(AssistantSideScope::isBeside(view)) << width;
    view->paints = 0;
    controller->startNewChat();
    settle();
    EXPECT_EQ(view->paints, 0) << width << ": the content repainted for the assistant's change";
    EXPECT_TRUE(AssistantSideScope::isBeside(view)) << width;
    // Closing the panel is another matter: the content takes the whole width again.
    panel.close();
    settle();
    EXPECT_FALSE(AssistantSideScope::isBeside(view)) << width;
    EXPECT_EQ(layout->content()->width(), width);
    // Closing changes the width of docked content and may paint it, so those paints are waited out
    // before counting starts again.
    QTest::qWait(30);
    view->paints = 0;
    controller->startNewChat();
    settle();
    EXPECT_EQ(view->paints, 0) << width << ": the content repainted for a change while the panel is closed";
    // The panel state is shared by both passes, so it is opened again for the next width.
    panel.open();
  }
}

TEST_F(LayoutViews, WithTheAssistantOffNeitherPanelNorToggleShows) {
  chats->settings().setEnabled(false);
  // The panel is asked to open although the assistant is off; the setting has to win.
  panel.open();
  auto layout = layoutAt(1300);
  EXPECT_EQ(layout->panel(), nullptr);
  EXPECT_EQ(layout->content()->width(), 1300);
  EXPECT_FALSE(AssistantSideScope::isBeside(layout->content()));
  AssistantToggleButton toggle(*controller, panel, [] {}, [] { return u"Ctrl + J"_s; });
  toggle.show();
  settle();
  EXPECT_EQ(toggle.size(), QSize(0, 0));
  EXPECT_EQ(toggle.findChild<QAbstractButton *>(u"page-tuvo-ai"_s), nullptr);

  chats->settings().setEnabled(true);
  toggle.rebuild();
  auto *button = toggle.findChild<QAbstractButton *>(u"page-tuvo-ai"_s);
  ASSERT_TRUE(button);
  // The panel still counts as open from the call above, so the button offers to close it.
  EXPECT_EQ(button->toolTip(), u"Close Tuvo AI  Ctrl + J"_s);
  panel.close();
  // No rebuild() or settle() comes between the close and this lookup: the toggle has to follow the
  // panel's state at once.
  button = toggle.findChild<QAbstractButton *>(u"page-tuvo-ai"_s);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->toolTip(), u"Ask Tuvo AI  Ctrl + J"_s);
}

// The chat list.

class ChatListViews : public PanelViews {
protected:
  // The time and the zone are passed in, so the groups depend neither on the real clock nor on the
  // zone of the machine.
  std::unique_ptr<ChatList> list(Instant now, QTimeZone zone = QTimeZone("Europe/Berlin")) {
    ChatListInputs in;
    in.controller = controller.get();
    in.chats = chats.get();
    in.now = now;
    in.zone = zone;
    in.onPicked = [this] { ++picked; };
    auto made = std::make_unique<ChatList>(std::move(in));
    made->resize(360, 600);
    made->show();
    settle();
    return made;
  }
  Instant berlin(int y, int m, int d, int h, int min) {
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone("Europe/Berlin")));
  }
  int picked = 0;
};

TEST_F(ChatListViews, GroupsInAZoneWithDaylightSavingAndASyncLine) {
  // Clocks in Berlin went forward on 29 March 2026, so that day had 23 hours. Groups have to go by
  // calendar day: 24 hours before midnight on the 30th is 23:00 on the 28th, not the start of the
  // 29th.
  const Instant now = berlin(2026, 3, 30, 0, 30);
  storedChat(u"a"_s, u"Just after midnight"_s, berlin(2026, 3, 30, 0, 1));
  // Just 31 minutes before now, yet on the day before, so it belongs under Yesterday.
  storedChat(u"b"_s, u"Late on the short day"_s, berlin(2026, 3, 29, 23, 59));
  // The 23rd is seven days back and still within the previous 7 days. The 22nd is eight days back
  // and falls to its month, and a month of another year carries that year.
  storedChat(u"c"_s, u"Last week"_s, berlin(2026, 3, 23, 9, 0));
  storedChat(u"d"_s, u"Earlier in March"_s, berlin(2026, 3, 22, 9, 0));
  storedChat(u"e"_s, u"Last year"_s, berlin(2025, 12, 5, 9, 0));
  auto view = list(now);
  EXPECT_EQ(view->groupLabels(),
            (QStringList{u"Today"_s, u"Yesterday"_s, u"Previous 7 days"_s, u"March"_s, u"December 2025"_s}));
  EXPECT_EQ(view->findChild<QLabel *>(u"tuvo-ai-chat-sync"_s)->text(), u"Kept on this computer. Sign in to sync them"_s);
  // The search ignores case and matches "Last week" and "Last year" but not "Late on the short
  // day". Groups left without a chat lose their heading too.
  QTest::keyClicks(view->searchField(), u"LAST"_s);
  settle();
  EXPECT_EQ(view->groupLabels(), (QStringList{u"Previous 7 days"_s, u"December 2025"_s}));
}

TEST_F(ChatListViews, RenameCollapsesBlanksAndEscapeOrAnotherDeleteLeavesTheTitle) {
  storedChat(u"a"_s, u"Trip"_s, clock.now());
  storedChat(u"b"_s, u"Budget"_s, clock.now());
  auto view = list(clock.now());
  view->startRename(u"a"_s);
  settle();
  QLineEdit *field = view->findChild<QLineEdit *>(u"tuvo-ai-rename-field"_s);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), u"Trip"_s);
  EXPECT_EQ(field->selectedText(), u"Trip"_s);
  // Blanks at both ends go and runs inside shrink to one, which gives "Lisbon trip plan".
  field->setText(u"  Lisbon    trip   plan "_s);
  key(field, Qt::Key_Return);
  settle();
  EXPECT_EQ(controller->chatById(u"a"_s)->title, u"Lisbon trip plan"_s);
  EXPECT_FALSE(view->renamingChatId());

  view->startRename(u"b"_s);
  // The pointer found earlier is used again. This works because the list keeps one rename field
  // for its whole life and moves it from row to row.
  field->setText(u"Changed"_s);
  key(field, Qt::Key_Escape);
  EXPECT_FALSE(view->renamingChatId());
  EXPECT_EQ(controller->chatById(u"b"_s)->title, u"Budget"_s);

  view->startRename(u"b"_s);
  field->setText(u"Changed"_s);
  // Asking to delete another chat ends the open rename, and the typed "Changed" is dropped, not
  // saved.
  view->askToDelete(u"a"_s);
  EXPECT_FALSE(view->renamingChatId());
  EXPECT_EQ(controller->chatById(u"b"_s)->title, u"Budget"_s);
}

TEST_F(ChatListViews, DeleteAsksFirstAndCancelKeepsTheChat) {
  storedChat(u"a"_s, u"Trip"_s, clock.now());
  auto view = list(clock.now());
  view->askToDelete(u"a"_s);
  settle();
  QWidget *confirm = view->findChild<QWidget *>(u"tuvo-ai-delete-confirm-a"_s);
  ASSERT_TRUE(confirm);
  EXPECT_TRUE(controller->chatById(u"a"_s)) << "nothing is deleted before the answer";
  const QList<QLabel *> labels = confirm->findChildren<QLabel *>();
  ASSERT_FALSE(labels.isEmpty());
  // The question is the first label because the row creates it before its buttons.
  EXPECT_EQ(labels.first()->text(), u"Delete “Trip”? This can’t be undone."_s);
  confirm->findChild<QAbstractButton *>(u"tuvo-ai-delete-cancel"_s)->click();
  settle();
  EXPECT_TRUE(controller->chatById(u"a"_s));
  EXPECT_FALSE(view->confirmingChatId());

  view->askToDelete(u"a"_s);
  settle();
  // Looked up afresh, since the row found earlier was replaced when the list was rebuilt.
  view->findChild<QWidget *>(u"tuvo-ai-delete-confirm-a"_s)
      ->findChild<QAbstractButton *>(u"tuvo-ai-delete-yes"_s)
      ->click();
  settle();
  EXPECT_FALSE(controller->chatById(u"a"_s));
  // This was the one chat, so its heading has to go with it.
  EXPECT_TRUE(view->groupLabels().isEmpty());
}

TEST_F(ChatListViews, PickingARowOpensItsChat) {
  storedChat(u"a"_s, u"Trip"_s, clock.now());
  auto view = list(clock.now());
  QWidget *row = view->findChild<QWidget *>(u"tuvo-ai-chat-a"_s);
  ASSERT_TRUE(row);
  // The click goes to the row widget itself, near its left end and away from the rename and delete
  // buttons on the right.
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
  settle();
  ASSERT_TRUE(controller->currentChat());
  EXPECT_EQ(controller->currentChat()->id, u"a"_s);
  EXPECT_EQ(picked, 1);
}

}  // namespace
}  // namespace tuvo
