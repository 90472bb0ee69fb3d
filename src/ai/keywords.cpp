/*
 * Reduces free text to the words worth searching for. keywordsOf takes the terms from
 * splitSearchTerms, trims each one, then drops those that are too short, listed as noise or
 * already taken. The word sets and patterns are built on first use and shared by later calls.
 */
#include "ai/keywords.h"

#include "core/text/search_terms.h"

#include <QRegularExpression>
#include <QSet>

namespace tuvo {
namespace {

const QSet<QString> &keywordStopWords() {
  static const QSet<QString> words = [] {
    const QString all = QStringLiteral(
        "about above after again all also am an and any are as at be because been before being below between both "
        "but by can could did do does doing done down during each either else ever every few find for from further "
        "get give got had has have having he her here hers him his how if in into is it its just know let like list "
        "me mine more most my myself no nor not note notes now of off on once only or other our ours out over own "
        "please same say said she should show so some such tell than that the their theirs them then there these "
        "they thing things this those through to too under until up us very was we were what when where which while "
        "who whom why will with would wrote write written you your yours anything something summarise summarize "
        "summary");
    QSet<QString> set;
    for (const auto &w : all.split(QLatin1Char(' '), Qt::SkipEmptyParts)) set.insert(w);
    return set;
  }();
  return words;
}

}  // namespace

QStringList keywordsOf(QStringView text) {
  // Strips only the ends: "(launch)" becomes "launch", while marks inside a term stay.
  static const QRegularExpression edges(QStringLiteral("^[^\\p{L}\\p{N}]+|[^\\p{L}\\p{N}]+$"),
                                        QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression possessive(QStringLiteral("['\u2019]s$"));
  static const QSet<QString> dateWords{QStringLiteral("today"), QStringLiteral("yesterday"), QStringLiteral("week")};
  QStringList out;
  QSet<QString> seen;
  for (QString term : splitSearchTerms(text)) {
    // The edges go first, since a closing mark would hide the ending: "bob's)" becomes "bob's",
    // then "bob". The filters below need the trimmed form as well, or "today?" would slip past the
    // date words.
    term.remove(edges);
    term.remove(possessive);
    // The length test also drops terms that trimming left empty; "q3" just passes.
    if (term.size() < 2 || keywordStopWords().contains(term) || dateWords.contains(term) || seen.contains(term)) {
      continue;
    }
    seen.insert(term);
    out.append(term);
  }
  return out;
}

}  // namespace tuvo
