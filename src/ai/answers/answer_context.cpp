#include "ai/answers/answer_context.h"

#include "ai/keywords.h"
#include "core/text/text.h"
#include "core/time/date_names.h"
#include "model/note_search.h"
#include "model/note_store.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>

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

// A text as the scorer reads it: lower-cased, and, when a phrase is looked for, each line's
// runs of white space made one space. A term holds no line feed, so looking in the whole text
// finds what looking line by line does.
class ScoredText {
public:
  ScoredText(const QString &text, bool phrases) : m_text(text.toLower()) {
    if (phrases) m_text = oneSpaced(m_text);
  }
  [[nodiscard]] bool contains(const QString &term) const { return m_text.contains(term); }

private:
  static QString oneSpaced(const QString &text) {
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
      if (c != u'\n' && c.isSpace()) {
        if (!inRun) out.append(u' ');
        inRun = true;
      } else {
        out.append(c);
        inRun = false;
      }
    }
    return out;
  }
  QString m_text;
};

bool hasPhrase(const QStringList &terms) {
  return std::any_of(terms.begin(), terms.end(), [](const QString &t) { return t.contains(u' '); });
}

int scoreTexts(const QString &title, const QString &text, const QStringList &terms) {
  if (terms.isEmpty()) return 0;
  const bool phrases = hasPhrase(terms);
  const QString lowTitle = title.toLower();
  std::optional<ScoredText> body;
  int score = 0;
  for (const QString &term : terms) {
    if (lowTitle.contains(term)) {
      score += kTitlePoints;
      continue;
    }
    if (!body) body.emplace(text, phrases);
    if (body->contains(term)) score += kBodyPoints;
  }
  return score;
}

struct Scored {
  ContextNote note;
  int score = 0;
};

// Higher score first, then the newer edit; otherwise the order they came in.
void orderByScore(QList<Scored> &list) {
  std::stable_sort(list.begin(), list.end(), [](const Scored &a, const Scored &b) {
    if (a.score != b.score) return a.score > b.score;
    return a.note.updatedAt > b.note.updatedAt;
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
  if (q.contains(u"yesterday")) return InstantRange{midnight - 24h, midnight};
  if (q.contains(u"today")) return InstantRange{midnight, midnight + 24h};
  if (q.contains(u"week")) return InstantRange{midnight - 6 * 24h, midnight + 24h};
  return std::nullopt;
}

ContextSelection selectContextNotes(const ContextBudget &budget, const std::optional<QString> &currentNoteId,
                                    QStringView question, const std::optional<PeriodScope> &scope,
                                    const NoteStore &notes, Instant now, const QTimeZone &zone) {
  const QStringList terms = keywordsOf(question);
  if (scope) return scopedSelection(budget, terms, *scope, notes);
  const std::optional<InstantRange> range = questionDateRange(question, now, zone);
  const QHash<QString, QString> dismissed = dismissedSpaces(notes);
  QList<Scored> scored;
  const auto consider = [&](const Note &note) {
    if (note->hiddenAt || note->trashedAt || isDismissed(dismissed, note)) return;
    if (currentNoteId && note->id == *currentNoteId) return;
    int score = 0;
    const QString title = note.displayTitle();
    QString text;
    if (!terms.isEmpty()) {
      text = noteSearchLines(note);
      score = scoreTexts(title, text, terms);
    }
    if (range && range->first <= note->updatedAt && note->updatedAt < range->second) score += kDatePoints;
    if (score <= 0) return;
    if (text.isNull()) text = noteSearchLines(note);
    scored.append({ContextNote{note->id, title, text, note->updatedAt}, score});
  };
  for (const Note &note : notes.live()) consider(note);
  for (const Note &note : notes.archived()) consider(note);
  orderByScore(scored);

  QList<ContextNote> list;
  list.reserve(scored.size() + 1);
  if (currentNoteId) {
    if (const std::optional<Note> current = notes.findLiveNote(*currentNoteId)) list.append(ContextNote::fromNote(*current));
  }
  for (Scored &s : scored) list.append(std::move(s.note));
  const qint64 matching = list.size();
  return {fitContextBudget(list, budget), matching};
}

QList<ContextNote> fitContextBudget(const QList<ContextNote> &list, const ContextBudget &budget) {
  QList<ContextNote> out;
  qsizetype used = 0;
  for (const ContextNote &entry : list) {
    if (out.size() >= budget.maxParts || budget.maxChars - used < kMinRoom) break;
    ContextNote cut = entry;
    const qsizetype room = std::min(budget.maxChars - used, budget.partChars);
    if (cut.text.size() > room) cut.text = text::cutUnits(cut.text, room).toString();
    if (cut.title.size() > kMaxFittedTitle) cut.title = text::cutUnits(cut.title, kMaxFittedTitle).toString();
    used += cut.text.size();
    out.append(std::move(cut));
  }
  return out;
}

QList<ContextNote> formatTasksForContext(const QList<RecapItem> &items, const NoteStore &notes, Instant now,
                                         const QTimeZone &zone) {
  const QHash<QString, QString> dismissed = dismissedSpaces(notes);
  QStringList done, open;
  QList<ContextNote> out;
  for (const RecapItem &item : items) {
    const std::optional<Note> note = notes.findNote(item.note.noteId);
    if (!note || (*note)->archivedAt || (*note)->trashedAt || isDismissed(dismissed, *note)) continue;
    if (!notes.findLiveNote(item.note.noteId)) continue;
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
