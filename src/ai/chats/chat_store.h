#pragma once

// Every chat of the person and the record of deleted chats ("tuvoAi.chats.v1"), with what chat
// sync needs to carry them between devices ("tuvoAi.chatSync.v1"). Read on first use once the
// notes have loaded (the settings file is in memory then); UI thread only.
#include "ai/chats/assistant_settings.h"
#include "ai/chats/chat.h"
#include "ai/chats/chat_sync_record.h"
#include "core/observable.h"
#include "sync/records/record_chats.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace tuvo {

class Clock;
class JsonFileStore;

class ChatStore final : public Observable, public sync::RecordChats {
  Q_OBJECT

public:
  static constexpr QStringView kChatsKey = u"tuvoAi.chats.v1";
  static constexpr QStringView kSyncKey = u"tuvoAi.chatSync.v1";
  static constexpr int kMaxKnownRecords = 8000;

  ChatStore(JsonFileStore &file, std::function<bool()> notesLoaded, const Clock &clock, QObject *parent = nullptr);

  [[nodiscard]] AssistantSettings &settings() { return m_settings; }
  // Empty, with nothing read, while the notes are still loading. Newest first.
  [[nodiscard]] QList<Chat> chats();
  [[nodiscard]] std::optional<Chat> chatById(const QString &id);
  [[nodiscard]] bool isLoaded() const { return m_loaded; }
  [[nodiscard]] const QHash<QString, qint64> &deleted() const { return m_deleted; }

  // The chat goes first, whatever its time; every local change of a chat comes here.
  void putChat(const Chat &chat);
  void deleteChat(const QString &id);
  void deleteAll();
  // Empty chats, the deletions kept, written at once.
  void clearAll();
  // Runs a sync of pending chat changes (or waits for the one going on).
  QFuture<void> requestSync();
  [[nodiscard]] bool syncsChats() const;

  // What record sync calls.
  Observable &changes() override { return *this; }
  void attachSync(Hooks hooks) override;
  [[nodiscard]] bool hasPendingChanges() override;
  [[nodiscard]] QList<sync::PendingChatRecord> pendingChanges() override;
  void onPushed(const sync::PendingChatRecord &record) override;
  bool applyPulledChat(const json::Object &payload, qint64 updatedAt) override;
  bool applyPulledPart(const json::Object &payload, qint64 updatedAt) override;
  [[nodiscard]] std::optional<QString> keyForRecordId(const QString &id) override;
  void applyPulledDeletion(const QString &key, qint64 updatedAt) override;
  void beginBatch() override;
  void endBatch() override;
  [[nodiscard]] bool skipped() override;
  void flagSkipped() override;
  void clearSkipped() override;
  void resetSyncState() override;
  void eraseAll() override;

private:
  struct Known {
    qint64 at = 0;
    QString sig;
    quint64 seq = 0;  // keeps the stored order
  };

  // False (and logged) before the notes have loaded: a change then would write a short list
  // over the stored chats.
  bool ensureLoaded(const char *what);
  void readSyncState();
  void deleteChats(const QStringList &ids, qint64 at);
  void saveChats();
  void persist();
  void saveChatSyncState();
  void saveAll();
  void upsertChat(const Chat &chat);
  void assemble(const QString &chatId, const QString &messageId);
  bool absorbIfDeleted(const QString &chatId, const QString &key, qint64 at, const QString &sig);
  void remember(const QString &key, qint64 at, const QString &sig);
  void forget(const QString &key);
  [[nodiscard]] QList<QString> knownKeysInOrder() const;
  [[nodiscard]] bool isPendingDeletion(QStringView chatId) const;
  [[nodiscard]] qint64 nowMs() const;
  [[nodiscard]] int indexOf(const QString &id) const;
  [[nodiscard]] const json::Object &encoded(const Chat &chat);

  JsonFileStore &m_file;
  std::function<bool()> m_notesLoaded;
  const Clock &m_clock;
  AssistantSettings m_settings;

  bool m_loaded = false;
  QList<Chat> m_chats;
  QHash<QString, qint64> m_deleted;
  // Each chat's JSON as last encoded, so a change re-encodes only its own chat.
  QHash<QString, json::Object> m_encoded;

  QHash<QString, Known> m_known;
  quint64 m_knownSeq = 0;
  QHash<QString, qint64> m_synced;
  QHash<QString, ChatSyncRecord> m_heads;
  QHash<QString, ChatMessagePart> m_parked;
  QSet<QString> m_localDeleted;
  bool m_skipped = false;
  std::optional<QHash<QString, QString>> m_idIndex;
  QHash<QString, int> m_partCounts;  // chat id + ":" + message id → parts it splits into
  std::optional<Hooks> m_hooks;

  bool m_batching = false;
  bool m_chatsWritePending = false;
  bool m_syncWritePending = false;
};

}  // namespace tuvo
