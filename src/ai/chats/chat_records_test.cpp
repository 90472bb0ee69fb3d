/*
 * Pins the exact JSON text of a chat, what the readers do with damaged records, the chats made
 * from recap answers, and the assistant's settings. The ChatRecords tests work in memory, on
 * fullChat() or on JSON written out in the test. The settings test runs on a real file and looks
 * at the store's value as well as the bytes on disk.
 */
#include "ai/chats/assistant_settings.h"
#include "ai/chats/chat.h"

#include "core/json/json.h"

#include <QFile>

#include "testing/model/record_store_fixture.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

json::Object parsed(const QString &text) { return json::parse(text).toObject(); }

// Fills each field of the chat, with different times so that two swapped ones would show.
// createdAt and readTo carry microseconds that JSON does not keep, and the recap's keys are out of
// alphabetical order to show that their order is kept.
Chat fullChat() {
  Chat c;
  c.id = u"c1"_s;
  c.title = u"Trip"_s;
  c.createdAt = Instant::fromMicros(1'000'000'123);
  c.updatedAt = Instant::fromMillis(5000);
  c.titleAt = Instant::fromMillis(2000);
  c.modelAt = Instant::fromMillis(3000);
  c.model = cloudModelOption();
  ChatMessage q{u"m1"_s, TuvoRole::user, u"What did we decide?"_s, Instant::fromMillis(4000), {}, 0, std::nullopt,
                std::nullopt};
  ChatMessage a{u"m2"_s, TuvoRole::assistant, u"To go by train."_s, Instant::fromMillis(4500),
                {{u"n1"_s, u"Plans"_s, Instant::fromMillis(100)}}, 3, ModelOption{TuvoModelKind::openRouter, u"x/y"_s, u"Fast"_s},
                std::chrono::microseconds(61'500'700)};
  c.messages = {q, a};
  c.recording = NoteRef{u"n2"_s, u"abc"_s};
  c.recap = parsed(u"{\"z\":1,\"a\":[true]}"_s);
  // 7 January 2026 is a Wednesday; with weeks starting on Sunday its week runs from the 4th to the
  // 10th, as the expected text says.
  c.scope = RecapPeriod::containing(QDate(2026, 1, 7), RecapKind::week, Qt::Sunday);
  return c;
}

TEST(ChatRecords, EveryFieldRoundTripsInKeyOrder) {
  const Chat c = fullChat();
  const QString text = json::encode(c.toJson());
  // The first message shows which keys are left out when there is nothing to say, the second has
  // each optional one. createdAt went in as 1'000'000'123 microseconds and comes out as 1000000
  // milliseconds.
  EXPECT_EQ(text,
            u"{\"id\":\"c1\",\"title\":\"Trip\",\"createdAt\":1000000,\"updatedAt\":5000,\"titleAt\":2000,\"modelAt\":3000,"
            "\"model\":{\"kind\":\"cloud\",\"id\":\"cloud\",\"label\":\"Tuvo AI Cloud\"},\"messages\":["
            "{\"id\":\"m1\",\"role\":\"user\",\"text\":\"What did we decide?\",\"at\":4000},"
            "{\"id\":\"m2\",\"role\":\"assistant\",\"text\":\"To go by train.\",\"at\":4500,"
            "\"read\":[{\"noteId\":\"n1\",\"title\":\"Plans\",\"edited\":100}],\"matching\":3,"
            "\"model\":{\"kind\":\"openRouter\",\"id\":\"x/y\",\"label\":\"Fast\"},\"readTo\":61500}],"
            "\"recording\":{\"noteId\":\"n2\",\"hash\":\"abc\"},\"recap\":{\"z\":1,\"a\":[true]},"
            "\"scope\":{\"kind\":\"week\",\"first\":\"2026-01-04\",\"last\":\"2026-01-10\"}}"_s);
  const std::optional<Chat> back = Chat::fromJson(json::parse(text));
  ASSERT_TRUE(back);
  // Texts are compared instead of the chats themselves: the chat read back has lost its
  // microseconds, so it does not equal the one that was written.
  EXPECT_EQ(json::encode(back->toJson()), text) << "read back, written again the same";
  EXPECT_EQ(back->messages[1].readTo, std::chrono::microseconds(61'500'000)) << "whole milliseconds";
}

TEST(ChatRecords, ReaderTable) {
  // A model that reads, shared by the rows, so that a row is refused for the reason in its name
  // and not for its model.
  const QString model = u"\"model\":{\"kind\":\"cloud\",\"id\":\"cloud\",\"label\":\"C\"}"_s;
  struct Case {
    const char *name;
    QString json;
    bool reads;
    int messages = 0;
  };
  // The row with three messages keeps one: the first has the role "system", the second no text,
  // and the third is whole. Null for messages gives an empty list, while a bad id, title or model
  // costs the whole chat.
  const Case cases[] = {
      {"no model", u"{\"id\":\"a\",\"title\":\"t\"}"_s, false},
      {"unknown model kind", u"{\"id\":\"a\",\"title\":\"t\",\"model\":{\"kind\":\"gpu\",\"id\":\"x\",\"label\":\"y\"}}"_s, false},
      {"title not a string", u"{\"id\":\"a\",\"title\":5,"_s + model + u"}"_s, false},
      {"id missing", u"{\"title\":\"t\","_s + model + u"}"_s, false},
      {"messages: unknown role and no text skipped",
       u"{\"id\":\"a\",\"title\":\"t\","_s + model +
           u",\"messages\":[{\"id\":\"1\",\"role\":\"system\",\"text\":\"x\"},{\"id\":\"2\",\"role\":\"user\"},"
           "{\"id\":\"3\",\"role\":\"user\",\"text\":\"kept\"}]}"_s,
       true, 1},
      {"messages null", u"{\"id\":\"a\",\"title\":\"t\","_s + model + u",\"messages\":null}"_s, true, 0},
  };
  for (const Case &c : cases) {
    const std::optional<Chat> chat = Chat::fromJson(json::parse(c.json));
    EXPECT_EQ(chat.has_value(), c.reads) << c.name;
    // Rows that must not read have no messages to count.
    if (chat) {
      EXPECT_EQ(chat->messages.size(), c.messages) << c.name;
    }
  }

  // Only createdAt is given, so the other two stamps have to come from it and not from the epoch.
  const std::optional<Chat> stamps =
      Chat::fromJson(json::parse(u"{\"id\":\"a\",\"title\":\"t\",\"createdAt\":77,"_s + model + u"}"_s));
  ASSERT_TRUE(stamps);
  EXPECT_EQ(stamps->titleAt, Instant::fromMillis(77)) << "titleAt from createdAt";
  EXPECT_EQ(stamps->modelAt, Instant::fromMillis(77));

  // The damage is spread over the optional parts: one source without a time, one with a number for
  // a title, and a model of an unknown kind. The message itself must still read.
  const std::optional<ChatMessage> read = ChatMessage::fromJson(json::parse(
      u"{\"id\":\"1\",\"role\":\"assistant\",\"text\":\"x\",\"read\":[{\"noteId\":\"n\",\"title\":\"T\"},"
      "{\"noteId\":\"m\",\"title\":7}],\"model\":{\"kind\":\"nope\"}}"_s));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->read.size(), 1) << "a source whose title is not a text is skipped";
  EXPECT_EQ(read->read[0].edited, Instant()) << "no \"edited\": the epoch";
  EXPECT_FALSE(read->model) << "an unreadable model is none";

  // An empty list and a count of 0 are the defaults and must leave no key behind.
  const ChatMessage plain{u"1"_s, TuvoRole::user, u"q"_s, Instant(), {}, 0, std::nullopt, std::nullopt};
  EXPECT_FALSE(plain.toJson().contains(u"read"));
  EXPECT_FALSE(plain.toJson().contains(u"matching"));
}

TEST(ChatRecords, LatestAnswerAndRecapAnswers) {
  Chat c = fullChat();
  EXPECT_EQ(c.latestAnswerText(), u"To go by train."_s);
  // What is left is the question alone, and a question is never taken for an answer.
  c.messages.removeLast();
  EXPECT_FALSE(c.latestAnswerText());

  // A day in the middle of the month is enough to name the period, and the title and the question
  // are both built from it.
  const RecapPeriod june = RecapPeriod::containing(QDate(2026, 6, 10), RecapKind::month, Qt::Sunday);
  const json::Object recap = parsed(u"{\"period\":1}"_s);
  const ModelOption fast{TuvoModelKind::openRouter, u"f"_s, u"Fast"_s};
  const Chat made = Chat::withRecapAnswer(std::nullopt, u"A calm month."_s, fast, Instant::fromMillis(9000), recap, june);
  EXPECT_EQ(made.title, u"Recap \u00b7 June"_s);
  ASSERT_EQ(made.messages.size(), 2);
  EXPECT_EQ(made.messages[0].text, u"Make a recap of June"_s);
  EXPECT_FALSE(made.messages[0].model);
  EXPECT_EQ(made.messages[1].model, fast);
  EXPECT_EQ(made.createdAt, Instant::fromMillis(9000));
  EXPECT_EQ(made.modelAt, Instant::fromMillis(9000));
  EXPECT_EQ(made.recap, recap);

  // Differs from the model the chat was made with, so the checks below can tell the chat's model
  // from the answer's.
  const ModelOption other{TuvoModelKind::claudeCode, u"sonnet"_s, u"Claude Code"_s};
  Chat existing = made;
  // Set only so that its removal can be seen: the chat from the first call has no scope, and the
  // last check would pass without this.
  existing.scope = june;
  const Chat again = Chat::withRecapAnswer(existing, u"Second."_s, other, Instant::fromMillis(12000), recap, june);
  EXPECT_EQ(again.id, made.id);
  EXPECT_EQ(again.title, made.title);
  EXPECT_EQ(again.createdAt, made.createdAt) << "an existing recap chat keeps its creation";
  EXPECT_EQ(again.updatedAt, Instant::fromMillis(12000));
  EXPECT_EQ(again.model, fast) << "the chat's model stays";
  EXPECT_EQ(again.messages.last().model, other) << "the answer names what wrote it";
  EXPECT_FALSE(again.scope);
}

// Adds to the shared store fixture a file that has finished loading before a test starts, and a
// look at the file that goes past the store.
class AssistantSettingsTest : public testing::RecordStoreFixture {
protected:
  void SetUp() override {
    RecordStoreFixture::SetUp();
    testing::waitFor(file->load());
  }
  [[nodiscard]] QString onDisk() const {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    // A file that is not there yet reads as empty, so a test can poll this before the first write
    // has landed.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

TEST_F(AssistantSettingsTest, DefaultsSettersOnDiskAndUnchangedToggles) {
  AssistantSettings s(*file);
  EXPECT_TRUE(s.isEnabled()) << "missing means on";
  EXPECT_FALSE(s.hasCloudConsent());
  EXPECT_TRUE(s.accountEnabled(TuvoAccountKind::codex));
  EXPECT_FALSE(s.defaultModel());

  s.setEnabled(false);
  EXPECT_FALSE(s.isEnabled());
  // The write may land a little after the call returns, so the test waits for it. That no timer is
  // pending afterwards shows that the write did not go through the debounce.
  waitUntil([this] { return onDisk().contains(u"\"enabled\":false"_s); });
  EXPECT_TRUE(onDisk().contains(u"\"enabled\":false"_s)) << "at once, without the debounce";
  EXPECT_EQ(scheduler.pendingCount(), 0) << "no debounce timer armed";

  // Kept to compare after a call that must not write: codex is on by default, so turning it on
  // changes nothing, and no empty "toolsOff" list may appear.
  const QString before = onDisk();
  s.setAccountEnabled(TuvoAccountKind::codex, true);
  EXPECT_EQ(stored(AssistantSettings::kKey), u"{\"enabled\":false}"_s) << "turning on what is on writes nothing";
  EXPECT_EQ(onDisk(), before);

  // Two accounts go off and the first comes back on, so the removal has to take out the right name
  // and leave "codex" in the list.
  s.setAccountEnabled(TuvoAccountKind::openRouter, false);
  s.setAccountEnabled(TuvoAccountKind::codex, false);
  s.setAccountEnabled(TuvoAccountKind::openRouter, true);
  EXPECT_FALSE(s.accountEnabled(TuvoAccountKind::codex));
  EXPECT_TRUE(s.accountEnabled(TuvoAccountKind::openRouter));
  s.giveAccountConsent(TuvoAccountKind::claudeCode);
  // The second consent must not add the name again; the expected text below has it once.
  s.giveAccountConsent(TuvoAccountKind::claudeCode);
  s.giveCloudConsent();
  s.setDefaultModel(cloudModelOption());
  // Keys stand in the order they were first written. "toolsOff" was written three times and keeps
  // its place after "enabled".
  EXPECT_EQ(stored(AssistantSettings::kKey),
            u"{\"enabled\":false,\"toolsOff\":[\"codex\"],\"accountConsent\":[\"claudeCode\"],\"cloudConsent\":true,"
            "\"defaultModel\":{\"kind\":\"cloud\",\"id\":\"cloud\",\"label\":\"Tuvo AI Cloud\"}}"_s);
  EXPECT_TRUE(AssistantSettings(*file).hasAccountConsent(TuvoAccountKind::claudeCode)) << "a second view agrees";
  EXPECT_EQ(s.defaultModel(), cloudModelOption());
  // The consent for recordings is a key of its own, so giveCloudConsent() above must not have
  // given it.
  EXPECT_FALSE(s.hasRecordingCloudConsent());
}

}  // namespace
}  // namespace tuvo
