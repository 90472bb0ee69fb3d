#pragma once

// The JSON records in which note documents travel: what a device pushes (NotePush with its
// PushOp items, an optional snapshot and space key entry), the server's answer (PushReply),
// and what a device pulls (PullPage of PulledOp and PulledSnapshot items). Payloads are
// sealed; the server sees ids, counters and boxes only.
#include "account/crypto/sealed_box.h"
#include "account/crypto/wrapped_key.h"
#include "core/json/json_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tuvo::sync {

// Ids that may name files and records on this device; readers drop items with any other.
[[nodiscard]] bool isSafeNoteId(QStringView id);

// The UTF-8 bytes of the JSON text of a value: the plaintext of op and snapshot payloads.
[[nodiscard]] QByteArray jsonBytes(const json::Value &value);

struct PushOp {
  qint64 deviceSeq = 0;
  qint64 epoch = 1;
  QString engine;
  crypto::SealedBox payload;

  [[nodiscard]] json::Object toJson() const;
};

struct PushSnapshot {
  qint64 covers = 0;
  qint64 epoch = 1;
  QString engine;
  crypto::SealedBox payload;

  [[nodiscard]] json::Object toJson() const;
};

// A note's content key wrapped under a space key.
struct SpaceKeyEntry {
  crypto::WrappedKey key;
  qint64 keyGeneration = 0;
  qint64 contentKeyEpoch = 0;
  std::optional<qint64> contentKeyGeneration;  // read only
  std::optional<QString> noteId;               // read only

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<SpaceKeyEntry> fromJson(const json::Value &value);
};

struct NotePush {
  static constexpr int kMaxOps = 100;

  QString spaceId;
  QString noteId;
  QList<PushOp> ops;
  std::optional<SpaceKeyEntry> key;  // team spaces only
  std::optional<bool> deleted;       // written when known
  std::optional<QString> from;       // the space the note left
  bool seed = false;                 // written only as true
  std::optional<PushSnapshot> snapshot;

  [[nodiscard]] json::Object toJson() const;
};

struct PushReply {
  QList<qint64> seqs;
  std::optional<qint64> snapshotSeq;
  QDateTime serverTime;  // the local clock's time when the server gave none

  [[nodiscard]] static std::optional<PushReply> fromJson(const json::Value &value);
};

struct PulledOp {
  qint64 seq = 0;
  QString spaceId;
  QString noteId;
  QString deviceId;
  QString authorId;
  qint64 deviceSeq = 0;
  qint64 epoch = 0;
  QString engine;
  crypto::SealedBox payload;
  bool deleted = false;
  QDateTime at;
  json::Object unknown;  // fields of a newer server, written back after ours

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<PulledOp> fromJson(const json::Value &value);
};

struct PulledSnapshot {
  qint64 seq = 0;
  QString spaceId;
  QString noteId;
  qint64 covers = 0;
  QString deviceId;
  QString authorId;
  qint64 epoch = 0;
  QString engine;
  crypto::SealedBox payload;
  bool deleted = false;
  QDateTime at;
  json::Object unknown;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<PulledSnapshot> fromJson(const json::Value &value);
};

struct PullPage {
  QString spaceId;
  qint64 cursor = 0;
  QList<PulledOp> ops;
  QList<PulledSnapshot> snapshots;
  bool hasMore = false;

  [[nodiscard]] static std::optional<PullPage> fromJson(const json::Value &value);
};

}  // namespace tuvo::sync
