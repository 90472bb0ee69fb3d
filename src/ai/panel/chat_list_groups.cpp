/*
 * Turns a flat set of chats into labelled groups: filters by title, sorts, then asks the label
 * function for each chat's heading and gathers equal headings. Because the sort runs before the
 * gathering, both the groups and the chats inside them come out newest first.
 */
#include "ai/panel/chat_list_groups.h"

#include "core/text/text.h"
#include "core/time/date_names.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

QString chatGroupLabel(Instant at, Instant now, const QTimeZone &zone) {
  const QDate today = now.toDateTime(zone).date();
  const QDate day = at.toDateTime(zone).date();
  // Calendar days, not 24-hour spans: a day of 23 or 25 hours still counts as one.
  const qint64 days = day.daysTo(today);
  // A chat stamped later than now gives a negative count and still reads as today.
  if (days <= 0) return u"Today"_s;
  if (days == 1) return u"Yesterday"_s;
  // Covers two to seven days back: seen from 10 March, 3 March is in and 2 March falls to its
  // month.
  if (days <= 7) return u"Previous 7 days"_s;
  QString label = longMonthName(day.month());
  // Groups are matched by label, so the year keeps December 2025 apart from December 2026.
  if (day.year() != today.year()) label += u' ' + QString::number(day.year());
  return label;
}

QList<ChatListGroup> chatListGroups(QList<Chat> chats, QStringView query, Instant now, const QTimeZone &zone) {
  const QString q = text::trim(query).toLower();
  if (!q.isEmpty()) {
    chats.erase(std::remove_if(chats.begin(), chats.end(),
                               [&q](const Chat &chat) { return !chat.title.toLower().contains(q); }),
                chats.end());
  }
  // Stable, so chats with equal times keep their incoming order.
  std::stable_sort(chats.begin(), chats.end(),
                   [](const Chat &a, const Chat &b) { return a.updatedAt > b.updatedAt; });
  QList<ChatListGroup> groups;
  for (const Chat &chat : std::as_const(chats)) {
    const QString label = chatGroupLabel(chat.updatedAt, now, zone);
    auto group = std::find_if(groups.begin(), groups.end(), [&label](const ChatListGroup &g) { return g.label == label; });
    if (group == groups.end()) {
      groups.append({label, {chat}});
    } else {
      group->chats.append(chat);
    }
  }
  return groups;
}

}  // namespace tuvo
