#pragma once

// The numbers a recap shows beside the model's words, counted from the stores.
#include "ai/recaps/recap_material.h"

#include <QList>
#include <QStringList>

#include <functional>

#include <optional>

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

// The names the notes are filed under most (their tags and own folders, each counted once a note,
// without regard to case), most first and at most three.
[[nodiscard]] QList<RecapTopicCount> recapTopics(const QStringList &noteIds,
                                                 const std::function<QList<Tag>(const QString &)> &tagsOf,
                                                 const std::function<QStringList(const QString &)> &foldersOf);

// The two or three questions a period's chat offers: the period's own, and one about the first
// of its topics that is not empty once cut to 40 bytes of UTF-8 and its blanks made plain.
[[nodiscard]] QStringList recapQuestions(const RecapPeriod &period, const std::optional<RecapStats> &stats,
                                         QDate today);

}  // namespace tuvo
