#pragma once

// What the sync engine needs of the server and of the account's spaces, narrowed to the
// calls it makes, so that the engine runs over fakes in tests and the session adapts the
// real clients (the space store lives above this library).
#include "core/time/instant.h"
#include "sync/client/note_wire.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo::sync {

class SyncApiClient;

struct EngineSpace {
  QString id;
  bool team = false;
  bool viewer = false;
  bool owner = true;
  qint64 keyGeneration = 1;
  bool rotationPending = false;
};

class EngineSpaces {
public:
  virtual ~EngineSpaces() = default;
  [[nodiscard]] virtual std::optional<EngineSpace> personalSpace() const = 0;
  [[nodiscard]] virtual std::optional<EngineSpace> find(const QString &spaceId) const = 0;
  [[nodiscard]] virtual std::optional<QByteArray> spaceKey(const QString &spaceId) const = 0;
  [[nodiscard]] bool hasSpaceKey(const QString &spaceId) const { return spaceKey(spaceId).has_value(); }
  // Every space whose notes this device pulls.
  [[nodiscard]] virtual QList<EngineSpace> all() const = 0;
  // When this account's membership of the space began; none when unknown.
  [[nodiscard]] virtual std::optional<Instant> joinedAt(const QString &spaceId) const {
    (void)spaceId;
    return std::nullopt;
  }
  // The list of spaces came from the server (not only from the cache of an earlier session).
  [[nodiscard]] virtual bool listed() const { return true; }
  // The server's count of notes in the space; none when not known.
  [[nodiscard]] virtual std::optional<qint64> liveNotes(const QString &spaceId) const {
    (void)spaceId;
    return std::nullopt;
  }
  // The space's notes this person hid, as the server lists them; none when not listed.
  [[nodiscard]] virtual std::optional<QStringList> hiddenNotes(const QString &spaceId) const {
    (void)spaceId;
    return std::nullopt;
  }
  // Fetches the account's spaces and opens their keys again.
  virtual QCoro::Task<void> refresh() { co_return; }
};

class NoteSyncClient {
public:
  virtual ~NoteSyncClient() = default;
  virtual QCoro::Task<PushReply> pushOps(NotePush push) = 0;
  virtual QCoro::Task<PullPage> pullOps(QString spaceId, qint64 after) = 0;
  // Tells the service this person hid the note in the space (PUT spaces/{id}/hidden/{note});
  // clients without dismissals do nothing.
  virtual QCoro::Task<void> hideNote(QString spaceId, QString noteId) {
    (void)spaceId;
    (void)noteId;
    co_return;
  }
  // The content keys a shared space lists for its notes.
  virtual QCoro::Task<QList<SpaceKeyEntry>> spaceNoteKeys(QString spaceId) {
    (void)spaceId;
    co_return {};
  }
  // Deletes the notes of a team space on the server (DELETE spaces/{id}/notes).
  virtual QCoro::Task<void> removeSpaceNotes(QString spaceId) {
    (void)spaceId;
    co_return;
  }
};

// The engine's live connection; false when the frame could not be queued.
class EngineSocket {
public:
  virtual ~EngineSocket() = default;
  virtual bool send(const json::Object &frame) = 0;
  virtual void close() {}
  // Tries to connect now when the socket is waiting to try again.
  virtual void reconnectNow() {}
};

// The real server client behind the port.
class ApiNoteSyncClient final : public NoteSyncClient {
public:
  explicit ApiNoteSyncClient(SyncApiClient &api) : m_api(api) {}
  [[nodiscard]] SyncApiClient &api() const { return m_api; }
  QCoro::Task<PushReply> pushOps(NotePush push) override;
  QCoro::Task<PullPage> pullOps(QString spaceId, qint64 after) override;
  QCoro::Task<QList<SpaceKeyEntry>> spaceNoteKeys(QString spaceId) override;
  QCoro::Task<void> hideNote(QString spaceId, QString noteId) override;
  QCoro::Task<void> removeSpaceNotes(QString spaceId) override;

private:
  SyncApiClient &m_api;
};

}  // namespace tuvo::sync
