/*
 * Makes a recap of a day, week, month or year by asking an AI provider and stores the answer in a
 * chat. A plan splits the period into parts, each with a digest reused or still to be asked for,
 * plus days whose items go to the last request directly. Making then works through the parts in
 * order, asks for the recap over their digests, parses the reply and puts the chat. Notes may go
 * while a request is under way, so live ids are read again after the waits and what names a gone
 * note is left out. Each wait is followed by a check that the maker still exists before its
 * members are used.
 */
#include "ai/recaps/recap_maker.h"

#include "ai/answers/answer_context.h"
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_text.h"
#include "core/time/clock.h"
#include "core/time/date_names.h"
#include "core/time/scheduler.h"
#include "model/note_store.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <coroutine>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kSource = u"These are my notes, tasks and voice notes from "_s;

// Ids in the order they first appear, one for each note: a note with a text item and two task
// items gives a single id.
QStringList noteIdsOf(const QList<RecapItem> &items) {
  QStringList ids;
  QSet<QString> seen;
  for (const RecapItem &item : items)
    if (!seen.contains(item.note.noteId)) {
      seen.insert(item.note.noteId);
      ids.append(item.note.noteId);
    }
  return ids;
}

// Both days should lie inside the period: a day without an index in it counts as index 0, the
// period's first day.
RecapReadRange readRange(const RecapPeriod &period, QDate first, QDate last, const QList<RecapItem> &items) {
  return RecapReadRange{period.dayIndex(first).value_or(0), period.dayIndex(last).value_or(0),
                        GolombSet::fromKeys(noteIdsOf(items), 0)};
}

// Waits on the scheduler, so that a test's clock decides when the wait is over.
struct SchedulerDelay {
  Scheduler &scheduler;
  std::chrono::milliseconds delay;
  // The awaiter lives in the waiting coroutine's frame, so the handle is held for as long as the
  // wait lasts.
  TimerHandle handle = {};
  // A delay of zero or less does not suspend at all, so the caller goes on without a turn of the
  // scheduler.
  [[nodiscard]] bool await_ready() const noexcept { return delay.count() <= 0; }
  void await_suspend(std::coroutine_handle<> waiting) {
    handle = scheduler.schedule(delay, nullptr, [waiting] { waiting.resume(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace

QString recapPromptLabel(const RecapPeriod &period) {
  const QDate f = period.first;
  switch (period.kind) {
    case RecapKind::day:
      return longDayLabel(f) + u' ' + QString::number(f.year());
    case RecapKind::week:
      // The year is that of the last day: a week from 29 December 2025 to 4 January 2026 is
      // labelled 2026.
      return dayRangeLabel(f, period.last()) + u' ' + QString::number(period.last().year());
    case RecapKind::month:
      return monthName(f) + u' ' + QString::number(f.year());
    case RecapKind::year:
      return QString::number(f.year());
  }
  return {};
}

// A year's parts are whole months, so the month's name is enough; other parts are shown as a range
// of days. The label also titles the part's digest in the last request's context.
QString recapPartLabel(const RecapPart &part) {
  return part.kind == RecapKind::year ? monthName(part.first) : dayRangeLabel(part.first, part.last);
}

QString recapPartQuestion(const RecapPart &part, const RecapPeriod &period) {
  return kSource + recapPartLabel(part) + u", part of "_s + recapPromptLabel(period) +
         u". Write a digest of them for a recap written later: what happened, what was decided and what is still "
         u"open, in at most "_s +
         QString::number(1500) +
         u" characters of plain text. Name each note you mention by its exact title. Add nothing the notes do not "
         u"say."_s;
}

// The lines asked for depend on the kind: a day may have a quote but no topics, and a year has
// moments and a closing line in place of highlights. The reply goes to `parseRecapAnswer`, so a
// label changed here has to be one it reads.
QString recapPrompt(const RecapPeriod &period) {
  const QString label = recapPromptLabel(period);
  const RecapKind k = period.kind;
  QString opening;
  switch (k) {
    case RecapKind::day:
      opening = kSource + label + u'.';
      break;
    case RecapKind::week:
      opening = kSource + label + u", with a digest of its first days."_s;
      break;
    case RecapKind::month:
      opening = u"These are digests of my notes from "_s + label + u'.';
      break;
    case RecapKind::year:
      opening = u"These are digests of my notes from "_s + label + u", one for each month."_s;
      break;
  }
  QStringList lines{u"TITLE: a cover title of at most 6 words"_s};
  if (k != RecapKind::year)
    lines.append(u"HIGHLIGHT: <exact note title> | <one line about it>, up to 3 lines, each naming a different note"_s);
  if (k == RecapKind::day)
    lines.append(u"QUOTE: <exact voice note title> | <m:ss> | <one line copied word for word from its transcript>, at "
                 u"most one, only if there is a voice note"_s);
  if (k != RecapKind::day) lines.append(u"TOPIC: <a topic in 1 to 3 words> | <one line about it>, up to 3 lines"_s);
  if (k == RecapKind::year) {
    lines.append(u"MOMENT: <month name> | <one line about that month>, one for each month there is a digest for"_s);
    lines.append(u"LINE: the one line that sums up the year"_s);
  }
  lines.append(u"NEXT: one line on what comes next"_s);
  return opening +
         u" Write a recap of them. Reply with only these lines, each on a line of its own, in plain text, starting "
         u"with its label:\n"_s +
         lines.join(u'\n') + u"\nWrite nothing else. Keep each line under 20 words."_s;
}

// Holds both dates and the fingerprint of the items, so a remembered digest is found again only
// while all three are the same.
QString recapPartKey(QDate first, QDate last, const QList<RecapItem> &items) {
  return formatIsoDate(first) + u'/' + formatIsoDate(last) + u'/' + materialFingerprint(items);
}

// Empty when the answer has no title, topics, highlights or next line; `make` then keeps no digest
// with the recap.
QString recapDigestText(const RecapAnswer &answer) {
  QStringList lines;
  if (answer.title) lines.append(*answer.title);
  for (const RecapTopic &topic : answer.topics) lines.append(topic.name + u": "_s + topic.text);
  for (const RecapHighlight &h : answer.highlights) lines.append(h.title + u": "_s + h.text);
  if (answer.next) lines.append(u"Next: "_s + *answer.next);
  return lines.join(u'\n');
}

RecapFacts recapFactsFrom(const RecapStats &stats, const RecapMaterial &material) {
  RecapFacts f;
  f.counts = stats.counts;
  f.open = stats.open;
  const RecapPeriod &period = stats.period;
  if (period.kind == RecapKind::year) {
    f.chart = QList<qint64>(12, 0);
    // Entry i of `perDay` is the period's day i, so in a year index 31 is 1 February and is added
    // to `chart[1]`.
    for (qsizetype i = 0; i < stats.perDay.size(); ++i) f.chart[period.first.addDays(i).month() - 1] += stats.perDay[i];
  } else {
    f.chart = stats.perDay;
  }
  // The longest row of days with notes: counts of 1, 2, 0, 3 give runs of 1, 2, 0, 1, and 2 is
  // kept.
  qint64 run = 0;
  for (qint64 notes : stats.perDay) {
    run = notes > 0 ? run + 1 : 0;
    f.run = std::max(f.run, run);
  }
  f.topics = stats.topics;
  f.before = stats.before;
  for (const RecapItem &item : material.items) {
    // Only the ids are capped, the first ones in the material's order; the counts above still
    // cover all tasks.
    if (item.kind == RecapItemKind::taskDone && f.doneTasks.size() < kRecapTaskIds) f.doneTasks.append(item.taskId);
    if (item.kind == RecapItemKind::taskOpen && f.openTasks.size() < kRecapTaskIds) f.openTasks.append(item.taskId);
  }
  return f;
}

// Adds to the index only the items whose title the context really shows, so it must get the
// context after formatting. A title counts as shown when a note with an id bears it, or when a
// note titled "More notes" lists it as "- title:". Digests have neither, so nothing is taken from
// them here.
void addSeenItems(RecapItemIndex &index, const QList<ContextNote> &context, const QList<RecapItem> &items,
                  const RecapPeriod &period) {
  QSet<QString> seen;
  QStringList listed;
  for (const ContextNote &note : context) {
    if (!note.noteId.isEmpty())
      seen.insert(note.title.toLower());
    else if (note.title == u"More notes")
      listed.append(note.text.toLower());
  }
  const QString listedText = listed.join(u'\n');
  for (const RecapItem &item : items) {
    const QString key = recapItemTitleKey(item.note.title);
    if (seen.contains(key) || listedText.contains(u"- "_s + key + u':')) index.add(item, period);
  }
}

// Drops the whole line, not just the name. Lines are lowercased before the comparison, so the
// titles must be lowercase already or they match nothing.
QString dropLinesNaming(QStringView answer, const QSet<QString> &goneTitles) {
  QStringList kept;
  for (QStringView line : answer.split(u'\n')) {
    const QString lower = line.toString().toLower();
    if (std::any_of(goneTitles.begin(), goneTitles.end(),
                    [&lower](const QString &title) { return containsWholeWord(lower, title); }))
      continue;
    kept.append(line.toString());
  }
  return kept.join(u'\n');
}

// The stores, the clock and the scheduler are held by reference and must outlive the maker.
RecapMaker::RecapMaker(NoteStore &notes, ChatStore &chats, const Clock &clock, Scheduler &scheduler, QTimeZone zone)
    : m_notes(notes), m_chats(chats), m_clock(clock), m_scheduler(scheduler), m_zone(std::move(zone)) {}

// Asks for nothing itself: a part that leaves here without a digest costs `make` one successful
// request, one with a digest costs none.
RecapPlan RecapMaker::plan(const RecapMaterial &material) const {
  RecapPlan plan;
  plan.material = material;
  const RecapPeriod &period = material.period;
  const QDate f = period.first;
  const QDate l = period.last();

  // A year reuses the digest of each month whose recap was made from the material it has now.
  QHash<int, std::pair<Instant, QString>> monthDigests;
  if (period.kind == RecapKind::year) {
    for (const Chat &chat : m_chats.chats()) {
      if (!chat.recap) continue;
      const std::optional<Recap> recap = readRecap(*chat.recap);
      if (!recap || recap->period.kind != RecapKind::month || recap->period.first.year() != f.year() || !recap->digest)
        continue;
      // Any change to the month's items since its recap makes the fingerprints differ, and the
      // month is then treated like one without a recap.
      if (recap->material != materialFingerprint(material.itemsBetween(recap->period.first, recap->period.last())))
        continue;
      const int month = recap->period.first.month();
      const auto known = monthDigests.constFind(month);
      // The newest recap of a month wins; of two made at the same instant, the one later in the
      // chat list does.
      if (known == monthDigests.constEnd() || !(recap->at < known->first))
        monthDigests.insert(month, {recap->at, *recap->digest});
    }
  }

  QList<std::pair<QDate, QDate>> ranges;
  switch (period.kind) {
    case RecapKind::day:
      plan.directDays = std::pair{f, l};
      break;
    case RecapKind::week:
      // The first four days become one digest; the last three are given to the final request as
      // they are.
      ranges = {{f, f.addDays(3)}};
      plan.directDays = std::pair{f.addDays(4), l};
      break;
    case RecapKind::month:
      ranges = {{f, f.addDays(6)}, {f.addDays(7), f.addDays(13)}, {f.addDays(14), f.addDays(20)}};
      // With 28 or 29 days the fourth part runs to the month's end. From 30 days on it stops at
      // the 28th, and a fifth part takes the last two or three days.
      if (period.dayCount() < 30) {
        ranges.append({f.addDays(21), l});
      } else {
        ranges.append({f.addDays(21), f.addDays(27)});
        ranges.append({f.addDays(28), l});
      }
      break;
    case RecapKind::year:
      for (int month = 1; month <= 12; ++month) {
        const QDate first(f.year(), month, 1);
        ranges.append({first, first.addMonths(1).addDays(-1)});
      }
      break;
  }
  for (const auto &[first, last] : ranges) {
    const QList<RecapItem> items = material.itemsBetween(first, last);
    RecapPart part{period.kind, first, last, recapPartKey(first, last, items), std::nullopt};
    // A month's recap goes before the remembered digests. Its digest comes without a title map, so
    // it brings no titles to the index in `make`.
    if (const auto month = monthDigests.constFind(first.month());
        period.kind == RecapKind::year && month != monthDigests.constEnd())
      part.digest = RecapPartDigest{month->second, {}};
    else
      part.digest = cached(part.key);
    // A range with no items and no digest gets no part, so a year with notes in three months only
    // has three parts and four steps in all.
    if (items.isEmpty() && !part.digest) continue;
    plan.parts.append(std::move(part));
  }
  return plan;
}

QSet<QString> RecapMaker::activeIds() const {
  QSet<QString> ids;
  for (const Note &note : m_notes.live()) ids.insert(note->id);
  return ids;
}

// A hit does not move the entry, so what is dropped first depends on when a digest was made, not
// on when it was last used.
std::optional<RecapPartDigest> RecapMaker::cached(const QString &key) const {
  for (const auto &[k, digest] : m_digests)
    if (k == key) return digest;
  return std::nullopt;
}

// The old entry goes before the new one is added: there is one per key, and a digest made again
// counts as the newest. Past the limit the oldest is dropped.
void RecapMaker::remember(const QString &key, const RecapPartDigest &digest) {
  ++m_digestsRevision;
  m_digests.removeIf([&key](const auto &entry) { return entry.first == key; });
  m_digests.append({key, digest});
  while (m_digests.size() > kRecapDigestCache) m_digests.removeFirst();
}

QCoro::Task<void> RecapMaker::wait(std::chrono::milliseconds delay) {
  co_await SchedulerDelay{m_scheduler, delay};
}

// Repeats the request only while the provider is busy, at most `kRecapBusyAttempts` times in all;
// any other failure is thrown at once. Question and context are copied for each attempt, since the
// request is moved away. The shared requester stays held across the waits.
QCoro::Task<QString> RecapMaker::ask(std::shared_ptr<RecapRequester> requester, ModelOption option, QString question,
                                     QList<ContextNote> context, std::weak_ptr<void> life) {
  for (int attempt = 1;; ++attempt) {
    std::chrono::milliseconds retryAfter{0};
    // Named, not a temporary: the compiler mishandles temporaries alive across a co_await.
    AnswerRequest request{question, context, {}, m_clock.now()};
    AnswerProvider *provider = requester->provider;
    try {
      QString text = co_await provider->answer(option, std::move(request));
      // The maker may have been destroyed during the wait. `life` is this function's own copy, so
      // it can be checked without touching a member.
      if (life.expired()) throw Abandoned{};
      ++requester->answered;
      co_return text;
    } catch (const AiFailureException &e) {
      if (life.expired()) throw Abandoned{};
      const auto *busy = std::get_if<AiBusyError>(&e.failure());
      if (!busy || attempt >= kRecapBusyAttempts) throw;
      // Only noted here, since C++ allows no `co_await` inside a catch handler; the wait comes
      // after it. A provider asking for a very long pause is held to `kRecapLongestWait`.
      retryAfter = std::min(busy->retryAfter, kRecapLongestWait);
    }
    co_await wait(retryAfter);
    if (life.expired()) throw Abandoned{};
  }
}

// Formats the items and notes for a request and records which items it shows. `before` comes first
// in the list, and `seen` is carried on, so that the last request can start from the digests and
// their titles.
QCoro::Task<RecapMaker::Context> RecapMaker::contextFor(QList<ContextNote> before, QList<RecapItem> items,
                                                        RecapItemIndex seen, RecapPeriod period,
                                                        std::weak_ptr<void> life) {
  // Only the look at the store stays here: its notes are values, read alone from there on.
  const bool away = items.size() >= m_contextAwayFrom;
  // Captures values and not `this`, so that the same work can run on another thread even if the
  // maker goes meanwhile. The store is read here, on the calling thread.
  const auto work = [before = std::move(before), items = std::move(items), notes = readableNotesOf(m_notes),
                     now = m_clock.now(), zone = m_zone, seen = std::move(seen), period] {
    Context made{before, seen};
    made.notes.append(formatTasksForContext(items, readableItemNotes(items, notes), now, zone));
    made.notes = formatContextNotes(made.notes);
    // After the formatting above, since only its result tells what the request will show.
    addSeenItems(made.seen, made.notes, items, period);
    return made;
  };
  if (!away) co_return work();
  Context made = co_await QtConcurrent::run(work);
  if (life.expired()) throw Abandoned{};
  co_return made;
}

QCoro::Task<RecapPartDigest> RecapMaker::makePartDigest(RecapPart part, RecapPeriod period, QList<RecapItem> items,
                                                        std::shared_ptr<RecapRequester> requester, ModelOption option,
                                                        std::weak_ptr<void> life) {
  const Context context = co_await contextFor({}, std::move(items), {}, period, life);
  QString question = recapPartQuestion(part, period);
  const QString answer =
      co_await ask(std::move(requester), std::move(option), std::move(question), context.notes, life);
  RecapPartDigest digest{cutWhole(answer, kRecapDigestChars), context.seen.noteIdsByTitle};
  // Remembered at once, so that if a later step fails, the next plan finds this digest while the
  // part's items are unchanged.
  remember(part.key, digest);
  co_return digest;
}

// Steps are counted from one, the final request being the last: with four parts the total is 5,
// and a failure in the third part reports 3 of 5. A stop is looked for before each part and before
// the last request is prepared, and ends with no failure given.
QCoro::Task<RecapOutcome> RecapMaker::make(Making m, std::weak_ptr<void> life) {
  try {
    // Taken before any request, so the recap bears the time its making began; `plan` compares
    // these times to find the newest.
    const Instant at = m_clock.now();
    const RecapMaterial &material = m.plan.material;
    const RecapPeriod period = material.period;
    const int total = int(m.plan.parts.size()) + 1;
    RecapItemIndex index;

    QList<RecapPartDigest> digests;
    for (const RecapPart &part : m.plan.parts) {
      if (m.stopped()) co_return RecapNotMade{std::nullopt, int(digests.size()) + 1, total};
      if (part.digest) {
        digests.append(*part.digest);
      } else {
        std::optional<AiFailure> failure;
        try {
          QList<RecapItem> items = material.itemsBetween(part.first, part.last);
          RecapPartDigest digest = co_await makePartDigest(part, period, std::move(items), m.requester, m.option, life);
          digests.append(std::move(digest));
        } catch (const AiFailureException &e) {
          failure = e.failure();
        }
        if (failure) co_return RecapNotMade{failure, int(digests.size()) + 1, total};
      }
      m.progress(int(digests.size()), total);
    }
    if (m.stopped()) co_return RecapNotMade{std::nullopt, int(digests.size()) + 1, total};

    // Read after the digests are made, since notes may have gone while they were being asked for.
    QSet<QString> live = activeIds();
    QSet<QString> goneTitles;
    QList<ContextNote> context;
    QList<RecapReadRange> read;
    for (qsizetype i = 0; i < m.plan.parts.size(); ++i) {
      const RecapPart &part = m.plan.parts[i];
      const RecapPartDigest &digest = digests[i];
      const QList<RecapItem> items = material.itemsBetween(part.first, part.last);
      QSet<QString> goneIds;
      for (const RecapItem &item : items)
        if (!live.contains(item.note.noteId)) goneIds.insert(item.note.noteId);
      // One gone note is enough to leave out the part's whole digest, as its text may tell of that
      // note. The part is then not listed as read either, and the titles of its gone notes are
      // kept to filter the answer.
      if (goneIds.isEmpty()) {
        index.noteIdsByTitle.insert(digest.titles);
        read.append(readRange(period, part.first, part.last, items));
        if (period.kind == RecapKind::year) index.months.insert(part.first.month());
        // Without a note id, so that `addSeenItems` does not take the digest for a note; its
        // titles were added to the index above.
        context.append(ContextNote::create(QString(), recapPartLabel(part), digest.text,
                                           Instant::fromDateTime(part.last.startOfDay(m_zone))));
      } else {
        for (auto it = digest.titles.constBegin(); it != digest.titles.constEnd(); ++it)
          if (goneIds.contains(it.value())) goneTitles.insert(it.key());
      }
    }
    QList<RecapItem> direct;
    if (m.plan.directDays) direct = material.itemsBetween(m.plan.directDays->first, m.plan.directDays->second);
    if (!direct.isEmpty()) read.append(readRange(period, m.plan.directDays->first, m.plan.directDays->second, direct));
    Context made = co_await contextFor(std::move(context), std::move(direct), std::move(index), period, life);
    context = std::move(made.notes);
    index = std::move(made.seen);

    QString answer;
    // With nothing left to show, no request is made: the answer stays empty and the recap is still
    // stored.
    if (!context.isEmpty()) {
      std::optional<AiFailure> failure;
      try {
        QString question = recapPrompt(period);
        answer = co_await ask(m.requester, m.option, std::move(question), context, life);
      } catch (const AiFailureException &e) {
        failure = e.failure();
      }
      if (failure) co_return RecapNotMade{failure, total, total};
    }

    // The last request was a wait too, so the index is checked against the store once more. Titles
    // of notes gone since join the others before their entries are erased.
    live = activeIds();
    for (auto it = index.noteIdsByTitle.begin(); it != index.noteIdsByTitle.end();) {
      if (live.contains(it.value())) {
        ++it;
      } else {
        goneTitles.insert(it.key());
        it = index.noteIdsByTitle.erase(it);
      }
    }
    index.voicesByTitle.removeIf([&live](const auto &entry) { return !live.contains(entry.value().noteId); });
    // A gone note without a title must not decide which lines are dropped.
    goneTitles.remove(QString());
    // The lines go before the parsing, and the index holds live notes only by now, so the parts of
    // the recap are matched to notes that still exist.
    const RecapAnswer parsed = parseRecapAnswer(dropLinesNaming(answer, goneTitles), period, index);

    Recap recap;
    recap.period = period;
    recap.zone = m.zoneName;
    recap.weekStart = m.weekStart;
    recap.at = at;
    recap.facts = recapFactsFrom(m.stats(), material);
    recap.material = materialFingerprint(material.items);
    const QDate today = m_clock.now().toDateTime(m_zone).date();
    // Only a month that is over keeps a digest, for a year's plan to reuse: April's is kept from 1
    // May on, while one made on 30 April has none.
    if (const QString digest = recapDigestText(parsed);
        period.kind == RecapKind::month && period.last() < today && !digest.isEmpty())
      recap.digest = digest;
    recap.read = read;

    QString text = parsed.toText();
    if (text.isEmpty()) text = period.title();
    // Looked up now and not at the start, since the chats may have changed during the requests.
    QList<Chat> recapChats = m_chats.chats();
    recapChats.removeIf([](const Chat &chat) { return !chat.recap; });
    m_chats.putChat(
        Chat::withRecapAnswer(findRecapChat(recapChats, period), text, m.option, m_clock.now(), recap.toJson(), period));
    m.progress(total, total);
    co_return RecapMade{};
  } catch (const Abandoned &) {
    // The maker is gone, so no member is touched and no step is reported.
    co_return RecapNotMade{std::nullopt, 0, 0};
  }
}

}  // namespace tuvo
