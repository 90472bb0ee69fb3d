#include "ai/panel/period_ask_suggestions.h"

#include "ai/recaps/recap_text.h"
#include "core/text/text.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kTopicCharacters = 40;
constexpr int kTopicCandidates = 3;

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
  QString cut = firstCharacters(name, kTopicCharacters);
  for (QChar &c : cut) {
    if (isRecapInvisible(c.unicode())) c = u' ';
  }
  return text::collapseWhiteSpace(cut);
}

QStringList periodAskSuggestions(const RecapPeriod &period, const std::optional<PeriodSummary> &summary, QDate today) {
  const QString rel = period.relativeLabel(today);
  QString phrase = rel;
  if (rel == period.label()) {
    switch (period.kind) {
      case RecapKind::day: phrase = u"on "_s + rel; break;
      case RecapKind::week: phrase = u"during "_s + rel; break;
      case RecapKind::month:
      case RecapKind::year: phrase = u"in "_s + rel; break;
    }
  }
  QStringList out{u"What did I get done "_s + phrase + u'?', u"What’s still open from "_s + rel + u'?'};
  if (summary) {
    for (qsizetype i = 0; i < summary->topNames.size() && i < kTopicCandidates; ++i) {
      const QString topic = suggestionTopic(summary->topNames[i]);
      if (topic.isEmpty()) continue;
      out.append(u"What did I decide about "_s + topic + u'?');
      break;
    }
  }
  return out;
}

}  // namespace tuvo
