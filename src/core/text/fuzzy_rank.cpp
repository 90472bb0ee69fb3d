/*
 * Scores entries against a typed query and returns the positions of the best ones. The query and
 * all entry fields pass through the same normalisation, so matching is plain comparison of
 * space-separated words. Each query word adds the score of its best field, and bonuses for
 * matching the whole query come on top. Ranking then sorts the entries that scored and cuts the
 * list.
 */
#include "core/text/fuzzy_rank.h"

#include "core/text/text.h"

#include <algorithm>

namespace tuvo {
namespace {

constexpr int kTitleWeight = 8;
constexpr int kKeywordWeight = 5;
constexpr int kGroupWeight = 3;
constexpr int kSectionWeight = 3;
constexpr int kDescriptionWeight = 1;

struct Field {
  QString text;
  QStringList tokens;
  int weight = 0;
};

Field makeField(QString normalized, int weight) {
  Field f{std::move(normalized), {}, weight};
  // Splitting an empty string would give one empty token, so an empty field keeps no tokens at
  // all.
  if (!f.text.isEmpty()) f.tokens = f.text.split(u' ');
  return f;
}

// An exact token earns three times the weight, a token prefix twice and a match inside a token
// once: "dark" as a keyword gives 3 * 5 = 15.
int fieldScore(const Field &f, const QString &word) {
  if (f.tokens.contains(word)) return 3 * f.weight;
  if (std::any_of(f.tokens.begin(), f.tokens.end(), [&word](const QString &t) { return t.startsWith(word); })) {
    return 2 * f.weight;
  }
  // One or two units match only at the start of a token; inside words they would hit nearly
  // everything.
  if (word.size() < 3) return 0;
  return f.text.contains(word) ? f.weight : 0;
}

}  // namespace

QString normalizeForRanking(QStringView text) {
  const QString lower = text.toString().toLower();
  QString out;
  out.reserve(lower.size());
  bool gap = false;
  for (qsizetype i = 0; i < lower.size();) {
    const auto [cp, units] = text::codePointAt(lower, i);
    if (QChar::isLetterOrNumber(cp)) {
      // The space is written only once another letter or digit follows, so leading and trailing
      // gaps leave nothing behind.
      if (gap && !out.isEmpty()) out += u' ';
      gap = false;
      out += QStringView(lower).mid(i, units);
    } else {
      gap = true;
    }
    i += units;
  }
  return out;
}

std::optional<int> fuzzyScore(const QString &normalizedQuery, const FuzzyFields &fields) {
  QStringList keywords;
  keywords.reserve(fields.keywords.size());
  for (const QString &k : fields.keywords) keywords.append(normalizeForRanking(k));
  const QString title = normalizeForRanking(fields.title);
  const Field all[] = {
      makeField(title, kTitleWeight),
      makeField(keywords.join(u' '), kKeywordWeight),
      makeField(normalizeForRanking(fields.group), kGroupWeight),
      makeField(normalizeForRanking(fields.sectionTitle), kSectionWeight),
      makeField(normalizeForRanking(fields.description), kDescriptionWeight),
  };
  int score = 0;
  for (const QString &word : normalizedQuery.split(u' ', Qt::SkipEmptyParts)) {
    int best = 0;
    for (const Field &f : all) {
      if (!f.text.isEmpty()) best = std::max(best, fieldScore(f, word));
    }
    // Every word has to match somewhere; a single miss drops the entry however well the others
    // scored.
    if (best == 0) return std::nullopt;
    score += best;
  }
  if (title == normalizedQuery) {
    score += 40;
  } else if (title.startsWith(normalizedQuery)) {
    score += 20;
  }
  // This compares whole keywords, not tokens, so a keyword of several words can earn it too. It
  // adds to either title bonus.
  if (keywords.contains(normalizedQuery)) score += 16;
  return score;
}

QList<qsizetype> rankFuzzyPositions(QStringView query, qsizetype count,
                                    const std::function<FuzzyFields(qsizetype)> &fieldsAt) {
  const QString q = normalizeForRanking(query);
  if (q.isEmpty()) return {};
  struct Scored {
    int score;
    qsizetype position;
  };
  QList<Scored> scored;
  for (qsizetype i = 0; i < count; ++i) {
    if (const auto s = fuzzyScore(q, fieldsAt(i))) scored.append({*s, i});
  }
  // Entries were appended in input order, so a stable sort on the score alone keeps that order for
  // ties.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });
  QList<qsizetype> positions;
  for (qsizetype i = 0; i < std::min(kFuzzyResultCap, scored.size()); ++i) positions.append(scored[i].position);
  return positions;
}

}  // namespace tuvo
