#pragma once

// The numbers a recap shows beside the model's words, counted from the stores.
#include "ai/recaps/recap_material.h"

#include <QList>

namespace tuvo {

struct RecapStats {
  RecapPeriod period;
  RecapCounts counts;
  qint64 open = 0;        // open tasks in the period's notes
  QList<qint64> perDay;   // notes of each day
  QList<RecapTopicCount> topics;  // the tags and folders most used, at most 3
  RecapCounts before;     // the previous period's counts

  [[nodiscard]] static RecapStats gather(const RecapPeriod &period, const RecapInputs &in);
  friend bool operator==(const RecapStats &, const RecapStats &) = default;
};

}  // namespace tuvo
