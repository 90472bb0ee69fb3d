#include "ai/answers/answer_context.h"

#include "ai/keywords.h"
#include "ai/recaps/recap_text.h"
#include "core/text/text.h"
#include "core/time/date_names.h"
#include "model/note_search.h"
#include "model/note_store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

constexpr qsizetype kMinRoom = 400;
constexpr qsizetype kMaxFittedTitle = 200;
constexpr qsizetype kRecapNoteChars = 12000;
constexpr qsizetype kRecapChars = 48000;
constexpr qsizetype kRecapNotes = 12;
constexpr qsizetype kRecapMinCap = 300;
constexpr int kTitlePoints = 3;
constexpr int kBodyPoints = 1;
constexpr int kDatePoints = 2;

// Runs of white space within a line made one space, written over the text in place.
void oneSpaced(QString &text) {
  QChar *d = text.data();
  bool inRun = false;
  for (const QChar c : std::as_const(text)) {
    if (c != u'\n' && text::isWhiteSpace(c.unicode())) {
      if (!inRun) *d++ = QChar(u' ');
      inRun = true;
    } else {
      *d++ = c;
      inRun = false;
    }
  }
  text.truncate(d - text.constData());
}

// A text as the scorer reads it: lower-cased and, when a phrase is looked for, with runs of
// white space made one space (line feeds kept). A term holds no line feed, so looking in the
// whole text finds what looking line by line does. ASCII text is lower-cased unit by unit, as
// full case mapping costs ten times more and gives the same result there.
QString scoringText(QStringView text, bool phrases) {
  QString out(text.size(), Qt::Uninitialized);
  QChar *d = out.data();
  bool ascii = true;
  for (const QChar ch : text) {
    char16_t c = ch.unicode();
    if (c >= 0x80) {
      ascii = false;
      break;
    }
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    *d++ = QChar(c);
  }
  if (ascii) {
    out.truncate(d - out.constData());
  } else {
    out = text.toString().toLower();
  }
  if (phrases) oneSpaced(out);
  return out;
}

bool hasNonAscii(QStringView text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
}

// Accents and other marks taken off ("café" reads as "cafe"), so that a question finds a
// word however either side spelt its letters.
QString foldMarks(const QString &text) {
  if (!hasNonAscii(text)) return text;
  QString decomposed = text.normalized(QString::NormalizationForm_D);
  decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
  return decomposed.normalized(QString::NormalizationForm_C);
}

QStringList foldTerms(const QStringList &terms) {
  QStringList out;
  out.reserve(terms.size());
  for (const QString &t : terms) out.append(foldMarks(t));
  return out;
}

// A term counts as a whole word (or phrase) only: "rent" is not in "parents".
bool holdsTerm(const QString &text, const QString &term) { return containsWholeWord(text, term); }

bool hasPhrase(const QStringList &terms) {
  return std::any_of(terms.begin(), terms.end(), [](const QString &t) { return t.contains(u' '); });
}

// Title points for each term, else body points when the body (lower-cased only when needed)
// holds it.
int scoreTexts(const QString &title, const QString &text, const QStringList &asked) {
  if (asked.isEmpty()) return 0;
  const QStringList terms = foldTerms(asked);
  const bool phrases = hasPhrase(terms);
  const QString lowTitle = foldMarks(scoringText(title, phrases));
  std::optional<QString> body;
  int score = 0;
  for (const QString &term : terms) {
    if (holdsTerm(lowTitle, term)) {
      score += kTitlePoints;
      continue;
    }
    if (!body) body = foldMarks(scoringText(text, phrases));
    if (holdsTerm(*body, term)) score += kBodyPoints;
  }
  return score;
}

// The terms of a question with what a note must hold to hold each.
struct Terms {
  explicit Terms(const QStringList &list) : words(foldTerms(list)), phrases(hasPhrase(words)) {
    for (const QString &w : words) {
      SearchSignature needed;
      needed.addText(w);
      signatures.push_back(needed);
    }
  }
  QStringList words;
  std::vector<SearchSignature> signatures;
  bool phrases = false;
};

// A stored note's score. Its search lines are its body lines (without attachment anchors) and
// its recordings' lines; the store keeps both lower-cased with white space runs made one space,
// and their letters, which tell most notes without a term apart unread.
int scoreStoredNote(const NoteStore &notes, const Note &note, const QString &title, const Terms &terms) {
  const QString lowTitle = foldMarks(scoringText(title, terms.phrases));
  const NoteSearchText &stored = notes.searchTextOf(note);
  // The signature knows the letters as written: a text with marks to fold is read folded.
  const bool marked = !stored.body.isAscii() || hasNonAscii(stored.voice);
  std::optional<std::pair<QString, QString>> folded;
  std::optional<QString> body;  // the store keeps an ASCII body in bytes
  int score = 0;
  for (qsizetype i = 0; i < terms.words.size(); ++i) {
    const QString &term = terms.words[i];
    if (holdsTerm(lowTitle, term)) {
      score += kTitlePoints;
    } else if (marked) {
      if (!folded) folded.emplace(foldMarks(stored.body.toString()), foldMarks(stored.voice));
      if (holdsTerm(folded->first, term) || holdsTerm(folded->second, term)) score += kBodyPoints;
    } else if (stored.signature.holds(terms.signatures[size_t(i)])) {
      if (!body) body = stored.body.toString();
      if (holdsTerm(*body, term) || holdsTerm(stored.voice, term)) score += kBodyPoints;
    }
  }
  return score;
}

// Entries in order until the budget's notes are taken or too little room is left; `entry`
// makes the i-th entry only when it is read.
template <typename Entry>
QList<ContextNote> fitEntries(qsizetype count, const Entry &entry, const ContextBudget &budget) {
  QList<ContextNote> out;
  qsizetype used = 0;
  for (qsizetype i = 0; i < count; ++i) {
    if (out.size() >= budget.maxParts || budget.maxChars - used < kMinRoom) break;
    ContextNote cut = entry(i);
    const qsizetype room = std::min(budget.maxChars - used, budget.partChars);
    if (cut.text.size() > room) cut.text = text::cutUnits(cut.text, room).toString();
    if (cut.title.size() > kMaxFittedTitle) cut.title = text::cutUnits(cut.title, kMaxFittedTitle).toString();
    used += cut.text.size();
    out.append(std::move(cut));
  }
  return out;
}

struct Scored {
  ContextNote note;
  int score = 0;
};

// Higher score first, then the newer edit; a stable sort keeps the rest in the order they came.
bool ranksBefore(int scoreA, Instant editedA, int scoreB, Instant editedB) {
  if (scoreA != scoreB) return scoreA > scoreB;
  return editedA > editedB;
}

void orderByScore(QList<Scored> &list) {
  std::stable_sort(list.begin(), list.end(), [](const Scored &a, const Scored &b) {
    return ranksBefore(a.score, a.note.updatedAt, b.score, b.note.updatedAt);
  });
}

QHash<QString, QString> dismissedSpaces(const NoteStore &notes) {
  QHash<QString, QString> out;
  for (const auto &[noteId, spaceId] : notes.dismissed()) out.insert(noteId, spaceId);
  return out;
}

bool isDismissed(const QHash<QString, QString> &dismissed, const Note &note) {
  if (dismissed.isEmpty() || !note->spaceId) return false;
  const auto it = dismissed.constFind(note->id);
  return it != dismissed.cend() && *it == *note->spaceId;
}

ContextSelection scopedSelection(const ContextBudget &budget, const QStringList &terms, const PeriodScope &scope,
                                 const NoteStore &notes) {
  QList<Scored> kept;
  for (const ContextNote &candidate : scope.candidates) {
    if (!candidate.noteId.isEmpty() && !notes.findLiveNote(candidate.noteId)) continue;
    kept.append({candidate, scoreTexts(candidate.title, candidate.text, terms)});
  }
  const bool anyScored = std::any_of(kept.begin(), kept.end(), [](const Scored &s) { return s.score > 0; });
  if (anyScored) kept.removeIf([](const Scored &s) { return s.score <= 0; });
  orderByScore(kept);
  QList<ContextNote> list;
  if (scope.lead) list.append(*scope.lead);
  QSet<QString> matchedIds;
  for (const Scored &s : kept) {
    list.append(s.note);
    if (anyScored && !s.note.noteId.isEmpty()) matchedIds.insert(s.note.noteId);
  }
  return {fitContextBudget(list, budget), anyScored ? qint64(matchedIds.size()) : scope.count};
}

QString taskLine(const RecapItem &item, const QTimeZone &zone) {
  QString text = item.note.text;
  text.replace(u'\n', u' ');
  const QDate day = item.at.toDateTime(zone).date();
  return u"- "_s + text + u" ("_s + shortWeekdayName(day.dayOfWeek()) + u' ' + QString::number(day.day()) + u')';
}

QStringList linesOf(const QString &text) { return text.split(u'\n'); }

QString foldedLine(const ContextNote &note) {
  const QStringList lines = linesOf(note.text);
  return u"- "_s + note.title + u": "_s + lines.mid(1, 2).join(u" / "_s);
}

qsizetype cappedSum(const QList<ContextNote> &notes, qsizetype cap) {
  qsizetype sum = 0;
  for (const ContextNote &n : notes) sum += std::min(n.text.size(), cap);
  return sum;
}

}  // namespace

ContextBudget contextBudgetFor(const ModelOption &option) {
  return option.kind == TuvoModelKind::device ? kDeviceContextBudget : kCloudContextBudget;
}

int scoreNote(const QString &title, const QString &text, const QStringList &terms) {
  return scoreTexts(title, text, terms);
}

std::optional<InstantRange> questionDateRange(QStringView question, Instant now, const QTimeZone &zone) {
  const QString q = question.toString().toLower();
  const QDate today = now.toDateTime(zone).date();
  const Instant midnight = Instant::fromDateTime(today.startOfDay(zone));
  // Whole words: "weekend" and "weeks" are not this week.
  if (containsWholeWord(q, u"yesterday")) return InstantRange{midnight - 24h, midnight};
  if (containsWholeWord(q, u"today")) return InstantRange{midnight, midnight + 24h};
  if (containsWholeWord(q, u"week")) return InstantRange{midnight - 6 * 24h, midnight + 24h};
  return std::nullopt;
}

ContextSelection selectContextNotes(const ContextBudget &budget, const std::optional<QString> &currentNoteId,
                                    QStringView question, const std::optional<PeriodScope> &scope,
                                    const NoteStore &notes, Instant now, const QTimeZone &zone) {
  const QStringList terms = keywordsOf(question);
  if (scope) return scopedSelection(budget, terms, *scope, notes);
  const std::optional<InstantRange> range = questionDateRange(question, now, zone);
  const QHash<QString, QString> dismissed = dismissedSpaces(notes);
  const Terms wanted(terms);
  struct Candidate {
    Note note;
    QString title;
    int score = 0;
  };
  std::vector<Candidate> scored;
  const auto consider = [&](const Note &note) {
    if (note->hiddenAt || note->trashedAt || isDismissed(dismissed, note)) return;
    if (currentNoteId && note->id == *currentNoteId) return;
    Candidate c{note, note.displayTitle(), 0};
    if (!terms.isEmpty()) c.score = scoreStoredNote(notes, note, c.title, wanted);
    if (range && range->first <= note->updatedAt && note->updatedAt < range->second) c.score += kDatePoints;
    if (c.score > 0) scored.push_back(std::move(c));
  };
  for (const Note &note : notes.live()) consider(note);
  for (const Note &note : notes.archived()) consider(note);
  std::stable_sort(scored.begin(), scored.end(), [](const Candidate &a, const Candidate &b) {
    return ranksBefore(a.score, a.note->updatedAt, b.score, b.note->updatedAt);
  });

  std::optional<Note> current;
  if (currentNoteId) current = notes.findLiveNote(*currentNoteId);
  const qsizetype first = current ? 1 : 0;
  const qsizetype count = first + qsizetype(scored.size());
  const auto entry = [&](qsizetype i) {
    if (i < first) return ContextNote::fromNote(*current);
    const Candidate &c = scored[size_t(i - first)];
    return ContextNote{c.note->id, c.title, noteSearchLines(c.note), c.note->updatedAt};
  };
  return {fitEntries(count, entry, budget), count};
}

QList<ContextNote> fitContextBudget(const QList<ContextNote> &list, const ContextBudget &budget) {
  return fitEntries(list.size(), [&](qsizetype i) { return list[i]; }, budget);
}

QList<ContextNote> formatTasksForContext(const QList<RecapItem> &items, const NoteStore &notes, Instant now,
                                         const QTimeZone &zone) {
  return formatTasksForContext(items, readableItemNotes(items, readableNotesOf(notes)), now, zone);
}

ReadableNotes readableNotesOf(const NoteStore &notes) { return {notes.notes(), dismissedSpaces(notes)}; }

QSet<QString> readableItemNotes(const QList<RecapItem> &items, const ReadableNotes &notes) {
  QSet<QString> wanted;
  wanted.reserve(items.size());
  for (const RecapItem &item : items) wanted.insert(item.note.noteId);
  QSet<QString> readable;
  readable.reserve(wanted.size());
  // The first note of an id answers for it, as a look-up by id finds it.
  for (const Note &note : notes.notes) {
    if (wanted.isEmpty()) break;
    if (!wanted.remove(note->id)) continue;
    if (!note->archivedAt && !note->trashedAt && !note->hiddenAt && !isDismissed(notes.dismissed, note))
      readable.insert(note->id);
  }
  return readable;
}

QList<ContextNote> formatTasksForContext(const QList<RecapItem> &items, const QSet<QString> &readable, Instant now,
                                         const QTimeZone &zone) {
  QStringList done, open;
  QList<ContextNote> out;
  for (const RecapItem &item : items) {
    if (!readable.contains(item.note.noteId)) continue;
    switch (item.kind) {
      case RecapItemKind::taskDone: done.append(taskLine(item, zone)); break;
      case RecapItemKind::taskOpen: open.append(taskLine(item, zone)); break;
      case RecapItemKind::note:
      case RecapItemKind::voice:
        out.append(ContextNote::create(item.note.noteId, item.note.title, item.note.text, item.note.updatedAt));
        break;
    }
  }
  if (!done.isEmpty() || !open.isEmpty()) {
    QStringList lines;
    if (!done.isEmpty()) lines << u"Done:"_s << done;
    if (!open.isEmpty()) lines << u"Still open:"_s << open;
    out.append(ContextNote{QString(), u"Tasks"_s, lines.join(u'\n'), now});
  }
  return out;
}

PeriodScope periodScopeFrom(const PeriodSummary &summary, const std::optional<ContextNote> &lead,
                            const NoteStore &notes, Instant now, const QTimeZone &zone) {
  return {formatTasksForContext(summary.items, notes, now, zone), summary.counts.notes, lead};
}

QList<ContextNote> formatContextNotes(const QList<ContextNote> &input) {
  QList<ContextNote> notes = input;
  for (ContextNote &n : notes)
    if (n.text.size() > kRecapNoteChars) n.text = clipAtLineEnd(n.text, kRecapNoteChars);

  if (notes.size() > kRecapNotes) {
    QList<qsizetype> byLength(notes.size());
    std::iota(byLength.begin(), byLength.end(), 0);
    std::stable_sort(byLength.begin(), byLength.end(),
                     [&](qsizetype a, qsizetype b) { return notes[a].text.size() > notes[b].text.size(); });
    QSet<qsizetype> keep(byLength.begin(), byLength.begin() + (kRecapNotes - 1));
    QList<ContextNote> kept;
    QStringList folded;
    Instant latest = Instant::min();
    for (qsizetype i = 0; i < notes.size(); ++i) {
      if (keep.contains(i)) {
        kept.append(notes[i]);
      } else {
        folded.append(foldedLine(notes[i]));
        latest = std::max(latest, notes[i].updatedAt);
      }
    }
    kept.append(ContextNote{QString(), u"More notes"_s, clipAtLineEnd(folded.join(u'\n'), kRecapNoteChars), latest});
    notes = kept;
  }

  if (cappedSum(notes, kRecapNoteChars) > kRecapChars) {
    qsizetype low = 0, high = kRecapNoteChars;
    while (low < high) {
      const qsizetype middle = (low + high + 1) / 2;
      if (cappedSum(notes, middle) > kRecapChars) {
        high = middle - 1;
      } else {
        low = middle;
      }
    }
    const qsizetype cap = std::max(low, kRecapMinCap);
    for (ContextNote &n : notes)
      if (n.text.size() > cap) n.text = clipAtLineEnd(n.text, cap);
  }

  while (cappedSum(notes, std::numeric_limits<qsizetype>::max()) > kRecapChars) notes.removeLast();
  return notes;
}

}  // namespace tuvo
