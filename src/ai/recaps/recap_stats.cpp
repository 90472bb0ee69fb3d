/*
 * Counts the figures of a recap from the notes and tasks it is given. The notes placed in the
 * period are found once and feed the counts, the days and the topics, so these agree on what
 * belongs to it. The same gathering then counts the period before. Topic counting is shared with a
 * plain function over note ids, which differs only in how it lowers a name, and the chat questions
 * take their topic from finished stats.
 */
#include "ai/recaps/recap_stats.h"

#include "ai/recaps/recap_gathering.h"
#include "ai/recaps/recap_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tuvo {

namespace {

constexpr qsizetype kTopics = 3;

using LowerName = std::function<QString(const QString &)>;

// Names are matched by their lowered form and shown in the spelling met first: a tag "Work" on one
// note and a folder "work" on the next give "Work" with 2. A source that is not set is passed
// over.
QList<RecapTopicCount> countTopics(const QStringList &noteIds, const std::function<QList<Tag>(const QString &)> &tagsOf,
                                   const std::function<QStringList(const QString &)> &foldersOf, const LowerName &lower) {
  QList<RecapTopicCount> counted;
  // Maps a lowered name to its index in counted, which holds because counted only grows until the
  // sort.
  QHash<QString, qsizetype> byKey;
  for (const QString &id : noteIds) {
    QStringList names;
    if (tagsOf)
      for (const Tag &tag : tagsOf(id)) names.append(tag.name.v);
    if (foldersOf)
      if (const QStringList folders = foldersOf(id); !folders.isEmpty()) names.append(folders.last());
    // Fresh for each note, so a tag and a folder of the same name count once for it.
    QSet<QString> seen;
    for (const QString &name : names) {
      const QString key = lower(name);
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
  std::stable_sort(counted.begin(), counted.end(), [&lower](const RecapTopicCount &a, const RecapTopicCount &b) {
    if (a.count != b.count) return a.count > b.count;
    // The tie is settled by name, so the three that survive the cut do not hang on the order of
    // the notes.
    return lower(a.name) < lower(b.name);
  });
  if (counted.size() > kTopics) counted.resize(kTopics);
  return counted;
}

QList<RecapTopicCount> topicsOf(const QList<PlacedNote> &placed, RecapGathering &g) {
  QStringList ids;
  ids.reserve(placed.size());
  for (const PlacedNote &p : placed) ids.append(p.note->id);
  return countTopics(ids, g.inputs().tagsOf, g.inputs().foldersOf, [&g](const QString &name) { return g.lower(name); });
}

}  // namespace

QList<RecapTopicCount> recapTopics(const QStringList &noteIds,
                                   const std::function<QList<Tag>(const QString &)> &tagsOf,
                                   const std::function<QStringList(const QString &)> &foldersOf) {
  return countTopics(noteIds, tagsOf, foldersOf, [](const QString &name) { return name.toLower(); });
}

RecapStats RecapStats::gather(const RecapPeriod &period, const RecapInputs &in) {
  RecapGathering g(in);
  RecapStats stats;
  stats.period = period;
  const QList<PlacedNote> placed = g.placed(period);
  stats.counts = g.counts(period, placed);
  // Sized before the loop below, which uses dayIndex as a direct index and so needs it to be under
  // dayCount().
  stats.perDay = QList<qint64>(period.dayCount(), 0);
  for (const PlacedNote &p : placed) ++stats.perDay[p.dayIndex];
  for (qsizetype place = 0; place < in.openTasks.size(); ++place)
    if (const RecapGathering::Live *of = g.openTask(in.openTasks[place], place).note) stats.open += period.contains(of->day);
  stats.topics = topicsOf(placed, g);
  const RecapPeriod previous = period.previous();
  stats.before = g.counts(previous, g.placed(previous));
  return stats;
}

// Without stats, or when no topic has text left after the cut, the period gets an empty topic.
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
