#include "ai/recaps/recap_stats.h"

#include "ai/recaps/recap_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tuvo {

namespace {

constexpr qsizetype kTopics = 3;

QList<RecapTopicCount> topicsOf(const QList<PlacedNote> &placed, const RecapInputs &in) {
  QStringList ids;
  ids.reserve(placed.size());
  for (const PlacedNote &p : placed) ids.append(p.note->id);
  return recapTopics(ids, in.tagsOf, in.foldersOf);
}

}  // namespace

QList<RecapTopicCount> recapTopics(const QStringList &noteIds,
                                   const std::function<QList<Tag>(const QString &)> &tagsOf,
                                   const std::function<QStringList(const QString &)> &foldersOf) {
  QList<RecapTopicCount> counted;
  QHash<QString, qsizetype> byKey;
  for (const QString &id : noteIds) {
    QStringList names;
    if (tagsOf)
      for (const Tag &tag : tagsOf(id)) names.append(tag.name.v);
    if (foldersOf)
      if (const QStringList folders = foldersOf(id); !folders.isEmpty()) names.append(folders.last());
    QSet<QString> seen;
    for (const QString &name : names) {
      const QString key = name.toLower();
      if (name.isEmpty() || seen.contains(key)) continue;
      seen.insert(key);
      const auto at = byKey.constFind(key);
      if (at == byKey.constEnd()) {
        byKey.insert(key, counted.size());
        counted.append({name, 1});
      } else {
        ++counted[*at].count;
      }
    }
  }
  std::stable_sort(counted.begin(), counted.end(), [](const RecapTopicCount &a, const RecapTopicCount &b) {
    if (a.count != b.count) return a.count > b.count;
    return a.name.toLower() < b.name.toLower();
  });
  if (counted.size() > kTopics) counted.resize(kTopics);
  return counted;
}

RecapStats RecapStats::gather(const RecapPeriod &period, const RecapInputs &in) {
  RecapStats stats;
  stats.period = period;
  const QList<PlacedNote> placed = placeRecapNotes(period, in);
  stats.counts = gatherRecapCounts(period, placed, in);
  QSet<QString> placedIds;
  stats.perDay = QList<qint64>(period.dayCount(), 0);
  for (const PlacedNote &p : placed) {
    placedIds.insert(p.note->id);
    ++stats.perDay[p.dayIndex];
  }
  for (const RecapTask &task : in.openTasks) stats.open += placedIds.contains(task.noteId);
  stats.topics = topicsOf(placed, in);
  const RecapPeriod previous = period.previous();
  stats.before = gatherRecapCounts(previous, placeRecapNotes(previous, in), in);
  return stats;
}

QStringList recapQuestions(const RecapPeriod &period, const std::optional<RecapStats> &stats, QDate today) {
  QString topic;
  if (stats) {
    for (const RecapTopicCount &t : stats->topics) {
      topic = normalizeRecapWhitespace(cutUtf8Graphemes(t.name, kRecapNameBytes));
      if (!topic.isEmpty()) break;
    }
  }
  return period.questions(today, topic);
}

}  // namespace tuvo
