/*
 * Turns the newest answer of a recap chat into the story the screens show, without what was
 * written from notes gone since. buildRecapStory filters in two passes: first whole lines of text
 * by the titles they mention, then the parsed answer by the sets of notes the recap read.
 * recapRewrite builds on that story to decide whether the chat needs a new answer, and which text
 * it gets. The story's own methods use only what was put into it, so they show the material as it
 * was at building. The chat passed in is never changed.
 */
#include "ai/recaps/recap_story.h"

#include "ai/recaps/recap_text.h"
#include "core/regex/regex.h"
#include "core/text/text.h"
#include "core/time/date_names.h"

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Widens the search for gone notes to a day before the recap's own time. For a recap made at
// 09:00, a note gone at 10:00 the day before still counts.
constexpr qint64 kGoneGraceMs = 24 * 60 * 60 * 1000;

qsizetype recapLineCount(QStringView text) {
  qsizetype n = 0;
  for (QStringView line : text.split(u'\n')) n += isRecapLine(line);
  return n;
}

// Empty text has no lines, while splitting it would give one. The comparisons of kept lines rely
// on that zero.
qsizetype lineCount(const QString &text) { return text.isEmpty() ? 0 : text.count(u'\n') + 1; }

// The source title a HIGHLIGHT or QUOTE line names, as the index keys it.
std::optional<QString> sourceTitle(QStringView line) {
  // No value means the line names no source at all; an empty title is still a value, so callers
  // check for it separately.
  const RegexMatch m = recapSourceLinePattern().match(recapLineForPatterns(line));
  if (!m.hasMatch()) return std::nullopt;
  return stripRecapQuotes(m.captured(1)).toLower();
}

// When several items share the task id, the text of the last one wins. The flag tells a task with
// empty text from a task that is not there.
QString tasksText(const RecapMaterial &material, RecapItemKind kind, const QString &taskId, bool *found) {
  QString text;
  *found = false;
  for (const RecapItem &item : material.items)
    if (item.kind == kind && item.taskId == taskId) {
      text = item.note.text;
      *found = true;
    }
  return text;
}

// Keeps the order of the stored ids and leaves out tasks the material no longer holds.
QStringList titlesOf(const RecapMaterial &material, RecapItemKind kind, const QStringList &ids) {
  QStringList out;
  for (const QString &id : ids) {
    bool found = false;
    const QString text = tasksText(material, kind, id, &found);
    if (found) out.append(text);
  }
  return out;
}

}  // namespace

std::optional<RecapStory> buildRecapStory(const Chat &chat, const RecapMaterial &material, const QSet<QString> &handled) {
  if (!chat.recap) return std::nullopt;
  std::optional<Recap> recap = readRecap(*chat.recap);
  if (!recap || !recap->period.isSame(material.period)) return std::nullopt;
  const RecapItemIndex index = RecapItemIndex::build(material);

  QList<const ChatMessage *> answers;
  for (const ChatMessage &message : chat.messages)
    if (message.role == TuvoRole::assistant) answers.append(&message);
  const QString newest = answers.isEmpty() ? QString() : answers.last()->text;
  // These are views into newest, which must stay alive and unchanged for as long as they are used.
  const QList<QStringView> lines = QStringView(newest).split(u'\n');

  // Titles a HIGHLIGHT or QUOTE line names that the material no longer holds: other lines
  // that mention them were written from a note that is gone.
  QStringList unknown;
  for (QStringView line : lines)
    if (const std::optional<QString> title = sourceTitle(line);
        title && !title->isEmpty() && !index.noteIdFor(*title) && !index.voiceFor(*title))
      unknown.append(*title);
  QStringList kept;
  for (QStringView line : lines) {
    if (!sourceTitle(line)) {
      const QString lower = line.toString().toLower();
      // With "plan" unknown, "NEXT: Plan the rest" is dropped here. Lines that name a source
      // themselves are passed on, and the parser gets the index to judge them by.
      if (std::any_of(unknown.begin(), unknown.end(), [&lower](const QString &t) { return containsWholeWord(lower, t); }))
        continue;
    }
    kept.append(line.toString());
  }
  RecapAnswer answer = parseRecapAnswer(kept.join(u'\n'), recap->period, index);

  const std::optional<GolombSet> readAll = recap->readAll();
  const qint64 since = recap->at.toMillis() - kGoneGraceMs;
  // A gone note matters if it left late enough, has not been applied yet and was read by this
  // recap. Without an all-notes set the last test is skipped, so any recent departure counts.
  QStringList matters;
  for (const GoneNote &gone : material.gone)
    if (gone.at.toMillis() > since && !handled.contains(gone.noteId) && (!readAll || readAll->contains(gone.noteId)))
      matters.append(gone.noteId);

  const bool hasRanges = recap->read && !recap->read->isEmpty();
  // Without read ranges nobody can tell which parts a gone note went into, so every highlight,
  // quote and moment is taken out.
  const bool unknownReading = !hasRanges && !matters.isEmpty();
  QList<RecapReadRange> affected;
  if (hasRanges)
    for (const RecapReadRange &range : *recap->read)
      if (std::any_of(matters.begin(), matters.end(), [&range](const QString &id) { return range.notes.contains(id); }))
        affected.append(range);
  if (unknownReading || !affected.isEmpty()) {
    const auto readBy = [&](const QString &noteId) {
      return std::any_of(affected.begin(), affected.end(), [&noteId](const RecapReadRange &r) { return r.notes.contains(noteId); });
    };
    const QDate first = recap->period.first;
    const auto covers = [&](int month) {
      return std::any_of(affected.begin(), affected.end(), [&](const RecapReadRange &r) {
        return first.addDays(r.fromDay).month() <= month && first.addDays(r.toDay).month() >= month;
      });
    };
    // These four name no source note, so they may draw on any part of the reading and go as soon
    // as one range is affected.
    answer.title.reset();
    answer.topics.clear();
    answer.line.reset();
    answer.next.reset();
    // A highlight goes when its own note shares a read range with a gone one, even if that note is
    // still here, because both were read together.
    answer.highlights.removeIf([&](const RecapHighlight &h) { return unknownReading || readBy(h.noteId); });
    if (answer.quote && (unknownReading || readBy(answer.quote->noteId))) answer.quote.reset();
    // A moment knows only its month, so the ranges' day offsets are turned into months. In a year
    // from 1 January, days 20 to 40 run from 21 January to 10 February and cover months 1 and 2.
    answer.moments.removeIf([&](const RecapMoment &m) { return unknownReading || covers(m.month); });
  }

  RecapStory story;
  const QString keptText = answer.toText();
  const qsizetype newestRecapLines = recapLineCount(newest);
  // Compares counts, not text: an answer of four recap lines of which one survives is trimmed.
  story.trimmed = lineCount(keptText) < newestRecapLines;
  if (keptText.isEmpty()) {
    // The newest answer may itself be a rewrite without a recap line. Then the earlier answers of
    // the same making tell whether there was once something to take out.
    story.takenOut = newestRecapLines > 0;
    for (qsizetype i = 0; !story.takenOut && i + 1 < answers.size(); ++i)
      story.takenOut = answers[i]->at >= recap->at && recapLineCount(answers[i]->text) > 0;
  }
  story.doneTitles = titlesOf(material, RecapItemKind::taskDone, recap->facts.doneTasks);
  story.openTitles = titlesOf(material, RecapItemKind::taskOpen, recap->facts.openTasks);
  if (answer.quote)
    for (const RecapItem &item : material.items)
      if (item.note.noteId == answer.quote->noteId && item.voice && item.voice->hash() == answer.quote->voiceId) {
        // The note id alone is not enough, so the clip's hash must match too. If no item matches,
        // the quote stays without its voice.
        story.quoteVoice = item.voice;
        break;
      }
  // Moves the recap out, so everything that reads its time, facts or ranges has to stand above
  // this line.
  story.recap = std::move(*recap);
  story.answer = std::move(answer);
  story.chat = chat;
  story.tagColours = material.tagColours;
  return story;
}

namespace {

// A rewrite is never empty: when nothing survives, the period's title stands in.
QString rewriteText(const RecapStory &story) {
  const QString text = story.answer.toText();
  return text.isEmpty() ? story.recap.period.title() : text;
}

// Every note the recap read is here, live or known to be gone: none is still on its way to
// this device or was never seen by it. Without an all-notes set there is nothing to count by.
bool holdsEveryReadNote(const Recap &recap, const RecapMaterial &material) {
  const std::optional<GolombSet> readAll = recap.readAll();
  if (!readAll) return true;
  QSet<QString> held;
  for (const RecapItem &item : material.items)
    if (!item.note.noteId.isEmpty() && readAll->contains(item.note.noteId)) held.insert(item.note.noteId);
  for (const GoneNote &gone : material.gone)
    if (readAll->contains(gone.noteId)) held.insert(gone.noteId);
  // A set may also claim a note it never took in, so more notes can be held than were read; hence
  // at least, not exactly.
  return held.size() >= readAll->count();
}

}  // namespace

// Gives a text only when a new answer should be written. The second value is true when something
// was trimmed but not every read note has arrived, so the rewrite has to wait.
RecapRewrite recapRewrite(const Chat &chat, const RecapMaterial &material, const QSet<QString> &handled) {
  const std::optional<RecapStory> story = buildRecapStory(chat, material, handled);
  if (!story) return {};
  const bool complete = holdsEveryReadNote(story->recap, material);
  if (story->trimmed && complete) return {rewriteText(*story), false};
  if (!complete) return {std::nullopt, story->trimmed};
  // An earlier answer of this making, newest first, once its own gone notes are out.
  const qsizetype keptNow = lineCount(story->answer.toText());
  Chat upTo = chat;
  while (!upTo.messages.isEmpty()) {
    // Removes the newest answer and then any messages after the one before it, so that
    // buildRecapStory takes that earlier answer as the newest.
    upTo.messages.removeLast();
    while (!upTo.messages.isEmpty() && upTo.messages.last().role != TuvoRole::assistant) upTo.messages.removeLast();
    if (upTo.messages.isEmpty() || upTo.messages.last().at < story->recap.at) break;
    // The handled ids are left out on purpose of this call: an earlier answer still holds the
    // lines that were already taken out of the newest one.
    const std::optional<RecapStory> earlier = buildRecapStory(upTo, material);
    // Strictly more lines are required. With an equal count the same text could be written again
    // at every look.
    if (earlier && lineCount(earlier->answer.toText()) > keptNow) return {rewriteText(*earlier), false};
  }
  return {};
}

// Counted topics come first in their stored order, with the answer's words where the names match
// regardless of case. Topics that only the answer mentions follow, without a count or colour.
QList<StoryTopic> RecapStory::storyTopics() const {
  QList<StoryTopic> out;
  QSet<QString> stored;
  for (const RecapTopicCount &topic : recap.facts.topics) {
    const QString lower = topic.name.toLower();
    stored.insert(lower);
    StoryTopic entry{topic.name, topic.count, std::nullopt, std::nullopt};
    if (const auto colour = tagColours.constFind(recapTagKey(topic.name)); colour != tagColours.constEnd())
      entry.colour = *colour;
    for (const RecapTopic &said : answer.topics)
      if (said.name.toLower() == lower) {
        entry.text = said.text;
        break;
      }
    out.append(entry);
  }
  for (const RecapTopic &said : answer.topics)
    if (!stored.contains(said.name.toLower())) out.append({said.name, std::nullopt, std::nullopt, said.text});
  return out;
}

// The cover comes first and the closing last for every kind. A day with nothing but finished tasks
// gives cover, numbers, tasks and closing.
QList<RecapCard> RecapStory::cards() const {
  QList<RecapCard> out{RecapCard::cover};
  switch (recap.period.kind) {
    case RecapKind::day:
      out.append(RecapCard::numbers);
      if (!answer.highlights.isEmpty()) out.append(RecapCard::highlights);
      if (!doneTitles.isEmpty() || !openTitles.isEmpty()) out.append(RecapCard::tasks);
      if (answer.quote) out.append(RecapCard::voice);
      break;
    case RecapKind::week:
      out.append(RecapCard::week);
      // Counted topics are enough for this card, so it can stay after a trim has cleared the
      // answer's own topics and highlights.
      if (!storyTopics().isEmpty() || !answer.highlights.isEmpty()) out.append(RecapCard::highlights);
      break;
    case RecapKind::month: out << RecapCard::calendar << RecapCard::topics; break;
    case RecapKind::year:
      out << RecapCard::numbers << RecapCard::months;
      if (!storyTopics().isEmpty()) out.append(RecapCard::topics);
      if (!answer.moments.isEmpty()) out.append(RecapCard::moments);
      if (answer.line) out.append(RecapCard::line);
      break;
  }
  out.append(RecapCard::closing);
  return out;
}

QString RecapStory::headline() const {
  // A trim clears the title, so a story that lost a note falls back to the plain heading of its
  // kind.
  if (answer.title) return *answer.title;
  switch (recap.period.kind) {
    case RecapKind::day: return u"Your day"_s;
    case RecapKind::week: return u"Your week"_s;
    case RecapKind::month: return u"Your month"_s;
    case RecapKind::year: return u"Your year"_s;
  }
  return {};
}

QString RecapStory::nextHeading() const {
  switch (recap.period.kind) {
    case RecapKind::day: return u"What\u2019s next"_s;
    case RecapKind::week: return u"Next week"_s;
    // Goes through the next period, so December leads to January.
    case RecapKind::month: return monthName(recap.period.next().first);
    case RecapKind::year: return u"Into "_s + QString::number(recap.period.first.year() + 1);
  }
  return {};
}

}  // namespace tuvo
