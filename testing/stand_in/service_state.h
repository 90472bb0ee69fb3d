#pragma once

// What the stand-in service keeps per account, session, space and attachment. It stores
// sealed payloads as it gets them and never holds a key that could open them.
#include "core/json/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tuvo::standin {

struct Device {
  QString name;
  QString platform;
  QDateTime lastSeenAt;
  int protocol = 0;
};

// A one-time code sent to the test mailbox.
struct PendingCode {
  QString code;
  QDateTime sentAt;
  QDateTime expiresAt;
  int wrongTries = 0;
};

struct ProofToken {
  QString userId;
  QString action;
  QDateTime expiresAt;
};

struct StoredRecord {
  qint64 seq = 0;
  json::Object record;  // {id, updatedAt, deletedAt, payload} as written by the owner
  QDateTime updatedAt;
};

struct ArchivedBundle {
  json::Object bundle;
  QDateTime retiredAt;
  QString spaceId;
  QList<json::Object> log;  // the personal space's items before the reset
};

struct Account {
  QString id;
  QString email;
  QString name;
  json::Value image;  // text or null
  bool emailVerified = true;
  QByteArray passwordSalt;
  QByteArray passwordHash;             // empty without a password
  std::optional<json::Object> bundle;  // {wrappedMasterKey, kdf, recoveryWrappedMasterKey, identity}
  qint64 version = 0;
  qint64 generation = 1;
  json::Object changes;
  std::optional<ArchivedBundle> archive;
  QString personalSpaceId;
  QMap<QString, Device> devices;
  QMap<QString, StoredRecord> records;  // record id → latest version
  qint64 recordSeq = 0;
  std::optional<PendingCode> proofCode;
  QString proofAction;
};

struct Member {
  QString userId;
  QString role;  // "owner", "member" or "viewer"
  QDateTime joinedAt;
  json::Value spaceKey;  // RecipientSealedKey for the current key generation, or null
};

struct SentInvite {
  QString token;
  QString email;
  QString role;
  QString invitedBy;  // user id
  QDateTime createdAt;
  QDateTime expiresAt;
};

struct ShareLinkState {
  QString token;
  QString role;
  bool approval = true;
};

struct JoinRequestState {
  QString userId;
  QDateTime requestedAt;
  bool declined = false;
};

struct Space {
  QString id;
  QString kind;  // "personal" or "team"
  QString name;
  QString ownerId;
  QDateTime createdAt;
  qint64 keyGeneration = 1;
  // Someone who held the key has gone: the key wants replacing.
  bool rotationPending = false;
  QList<Member> members;
  qint64 seq = 0;
  QList<json::Object> items;             // ops, snapshots and tombs in seq order; snapshots carry "covers"
  QMap<QString, json::Object> noteKeys;  // note id → SpaceKeyEntry
  QHash<QString, qint64> pushed;         // "device\nnote\ndeviceSeq" → seq, to answer re-sends alike
  QList<SentInvite> invites;
  std::optional<ShareLinkState> link;
  QList<JoinRequestState> requests;
  QMap<QString, QStringList> hidden;  // user id → note ids that person hid

  [[nodiscard]] const Member *member(const QString &userId) const {
    for (const Member &m : members)
      if (m.userId == userId) return &m;
    return nullptr;
  }
};

struct Attachment {
  QString id;
  QString ownerId;
  QString noteId;
  QString spaceId;  // empty for the personal space
  qint64 announced = 0;
  QByteArray bytes;
  bool uploaded = false;
  bool completed = false;
  QString uploadToken;
  QString readToken;
  QDateTime uploadExpiresAt;
};

}  // namespace tuvo::standin
