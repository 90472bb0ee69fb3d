/*
 * Checks that messages split into parts and join again, that each payload keeps to its byte limit,
 * and that heads read and merge as they should. No store or service takes part: the tests call the
 * functions directly, first with texts whose part counts can be worked out by hand, then with
 * random ones from a fixed seed.
 */
#include "ai/chats/chat_sync_record.h"

#include "core/json/json.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Matching, model and readTo are all filled, so that part 0 carries its optional fields and a loss
// in splitting or joining can be seen.
ChatMessage message(const QString &text, QList<AnswerSource> read = {}) {
  return ChatMessage{u"0d4c6a2e-7a51-4c0e-9a3b-8f6f3b1e2d11"_s, TuvoRole::assistant, text, Instant::fromMillis(1'767'000'000'000),
                     std::move(read), 4, cloudModelOption(), std::chrono::seconds(90)};
}

const QString kChat = u"5f1c3b9a-2e44-4a7d-b1f0-6c2d8e9a7b35"_s;

qint64 bytes(const ChatMessagePart &p) { return json::encodeUtf8(p.toJson()).size(); }

TEST(ChatSyncParts, LongMessagesSplitAndJoin) {
  const QList<ChatMessagePart> four = splitMessageParts(kChat, message(QString(10000, u'a')));
  ASSERT_EQ(four.size(), 4);
  EXPECT_TRUE(four[0].toJson().contains(u"role"));
  // Later parts hold only ids, numbers and text; a repeated role or model would take room from the
  // text.
  for (int k = 1; k < 4; ++k) {
    const json::Object o = four[k].toJson();
    EXPECT_FALSE(o.contains(u"role") || o.contains(u"at") || o.contains(u"model") || o.contains(u"matching")) << k;
  }

  // Sixteen payloads of 3056 bytes come to 48896, so 60000 letters cannot fit.
  const QList<ChatMessagePart> capped = splitMessageParts(kChat, message(QString(60000, u'b')));
  EXPECT_EQ(capped.size(), 16) << "text past sixteen parts stays here";

  const QList<ChatMessagePart> quotes = splitMessageParts(kChat, message(QString(8000, u'"')));
  const QList<ChatMessagePart> plain = splitMessageParts(kChat, message(QString(8000, u'q')));
  // Part 1 is compared because its room is the same for both messages, and it is full in both:
  // 8000 characters are more than two payloads can hold. The tolerance of 1 covers a room with an
  // odd number of bytes.
  EXPECT_NEAR(double(quotes[1].text.size()), plain[1].text.size() / 2.0, 1) << "a quote costs two bytes";

  const QList<ChatMessagePart> empty = splitMessageParts(kChat, message(QString()));
  // Even a message without text needs one part, to carry its role and time.
  ASSERT_EQ(empty.size(), 1);
  EXPECT_EQ(joinMessageParts(empty)->text, QString());
}

TEST(ChatSyncParts, JoinNeedsEveryPart) {
  const ChatMessage m = message(QString(7000, u'z'));
  QList<ChatMessagePart> parts = splitMessageParts(kChat, m);
  ASSERT_EQ(parts.size(), 3);
  EXPECT_FALSE(joinMessageParts({parts[0], parts[2]})) << "part 1 missing";
  EXPECT_FALSE(joinMessageParts({parts[1], parts[2]})) << "part 0 missing";
  // The parts are given out of order, so the text only matches if the join goes by part number.
  const std::optional<ChatMessage> joined = joinMessageParts({parts[2], parts[0], parts[1]});
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->text, m.text);
  EXPECT_EQ(joined->model, m.model);
  EXPECT_EQ(joined->readTo, m.readTo);
  // The text and number are right and only the count differs, 4 against 3, so the refusal can have
  // no other cause.
  ChatMessagePart odd = parts[1];
  odd.parts = 4;
  EXPECT_FALSE(joinMessageParts({parts[0], odd, parts[2]})) << "disagreeing counts";
}

// Every payload stays within the limit whatever the text, and split then join gives it back.
TEST(ChatSyncParts, SeededPayloadsStayBoundedAndRoundTrip) {
  // The fixed seed makes a failing round come back with the same text.
  QRandomGenerator random(20261228);
  // The characters cover the different encoded costs: one byte, escapes of two and six bytes,
  // UTF-8 of two, three and four bytes, and both surrogate halves.
  const QList<char32_t> alphabet{u'a', u'"', u'\\', u'\n', 0x01, 0x1F, 0xE9, 0x4E2D, 0x1F600, 0xD800, 0xDC00, 0x7F};
  for (int round = 0; round < 300; ++round) {
    QString text;
    const int length = int(random.bounded(12000));
    for (int i = 0; i < length; ++i) {
      const char32_t c = alphabet[random.bounded(int(alphabet.size()))];
      // fromUcs4 is meant for whole code points, so a surrogate goes in as a raw code unit. A high
      // one followed by a low one by chance forms a real pair, which has to be counted as such.
      if (c == 0xD800 || c == 0xDC00) text.append(QChar(char16_t(c)));  // a lone surrogate
      else text.append(QString::fromUcs4(&c, 1));
    }
    QList<AnswerSource> read;
    for (int i = 0; i < int(random.bounded(80)); ++i)
      read.append({u"note-%1-\u00e9\u201c"_s.arg(i), u"Title"_s, Instant::fromMillis(i)});
    const QList<ChatMessagePart> parts = splitMessageParts(kChat, message(text, read));
    ASSERT_FALSE(parts.isEmpty());
    for (const ChatMessagePart &p : parts) ASSERT_LE(bytes(p), kChatPayloadBytes) << round;
    // Restores the form that the split measured, without text and with a count of sixteen, since
    // the 1400 bytes apply to that form.
    ChatMessagePart zero = parts[0];
    zero.text.clear();
    zero.parts = kChatMaxParts;
    EXPECT_LE(bytes(zero), kChatPartZeroBytes) << "the read list is shortened to fit";
    for (const AnswerSource &s : parts[0].read) EXPECT_TRUE(s.title.isEmpty());
    // A message that fills all sixteen parts may have lost its end, so only shorter ones must come
    // back whole.
    if (parts.size() < kChatMaxParts) {
      // Every part reads back, and the pieces join into the text.
      QList<ChatMessagePart> back;
      // Going through JSON text also checks that escapes and lone surrogates survive encoding and
      // parsing.
      for (const ChatMessagePart &p : parts) back.append(*ChatMessagePart::fromJson(json::parse(json::encode(p.toJson()))));
      ASSERT_EQ(joinMessageParts(back)->text, text) << round;
    }
  }
}

TEST(ChatSyncHeads, ReadMergeAndKeepUnknownFields) {
  Chat c;
  c.id = kChat;
  c.title = QString(130, u'x') + u"\U0001F600"_s;
  c.model = cloudModelOption();
  c.createdAt = Instant::fromMillis(10);
  c.titleAt = Instant::fromMillis(20);
  c.modelAt = Instant::fromMillis(30);
  c.recording = NoteRef{u"n"_s, u"h"_s};
  const ChatSyncRecord head = ChatSyncRecord::fromChat(c);
  // The cut falls among the 130 letters, each a single QChar, so the size equals the number of
  // code points.
  EXPECT_EQ(head.title.v.size(), 120);
  const QString text = json::encode(head.toJson());
  EXPECT_TRUE(text.startsWith(u"{\"recording\":"_s)) << "extras first";

  json::Object future = head.toJson();
  future.insert(u"pinned"_s, true);
  const std::optional<ChatSyncRecord> read = ChatSyncRecord::fromJson(future);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->extras.contains(u"pinned")) << "fields of newer versions survive";
  EXPECT_FALSE(read->extras.contains(u"kind"));

  json::Object noTitle = head.toJson();
  // The title has the right shape and a stamp, so only its empty text can cause the refusal.
  noTitle.insert(u"title"_s, json::Object{{u"v"_s, u""_s}, {u"at"_s, 1}});
  EXPECT_FALSE(ChatSyncRecord::fromJson(noTitle)) << "an empty title is no head";

  ChatSyncRecord a = head, b = head;
  a.title = {u"Alpha"_s, 50};
  b.title = {u"Beta"_s, 50};
  b.createdAt = 5;
  EXPECT_EQ(ChatSyncRecord::merge(a, b).title.v, u"Beta"_s) << "equal stamps: the greater JSON text";
  // The swapped order has to give the same title, or two devices would not agree.
  EXPECT_EQ(ChatSyncRecord::merge(b, a).title.v, u"Beta"_s);
  EXPECT_EQ(ChatSyncRecord::merge(a, b).createdAt, 5);
  b.title = {u"Older"_s, 40};
  // By text "Older" would beat "Alpha", so this shows that the stamp is compared first.
  EXPECT_EQ(ChatSyncRecord::merge(a, b).title.v, u"Alpha"_s);
}

}  // namespace
}  // namespace tuvo
