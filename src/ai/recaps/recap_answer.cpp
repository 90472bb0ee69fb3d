/*
 * Reads a model's reply line by line and keeps the lines that fit the period's kind and can be
 * tied to its material. The index is built from the material first; the parser then cleans each
 * line, checks its tag, splits the value into fields and looks titles up in the index. Writing
 * back puts the kept entries in a fixed order. That text gets parsed again, so clipping, title
 * lookup and field splitting have to agree with one another.
 */
#include "ai/recaps/recap_answer.h"

#include "ai/recaps/recap_text.h"
#include "core/regex/regex.h"
#include "core/text/formatters.h"
#include "core/text/text.h"
#include "core/time/date_names.h"

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The text limits count UTF-16 units and include the ellipsis of a clipped text: 200 letters under
// a limit of 60 become 59 letters and "…".
constexpr qsizetype kTitleMax = 60;
constexpr qsizetype kLineMax = 160;
constexpr qsizetype kSourceTitleMax = 80;
constexpr qsizetype kTextMax = 140;
constexpr qsizetype kQuoteMax = 200;
constexpr qsizetype kTopicNameMax = 32;
constexpr qsizetype kMostHighlights = 3;
constexpr qsizetype kMostTopics = 3;
// With fewer words findQuoteTime gives up, so "Garden app" gets no time even when the recording
// has it.
constexpr qsizetype kQuoteWordsNeeded = 3;

// Expects the tag in upper case. A line meant for another kind of period is dropped here: QUOTE is
// for days alone, MOMENT and LINE for years alone.
bool allowed(RecapKind kind, QStringView tag) {
  if (tag == u"TITLE" || tag == u"NEXT") return true;
  switch (kind) {
    case RecapKind::day: return tag == u"HIGHLIGHT" || tag == u"QUOTE";
    case RecapKind::week:
    case RecapKind::month: return tag == u"TOPIC" || tag == u"HIGHLIGHT";
    case RecapKind::year: return tag == u"TOPIC" || tag == u"MOMENT" || tag == u"LINE";
  }
  return false;
}

// The line as the parser reads it: also without a leading bullet or number.
QString normalizedLine(QStringView line) {
  static const Regex kBullet(u"^(?:[-*\u2022]|\\d+[.)])\\s*");
  // "**" has to go before the marker is matched: "- **TITLE:** x" becomes "- TITLE: x" and then
  // "TITLE: x". A single "*" survives the cleaning and counts as a bullet.
  const QString cleaned = recapLineForPatterns(line);
  const RegexMatch bullet = kBullet.match(cleaned);
  return bullet.hasMatch() ? cleaned.mid(bullet.capturedEnd()) : cleaned;
}

struct WordAt {
  QString word;
  qint64 startMs;
};

}  // namespace

QString recapLineForPatterns(QStringView line) {
  QString out = line.toString();
  // Replaced by a blank, not removed, so a tag with an invisible character inside falls apart ("TI
  // TLE") and is not read as a tag.
  for (QChar &c : out)
    if (isRecapInvisible(c.unicode())) c = u' ';
  out.remove(u"**"_s);
  return normalizeRecapWhitespace(out);
}

const Regex &recapTagLinePattern() {
  // Accepts the tags of all kinds of period; whether a tag fits the period is decided while
  // parsing. The colon is required, so "Highlights of the day" does not match.
  static const Regex kPattern(u"^(?:[-*\u2022]|\\d+[.)])?\\s*(?:TITLE|HIGHLIGHT|QUOTE|TOPIC|MOMENT|LINE|NEXT)\\s*:",
                              Regex::CaseInsensitive);
  return kPattern;
}

const Regex &recapSourceLinePattern() {
  // The bar after the title is part of the match, so a line without one yields nothing. The group
  // still has its surrounding blanks and quote marks.
  static const Regex kPattern(u"^(?:[-*\u2022]|\\d+[.)])?\\s*(?:HIGHLIGHT|QUOTE)\\s*:([^|]*)\\|", Regex::CaseInsensitive);
  return kPattern;
}

bool isRecapLine(QStringView line) { return recapTagLinePattern().test(recapLineForPatterns(line)); }

QString recapItemTitleKey(const QString &title) {
  // Goes through ContextNote::create so that whatever it does to a title is in the key as well;
  // the other arguments do not reach the result.
  return ContextNote::create(QString(), title, QString(), Instant()).title.toLower();
}

RecapItemIndex RecapItemIndex::build(const RecapMaterial &material) {
  RecapItemIndex index;
  for (const RecapItem &item : material.items) index.add(item, material.period);
  return index;
}

void RecapItemIndex::add(const RecapItem &item, const RecapPeriod &period) {
  // Comes before the check of the item's kind: a month with nothing but a finished task can still
  // carry a MOMENT.
  if (period.kind == RecapKind::year) months.insert(item.day.month());
  if (item.kind != RecapItemKind::note && item.kind != RecapItemKind::voice) return;
  const QString key = recapItemTitleKey(item.note.title);
  // insert replaces, so of two notes with the same key the one added last is found.
  noteIdsByTitle.insert(key, item.note.noteId);
  if (item.voice) voicesByTitle.insert(key, {item.note.noteId, *item.voice});
}

namespace {

// The value under `key`, or for a key cut short with "…" the value of the keys it begins
// when they all name one note: the text an answer was rewritten to must read back the same.
template <typename T, typename IdOf>
std::optional<T> lookUp(const QHash<QString, T> &map, const QString &key, IdOf idOf) {
  // The exact key goes first, so a title that really ends in "…" finds itself.
  if (const auto found = map.constFind(key); found != map.constEnd()) return *found;
  if (!key.endsWith(u'\u2026')) return std::nullopt;
  const QStringView start = QStringView(key).chopped(1);
  std::optional<T> match;
  for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
    // The full title must be longer than the shortened one, ellipsis included: "plan…" can stand
    // for "plan b" but not for "plans", which is no longer than the short form.
    if (it.key().size() <= start.size() + 1 || !it.key().startsWith(start)) continue;
    // Several keys may match as long as they lead to the same note. Otherwise the result would
    // depend on the hash's arbitrary order, so there is none.
    if (match && idOf(*match) != idOf(it.value())) return std::nullopt;
    match = it.value();
  }
  return match;
}

}  // namespace

std::optional<QString> RecapItemIndex::noteIdFor(const QString &title) const {
  return lookUp(noteIdsByTitle, title.toLower(), [](const QString &id) { return id; });
}

std::optional<RecapVoiceRef> RecapItemIndex::voiceFor(const QString &title) const {
  // The recording's hash is part of the identity: two recordings of one note under different
  // titles make a shortened title ambiguous.
  return lookUp(voicesByTitle, title.toLower(), [](const RecapVoiceRef &v) { return v.noteId + u'\n' + v.voice.hash(); });
}

QString stripRecapQuotes(QStringView text) {
  static const QString kQuotes = u"\"\u201c\u201d'\u2018\u2019`_"_s;
  const QString trimmed = text::trim(text);
  // The view points into `trimmed`, which must live until the return. Marks come off each end
  // without being paired, and blanks they enclosed go last.
  QStringView v(trimmed);
  while (!v.isEmpty() && kQuotes.contains(v.front())) v = v.sliced(1);
  while (!v.isEmpty() && kQuotes.contains(v.back())) v.chop(1);
  return text::trim(v);
}

// Gives at most `fields` entries, and fewer when bars are missing, which callers detect by the
// size. The last entry keeps further bars: "a | b | c" in two fields is "a" and "b | c".
QStringList splitRecapFields(QStringView text, int fields) {
  QStringList out;
  QStringView rest = text;
  while (out.size() < fields - 1) {
    const qsizetype bar = rest.indexOf(u'|');
    if (bar < 0) break;
    out.append(stripRecapQuotes(text::trim(rest.first(bar))));
    rest = rest.sliced(bar + 1);
  }
  out.append(stripRecapQuotes(rest));
  return out;
}

// Takes the full name or exactly its first three letters, in any case: "SEP" is 9, "Sept" is none.
// toText writes the same long names, so a written moment reads back.
std::optional<int> monthFromName(QStringView text) {
  const QString lower = text.toString().toLower();
  for (int month = 1; month <= 12; ++month) {
    const QString name = longMonthName(month).toLower();
    if (lower == name || lower == name.left(3)) return month;
  }
  return std::nullopt;
}

// Used for both the quote and the transcript, which makes their comparison blind to case and
// punctuation. Words split at white space alone, so "Très—bien," is the one word "trèsbien", and a
// lone dash leaves nothing.
QStringList transcriptWords(QStringView text) {
  static const Regex kSpaces(u"\\s+");
  static const Regex kNotWord(u"[^\\p{L}\\p{N}]", Regex::Unicode | Regex::Global);
  QStringList out;
  const QString lower = text.toString().toLower();
  for (const QString &piece : kSpaces.split(lower)) {
    const QString word = kNotWord.replace(piece, u"");
    if (!word.isEmpty()) out.append(word);
  }
  return out;
}

std::optional<qint64> findQuoteTime(const Attachment &attachment, QStringView quote) {
  const QStringList wanted = transcriptWords(quote);
  if (wanted.size() < kQuoteWordsNeeded) return std::nullopt;
  const VoiceAttachment *voice = attachment.voice();
  if (!voice || !voice->transcript) return std::nullopt;
  // The segments are joined into one run of words so that a quote may cross from one into the
  // next. Each word carries its segment's start, so the time found is exact to the segment, not to
  // the word.
  QList<WordAt> words;
  for (const TranscriptSegment &segment : voice->transcript->segments)
    for (const QString &word : transcriptWords(segment.t)) words.append({word, segment.s});
  // The bound keeps words[start + i] in range and skips the loop when the transcript is shorter
  // than the quote.
  for (qsizetype start = 0; start + wanted.size() <= words.size(); ++start) {
    qsizetype i = 0;
    while (i < wanted.size() && words[start + i].word == wanted[i]) ++i;
    if (i == wanted.size()) return words[start].startMs;
  }
  return std::nullopt;
}

RecapAnswer parseRecapAnswer(QStringView answer, const RecapPeriod &period, const RecapItemIndex &index) {
  static const Regex kTagged(u"^([A-Za-z]+)\\s*:\\s*(.*)$");
  // Upper case only, so a value may say "next: rest". A line with a second tag is dropped whole
  // and takes no place: after "TITLE: Calm TOPIC: x" a later TITLE still counts.
  static const Regex kTwoTags(u"\\b(TITLE|HIGHLIGHT|QUOTE|TOPIC|MOMENT|LINE|NEXT)\\s*:");
  RecapAnswer out;
  QSet<int> momentMonths;
  for (QStringView raw : answer.split(u'\n')) {
    const QString line = normalizedLine(raw);
    const RegexMatch tagged = kTagged.match(line);
    if (!tagged.hasMatch()) continue;
    const QString tag = tagged.captured(1).toUpper();
    const QString value = text::trim(tagged.captured(2));
    if (!allowed(period.kind, tag) || value.isEmpty() || kTwoTags.test(value)) continue;
    // A QUOTE is title, time and text. TITLE, LINE and NEXT use the whole value instead, bars
    // included.
    const QStringList fields = splitRecapFields(value, tag == u"QUOTE" ? 3 : 2);
    if (tag == u"TITLE") {
      if (!out.title) out.title = clipRecapText(value, kTitleMax);
    } else if (tag == u"LINE") {
      if (!out.line) out.line = clipRecapText(value, kLineMax);
    } else if (tag == u"NEXT") {
      if (!out.next) out.next = clipRecapText(value, kLineMax);
    } else if (tag == u"HIGHLIGHT") {
      if (fields.size() != 2) continue;
      const std::optional<QString> id = index.noteIdFor(fields[0]);
      if (!id || out.highlights.size() >= kMostHighlights) continue;
      const QString noteId = *id;
      // Compared by note, not by title, since two titles may lead to one note; the first highlight
      // stays.
      if (std::any_of(out.highlights.begin(), out.highlights.end(),
                      [&noteId](const RecapHighlight &h) { return h.noteId == noteId; }))
        continue;
      out.highlights.append({noteId, clipRecapText(fields[0], kSourceTitleMax), clipRecapText(fields[1], kTextMax)});
    } else if (tag == u"QUOTE") {
      if (fields.size() != 3 || out.quote) continue;
      const std::optional<RecapVoiceRef> voice = index.voiceFor(fields[0]);
      if (!voice) continue;
      // The time the model wrote, fields[1], is ignored in favour of the transcript's. A quote
      // that is not found leaves `out.quote` unset, so a later QUOTE line gets its chance.
      const std::optional<qint64> time = findQuoteTime(voice->voice, fields[2]);
      if (!time) continue;
      out.quote = RecapQuote{voice->noteId, voice->voice.hash(), clipRecapText(fields[0], kSourceTitleMax), *time,
                             clipRecapText(fields[2], kQuoteMax)};
    } else if (tag == u"TOPIC") {
      if (fields.size() != 2 || fields[0].isEmpty()) continue;
      if (out.topics.size() < kMostTopics)
        out.topics.append({clipRecapText(fields[0], kTopicNameMax), clipRecapText(fields[1], kTextMax)});
    } else if (tag == u"MOMENT") {
      if (fields.size() != 2) continue;
      const std::optional<int> month = monthFromName(fields[0]);
      // A month needs material and gets one moment, the first. One without text claims its month
      // too, though it is removed at the end.
      if (!month || !index.months.contains(*month) || momentMonths.contains(*month)) continue;
      momentMonths.insert(*month);
      out.moments.append({*month, clipRecapText(fields[1], kTextMax)});
    }
  }
  std::stable_sort(out.moments.begin(), out.moments.end(),
                   [](const RecapMoment &a, const RecapMoment &b) { return a.month < b.month; });
  // Removed only after the loop, so an empty topic still uses up one of the three places: Empty,
  // A, B, C leaves A and B.
  out.topics.removeIf([](const RecapTopic &t) { return t.text.isEmpty(); });
  out.moments.removeIf([](const RecapMoment &m) { return m.text.isEmpty(); });
  return out;
}

QString RecapAnswer::toText() const {
  QStringList lines;
  if (title) lines.append(u"TITLE: "_s + *title);
  for (const RecapHighlight &h : highlights) lines.append(u"HIGHLIGHT: "_s + h.title + u" | "_s + h.text);
  // The duration is for the reader; parsing finds the time again from the quoted words, so
  // rounding to seconds loses nothing.
  if (quote)
    lines.append(u"QUOTE: "_s + quote->title + u" | "_s + formatDuration(std::chrono::milliseconds(quote->atMs)) +
                 u" | "_s + quote->text);
  for (const RecapTopic &t : topics) lines.append(u"TOPIC: "_s + t.name + u" | "_s + t.text);
  for (const RecapMoment &m : moments) lines.append(u"MOMENT: "_s + longMonthName(m.month) + u" | "_s + m.text);
  if (line) lines.append(u"LINE: "_s + *line);
  if (next) lines.append(u"NEXT: "_s + *next);
  return lines.join(u'\n');
}

}  // namespace tuvo
