#pragma once

// The chat list's order and groups: newest first, gathered by how many calendar days ago
// each chat last changed, in the person's time zone.
#include "ai/chats/chat.h"

#include <QList>
#include <QTimeZone>

namespace tuvo {

struct ChatListGroup {
  QString label;  // "Today", "Yesterday", "Previous 7 days", "March", "December 2025"
  QList<Chat> chats;
  friend bool operator==(const ChatListGroup &, const ChatListGroup &) = default;
};

// The group a chat changed at `at` falls in, seen from `now`.
[[nodiscard]] QString chatGroupLabel(Instant at, Instant now, const QTimeZone &zone);

// The chats whose title holds the trimmed, lower-cased query, grouped.
[[nodiscard]] QList<ChatListGroup> chatListGroups(QList<Chat> chats, QStringView query, Instant now,
                                                  const QTimeZone &zone);

}  // namespace tuvo
