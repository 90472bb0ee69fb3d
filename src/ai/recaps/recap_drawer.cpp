/*
 * Turns the facts about a period's recap into the step its sheet shows and the phrases around it.
 * Nothing here keeps state or reads the clock: `today` and the local time come in as arguments, so
 * the same input gives the same text. The phrases build on each other: recapAboutWord feeds the
 * ask label and recapNotesPhrase, which feeds the footnote, and a busy note from recapBusyNote
 * replaces that footnote. Plurals go through recapCounted.
 */
#include "ai/recaps/recap_drawer.h"

#include "ai/answers/answer_prompts.h"
#include "core/text/formatters.h"
#include "core/time/date_names.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QString joinedWithAnd(const QStringList &parts) {
  // Covers none and one, and keeps last() below from being called on an empty list.
  if (parts.size() < 2) return parts.join(QString());
  return parts.first(parts.size() - 1).join(u", "_s) + u" and "_s + parts.last();
}

// A period that hasn't begun counts as not running, just like a past one, and is named by its
// label.
bool running(const RecapPeriod &period, QDate today) { return period.contains(today); }

}  // namespace

QString recapDrawerStepName(RecapDrawerStep step) {
  switch (step) {
    case RecapDrawerStep::ready: return u"ready"_s;
    case RecapDrawerStep::making: return u"making"_s;
    case RecapDrawerStep::made: return u"made"_s;
    case RecapDrawerStep::tooLittle: return u"tooLittle"_s;
    case RecapDrawerStep::signIn: return u"signIn"_s;
    case RecapDrawerStep::account: return u"account"_s;
    case RecapDrawerStep::offline: return u"offline"_s;
    case RecapDrawerStep::failed: return u"failed"_s;
  }
  return {};
}

// The order of the checks is the rule: a run of this period hides everything else, a kept recap
// comes before too little material, and that before a blocker. Moving a check changes what the
// sheet shows when several facts hold at once.
RecapDrawerStep recapDrawerStep(const RecapDrawerFacts &facts) {
  if (facts.run) {
    if (!facts.run->failure) return RecapDrawerStep::making;
    switch (*facts.run->failure) {
      case RecapEnd::offline: return RecapDrawerStep::offline;
      case RecapEnd::failed: return RecapDrawerStep::failed;
      case RecapEnd::signIn: return RecapDrawerStep::signIn;
    }
  }
  if (facts.hasRecapChat) return RecapDrawerStep::made;
  if (facts.tooLittle) return RecapDrawerStep::tooLittle;
  // Two blockers have a step of their own; with another kind the sheet stays ready.
  if (facts.blocker) {
    if (std::holds_alternative<NeedsSignIn>(*facts.blocker)) return RecapDrawerStep::signIn;
    if (std::holds_alternative<ProviderNotConnected>(*facts.blocker)) return RecapDrawerStep::account;
  }
  return RecapDrawerStep::ready;
}

QString recapCounted(qint64 count, const QString &one, const QString &many) {
  return QString::number(count) + u' ' + (count == 1 ? one : many);
}

QString recapCountedList(const RecapCounts &c) {
  QStringList parts;
  if (c.notes > 0) parts.append(recapCounted(c.notes, u"note"_s, u"notes"_s));
  if (c.done > 0) parts.append(recapCounted(c.done, u"task done"_s, u"tasks done"_s));
  if (c.voice > 0) parts.append(recapCounted(c.voice, u"voice note"_s, u"voice notes"_s));
  return parts.isEmpty() ? u"nothing yet"_s : parts.join(u" and "_s);
}

QString recapReadingLine(const RecapCounts &c, qint64 open) {
  QStringList parts;
  if (c.notes > 0) parts.append(recapCounted(c.notes, u"note"_s, u"notes"_s));
  // Done and open tasks are both read, so they count as one number here, unlike in
  // recapCountedList, which leaves open ones out.
  if (c.done + open > 0) parts.append(recapCounted(c.done + open, u"task"_s, u"tasks"_s));
  if (c.voice > 0) parts.append(recapCounted(c.voice, u"voice note"_s, u"voice notes"_s));
  return u"Reading "_s + joinedWithAnd(parts);
}

QString recapAboutWord(const RecapPeriod &period, QDate today) {
  if (!running(period, today)) return period.label();
  switch (period.kind) {
    case RecapKind::day: return u"today"_s;
    case RecapKind::week: return u"this week"_s;
    case RecapKind::month: return u"this month"_s;
    case RecapKind::year: return u"this year"_s;
  }
  return period.label();
}

QString recapNotesPhrase(const RecapPeriod &period, QDate today) {
  return running(period, today) ? recapAboutWord(period, today) + u"’s notes"_s : u"the notes from "_s + period.label();
}

QString recapAskLabel(const RecapPeriod &period, QDate today, bool longLabel) {
  return longLabel ? u"Ask Tuvo AI about "_s + recapAboutWord(period, today) : u"Ask Tuvo AI"_s;
}

std::optional<QString> recapBusyNote(const std::optional<RecapRun> &current, const RecapPeriod &chosen) {
  // The chosen period's own run gives no note, as recapDrawerStep already shows it as making or as
  // ended.
  if (!current || current->period == chosen) return std::nullopt;
  return u"One recap is made at a time. The "_s + current->period.label() + u" recap is being made now."_s;
}

QString recapReadyHint(const RecapPeriod &period, QDate today) {
  QString hint = u"Hidden notes are never used."_s;
  if (!running(period, today)) return hint;
  if (period.kind == RecapKind::day) return hint + u" The day isn’t over, so you can make it again tonight."_s;
  return hint + u" The "_s + recapKindName(period.kind) + u" isn’t over, so you can make it again later."_s;
}

QString recapPrivacyLine(RecapKind kind, const ModelOption &option) {
  return recapConsentText(option, recapKindName(kind));
}

QString recapReadyFootnote(const RecapPeriod &period, QDate today, const std::optional<QString> &busy) {
  if (busy) return *busy;
  return u"Create recap makes the story once. Ask Tuvo AI is a separate chat that answers from "_s +
         recapNotesPhrase(period, today) + u'.';
}

QString recapTasksValue(const RecapStats &stats) {
  return QString::number(stats.counts.done) + u" done · "_s + QString::number(stats.open) + u" open"_s;
}

QString recapVoiceValue(const RecapCounts &counts) {
  return QString::number(counts.voice) + u" · "_s + QString::number(counts.minutes) + u" min"_s;
}

// `done` counts finished parts, so the one in the making is the next: 2 of 5 done gives part 3.
// With all 5 done, 6 is held at 5. The inner max keeps the upper bound at 1 or more, as std::clamp
// is undefined when the upper bound is below the lower.
int recapRunPart(const RecapRun &run) { return std::clamp(run.done + 1, 1, std::max(run.total, 1)); }

QString recapPartsText(const RecapRun &run) {
  return u"Part "_s + QString::number(recapRunPart(run)) + u" of "_s + QString::number(run.total);
}

// `local` must already be in the reader's zone, since its date and time are taken as they stand.
QString recapMadeAtText(const QDateTime &local, QDate today) {
  const QDate day = local.date();
  const QString clock = formatClockTime(local.time());
  if (day == today) return u"today at "_s + clock;
  // Goes by calendar date, not by 24 hours: at 0:10, something made at 23:50 is already
  // "yesterday".
  if (day == today.addDays(-1)) return u"yesterday at "_s + clock;
  QString date = weekdayShortName(day) + u' ' + QString::number(day.day()) + u' ' + shortMonthName(day.month());
  if (day.year() != today.year()) date += u' ' + QString::number(day.year());
  return u"on "_s + date + u" at "_s + clock;
}

QString recapChangedText(qint64 changed) {
  return changed > 0 ? recapCounted(changed, u"note"_s, u"notes"_s) + u" changed since then"_s : QString();
}

// The fingerprint decides whether anything changed; the counting below just says how much. It
// estimates from totals, as the recap keeps the number of its notes but not which ones they were.
qint64 recapChangedNotes(const Recap &recap, const RecapMaterial &material) {
  if (materialFingerprint(material.items) == recap.material) return 0;
  const qint64 n = material.noteUpdates.size();
  qint64 d = 0;
  // Adds one for each note updated strictly after the recap was made; n is the notes there now, d
  // those edited since.
  for (auto it = material.noteUpdates.cbegin(); it != material.noteUpdates.cend(); ++it) d += recap.at < it.value();
  // Of the recap's notes, those no longer there unchanged already hold the ones edited since,
  // so an edit counts once, not as a changed note and a lost one.
  const qint64 a = recap.facts.counts.notes;
  // n - d notes are unchanged, so a - (n - d) of the recap's notes were edited or are gone. From
  // 10 notes to 8 with none edited gives 2; with 9 left and one of them edited, 10 - 8 is also 2.
  // A note merely added can give 0 or less, and the outer max makes that 1, because the
  // fingerprint did differ.
  return std::max<qint64>(1, std::max(d, a - (n - d)));
}

QString recapTooLittleText(const RecapPeriod &period, const RecapCounts &counts) {
  return u"A "_s + recapKindName(period.kind) + u" recap needs at least "_s +
         QString::number(recapMinimumItems(period.kind)) + u" notes, tasks done or voice notes together. "_s +
         period.label() + u" has "_s + recapCountedList(counts) + u", so there’s no recap, but you can still ask about it."_s;
}

QString recapFailedText(const RecapRun &run) {
  // Parts count from 1, so a failure past the first means earlier parts exist and the text can say
  // they are kept. A failure at part 1 gets the plain sentence.
  if (run.failedPart > 1)
    return u"Part "_s + QString::number(run.failedPart) + u" of "_s + QString::number(run.total) +
           u" couldn’t be made. The parts already made are kept, so Try again only makes what’s left."_s;
  return u"The recap couldn’t be made."_s;
}

RecapAccountTexts recapAccountTexts(TuvoAccountKind kind) {
  // This account works with a key, so its texts speak of the key and Settings instead of signing
  // in.
  if (kind == TuvoAccountKind::openRouter)
    return {u"This key was rejected"_s, u"Check the key in Settings, then make the recap."_s};
  const QString name = tuvoAccountLabel(kind);
  return {name + u" is signed out"_s, u"Sign in inside "_s + name + u", then make the recap."_s};
}

}  // namespace tuvo
