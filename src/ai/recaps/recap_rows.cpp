/*
 * Builds the texts and the icon state of the sidebar's recap rows from a period, its counts and
 * what is known of its recap. One helper turns counts into phrases for both the visible line and
 * the spoken one, which differ in separator and in length limit. The icon is put together in
 * order: the stage is decided first, then the fraction and the label follow from it. The functions
 * keep no state, so the caller passes in today's date and the progress.
 */
#include "ai/recaps/recap_rows.h"

#include "ai/recaps/recap_drawer.h"
#include "core/time/date_names.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Counts of 0 leave no part, so an empty list means nothing to say. Minutes are not mentioned.
QStringList countParts(const RecapCounts &c, bool voice) {
  QStringList parts;
  if (c.notes > 0) parts.append(recapCounted(c.notes, u"note"_s, u"notes"_s));
  if (c.done > 0) parts.append(recapCounted(c.done, u"task done"_s, u"tasks done"_s));
  if (voice && c.voice > 0) parts.append(recapCounted(c.voice, u"voice note"_s, u"voice notes"_s));
  return parts;
}

}  // namespace

QString recapPeriodSpokenLabel(const RecapPeriod &period) {
  switch (period.kind) {
    case RecapKind::day: return period.label();
    case RecapKind::week: {
      const QDate first = period.first, last = period.last();
      // Both month and year must match for the short form; otherwise each end names its own month.
      // The year is not spoken in either form.
      if (first.month() == last.month() && first.year() == last.year())
        return QString::number(first.day()) + u'–' + QString::number(last.day()) + u' ' + monthName(last);
      return QString::number(first.day()) + u' ' + monthName(first) + u" – "_s + QString::number(last.day()) + u' ' +
             monthName(last);
    }
    case RecapKind::month: return monthName(period.first);
    case RecapKind::year: return QString::number(period.first.year());
  }
  return period.label();
}

QString recapCountsPhrase(const RecapCounts &counts) { return countParts(counts, true).join(u", "_s); }

QStringList recapGroupCountParts(const RecapCounts &counts) {
  const QStringList all = countParts(counts, true);
  // The separators count towards the 40: "1234 notes · 1 task done · 12 voice notes" is 41
  // characters and loses its last part. What remains is not measured again.
  if (all.join(u" · "_s).size() > kRecapGroupCountsChars) return countParts(counts, false);
  return all;
}

QString recapGroupCounts(const RecapCounts &counts) { return recapGroupCountParts(counts).join(u" · "_s); }

QString recapGroupSpokenLabel(const RecapPeriod &period, const RecapCounts &counts, bool open) {
  QString label = recapPeriodSpokenLabel(period) + u", "_s;
  // Uses the uncut phrase, so voice notes are heard even where the visible line drops them. With
  // no counts the label is just "January, folded".
  if (const QString phrase = recapCountsPhrase(counts); !phrase.isEmpty()) label += phrase + u", "_s;
  return label + (open ? u"open"_s : u"folded"_s);
}

RecapStage recapRowStage(const RecapPeriod &period, const RecapState &state,
                         const std::optional<std::pair<int, int>> &progress, bool hasRecap, QDate today) {
  // The order matters: a recap being made again still has its old one, and must show as making.
  if (progress) return RecapStage::making;
  if (hasRecap) return RecapStage::made;
  if (state.stage != RecapStage::made && state.stage != RecapStage::making) return state.stage;
  // Without a usable stage the date decides. Any period that does not contain today, a later one
  // included, comes out as ready.
  return period.contains(today) ? RecapStage::going : RecapStage::ready;
}

QString recapRowLabel(const RecapPeriod &period, RecapStage stage, const std::optional<std::pair<int, int>> &progress) {
  const QString l = recapPeriodSpokenLabel(period);
  switch (stage) {
    case RecapStage::ready: return u"Make a recap of "_s + l;
    case RecapStage::made: return u"Watch the recap of "_s + l;
    case RecapStage::tooLittle:
      return u"Too little "_s + (period.kind == RecapKind::day ? u"on"_s : u"in"_s) + u' ' + l + u" for a recap"_s;
    case RecapStage::going: return u"Recap of "_s + l + u" so far"_s;
    case RecapStage::making: {
      // The stage can be making without progress to go with it; the label then says 0 of 0.
      const auto [done, total] = progress.value_or(std::pair<int, int>{0, 0});
      return u"Making the recap of "_s + l + u", "_s + QString::number(done) + u" of "_s + QString::number(total) +
             u" parts done"_s;
    }
  }
  return l;
}

// A day, a week or no period at all falls through to the heading for years.
QString recapEarlierHeading(const std::optional<RecapPeriod> &period) {
  if (period && period->kind == RecapKind::month) return u"Earlier in "_s + monthName(period->first);
  if (period && period->kind == RecapKind::year) return u"Earlier in "_s + QString::number(period->first.year());
  return u"Earlier years"_s;
}

RecapRowIcon recapRowIcon(const RecapPeriod &period, const RecapState &state,
                          const std::optional<std::pair<int, int>> &progress, bool hasRecap, QDate today) {
  RecapRowIcon icon;
  icon.stage = recapRowStage(period, state, progress, hasRecap, today);
  // Going takes the schedule's share. Otherwise progress of 2 of 5 gives 0.4, and a total of 0
  // gives 0 instead of a division by zero.
  icon.fraction = icon.stage == RecapStage::going                  ? state.fraction
                  : progress && progress->second > 0 ? double(progress->first) / progress->second
                                                     : 0;
  icon.label = recapRowLabel(period, icon.stage, progress);
  return icon;
}

}  // namespace tuvo
