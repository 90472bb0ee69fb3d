#pragma once

// What the recap side gathers of one period and hands to the assistant: the period's items
// and its counts.
#include "ai/recaps/recap_period.h"
#include "core/time/instant.h"
#include "model/voice_note_text.h"

#include <QList>
#include <QStringList>

namespace tuvo {

enum class RecapItemKind { note, voice, taskDone, taskOpen };

struct RecapItem {
  RecapItemKind kind = RecapItemKind::note;
  ContextNote note;
  Instant at;
  friend bool operator==(const RecapItem &, const RecapItem &) = default;
};

struct RecapCounts {
  qint64 notes = 0;
  qint64 done = 0;
  qint64 voice = 0;
  qint64 minutes = 0;
  friend bool operator==(const RecapCounts &, const RecapCounts &) = default;
};

struct PeriodSummary {
  RecapPeriod period;
  QList<RecapItem> items;
  RecapCounts counts;
  // The period's most frequent names (tags and folders), most frequent first; empty while
  // the sources do not count them.
  QStringList topNames;
  friend bool operator==(const PeriodSummary &, const PeriodSummary &) = default;
};

}  // namespace tuvo
