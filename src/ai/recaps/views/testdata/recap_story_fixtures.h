/*
 * Builds ready-made recap stories and voice attachments whose figures agree with each other, so
 * that cards drawn from one story do not contradict themselves. recapStoryOf() fills what the
 * kinds share, lets the switch set the period and its chart, then adds the parts that belong to a
 * day or a year alone. The day story takes its quoted recording from recapVoiceAttachment(). No
 * clock or random source is read, so repeated calls give equal stories.
 */
#pragma once

// Stories of every period kind with something on every card, for the card and viewer tests.
#include "ai/recaps/recap_story.h"

#include <QByteArray>

namespace tuvo::testing {

inline Attachment recapVoiceAttachment(qint64 durationMs) {
  QByteArray peaks(100, '\0');
  // Spreads the bars between 40 and 239 in a repeatable zigzag: i = 1 gives 77, i = 5 gives 225,
  // and i = 6 wraps to 62. Values above 127 need an unsigned read of the byte.
  for (int i = 0; i < peaks.size(); ++i) peaks[i] = char(40 + (i * 37) % 200);
  return Attachment(0, QStringLiteral("voice-hash"), QByteArray(32, 'k'), QStringLiteral("audio/mp4"), 4000,
                    std::nullopt, VoiceAttachment{durationMs, peaks, std::nullopt, std::nullopt, {}});
}

inline Attachment recapVoiceAttachmentWithoutDuration() {
  Attachment voice = recapVoiceAttachment(0);
  return voice;
}

// kind: day (5 Jan 2026), week (4–10 Jan 2026), month (January 2026) or year (2026).
inline RecapStory recapStoryOf(RecapKind kind) {
  RecapStory story;
  Recap &recap = story.recap;
  recap.weekStart = Qt::Monday;
  RecapFacts &f = recap.facts;
  // The first count is also the total of the week's chart (1 + 4 + 2 + 4 + 0 + 1 + 0 = 12). For a
  // day, the 3 and the open count of 2 match the lengths of doneTitles and openTitles below, so
  // change them together.
  f.counts = {12, 3, 2, 45};
  f.open = 2;
  f.before = {9, 1, 0, 0};
  switch (kind) {
    case RecapKind::day: recap.period = {kind, QDate(2026, 1, 5)}; break;
    case RecapKind::week:
      recap.period = {kind, QDate(2026, 1, 4)};
      f.chart = {1, 4, 2, 4, 0, 1, 0};
      break;
    case RecapKind::month:
      recap.period = {kind, QDate(2026, 1, 1)};
      f.chart = QList<qint64>(31, 0);
      for (int d = 0; d < 31; d += 3) f.chart[d] = 1 + d % 5;
      // Indexes are zero-based, so 11 to 15 are 12–16 January. With the next line they become 6,
      // 6, 8, 7, 6, and the zeros at 10 and 16 bound them to the run of 5.
      for (int d = 11; d < 16; ++d) f.chart[d] = d == 13 ? 8 : 6;
      f.chart[14] = 7;
      f.run = 5;
      break;
    case RecapKind::year:
      recap.period = {kind, QDate(2026, 1, 1)};
      // Replaces the shared counts; the twelve chart values add up to the same 1204.
      f.counts = {1204, 40, 9, 200};
      f.chart = {0, 80, 120, 0, 95, 130, 150, 70, 110, 160, 140, 149};
      f.run = 12;
      break;
  }
  f.topics = {{QStringLiteral("Garden"), 5}, {QStringLiteral("Work"), 3}};
  // The key is lower case although the topic is spelled "Garden". "Work" gets no entry, which
  // leaves one topic without a colour.
  story.tagColours.insert(QStringLiteral("garden"), QStringLiteral("sage"));
  RecapAnswer &a = story.answer;
  a.title = QStringLiteral("A week of digging and planning");
  a.highlights = {{QStringLiteral("n1"), QStringLiteral("Garden plan"), QStringLiteral("Sketched the new beds.")},
                  {QStringLiteral("n2"), QStringLiteral("Seed order"), QStringLiteral("Picked beans and peas.")}};
  a.topics = {{QStringLiteral("Garden"), QStringLiteral("Planned the spring beds")},
              {QStringLiteral("Sleep"), QStringLiteral("Slept well most nights")}};
  a.next = QStringLiteral("Plant the tomatoes.");
  if (kind == RecapKind::day) {
    // The hash has to equal the one recapVoiceAttachment() sets, and 75'000 stays below the
    // 300'000 ms given to that recording.
    a.quote = RecapQuote{QStringLiteral("n3"), QStringLiteral("voice-hash"), QStringLiteral("Garden walk"), 75'000,
                         QStringLiteral("the beans want the sunny corner this year")};
    story.quoteVoice = recapVoiceAttachment(300'000);
    story.doneTitles = {QStringLiteral("Order seeds"), QStringLiteral("Fix the hose"), QStringLiteral("Call Ann")};
    story.openTitles = {QStringLiteral("Dig the beds"), QStringLiteral("Buy compost")};
  }
  if (kind == RecapKind::year) {
    a.moments = {{3, QStringLiteral("The first sowing")}, {9, QStringLiteral("A trip to the coast")}};
    a.line = QStringLiteral("You grew more than vegetables this year.");
  }
  return story;
}

// A day with nothing but counts: cover, numbers and closing.
inline RecapStory threeCardDayStory() {
  RecapStory story;
  story.recap.period = {RecapKind::day, QDate(2026, 1, 5)};
  story.recap.facts.counts = {3, 0, 0, 0};
  return story;
}

}  // namespace tuvo::testing
