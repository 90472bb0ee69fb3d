#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace tuvo {

// The five fields of a searchable entry that ranking reads; absent ones are empty.
struct FuzzyFields {
  QString title;         // weight 8
  QStringList keywords;  // weight 5, normalised one by one and joined
  QString group;         // weight 3
  QString sectionTitle;  // weight 3
  QString description;   // weight 1
};

inline constexpr qsizetype kFuzzyResultCap = 40;

// Lower-cased, every run of characters that are neither letters nor digits made one
// space, trimmed.
[[nodiscard]] QString normalizeForRanking(QStringView text);

// The score of one entry for a normalised, non-empty query, or nothing when some query
// word matches no field.
[[nodiscard]] std::optional<int> fuzzyScore(const QString &normalizedQuery, const FuzzyFields &fields);

// Input positions of the best entries, best first; equal scores keep input order; at most
// kFuzzyResultCap.
[[nodiscard]] QList<qsizetype> rankFuzzyPositions(QStringView query, qsizetype count,
                                                  const std::function<FuzzyFields(qsizetype)> &fieldsAt);

namespace fuzzy_detail {
inline QString textOf(const QString &s) {
  return s;
}
inline QString textOf(const std::optional<QString> &s) {
  return s.value_or(QString());
}
}  // namespace fuzzy_detail

// Entries with members title, keywords, group, sectionTitle and description (group and
// description may be optional).
template <typename Entry>
[[nodiscard]] QList<Entry> rankFuzzy(QStringView query, const QList<Entry> &entries) {
  const auto positions = rankFuzzyPositions(query, entries.size(), [&entries](qsizetype i) {
    const Entry &e = entries[i];
    return FuzzyFields{fuzzy_detail::textOf(e.title), QStringList(e.keywords.begin(), e.keywords.end()),
                       fuzzy_detail::textOf(e.group), fuzzy_detail::textOf(e.sectionTitle),
                       fuzzy_detail::textOf(e.description)};
  });
  QList<Entry> out;
  out.reserve(positions.size());
  for (qsizetype i : positions) out.append(entries[i]);
  return out;
}

}  // namespace tuvo
