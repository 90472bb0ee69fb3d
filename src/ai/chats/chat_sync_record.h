#pragma once

// A chat as records of the record sync: one head (title, model, creation and what the chat is
// about) and, per message, one to sixteen parts, so that no sealed payload passes 3056 bytes.
// Messages never change once written; title and model merge field by field, the later stamp
// winning.
#include "ai/chats/chat.h"
#include "model/records/stamped_value.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

template <>
struct JsonCodec<json::Object> {
  static json::Value encode(const json::Object &v) { return v; }
  static std::optional<json::Object> decode(const json::Value &j) {
    return j.isObject() ? std::optional<json::Object>(j.toObject()) : std::nullopt;
  }
};

inline constexpr int kChatPayloadBytes = 3056;
inline constexpr int kChatPartZeroBytes = 1400;
inline constexpr int kChatMaxParts = 16;
inline constexpr int kChatTitleCodePoints = 120;

// "c:" + chat id; "m:" + chat id + ":" + message id + ":" + part.
[[nodiscard]] QString chatRecordKey(const QString &chatId);
[[nodiscard]] QString messagePartKey(const QString &chatId, const QString &messageId, int part);
// The text between the first and the second ":" (chat and message ids hold none).
[[nodiscard]] QStringView chatIdOfKey(QStringView key);
[[nodiscard]] bool isChatHeadKey(QStringView key);

// Tells whether a payload differs from the service's copy; not secret.
[[nodiscard]] QString recordSignature(const json::Object &payload);

// The first `limit` code points; a surrogate pair counts once.
[[nodiscard]] QString firstCodePoints(const QString &text, int limit);

struct ChatSyncRecord {
  QString chatId;
  StampedValue<QString> title;
  StampedValue<json::Object> model;
  qint64 createdAt = 0;
  json::Object extras;  // "recording", "recap", "scope", and whatever newer versions add

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<ChatSyncRecord> fromJson(const json::Value &value);
  [[nodiscard]] static ChatSyncRecord fromChat(const Chat &chat);
  // Title and model each the newer; createdAt the smaller; extras key by key, b's value when
  // its JSON text is greater.
  [[nodiscard]] static ChatSyncRecord merge(const ChatSyncRecord &a, const ChatSyncRecord &b);
};

struct ChatMessagePart {
  QString chatId;
  QString messageId;
  int part = 0;
  int parts = 1;
  QString text;
  // Part 0 only:
  TuvoRole role = TuvoRole::user;
  qint64 at = 0;
  QList<AnswerSource> read;  // titles empty
  qint64 matching = 0;
  std::optional<ModelOption> model;
  std::optional<qint64> readTo;

  [[nodiscard]] QString key() const { return messagePartKey(chatId, messageId, part); }
  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<ChatMessagePart> fromJson(const json::Value &value);
};

// Text that does not fit sixteen parts stays on this device.
[[nodiscard]] QList<ChatMessagePart> splitMessageParts(const QString &chatId, const ChatMessage &message);
// A message only when every part from 0 to parts − 1 is there, each with the same count.
[[nodiscard]] std::optional<ChatMessage> joinMessageParts(const QList<ChatMessagePart> &parts);

}  // namespace tuvo
