#pragma once

// The signed-in account's spaces, received invitations and opened space keys, with the
// account's identity keys once loaded. Spaces are cached under "spaces.v1" for this account
// only, so the interface has them at once after a restart; opened keys stay in memory.
#include "account/crypto/identity_keys.h"
#include "account/crypto/wrapped_key.h"
#include "core/observable.h"
#include "sharing/sharing_records.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tuvo {
class JsonFileStore;
class NoteStore;
}
namespace tuvo::crypto {
class MasterKey;
}
namespace tuvo::sync {
class SyncApiClient;
class TrustStore;
}  // namespace tuvo::sync

namespace tuvo::sharing {

class SpaceStore : public Observable {
  Q_OBJECT
public:
  static constexpr QStringView kKey = u"spaces.v1";

  SpaceStore(JsonFileStore &settings, sync::TrustStore &trust, QString accountId, QObject *parent = nullptr);

  [[nodiscard]] const QString &accountId() const { return m_accountId; }
  [[nodiscard]] const QList<Space> &spaces() const { return m_spaces; }
  [[nodiscard]] const QList<ReceivedInvite> &receivedInvites() const { return m_receivedInvites; }
  [[nodiscard]] bool refreshed() const { return m_refreshed; }

  // Without an id, the personal space.
  [[nodiscard]] std::optional<Space> find(const std::optional<QString> &spaceId = std::nullopt) const;
  [[nodiscard]] std::optional<Space> personalSpace() const;
  [[nodiscard]] QList<Space> teamSpaces() const;

  [[nodiscard]] std::optional<QByteArray> spaceKey(const QString &spaceId) const;
  void setSpaceKey(const QString &spaceId, QByteArray key);
  [[nodiscard]] bool hasSpaceKey(const QString &spaceId) const { return m_spaceKeys.contains(spaceId); }

  // The identity slot that loadIdentityKeys fills once per store.
  [[nodiscard]] const std::optional<crypto::IdentityKeys> &identity() const { return m_identity; }
  void holdIdentity(crypto::IdentityKeys keys) { m_identity = std::move(keys); }

  // Fetches identity, spaces and invitations, opens the space keys and caches the list.
  // A refresh that finishes after a newer one has been applied is dropped.
  QCoro::Task<void> refresh(sync::SyncApiClient &api, crypto::MasterKey masterKey);

private:
  void loadCache();

  JsonFileStore &m_settings;
  sync::TrustStore &m_trust;
  QString m_accountId;
  QList<Space> m_spaces;
  QList<ReceivedInvite> m_receivedInvites;
  QMap<QString, QByteArray> m_spaceKeys;
  bool m_refreshed = false;
  std::optional<crypto::IdentityKeys> m_identity;
  quint64 m_refreshesStarted = 0;
  quint64 m_newestApplied = 0;
};

// The account's identity: held keys, else the published identity opened with the master
// key, else new keys made and published; a lost race to publish adopts the winner's.
QCoro::Task<crypto::IdentityKeys> loadIdentityKeys(SpaceStore &holder, sync::SyncApiClient &api,
                                                   crypto::MasterKey masterKey);

// After the server refused a note's push with "content-key-epoch": refreshes, then takes the
// note's content key from the space's key entries (or gives the note its own key) and hands
// it to the note store and to `recordKey` (the sync engine's record of the note). True when
// the note has a key to push with again.
QCoro::Task<bool> recoverNoteKey(SpaceStore &store, sync::SyncApiClient &api, crypto::MasterKey masterKey,
                                 NoteStore &notes, QString noteId, json::Object errorBody,
                                 std::function<void(qint64 epoch, QByteArray key)> recordKey = {});

// A sealed 32-byte key opened with a 32-byte key; nothing unless it opens to 32 bytes.
[[nodiscard]] std::optional<QByteArray> openWrappedKey(const crypto::WrappedKey &wrapped, QByteArrayView key);

}  // namespace tuvo::sharing
