// The conversation's pieces built from a real controller: the thread's items and their order,
// the sources card and its chips, copying, the failure card's buttons pressed with the mouse,
// and the two empty views.
#include "ai/views/answer_failure_card.h"
#include "ai/views/answer_source_chip.h"
#include "ai/views/answer_view.h"
#include "ai/views/assistant_empty_view.h"
#include "ai/views/chat_thread_view.h"
#include "ai/views/period_empty_view.h"
#include "ai/views/suggestion_button.h"
#include "ai/views/user_message_bubble.h"

#include "ai/answers/testdata/assistant_harness.h"
#include "ai/chats/assistant_settings.h"
#include "kit/theme/theme_palettes.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/views/toolkit_style.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Searches the whole tree below root, not just its direct children. No match gives an empty list,
// which the tests use to show that a line is absent.
QStringList labelTexts(const QWidget *root, const QString &name) {
  QStringList out;
  for (const QLabel *label : root->findChildren<QLabel *>(name)) out << label->text();
  return out;
}

// The thread's items top to bottom, by their keys.
QStringList itemsOf(const ChatThreadView &thread) {
  QStringList out;
  const QLayout *layout = thread.column()->layout();
  for (int i = 0; i < layout->count(); ++i) {
    // Layout entries without a widget, such as stretches, are skipped, so last() on the result is
    // the last item a person sees.
    if (const QWidget *w = layout->itemAt(i)->widget()) out << w->objectName();
  }
  return out;
}

// Adds to the harness a host whose actions only count their calls, and a way to build the thread
// as it stands. Tests change the chat through the controller, build a view, then press its buttons
// and read the counters.
class AnswerCards : public testing::AssistantHarness {
protected:
  void SetUp() override {
    AssistantHarness::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    host.pickAnother = [this] { ++picked; };
    host.openAssistantSettings = [this] { ++settingsOpened; };
    host.openAccountSettings = [this] { ++accountOpened; };
  }

  // The view gets a copy of the current chat, so each state to be checked is built as a new view
  // after the change. There must be a current chat, which in these tests comes from an earlier
  // ask.
  std::unique_ptr<ChatThreadView> thread() {
    ChatThreadInputs inputs;
    inputs.controller = controller.get();
    inputs.chat = *controller->currentChat();
    // Looks the title up at the time of the call. An id with no live note gives nullopt, which the
    // chip shows as "Note not available".
    inputs.noteTitle = [this](const QString &id) -> std::optional<QString> {
      if (const std::optional<Note> note = notes->findLiveNote(id)) return note->displayTitle();
      return std::nullopt;
    };
    inputs.openNote = [this](const QString &id) { openedNotes << id; };
    inputs.failureHost = host;
    inputs.now = clock.now();
    auto view = std::make_unique<ChatThreadView>(std::move(inputs));
    view->resize(360, 640);
    view->show();
    // Lets the show and layout events run, so that widgets have their final places before a test
    // clicks on them.
    QApplication::processEvents();
    return view;
  }

  AnswerFailureHost host;
  int picked = 0;
  int settingsOpened = 0;
  int accountOpened = 0;
  QStringList openedNotes;
};

TEST_F(AnswerCards, ThreadShowsQuestionsAnswersSourcesAndTheCardLast) {
  const QString kept = notes->createNote(u"Trip plan\nThe early train"_s)->id;
  settings().giveCloudConsent();
  run(controller->ask(u"What did I plan?"_s));
  // This is a copy, and answer refers into it: the edits below reach the controller only through
  // putChat().
  Chat chat = *controller->currentChat();
  ChatMessage &answer = chat.messages.last();
  answer.text = u"**Take** the early train, see [plan](https://example.com/a)."_s;
  // One note still exists but is stored under an outdated title, the other id belongs to no note.
  // Together with matching set to 7 this gives the line "Read 2 of the 7 matching notes".
  answer.read = {{kept, u"Old title"_s, clock.now()}, {u"gone-note"_s, u"Gone"_s, clock.now()}};
  answer.matching = 7;
  controller->putChat(chat);
  {
    const auto view = thread();
    EXPECT_EQ(itemsOf(*view), (QStringList{u"tuvo-ai-question"_s, u"tuvo-ai-answer"_s}));
    EXPECT_EQ(labelTexts(view.get(), u"tuvo-ai-sources-line"_s), QStringList{u"Read 2 of the 7 matching notes"_s});
    EXPECT_EQ(labelTexts(view.get(), u"tuvo-ai-source"_s), QStringList{u"Tuvo AI Cloud"_s});
    auto *live = view->findChild<AnswerSourceChip *>(u"tuvo-ai-read-"_s + kept);
    auto *gone = view->findChild<AnswerSourceChip *>(u"tuvo-ai-read-gone-note"_s);
    ASSERT_TRUE(live && gone);
    EXPECT_EQ(live->shownTitle(), u"Trip plan"_s) << "the note's title now, not the stored one";
    EXPECT_EQ(live->date(), u"Today"_s);
    EXPECT_EQ(gone->shownTitle(), u"Note not available"_s);
    QTest::mouseClick(gone, Qt::LeftButton);
    // Checked before the live chip is pressed, so an entry here could only come from the
    // unavailable note.
    EXPECT_TRUE(openedNotes.isEmpty());
    QTest::mouseClick(live, Qt::LeftButton);
    EXPECT_EQ(openedNotes, QStringList{kept});

    // Copy gives the text as stored, marks and all.
    QTest::mouseClick(view->findChild<QAbstractButton *>(u"tuvo-ai-copy"_s), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), answer.text);
  }

  // A question held back: the card ends the thread, and no "Reading your notes…".
  account.set(false);
  run(controller->ask(u"And the hotel?"_s));
  ASSERT_TRUE(controller->blocker());
  const auto blocked = thread();
  EXPECT_EQ(itemsOf(*blocked).last(), u"tuvo-ai-notice"_s);
  EXPECT_FALSE(blocked->findChild<QWidget *>(u"tuvo-ai-thinking"_s));
  ASSERT_NE(blocked->failureCard(), nullptr);
}

TEST_F(AnswerCards, WhileAnAnswerIsOnItsWayTheThreadReadsYourNotes) {
  settings().giveCloudConsent();
  // Keeps the cloud from answering until release(), which holds the controller busy long enough to
  // build the thread in that state.
  cloud->holding = true;
  // The task is kept and not awaited yet: waiting here would never end while the answer is held.
  // It is awaited after release().
  auto task = controller->ask(u"What did I plan?"_s);
  ASSERT_TRUE(controller->busy());
  {
    const auto view = thread();
    EXPECT_EQ(itemsOf(*view).last(), u"tuvo-ai-thinking"_s);
    EXPECT_EQ(labelTexts(view.get(), u"tuvo-ai-thinking"_s), QStringList{u"Reading your notes\u2026"_s});
  }
  cloud->release();
  run(std::move(task));
  // Built anew, since the first view was made from the chat before the answer came.
  const auto done = thread();
  EXPECT_EQ(itemsOf(*done).last(), u"tuvo-ai-answer"_s);
  EXPECT_FALSE(done->findChild<QWidget *>(u"tuvo-ai-thinking"_s));
}

TEST_F(AnswerCards, FailureCardButtonsPressedWithTheMouse) {
  // No consent is given beforehand in this test, so the question stops at the consent card before
  // any answer is made.
  run(controller->ask(u"What did I plan?"_s));
  ASSERT_EQ(*controller->blocker(), RouteBlocker(NeedsCloudConsent{false}));
  const auto view = thread();
  AnswerFailureCard *card = view->failureCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->objectName(), u"tuvo-ai-notice"_s);
  EXPECT_EQ(labelTexts(card, u"tuvo-ai-notice-title"_s), QStringList{u"Before the first answer"_s});
  EXPECT_EQ(labelTexts(card, u"tuvo-ai-notice-paragraph"_s).size(), 2);
  ASSERT_EQ(card->buttons().size(), 1);
  QTest::mouseClick(card->button(u"Go ahead"_s), Qt::LeftButton);
  // The click only starts the answer; it arrives through the event loop, so the checks have to
  // wait for it.
  waitUntil([&] { return answers() == 1; });
  EXPECT_TRUE(settings().hasCloudConsent());
  EXPECT_FALSE(controller->blocker());

  account.set(false);
  run(controller->ask(u"And the hotel?"_s));
  const auto signedOut = thread();
  QStringList labels;
  // Collects the labels in the card's own order, so the comparison also fixes which button comes
  // first.
  for (QAbstractButton *b : signedOut->failureCard()->buttons()) labels << b->text();
  EXPECT_EQ(labels, (QStringList{u"Sign in"_s, u"Use your own account"_s}));
  QTest::mouseClick(signedOut->failureCard()->button(u"Sign in"_s), Qt::LeftButton);
  QTest::mouseClick(signedOut->failureCard()->button(u"Use your own account"_s), Qt::LeftButton);
  // Each press reaches its own action exactly once: "Sign in" the account settings, the other
  // button the assistant's.
  EXPECT_EQ(accountOpened, 1);
  EXPECT_EQ(settingsOpened, 1);

  // Without an account action there is no "Sign in".
  AnswerFailureCard bare(*controller, *controller->blocker(), {host.pickAnother, host.openAssistantSettings, {}});
  EXPECT_EQ(bare.button(u"Sign in"_s), nullptr);
  EXPECT_NE(bare.button(u"Use your own account"_s), nullptr);
}

// The row under an answer: copy first without a scope; with one the route's glyph and line
// lead and copy stands at the end; no model, no route line.
TEST_F(AnswerCards, AnswerRowByScopeAndModel) {
  ChatMessage message;
  message.role = TuvoRole::assistant;
  message.text = u"Text"_s;
  message.model = openRouterPresetOptions().first();
  // Builds a view from the inputs and returns its row as names from left to right, with "glyph"
  // for an icon. The view lives only inside the call, so the names are returned and not the
  // widgets.
  const auto rowOf = [&](const AnswerViewInputs &inputs) {
    AnswerView view(inputs);
    view.resize(360, 200);
    view.show();
    QApplication::processEvents();
    QStringList order;
    QList<QWidget *> row;
    // Looks at direct children only, so an icon nested inside a button is not mistaken for the
    // route's glyph.
    for (QWidget *w : view.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
      if (w->objectName() == u"tuvo-ai-copy" || w->objectName() == u"tuvo-ai-source" || qobject_cast<GlyphIcon *>(w))
        row << w;
    }
    // findChildren follows the order of the object tree, not of the screen, so the position after
    // layout decides.
    std::sort(row.begin(), row.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    for (QWidget *w : row) order << (qobject_cast<GlyphIcon *>(w) ? u"glyph"_s : w->objectName());
    return order;
  };
  AnswerViewInputs plain;
  plain.message = message;
  plain.routeLabel = u"Through your key"_s;
  EXPECT_EQ(rowOf(plain), (QStringList{u"tuvo-ai-copy"_s, u"tuvo-ai-source"_s}));
  AnswerViewInputs scoped = plain;
  scoped.scope = RecapPeriod{RecapKind::month, QDate(2026, 3, 1)};
  EXPECT_EQ(rowOf(scoped), (QStringList{u"glyph"_s, u"tuvo-ai-source"_s, u"tuvo-ai-copy"_s}));
  // Starts from the scoped inputs and takes away both the model and its label. The glyph and the
  // route line go together, leaving copy alone.
  AnswerViewInputs modelless = scoped;
  modelless.message.model.reset();
  modelless.routeLabel.reset();
  EXPECT_EQ(rowOf(modelless), QStringList{u"tuvo-ai-copy"_s});
}

TEST_F(AnswerCards, EmptyViewsOfferTheirSuggestions) {
  QStringList asked;
  AssistantEmptyView empty({u"What did I write this week?"_s, u"What's still open?"_s},
                           [&](const QString &text) { asked << text; });
  empty.resize(360, 600);
  empty.show();
  QApplication::processEvents();
  EXPECT_EQ(empty.mascotBox()->size(), QSize(72, 76));
  const QList<SuggestionButton *> buttons = empty.findChildren<SuggestionButton *>();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0]->focusPolicy(), Qt::NoFocus) << "a press leaves the focus in the ask box";
  // Presses the second button and not the first, to show that each one passes on its own text.
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  EXPECT_EQ(asked, QStringList{u"What's still open?"_s});

  PeriodSummary summary;
  summary.period = RecapPeriod{RecapKind::month, QDate(2026, 3, 1)};
  // Kinds with a count of zero are left out of the sentence: from 13, 0, 1, 0 it names only "13
  // notes and 1 voice note".
  summary.counts = {13, 0, 1, 0};
  PeriodEmptyView period({summary.period, summary, u"this month"_s, {u"What did I get done this month?"_s},
                          [&](const QString &text) { asked << text; }});
  EXPECT_EQ(period.objectName(), u"tuvo-ai-period-empty"_s);
  EXPECT_EQ(labelTexts(&period, u"tuvo-ai-period-heading"_s), QStringList{u"Ask about this month"_s});
  EXPECT_EQ(labelTexts(&period, u"tuvo-ai-period-scope"_s),
            QStringList{u"Answers come only from your 13 notes and 1 voice note from March. Hidden notes are never used."_s});
  EXPECT_EQ(labelTexts(&period, u"tuvo-ai-period-size"_s).size(), 1);
  // With no summary there are no counts to tell, so the sentence names just the period and the
  // size line is left out.
  PeriodEmptyView bare({summary.period, std::nullopt, u"March"_s, {}, {}});
  EXPECT_EQ(labelTexts(&bare, u"tuvo-ai-period-scope"_s),
            QStringList{u"Answers come only from March. Hidden notes are never used."_s});
  EXPECT_TRUE(labelTexts(&bare, u"tuvo-ai-period-size"_s).isEmpty());
}

// Draws one thread, holding an answer with its source and a card for the held-back question, in
// both themes. It only checks that the pictures could be saved; how they look is for a person to
// judge.
TEST_F(AnswerCards, Screenshots) {
  const QString kept = notes->createNote(u"Trip plan\nThe early train"_s)->id;
  settings().giveCloudConsent();
  run(controller->ask(u"What did I plan for the trip?"_s));
  Chat chat = *controller->currentChat();
  chat.messages.last().text = u"You planned the **early** train and to book seats:\n1. Seats\n2. Bags"_s;
  chat.messages.last().read = {{kept, u"Trip plan"_s, clock.now()}};
  controller->putChat(chat);
  account.set(false);
  run(controller->ask(u"And the hotel?"_s));
  for (const auto &[theme, name] : {std::pair{ThemePalettes::riverbankLight(), "answer_thread_light.png"},
                                    std::pair{ThemePalettes::riverbankDark(), "answer_thread_dark.png"}}) {
    // The palette has to be in place before the thread is built below. The dark one stays
    // installed when the loop ends, and SetUp puts the light one back for a test that follows.
    installToolkitPalette(toToolkitTheme(theme));
    const auto view = thread();
    QImage image(view->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so any part the view doesn't paint needs this colour
    // beneath it.
    image.fill(theme->surface.toQColor());
    view->render(&image);
    // save() doesn't create folders and would fail without this one.
    QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(TUVO_ARTEFACT_DIR "/") + QLatin1StringView(name)));
  }
}

}  // namespace
}  // namespace tuvo
