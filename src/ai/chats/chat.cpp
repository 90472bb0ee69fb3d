/*
 * Turns chats, their messages and sources into JSON and back, and builds the chat that holds a
 * recap answer. Chat's two functions call those of ChatMessage, which call those of AnswerSource
 * and ModelOption, so each record decides for itself whether it reads. One that lacks a required
 * field comes back as none: a list skips it, and an optional field stays unset. Times are written
 * in whole milliseconds, so finer parts are lost on the first write.
 */
#include "ai/chats/chat.h"

#include "core/ids.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A value of another type, such as a text or a fraction, gets the fallback just like a missing
// one.
Instant millisOr(const json::Object &o, QStringView key, Instant fallback) {
  const json::Value *v = o.find(key);
  return v && v->isInt() ? Instant::fromMillis(v->toInt()) : fallback;
}

}  // namespace

// These names are stored with the chats and also go into the body of the cloud request, so
// changing one affects both.
QString tuvoRoleName(TuvoRole role) { return role == TuvoRole::user ? u"user"_s : u"assistant"_s; }

std::optional<TuvoRole> tuvoRoleNamed(QStringView name) {
  if (name == u"user") return TuvoRole::user;
  if (name == u"assistant") return TuvoRole::assistant;
  // An unknown role makes the whole message unreadable instead of passing it off as the user's or
  // the assistant's.
  return std::nullopt;
}

json::Object NoteRef::toJson() const { return json::Object{{u"noteId"_s, noteId}, {u"hash"_s, hash}}; }

std::optional<NoteRef> NoteRef::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Value noteId = value[u"noteId"];
  const json::Value hash = value[u"hash"];
  if (!noteId.isString() || !hash.isString()) return std::nullopt;
  return NoteRef{noteId.toString(), hash.toString()};
}

json::Object AnswerSource::toJson() const {
  return json::Object{{u"noteId"_s, noteId}, {u"title"_s, title}, {u"edited"_s, edited.toMillis()}};
}

std::optional<AnswerSource> AnswerSource::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value noteId = o.value(u"noteId");
  const json::Value title = o.value(u"title");
  if (!noteId.isString() || !title.isString()) return std::nullopt;
  return AnswerSource{noteId.toString(), title.toString(), millisOr(o, u"edited", Instant())};
}

json::Object ChatMessage::toJson() const {
  json::Object o{{u"id"_s, id}, {u"role"_s, tuvoRoleName(role)}, {u"text"_s, text}, {u"at"_s, at.toMillis()}};
  // The optional keys are written only when they hold something: a plain question has just id,
  // role, text and at.
  if (!read.isEmpty()) {
    json::Array sources;
    sources.reserve(read.size());
    for (const AnswerSource &source : read) sources.append(source.toJson());
    o.insert(u"read"_s, std::move(sources));
  }
  if (matching > 0) o.insert(u"matching"_s, matching);
  if (model) o.insert(u"model"_s, model->toJson());
  // The cast cuts off the rest: 61'500'700 microseconds are written as 61500 and read back as
  // 61'500'000. Writing that again gives the same text.
  if (readTo) o.insert(u"readTo"_s, qint64(std::chrono::duration_cast<std::chrono::milliseconds>(*readTo).count()));
  return o;
}

std::optional<ChatMessage> ChatMessage::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value id = o.value(u"id");
  const json::Value role = o.value(u"role");
  const json::Value text = o.value(u"text");
  if (!id.isString() || !role.isString() || !text.isString()) return std::nullopt;
  const std::optional<TuvoRole> r = tuvoRoleNamed(role.stringView());
  if (!r) return std::nullopt;
  ChatMessage m;
  m.id = id.toString();
  m.role = *r;
  m.text = text.toString();
  m.at = millisOr(o, u"at", Instant());
  // A source that does not read is left out alone; the message and its other sources stay.
  if (const json::Value *read = o.find(u"read"); read && read->isArray())
    for (const json::Value &entry : read->toArray())
      if (std::optional<AnswerSource> source = AnswerSource::fromJson(entry)) m.read.append(std::move(*source));
  // A negative count becomes 0, which stands for not counted and is not written again.
  if (const json::Value *matching = o.find(u"matching"); matching && matching->isInt())
    m.matching = std::max<qint64>(0, matching->toInt());
  // An unreadable model only leaves the message without one, unlike in Chat::fromJson(), where it
  // costs the chat.
  if (const json::Value *model = o.find(u"model")) m.model = ModelOption::fromJson(*model);
  if (const json::Value *readTo = o.find(u"readTo"); readTo && readTo->isInt())
    m.readTo = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::milliseconds(readTo->toInt()));
  return m;
}

json::Object Chat::toJson() const {
  json::Array list;
  list.reserve(messages.size());
  for (const ChatMessage &message : messages) list.append(message.toJson());
  json::Object o{{u"id"_s, id},
                 {u"title"_s, title},
                 {u"createdAt"_s, createdAt.toMillis()},
                 {u"updatedAt"_s, updatedAt.toMillis()},
                 {u"titleAt"_s, titleAt.toMillis()},
                 {u"modelAt"_s, modelAt.toMillis()},
                 {u"model"_s, model.toJson()},
                 {u"messages"_s, std::move(list)}};
  if (recording) o.insert(u"recording"_s, recording->toJson());
  if (recap) o.insert(u"recap"_s, *recap);
  if (scope) o.insert(u"scope"_s, scope->toJson());
  return o;
}

std::optional<Chat> Chat::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value id = o.value(u"id");
  const json::Value title = o.value(u"title");
  if (!id.isString() || !title.isString()) return std::nullopt;
  std::optional<ModelOption> model = ModelOption::fromJson(o.value(u"model"));
  // A chat's model is not optional, so there is no value to fall back on.
  if (!model) return std::nullopt;
  Chat c;
  c.id = id.toString();
  c.title = title.toString();
  c.model = std::move(*model);
  c.createdAt = millisOr(o, u"createdAt", Instant());
  c.updatedAt = millisOr(o, u"updatedAt", Instant());
  // createdAt must be read before these two, as they fall back on it: with createdAt 77 and
  // nothing else, both become 77, while updatedAt becomes the epoch.
  c.titleAt = millisOr(o, u"titleAt", c.createdAt);
  c.modelAt = millisOr(o, u"modelAt", c.createdAt);
  // Anything but an array, null included, gives a chat without messages rather than no chat.
  if (const json::Value *messages = o.find(u"messages"); messages && messages->isArray())
    for (const json::Value &entry : messages->toArray())
      if (std::optional<ChatMessage> message = ChatMessage::fromJson(entry)) c.messages.append(std::move(*message));
  if (const json::Value *recording = o.find(u"recording")) c.recording = NoteRef::fromJson(*recording);
  // Only a recap that is no object is dropped; what is inside is not looked at.
  if (const json::Value *recap = o.find(u"recap"); recap && recap->isObject()) c.recap = recap->toObject();
  if (const json::Value *scope = o.find(u"scope")) c.scope = RecapPeriod::fromJson(*scope);
  return c;
}

std::optional<QString> Chat::latestAnswerText() const {
  // Messages are oldest first, so the search runs from the end. A chat with nothing but questions
  // gives none.
  for (auto it = messages.crbegin(); it != messages.crend(); ++it)
    if (it->role == TuvoRole::assistant) return it->text;
  return std::nullopt;
}

Chat Chat::withRecapAnswer(const std::optional<Chat> &chat, const QString &answer, const ModelOption &model,
                           Instant at, const json::Object &recap, const RecapPeriod &period) {
  // The values go by position, in the order of ChatMessage's fields, here and in the question
  // below. A field added in the middle of the struct would shift them.
  ChatMessage reply{newUuidV4(), TuvoRole::assistant, answer, at, {}, 0, model, std::nullopt};
  Chat out;
  if (chat) {
    // Works on a copy, so the caller's chat stays as it was. Id, title, creation time and the
    // chat's own model are kept; the reply alone names `model`. The new updatedAt moves the chat
    // up the list.
    out = *chat;
    out.messages.append(std::move(reply));
    out.updatedAt = at;
  } else {
    out.id = newUuidV4();
    out.title = period.title();
    // A new chat gets a question to go with the answer. No model wrote it, so it names none.
    out.messages = {ChatMessage{newUuidV4(), TuvoRole::user, u"Make a recap of "_s + period.label(), at, {}, 0,
                                std::nullopt, std::nullopt},
                    std::move(reply)};
    out.createdAt = out.updatedAt = out.titleAt = out.modelAt = at;
    out.model = model;
  }
  out.recap = recap;
  // Cleared for an existing chat too, so one that was about a recording or a period is now about
  // the recap.
  out.recording.reset();
  out.scope.reset();
  return out;
}

}  // namespace tuvo
