#pragma once

// The assistant's chats as record sync drives them; the chat store lives above this library.
// A chat travels as records named by keys ("c:" head, "m:" message parts); the store decides
// what to offer and how a pulled record merges, record sync seals, names and carries them.
#include "core/json/json_value.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {
class Observable;
}

namespace tuvo::sync {

struct PendingChatRecord {
  QString key;
  std::optional<json::Object> payload;  // none: a deletion
  std::optional<QString> signature;
  qint64 updatedAt = 0;
};

class RecordChats {
public:
  struct Hooks {
    std::function<bool()> syncsNow;
    std::function<QFuture<void>()> requestPush;
    std::function<QString(const QString &key)> recordIdOf;
  };

  virtual ~RecordChats() = default;
  // Told after every change; record sync runs when something is pending.
  [[nodiscard]] virtual Observable &changes() = 0;
  virtual void attachSync(Hooks hooks) = 0;
  [[nodiscard]] virtual bool hasPendingChanges() = 0;
  [[nodiscard]] virtual QList<PendingChatRecord> pendingChanges() = 0;
  virtual void onPushed(const PendingChatRecord &record) = 0;
  // False when the payload reads as no head (no part); record sync then logs it.
  virtual bool applyPulledChat(const json::Object &payload, qint64 updatedAt) = 0;
  virtual bool applyPulledPart(const json::Object &payload, qint64 updatedAt) = 0;
  [[nodiscard]] virtual std::optional<QString> keyForRecordId(const QString &id) = 0;
  virtual void applyPulledDeletion(const QString &key, qint64 updatedAt) = 0;
  virtual void beginBatch() = 0;
  virtual void endBatch() = 0;
  // Set while chat records may have been passed over: the next pull starts from the beginning.
  [[nodiscard]] virtual bool skipped() = 0;
  virtual void flagSkipped() = 0;
  virtual void clearSkipped() = 0;
  // Every chat offered again (a new key generation).
  virtual void resetSyncState() = 0;
  // This device's chats dropped without telling other devices.
  virtual void eraseAll() = 0;
};

}  // namespace tuvo::sync
