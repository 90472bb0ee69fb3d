#pragma once

#include "core/json/json_value.h"
#include "core/time/instant.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tuvo {

// Where a dismissed shared note stands with the service.
enum class DismissalStanding { owed, synced, local };

// The sync state of one dismissal ("dismissalSync.v1").
struct NoteDismissal {
  DismissalStanding standing = DismissalStanding::owed;
  std::optional<Instant> joinedAt;  // when this person joined the space, as known then
  std::optional<Instant> editedAt;  // the latest edit of the note seen here

  friend bool operator==(const NoteDismissal &, const NoteDismissal &) = default;
  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<NoteDismissal> fromJson(const json::Value &value);
};

// note id → space id, in stored order ("dismissed.v1").
using DismissedNotes = QList<std::pair<QString, QString>>;
// note id → sync state, in stored order.
using DismissalSyncMap = QList<std::pair<QString, NoteDismissal>>;

}  // namespace tuvo
