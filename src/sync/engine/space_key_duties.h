#pragma once

// What every member device of a team space does for its key: hands the key to members who
// have none yet, carries out a rotation the server asks for and, when nobody can open the key
// any more, makes a new one so the notes go on syncing. A member whose identity key differs
// from the one this device pinned gets nothing until the person accepts the change.
#include "core/log.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tuvo::crypto {
class WrappedKey;
}

namespace tuvo::sync {

class SyncApiClient;
class TrustStore;

// A 32-byte key sealed with a 32-byte key; nothing unless it opens to 32 bytes.
[[nodiscard]] std::optional<QByteArray> openSpaceWrapped(const crypto::WrappedKey &wrapped, QByteArrayView key);

struct DutyMember {
  QString userId;
  bool viewer = false;
  bool hasKey = false;
  std::optional<QByteArray> x25519Public;
};

struct DutySpace {
  QString id;
  bool viewer = false;  // the account's role
  bool owner = false;
  qint64 keyGeneration = 1;
  bool rotationPending = false;
  bool holdsSealedKey = false;  // the server keeps a sealed copy of the key for the account
  QList<DutyMember> members;
  qsizetype invites = 0;
  bool hasLink = false;
  std::optional<qint64> liveNotes;
};

// A note of the space with the content key this device holds for it.
struct KeyedNote {
  QString id;
  QByteArray contentKey;
  qint64 epoch = 0;
};

struct SpaceKeyDutiesOptions {
  SyncApiClient *api = nullptr;
  QString accountId;
  const TrustStore *trust = nullptr;  // none: every key is taken as it is
  std::function<QList<DutySpace>()> spaces;
  std::function<std::optional<QByteArray>(const QString &spaceId)> spaceKey;
  std::function<void(const QString &spaceId, QByteArray key)> storeSpaceKey;
  // Takes the notes of an owned space home and deletes it; none: such spaces stay.
  std::function<QCoro::Task<bool>(QString spaceId)> stopSharingSpace;
  // The account's key generation on this device.
  std::function<qint64()> keyGeneration;
  // The notes of the space that carry a content key.
  std::function<QList<KeyedNote>(const QString &spaceId)> keyedNotes;
  // The note replaced by a personal copy with a new id, and its sync record forgotten; true
  // when it was replaced.
  std::function<bool(const QString &noteId)> makePersonal;
  // Fetches the spaces and their keys again.
  std::function<QCoro::Task<void>()> refresh;
};

class SpaceKeyDuties {
public:
  explicit SpaceKeyDuties(SpaceKeyDutiesOptions options) : m_options(std::move(options)) {}

  // Every duty of every team space the account may edit in; refreshes when anything changed.
  // Refusals of one duty are logged and the others go on; other failures pass on.
  QCoro::Task<void> rescueNotes();
  QCoro::Task<bool> handOutSpaceKey(DutySpace space, QByteArray key);
  QCoro::Task<bool> rotateSpaceKey(DutySpace space, QByteArray key);
  // A new key for a space whose key nobody who can edit holds; true when it was sent.
  QCoro::Task<bool> rescueSpace(DutySpace space);
  // The rescued notes the server still lists under another generation become personal notes.
  QCoro::Task<void> keepRescuedNotes(QString spaceId, qint64 generation, QList<KeyedNote> notes);

  // Whether a key may go to the member: their identity key is the pinned one (or none is pinned).
  [[nodiscard]] bool trusted(const QString &spaceId, const DutyMember &member) const;

private:
  SpaceKeyDutiesOptions m_options;
};

}  // namespace tuvo::sync
