#pragma once

// The session's adapters between the services and the stores that live in other layers:
// the space store as the sync engine sees spaces, and the task store as record sync drives it.
#include "account/crypto/master_key.h"
#include "sync/engine/note_sync_ports.h"
#include "sync/records/record_sync.h"

namespace tuvo {
class NoteStore;
class TaskTracker;
}  // namespace tuvo
namespace tuvo::sharing {
class SpaceStore;
}
namespace tuvo::sync {
class SyncApiClient;
}

namespace tuvo::session {

class SpaceStorePort final : public sync::EngineSpaces {
public:
  SpaceStorePort(sharing::SpaceStore &spaces, sync::SyncApiClient &api, crypto::MasterKey key)
      : m_spaces(spaces), m_api(api), m_key(std::move(key)) {}
  [[nodiscard]] std::optional<sync::EngineSpace> personalSpace() const override;
  [[nodiscard]] std::optional<sync::EngineSpace> find(const QString &spaceId) const override;
  [[nodiscard]] std::optional<QByteArray> spaceKey(const QString &spaceId) const override;
  [[nodiscard]] QList<sync::EngineSpace> all() const override;
  QCoro::Task<void> refresh() override;

private:
  sharing::SpaceStore &m_spaces;
  sync::SyncApiClient &m_api;
  crypto::MasterKey m_key;
};

class TaskStorePort final : public sync::RecordTasks {
public:
  TaskStorePort(TaskTracker &tracker, crypto::MasterKey key, NoteStore &notes)
      : m_tracker(tracker), m_key(std::move(key)), m_notes(notes) {}
  [[nodiscard]] qint64 cursor() const override;
  void setCursor(qint64 cursor) override;
  void beginBatch() override;
  void endBatch() override;
  [[nodiscard]] QList<Change> pendingChanges() const override;
  void markPushed(const QString &id, qint64 version) override;
  void applyRemoteDeletion(const QString &id, qint64 at) override;
  Applied applyRemote(const QString &id, const json::Object &payload, qint64 at) override;
  void reconcile() override;
  void rekey() override;

private:
  TaskTracker &m_tracker;
  crypto::MasterKey m_key;
  NoteStore &m_notes;
};

}  // namespace tuvo::session
