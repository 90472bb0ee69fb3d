#pragma once

// Record sync's wire records (small account records as opaque sealed records) and the
// server's attachment slot.
#include "account/crypto/sealed_box.h"
#include "core/json/json_value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace tuvo::sync {

// A live record carries a payload, a deletion a deletedAt; never both.
struct SyncedRecord {
  QString id;
  QDateTime updatedAt;
  std::optional<QDateTime> deletedAt;
  std::optional<crypto::SealedBox> payload;
  json::Object unknown;

  // All four keys, null for the absent one of deletedAt and payload.
  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<SyncedRecord> fromJson(const json::Value &value);
};

struct RecordsReply {
  QStringList applied;
  QList<SyncedRecord> conflicts;
  std::optional<QDateTime> serverTime;

  [[nodiscard]] static std::optional<RecordsReply> fromJson(const json::Value &value);
};

struct RecordsPage {
  QList<SyncedRecord> records;
  qint64 cursor = 0;
  bool hasMore = false;

  // Nothing unless "records" is a list and "cursor" an integer.
  [[nodiscard]] static std::optional<RecordsPage> fromJson(const json::Value &value);
};

struct AttachmentSlot {
  QString id;
  QUrl uploadUrl;
  std::optional<QDateTime> expiresAt;
};

}  // namespace tuvo::sync
