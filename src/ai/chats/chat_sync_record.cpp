/*
 * Turns a chat into records and back: a head that merges field by field, and message parts cut so
 * that each JSON payload keeps to a byte limit. The split measures a payload without text first,
 * then fills it by what each character costs once encoded; the join reverses this when all parts
 * are at hand. Values read from JSON are checked before they become records, and head fields with
 * unknown names travel along in extras. The functions share no state, so the order of calls
 * matters only through the records passed between them.
 */
#include "ai/chats/chat_sync_record.h"

#include "core/json/json.h"
#include "core/sha256.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

qint64 utf8Size(const json::Object &o) { return json::encodeUtf8(o).size(); }

// What one code point costs inside a JSON string, as the encoder writes it.
int jsonCharge(char32_t c, bool loneSurrogate) {
  if (loneSurrogate) return 6;
  if (c == u'"' || c == u'\\') return 2;
  // Backspace, tab, newline, form feed and carriage return have short escapes; the other control
  // characters need six bytes. A newline costs 2, the code 1 costs 6.
  if (c == 8 || c == 9 || c == 10 || c == 12 || c == 13) return 2;
  if (c < 32) return 6;
  if (c <= 127) return 1;
  if (c <= 2047) return 2;
  // Beyond this come the UTF-8 lengths: 0x1F600 costs 4, and 0x4E2D falls through to 3.
  if (c > 0xFFFF) return 4;
  return 3;
}

// Role, time and the other fields of part 0 keep their defaults, which toJson does not write for
// later parts.
ChatMessagePart barePart(const QString &chatId, const QString &messageId, int part, int parts) {
  ChatMessagePart p;
  p.chatId = chatId;
  p.messageId = messageId;
  p.part = part;
  p.parts = parts;
  return p;
}

}  // namespace

QString chatRecordKey(const QString &chatId) { return u"c:"_s + chatId; }

QString messagePartKey(const QString &chatId, const QString &messageId, int part) {
  return u"m:"_s + chatId + u':' + messageId + u':' + QString::number(part);
}

// The result is a view into key and must not outlive its string. "m:c1:q:0" and "c:c1" both give
// "c1"; a key without a colon gives an empty view.
QStringView chatIdOfKey(QStringView key) {
  const qsizetype first = key.indexOf(u':');
  if (first < 0) return {};
  const qsizetype second = key.indexOf(u':', first + 1);
  return second < 0 ? key.mid(first + 1) : key.mid(first + 1, second - first - 1);
}

bool isChatHeadKey(QStringView key) { return key.startsWith(u"c:"); }

// The hash covers the encoded text, so the order of the fields counts too. The 24 hex digits kept
// are 96 bits.
QString recordSignature(const json::Object &payload) {
  return Sha256::hex(json::encodeUtf8(payload)).left(24);
}

// A high surrogate without a low one after it counts as one code point and moves one step, so the
// index cannot pass the end. With a limit of 2, the text "a", U+1F600, "b" keeps three QChars.
QString firstCodePoints(const QString &text, int limit) {
  qsizetype i = 0;
  for (int n = 0; n < limit && i < text.size(); ++n)
    i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
  return i >= text.size() ? text : text.left(i);
}

json::Object ChatSyncRecord::toJson() const {
  // Extras go in first, so a known field written afterwards replaces an extra of the same name.
  json::Object o = extras;
  o.insert(u"kind"_s, u"chat"_s);
  o.insert(u"chatId"_s, chatId);
  o.insert(u"title"_s, title.toJson());
  o.insert(u"model"_s, model.toJson());
  o.insert(u"createdAt"_s, createdAt);
  return o;
}

std::optional<ChatSyncRecord> ChatSyncRecord::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value chatId = o.value(u"chatId");
  const json::Value createdAt = o.value(u"createdAt");
  const auto title = StampedValue<QString>::fromJson(o.value(u"title"));
  const auto model = StampedValue<json::Object>::fromJson(o.value(u"model"));
  if (!chatId.isString() || !createdAt.isInt() || !title || title->v.isEmpty() || !model) return std::nullopt;
  // The title is cut on reading as well, so a longer one from elsewhere still ends at 120 code
  // points.
  ChatSyncRecord r{chatId.toString(), {firstCodePoints(title->v, kChatTitleCodePoints), title->at}, *model,
                   createdAt.toInt(), {}};
  // Fields with other names are kept, so that toJson can write back what this code does not
  // understand.
  for (const auto &[key, v] : o)
    if (key != u"kind" && key != u"chatId" && key != u"title" && key != u"model" && key != u"createdAt")
      r.extras.insert(key, v);
  return r;
}

ChatSyncRecord ChatSyncRecord::fromChat(const Chat &chat) {
  ChatSyncRecord r;
  r.chatId = chat.id;
  r.title = {firstCodePoints(chat.title, kChatTitleCodePoints), chat.titleAt.toMillis()};
  r.model = {chat.model.toJson(), chat.modelAt.toMillis()};
  r.createdAt = chat.createdAt.toMillis();
  // An empty optional adds no key at all, which lets merge take the other side's value.
  if (chat.recording) r.extras.insert(u"recording"_s, chat.recording->toJson());
  if (chat.recap) r.extras.insert(u"recap"_s, *chat.recap);
  if (chat.scope) r.extras.insert(u"scope"_s, chat.scope->toJson());
  return r;
}

ChatSyncRecord ChatSyncRecord::merge(const ChatSyncRecord &a, const ChatSyncRecord &b) {
  ChatSyncRecord r;
  // Both records are taken to be of one chat; b's id is not looked at.
  r.chatId = a.chatId;
  r.title = StampedValue<QString>::newer(a.title, b.title);
  r.model = StampedValue<json::Object>::newer(a.model, b.model);
  r.createdAt = std::min(a.createdAt, b.createdAt);
  r.extras = a.extras;
  for (const auto &[key, v] : b.extras) {
    const json::Value *mine = a.extras.find(key);
    // Choosing by text gives the same values whichever side is a. A key that only one side has is
    // kept, so an extra removed on one side comes back from the other.
    if (!mine || jsonTextGreater(v, *mine)) r.extras.insert(key, v);
  }
  return r;
}

json::Object ChatMessagePart::toJson() const {
  json::Object o{{u"kind"_s, u"chatMessage"_s}, {u"chatId"_s, chatId}, {u"messageId"_s, messageId},
                 {u"part"_s, part},             {u"parts"_s, parts},   {u"text"_s, text}};
  // Later parts stop here, which leaves them more room for text; splitMessageParts measures this
  // shorter form for them.
  if (part != 0) return o;
  o.insert(u"role"_s, tuvoRoleName(role));
  o.insert(u"at"_s, at);
  if (!read.isEmpty()) {
    json::Array sources;
    for (const AnswerSource &s : read) sources.append(s.toJson());
    o.insert(u"read"_s, std::move(sources));
  }
  if (matching > 0) o.insert(u"matching"_s, matching);
  if (model) o.insert(u"model"_s, model->toJson());
  if (readTo) o.insert(u"readTo"_s, *readTo);
  return o;
}

std::optional<ChatMessagePart> ChatMessagePart::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value chatId = o.value(u"chatId"), messageId = o.value(u"messageId"), text = o.value(u"text");
  const json::Value part = o.value(u"part"), parts = o.value(u"parts");
  if (!chatId.isString() || !messageId.isString() || !text.isString() || !part.isInt() || !parts.isInt())
    return std::nullopt;
  // The check comes before the casts to int and before joinMessageParts sizes a list by this
  // count, so a huge number gets no further. It also means that parts is at least 1.
  if (part.toInt() < 0 || part.toInt() >= parts.toInt() || parts.toInt() > kChatMaxParts) return std::nullopt;
  ChatMessagePart p;
  p.chatId = chatId.toString();
  p.messageId = messageId.toString();
  p.part = int(part.toInt());
  p.parts = int(parts.toInt());
  p.text = text.toString();
  if (p.part != 0) return p;
  const json::Value role = o.value(u"role"), at = o.value(u"at");
  const std::optional<TuvoRole> r = role.isString() ? tuvoRoleNamed(role.stringView()) : std::nullopt;
  // Without a known role and a time there is no message, so the part is refused; the optional
  // fields below are only left out or corrected when they are malformed.
  if (!r || !at.isInt()) return std::nullopt;
  p.role = *r;
  p.at = at.toInt();
  if (const json::Value *read = o.find(u"read"); read && read->isArray())
    for (const json::Value &entry : read->toArray())
      if (entry.isObject() && entry[u"edited"].isInt())
        if (std::optional<AnswerSource> s = AnswerSource::fromJson(entry)) p.read.append(std::move(*s));
  if (const json::Value *matching = o.find(u"matching"); matching && matching->isInt())
    p.matching = std::max<qint64>(0, matching->toInt());
  if (const json::Value *model = o.find(u"model")) p.model = ModelOption::fromJson(*model);
  if (const json::Value *readTo = o.find(u"readTo"); readTo && readTo->isInt()) p.readTo = readTo->toInt();
  return p;
}

QList<ChatMessagePart> splitMessageParts(const QString &chatId, const ChatMessage &message) {
  ChatMessagePart head;
  head.chatId = chatId;
  head.messageId = message.id;
  // The real count is not known yet, so the sizes are measured with the widest numbers, count 16
  // and part 15; smaller ones can only make a payload shorter.
  head.parts = kChatMaxParts;
  head.role = message.role;
  head.at = message.at.toMillis();
  for (const AnswerSource &s : message.read) head.read.append({s.noteId, QString(), s.edited});
  head.matching = message.matching;
  head.model = message.model;
  // Records hold whole milliseconds, so anything finer in readTo is lost on the way.
  if (message.readTo) head.readTo = std::chrono::duration_cast<std::chrono::milliseconds>(*message.readTo).count();
  while (!head.read.isEmpty() && utf8Size(head.toJson()) > kChatPartZeroBytes) head.read.removeLast();
  // Sources were dropped from the end to bring the part without text down to 1400 bytes. Where
  // that succeeded, at least 3056 − 1400 = 1656 bytes remain for text.
  const qint64 firstRoom = kChatPayloadBytes - utf8Size(head.toJson());
  const ChatMessagePart bare = barePart(chatId, message.id, kChatMaxParts - 1, kChatMaxParts);
  const qint64 laterRoom = kChatPayloadBytes - utf8Size(bare.toJson());

  QStringList pieces;
  const QString &text = message.text;
  qsizetype start = 0, i = 0;
  qint64 used = 0;
  while (i < text.size() && pieces.size() < kChatMaxParts) {
    const qint64 room = pieces.isEmpty() ? firstRoom : laterRoom;
    const QChar c = text[i];
    // A pair is charged once and stepped over as a whole, so a cut never falls between its halves.
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    const char32_t code = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
    const int charge = jsonCharge(code, !pair && c.isSurrogate());
    // The character that does not fit is looked at again with the next part's room. Requiring i >
    // start gives each piece at least one character; otherwise a room that is too small would cut
    // empty pieces up to the cap.
    if (used + charge > room && i > start) {
      pieces.append(text.mid(start, i - start));
      start = i;
      used = 0;
      continue;
    }
    used += charge;
    i += pair ? 2 : 1;
  }
  // Empty text still makes one piece, because part 0 carries the role and time. After sixteen cuts
  // the remainder is not added.
  if (pieces.size() < kChatMaxParts && (start < text.size() || pieces.isEmpty())) pieces.append(text.mid(start, i - start));

  QList<ChatMessagePart> out;
  const int n = int(pieces.size());
  for (int k = 0; k < n; ++k) {
    ChatMessagePart p = k == 0 ? head : barePart(chatId, message.id, k, n);
    p.part = k;
    // Replaces the sixteen used for measuring with the true count.
    p.parts = n;
    p.text = pieces[k];
    out.append(std::move(p));
  }
  return out;
}

// The parts are taken to be of one message; their ids are not compared, and the result takes the
// id of part 0. They may come in any order.
std::optional<ChatMessage> joinMessageParts(const QList<ChatMessagePart> &parts) {
  const auto zero = std::find_if(parts.begin(), parts.end(), [](const ChatMessagePart &p) { return p.part == 0; });
  if (zero == parts.end()) return std::nullopt;
  const int n = zero->parts;
  QList<const ChatMessagePart *> byIndex(n, nullptr);
  for (const ChatMessagePart &p : parts) {
    // One part with another count or a number out of range refuses the whole message. If two parts
    // share a number, the later one in the list is used.
    if (p.parts != n || p.part < 0 || p.part >= n) return std::nullopt;
    byIndex[p.part] = &p;
  }
  QString text;
  for (const ChatMessagePart *p : byIndex) {
    // An empty slot is a part that has not arrived.
    if (!p) return std::nullopt;
    text += p->text;
  }
  ChatMessage m;
  m.id = zero->messageId;
  m.role = zero->role;
  m.text = std::move(text);
  m.at = Instant::fromMillis(zero->at);
  m.read = zero->read;
  m.matching = zero->matching;
  m.model = zero->model;
  if (zero->readTo)
    m.readTo = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::milliseconds(*zero->readTo));
  return m;
}

}  // namespace tuvo
