/*
 * Cleans the summary's leading names one by one until one yields text, then lets the period word
 * its questions around that topic.
 */
#include "ai/panel/period_ask_suggestions.h"

#include "ai/recaps/recap_text.h"
#include "core/text/text.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kTopicCharacters = 40;
constexpr int kTopicCandidates = 3;

// Counts graphemes, so an emoji with a skin tone is never split. A shorter text comes back whole.
QString firstCharacters(QStringView text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
  int seen = 0;
  qsizetype end = 0;
  while (seen < count) {
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) return text.toString();
    end = next;
    ++seen;
  }
  return text.first(end).toString();
}

}  // namespace

QString suggestionTopic(QStringView name) {
  // The cut comes before the clean-up, so blanks and invisible characters use up the forty too.
  QString cut = firstCharacters(name, kTopicCharacters);
  for (QChar &c : cut) {
    if (isRecapInvisible(c.unicode())) c = u' ';
  }
  return text::collapseWhiteSpace(cut);
}

QStringList periodAskSuggestions(const RecapPeriod &period, const std::optional<PeriodSummary> &summary, QDate today) {
  QString topic;
  if (summary) {
    // Stops at the first name that leaves text.
    for (qsizetype i = 0; i < summary->topNames.size() && i < kTopicCandidates && topic.isEmpty(); ++i)
      topic = suggestionTopic(summary->topNames[i]);
  }
  return period.questions(today, topic);
}

}  // namespace tuvo
