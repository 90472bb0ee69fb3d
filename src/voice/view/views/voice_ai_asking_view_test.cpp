// The voice AI panel's asking half on screen: chips, the conversation, the translation's
// progress and card, moment chips and the meta line, over a real assistant.
#include "voice/view/views/voice_ai_panel.h"

#include "ai/views/answer_failure_card.h"
#include "ai/views/model_picker.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/view/testdata/voice_asking_fixture.h"
#include "testing/wait_for.h"
#include "voice/view/views/translate_language_picker.h"
#include "voice/view/views/voice_answer_block.h"

#include <QApplication>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Runs the real panel widget over the fixture's model. A test opens a recording, sets up `panel`
// and then calls show(). After that it acts by object name and lets settle() run before it checks.
class VoiceAskingView : public testing::VoiceAskingFixture {
protected:
  // The palette goes in before any widget exists, because the panel's constructor copies theme
  // colours into style sheets and icons.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    VoiceAskingFixture::SetUp();
  }
  // Needs `panel` to be set, since the view keeps a reference to it. The content label has no
  // owner here; the panel's constructor takes it in as a child. The size is fixed so that the
  // drawer has room for its body.
  void show() {
    view = std::make_unique<VoiceAiPanel>(*panel, new QLabel(u"content"_s));
    view->resize(600, 560);
    view->show();
    settle();
  }
  // The view goes first, because it holds a reference to the model that the base fixture looks
  // after.
  void TearDown() override {
    view.reset();
    VoiceAskingFixture::TearDown();
  }
  // Finds the visible widget of that name. A rebuild hides the old widgets and deletes them later,
  // so a hidden twin with the same name can still be in the tree; findChild alone could return it.
  template <typename T = QWidget>
  T *shown(const QString &key) {
    for (T *w : view->findChildren<T *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Sends a real mouse click to the middle of the widget, so a child covering that point would
  // show up as a failure. The assertion leaves only this helper when the widget is missing; the
  // test itself carries on.
  void click(const QString &key) {
    QWidget *w = shown(key);
    ASSERT_TRUE(w) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    settle();
  }
  QString labelText(const QString &key) {
    auto *label = shown<QLabel>(key);
    return label ? label->text() : u"<none>"_s;
  }

  std::unique_ptr<VoiceAiPanel> view;
};

TEST(VoiceMomentChip, ReadsHoursAndPlaysFromItsTime) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  QList<qint64> played;
  // 3729000 ms is 3600000 + 120000 + 9000, that is one hour, two minutes and nine seconds, read as
  // 1:02:09. The object name keeps the raw milliseconds.
  MomentChip chip(3729000, [&](qint64 at) { played.append(at); });
  chip.show();
  EXPECT_EQ(chip.objectName(), u"voice-ask-moment-3729000"_s);
  EXPECT_EQ(chip.text(), u"1:02:09"_s);
  EXPECT_EQ(chip.toolTip(), u"Play from 1:02:09"_s);
  QTest::mouseClick(&chip, Qt::LeftButton);
  EXPECT_EQ(played, QList<qint64>{3729000});

  // Three lines give two chips, since the middle one carries no stamp. [0:05] becomes 5000 ms in
  // the chip's name.
  TimestampedLinesView lines(u"[0:05] Hallo.\nOhne Zeit\n[0:09] Weiter."_s, {});
  ASSERT_EQ(lines.chips().size(), 2);
  EXPECT_EQ(lines.chips()[0]->objectName(), u"voice-ask-moment-5000"_s);
}

TEST_F(VoiceAskingView, AQuestionChipIsAnsweredWithMomentChipsThatTintAndPlay) {
  open(meeting());
  // A known language turns the translate chip into the split one; its right part is checked below.
  panel->setPersonLanguages({languageForCode(u"de")});
  show();
  ASSERT_TRUE(shown(u"voice-ask-translate-more"_s)) << "the split chip's right part";
  EXPECT_EQ(shown(u"voice-ask-translate-more"_s)->toolTip(), u"Other languages"_s);

  click(u"voice-ask-question-1"_s);
  settle();
  ASSERT_TRUE(shown(u"voice-ask-answer"_s));
  EXPECT_EQ(labelText(u"voice-ask-drawer-title"_s), u"What did we decide?"_s);
  ASSERT_TRUE(shown(u"voice-ask-moment-0"_s));
  ASSERT_TRUE(shown(u"voice-ask-moment-9000"_s));
  // refreshOnce() ends by handing the answer's moments to the page, so the tints follow from
  // showing the drawer and need no click on a chip.
  EXPECT_EQ(page->momentParagraphs().size(), 2) << "the shown answer's moments tint the transcript";
  EXPECT_FALSE(shown(u"voice-ask-starters"_s)) << "the row hides under the drawer";
  EXPECT_EQ(view->field()->placeholderText(), u"Ask a follow-up…"_s);

  // The model chip opens the picker in place of the block.
  ASSERT_TRUE(shown(u"voice-ask-model"_s));
  click(u"voice-ask-model"_s);
  EXPECT_TRUE(shown(u"voice-ask-picker"_s));
  EXPECT_FALSE(shown(u"voice-ask-answer"_s));
  // Choosing a model also closes the picker, so the answer block comes back in its place.
  panel->chooseModel(cloudModelOption());
  settle();
  EXPECT_TRUE(shown(u"voice-ask-answer"_s));

  // Copy and insert hand the text to the page.
  click(u"voice-ask-copy"_s);
  EXPECT_EQ(dialogs.copied, QStringList{u"We plan the launch for May. The budget is fine."_s});

  // Hidden, the tints go.
  click(u"voice-ask-fold"_s);
  settle();
  EXPECT_TRUE(page->momentParagraphs().isEmpty());

  // A paste of 2001 characters keeps 2000.
  view->field()->insert(QString(2001, u'p'));
  // The field does the cutting itself, through the maximum length set in the panel's constructor.
  EXPECT_EQ(view->field()->text().size(), 2000);
}

TEST_F(VoiceAskingView, ATranslationShowsItsProgressPartByPartThenItsLines) {
  open(longRecording());
  panel->setPersonLanguages({languageForCode(u"de")});
  show();
  // Replies are held back so that the progress line can be seen before the first part is done.
  answers->holding = true;
  click(u"voice-ask-translate"_s);
  settle();
  EXPECT_EQ(labelText(u"voice-ask-translating"_s), u"Translating part 1 of 2…"_s);
  EXPECT_EQ(labelText(u"voice-ask-drawer-title"_s), u"Transcript in German"_s);
  // The first part back, the second on its way.
  answers->letThrough = 1;
  while (answers->asked.size() < 2) settle();
  settle();
  EXPECT_EQ(labelText(u"voice-ask-translating"_s), u"Translating part 2 of 2…"_s);
  auto *sofar = shown<TimestampedLinesView>(u"voice-ask-lines"_s);
  ASSERT_TRUE(sofar) << "the first part's text above the line";
  EXPECT_EQ(sofar->chips().size(), 5) << "five paragraphs of six lines a part";
  answers->holding = false;
  settle();
  settle();
  ASSERT_TRUE(shown(u"voice-ask-answer"_s));
  EXPECT_FALSE(shown(u"voice-ask-translating"_s));
  auto *lines = shown<TimestampedLinesView>(u"voice-ask-lines"_s);
  ASSERT_TRUE(lines);
  // Two parts of five stamped lines each make ten chips, twice the count seen after the first
  // part.
  EXPECT_EQ(lines->chips().size(), 10) << "a moment chip per stamped paragraph line";
  EXPECT_FALSE(shown(u"voice-ask-reading"_s)) << "no reading note for a translation";

  // Folded, a post is written in the drawer's place.
  click(u"voice-ask-fold"_s);
  click(u"voice-ask-create-x"_s);
  settle();
  EXPECT_TRUE(shown(u"voice-ask-post-text"_s)) << "the post card after a long translation";

  // Listed under Earlier with the translate icon.
  click(u"voice-ask-earlier"_s);
  // The row's object name ends in the chat's id, so the id is read from the stored chats first.
  const QString id = recordingChats().first().id;
  QWidget *row = shown(u"voice-ask-earlier-"_s + id);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->findChild<QWidget *>(u"voice-ask-earlier-icon-translate"_s));
}

TEST_F(VoiceAskingView, TheSplitChipsRightPartOpensThePickerWithYourAndRecentLanguages) {
  // Japanese is remembered twice but is expected once, as the latest. The recent order is then ja,
  // fr, de.
  for (const char16_t *code : {u"ja", u"de", u"fr", u"ja"}) translation->rememberLanguage(*languageForCode(code));
  open(meeting());
  // The locale code iw is the older one for Hebrew and is expected back as he.
  panel->setPersonLanguages(yourLanguages(QLocale(u"de"_s), {QLocale(u"iw-IL"_s)}));
  show();
  click(u"voice-ask-translate-more"_s);
  TranslateLanguagePicker *picker = nullptr;
  // The picker opens in a window of its own accord, outside the panel's tree, so each top-level
  // widget is searched until a visible picker turns up.
  waitUntil([&] {
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *found = top->findChild<TranslateLanguagePicker *>(); found && found->isVisible()) picker = found;
    return picker != nullptr;
  });
  ASSERT_TRUE(picker);
  QStringList yours;
  for (QWidget *w : picker->findChildren<QWidget *>())
    if (w->objectName().startsWith(u"voice-translate-yours-")) yours.append(w->objectName().mid(22));
  // Your languages come first, de and he. The recent ones follow without those already listed: of
  // ja, fr and de, the last is dropped.
  EXPECT_EQ(yours, (QStringList{u"de"_s, u"he"_s, u"ja"_s, u"fr"_s}));
  auto *summary = picker->findChild<QAbstractButton *>(u"voice-translate-scope-summary"_s);
  ASSERT_TRUE(summary);
  EXPECT_FALSE(summary->isEnabled()) << "the recording has no summary";
  auto *japanese = picker->findChild<QAbstractButton *>(u"voice-translate-yours-ja"_s);
  ASSERT_TRUE(japanese);
  // The click ends the picker's wait; the coroutine in the panel then resumes and starts the
  // translation, which is why events are settled before the chat is read.
  japanese->click();
  settle();
  settle();
  ASSERT_TRUE(panel->openChat());
  EXPECT_EQ(panel->openChat()->title, u"Transcript in Japanese"_s);
  EXPECT_EQ(translation->recentLanguages().first(), languageForCode(u"ja"));
}

// The device's translator cannot answer on this platform: a chat that says it did stands in.
TEST_F(VoiceAskingView, ATranslationByTheDevicesTranslatorSaysSoAndInsertsItsText) {
  open(meeting());
  show();
  const ModelOption translator{TuvoModelKind::device, u"translator"_s, u"Translator on this device"_s};
  Chat chat;
  chat.id = u"chat-es"_s;
  chat.title = u"Transcript in Spanish"_s;
  chat.model = translator;
  chat.recording = NoteRef{noteId, testing::kRecordingHash};
  ChatMessage command;
  command.id = u"m1"_s;
  command.text = translationPrompt(TranslateScope::transcript, *languageForCode(u"es"));
  ChatMessage first;
  first.id = u"m2"_s;
  first.role = TuvoRole::assistant;
  first.text = u"[0:00] Planeamos el lanzamiento para mayo."_s;
  first.model = translator;
  // The copy keeps the role and the model, so the chat ends in two assistant messages in a row,
  // the shape of a translation answered in parts.
  ChatMessage second = first;
  second.id = u"m3"_s;
  second.text = u"[0:09] El presupuesto está bien."_s;
  chat.messages = {command, first, second};
  assistant->putChat(chat);
  panel->openChat(chat.id);
  settle();
  EXPECT_EQ(labelText(u"voice-ask-translated-here"_s), u"Translated on this device · English → Spanish"_s);
  EXPECT_FALSE(shown(u"voice-ask-model"_s));
  EXPECT_FALSE(shown(u"voice-ask-reading"_s));
  EXPECT_TRUE(shown(u"voice-ask-moment-9000"_s));
  click(u"voice-ask-insert"_s);
  // Insert joins both answers with a line break instead of taking just the last message, and the
  // page closes after it.
  EXPECT_EQ(inserted, QStringList{first.text + u'\n' + second.text}) << "the whole run of answers";
  EXPECT_TRUE(page->closed());
}

TEST_F(VoiceAskingView, ABrokenPartShowsTheCardAndTryAgainGoesOn) {
  open(longRecording());
  show();
  const QStringList parts = translationPieces(page->voice(), TranslateScope::transcript);
  // The second reply loses everything up to its first closing bracket, so "[0:05] Hallo." would
  // come back as " Hallo." with one stamp too few. That is what makes the part count as broken.
  answers->replies = {parts[0], parts[1].mid(parts[1].indexOf(u']') + 1)};
  panel->translateNow(*languageForCode(u"de"), TranslateScope::transcript);
  settle();
  auto *card = view->findChild<AnswerFailureCard *>();
  ASSERT_TRUE(card);
  QAbstractButton *again = card->button(u"Try again"_s);
  ASSERT_TRUE(again);
  bool found = false;
  for (QLabel *label : card->findChildren<QLabel *>())
    found |= label->text().contains(u"Part of the translation didn't come back whole. Try again."_s);
  EXPECT_TRUE(found);
  again->click();
  settle();
  settle();
  // Two requests from the first run and one from the retry: the part that came back whole is not
  // asked for again.
  EXPECT_EQ(answers->asked.size(), 3);
  EXPECT_TRUE(shown(u"voice-ask-answer"_s));
}

}  // namespace
}  // namespace tuvo
