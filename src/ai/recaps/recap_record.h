#pragma once

// What a chat keeps about a made recap besides its answer, in the chat's "recap" field: the
// period, the counted facts, the material's fingerprint and which notes each part read.
#include "ai/chats/chat.h"
#include "ai/recaps/golomb_set.h"
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_period.h"
#include "core/json/json_value.h"
#include "core/time/instant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// The record travels in a chat, sync included, so its compact JSON stays within this many
// bytes of UTF-8.
inline constexpr qsizetype kRecapRecordBytes = 2442;
inline constexpr qsizetype kRecapTaskIds = 6;
inline constexpr qsizetype kRecapTopics = 3;

struct RecapFacts {
  RecapCounts counts;
  qint64 open = 0;
  QList<qint64> chart;  // notes per day; for a year, per month
  qint64 run = 0;       // longest run of days with a note
  QList<RecapTopicCount> topics;
  RecapCounts before;
  QStringList doneTasks;
  QStringList openTasks;
  friend bool operator==(const RecapFacts &, const RecapFacts &) = default;
};

// The notes that the part of the period from `fromDay` to `toDay` (day indexes) read.
struct RecapReadRange {
  qint64 fromDay = 0;
  qint64 toDay = 0;
  GolombSet notes;
  friend bool operator==(const RecapReadRange &, const RecapReadRange &) = default;
};

struct Recap {
  RecapPeriod period;
  int weekStart = Qt::Sunday;
  Instant at;  // when the making began
  QString zone;
  RecapFacts facts;
  QString material;  // the material's fingerprint
  std::optional<QString> digest;
  std::optional<QList<RecapReadRange>> read;
  std::optional<GolombSet> all;  // the stored all-notes set

  // The stored all-notes set, else the union of the ranges' sets while they know their ids.
  [[nodiscard]] std::optional<GolombSet> readAll() const;
  // Within the byte budget: read sets fitted, fewer task ids, the digest shortened.
  [[nodiscard]] json::Object toJson() const;
  friend bool operator==(const Recap &, const Recap &) = default;
};

// None for anything that is not a whole, consistent record; never throws.
[[nodiscard]] std::optional<Recap> readRecap(const json::Value &value);
// The chat holding the newest recap of the period; the first of equals.
[[nodiscard]] std::optional<Chat> findRecapChat(const QList<Chat> &chats, const RecapPeriod &period);

}  // namespace tuvo
