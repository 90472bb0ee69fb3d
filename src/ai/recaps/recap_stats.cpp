#include "ai/recaps/recap_stats.h"

#include "ai/recaps/recap_gathering.h"
#include "ai/recaps/recap_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tuvo {

namespace {

constexpr qsizetype kTopics = 3;

QList<RecapTopicCount> topicsOf(const QList<PlacedNote> &placed, RecapGathering &g) {
  const RecapInputs &in = g.inputs();
  QList<RecapTopicCount> counted;
  QHash<QString, qsizetype> byKey;
  for (const PlacedNote &p : placed) {
    QStringList names;
    if (in.tagsOf)
      for (const Tag &tag : in.tagsOf(p.note->id)) names.append(tag.name.v);
    if (in.foldersOf)
      if (const QStringList folders = in.foldersOf(p.note->id); !folders.isEmpty()) names.append(folders.last());
    QSet<QString> seen;
    for (const QString &name : names) {
      const QString key = g.lower(name);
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
  std::stable_sort(counted.begin(), counted.end(), [&g](const RecapTopicCount &a, const RecapTopicCount &b) {
    if (a.count != b.count) return a.count > b.count;
    return g.lower(a.name) < g.lower(b.name);
  });
  if (counted.size() > kTopics) counted.resize(kTopics);
  return counted;
}

}  // namespace

RecapStats RecapStats::gather(const RecapPeriod &period, const RecapInputs &in) {
  RecapGathering g(in);
  RecapStats stats;
  stats.period = period;
  const QList<PlacedNote> placed = g.placed(period);
  stats.counts = g.counts(period, placed);
  stats.perDay = QList<qint64>(period.dayCount(), 0);
  for (const PlacedNote &p : placed) ++stats.perDay[p.dayIndex];
  for (qsizetype place = 0; place < in.openTasks.size(); ++place)
    if (const RecapGathering::Live *of = g.openTask(in.openTasks[place], place).note) stats.open += period.contains(of->day);
  stats.topics = topicsOf(placed, g);
  const RecapPeriod previous = period.previous();
  stats.before = g.counts(previous, g.placed(previous));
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
