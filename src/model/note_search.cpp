#include "model/note_search.h"

#include "core/text/attachment_char.h"
#include "core/text/text.h"

#include "core/text/search_terms.h"
#include "model/note_search_index.h"
#include "model/note_store.h"

#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr int kTitleWeight = 10;
constexpr int kBodyWeight = 60;
constexpr int kSummaryWeight = 50;
constexpr int kPostWeight = 40;
constexpr int kInstructionWeight = 30;
constexpr int kTranscriptWeight = 20;

const QString kMic = u"\U0001F399 "_s;

QString postLabel(VoiceTakeKind kind) {
  switch (kind) {
    case VoiceTakeKind::x:
      return u"Post for X"_s;
    case VoiceTakeKind::linkedin:
      return u"Post for LinkedIn"_s;
    case VoiceTakeKind::custom:
      return u"Your instruction"_s;
  }
  return {};
}

// Returns false when the visitor stopped.
bool visitVoice(const VoiceAttachment &v, const std::function<bool(const SearchLine &)> &visit) {
  const auto mic = [&](const QString &value, int weight) {
    const QString t = text::trim(value);
    return visit(SearchLine{normalizeSearchText(value), kMic + t, weight});
  };
  if (v.summary) {
    if (!mic(v.summary->title, kSummaryWeight)) return false;
    for (const auto &p : v.summary->points) {
      if (!mic(p, kSummaryWeight)) return false;
    }
  }
  if (v.transcript) {
    for (const auto &name : v.transcript->speakers) {
      if (!mic(name, kTranscriptWeight)) return false;
    }
    for (const auto &s : v.transcript->segments) {
      if (!mic(s.t, kTranscriptWeight)) return false;
    }
  }
  for (const auto &post : v.takes) {
    const QString label = postLabel(post.kind);
    if (!visit(SearchLine{normalizeSearchText(post.text), label + u": "_s + text::trim(post.text), kPostWeight}))
      return false;
    if (post.instruction && !visit(SearchLine{normalizeSearchText(*post.instruction),
                                              label + u": "_s + text::trim(*post.instruction), kInstructionWeight}))
      return false;
  }
  return true;
}

// Appends `text` lower-cased, with runs of white space as one space and none at either end
// of a line. Line feeds are kept as line ends when `keepLines` is set (and U+FFFC dropped,
// as body lines are searched without their anchors), so that one pass serves a whole body:
// no normalised term holds a line feed, so a term found in the result lies within one line.
void appendNormalized(QString &out, QStringView text, bool keepLines) {
  QString lowered;
  QStringView src = text;
  if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
    lowered = text.toString().toLower();
    src = lowered;
  }
  const qsizetype base = out.size();
  out.resize(base + src.size());
  QChar *dst = out.data() + base;
  QChar *const lineStartOf = dst;
  QChar *lineStart = lineStartOf;
  bool pendingSpace = false;
  for (QChar ch : src) {
    char16_t c = ch.unicode();
    if (keepLines && c == u'\n') {
      *dst++ = QChar(u'\n');
      lineStart = dst;
      pendingSpace = false;
      continue;
    }
    if (keepLines && c == kAttachmentChar) continue;
    if (text::isWhiteSpace(c)) {
      pendingSpace = dst != lineStart;
      continue;
    }
    if (pendingSpace) *dst++ = QChar(u' ');
    pendingSpace = false;
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    *dst++ = QChar(c);
  }
  out.truncate(base + (dst - lineStartOf));
}

}  // namespace

QString normalizeSearchText(QStringView input) {
  QString out;
  appendNormalized(out, input, false);
  return out;
}

namespace {

quint32 unitHash(char16_t c) { return (quint32(c) * 0x9E3779B1u) >> 22; }
quint32 pairHash(char16_t a, char16_t b) { return ((quint32(a) << 16 | b) * 0x85EBCA6Bu) >> 22; }

}  // namespace

void SearchSignature::addText(QStringView normalized) {
  const qsizetype n = normalized.size();
  const QChar *t = normalized.data();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = t[i].unicode();
    if (c == u'\n') continue;
    if (c < 128)
      m_ascii[c >> 6] |= quint64(1) << (c & 63);
    else
      setHashed(unitHash(c));
    if (i + 1 < n && t[i + 1].unicode() != u'\n') setHashed(pairHash(c, t[i + 1].unicode()));
  }
}

void forEachSearchLine(const Note &note, const std::function<bool(const SearchLine &)> &visit) {
  bool first = true;
  for (QStringView line : QStringView(note->body).split(u'\n')) {
    QString cleaned = line.toString();
    cleaned.remove(QChar(kAttachmentChar));
    cleaned = text::trim(cleaned);
    if (cleaned.isEmpty()) continue;
    const int weight = first ? kTitleWeight : kBodyWeight;
    first = false;
    if (!visit(SearchLine{normalizeSearchText(cleaned), cleaned, weight})) return;
  }
  for (const auto &a : note->attachments) {
    if (const auto *v = a.voice(); v && !visitVoice(*v, visit)) return;
  }
}

QList<SearchLine> noteSearchText(const Note &note) {
  QList<SearchLine> lines;
  forEachSearchLine(note, [&](const SearchLine &l) {
    lines.append(l);
    return true;
  });
  return lines;
}

namespace {

QString normalizedBody(const Note &note) {
  QString out;
  appendNormalized(out, note->body, true);
  return out;
}

// One query word with a Boyer-Moore-Horspool skip table keyed by the low byte of a code
// unit: units that share a low byte share the smallest skip, which keeps the search exact.
class TermFinder {
public:
  static constexpr qsizetype kLongNeedle = 8;

  explicit TermFinder(QString needle) : m_needle(std::move(needle)) {
    const qsizetype m = m_needle.size();
    m_skip.fill(std::max<qsizetype>(m, 1));
    for (qsizetype i = 0; i + 1 < m; ++i) m_skip[m_needle[i].unicode() & 0xFF] = m - 1 - i;
  }
  [[nodiscard]] bool in(QStringView hay) const { return find(hay, 0) >= 0; }
  // Where the word first starts at or after `from`; -1 when it does not.
  [[nodiscard]] qsizetype find(QStringView hay, qsizetype from) const {
    const qsizetype m = m_needle.size();
    const qsizetype n = hay.size();
    if (m == 0) return std::min(from, n);
    if (from < 0 || m > n - from) return -1;
    const QChar *h = hay.data();
    const QChar *p = m_needle.constData();
    // A short word skips little: finding its first letter a vector at a time is faster.
    if (m < kLongNeedle) {
      const QStringView starts = hay.first(n - m + 1);
      for (qsizetype at = starts.indexOf(p[0], from); at >= 0; at = starts.indexOf(p[0], at + 1))
        if (std::equal(p + 1, p + m, h + at + 1)) return at;
      return -1;
    }
    const char16_t lastUnit = p[m - 1].unicode();
    for (qsizetype pos = from; pos + m <= n;) {
      const char16_t last = h[pos + m - 1].unicode();
      if (last == lastUnit && std::equal(p, p + m - 1, h + pos)) return pos;
      pos += m_skip[last & 0xFF];
    }
    return -1;
  }

private:
  QString m_needle;
  std::array<qsizetype, 256> m_skip{};
};

QList<TermFinder> findersOf(const QStringList &terms) {
  QList<TermFinder> out;
  out.reserve(terms.size());
  for (const auto &t : terms) out.append(TermFinder(t));
  return out;
}

// Body first, normalised in one pass; the voice lines only for words still missing.
bool matchesTerms(const Note &note, const QList<TermFinder> &terms, const QString &body) {
  const bool hasVoice = std::any_of(note->attachments.begin(), note->attachments.end(),
                                    [](const Attachment &a) { return a.voice() != nullptr; });
  if (!hasVoice) {
    return std::all_of(terms.begin(), terms.end(), [&](const TermFinder &t) { return t.in(body); });
  }
  constexpr qsizetype kSmall = 64;
  std::vector<bool> foundLarge(terms.size() > kSmall ? size_t(terms.size()) : 0, false);
  quint64 foundSmall = 0;
  qsizetype missing = terms.size();
  const auto look = [&](QStringView text) {
    for (qsizetype i = 0; i < terms.size(); ++i) {
      const bool was = i < kSmall ? (foundSmall >> i) & 1 : bool(foundLarge[size_t(i)]);
      if (was || !terms[i].in(text)) continue;
      if (i < kSmall)
        foundSmall |= quint64(1) << i;
      else
        foundLarge[size_t(i)] = true;
      --missing;
    }
  };
  look(body);
  for (const auto &a : note->attachments) {
    if (missing == 0) break;
    if (const auto *v = a.voice()) {
      visitVoice(*v, [&](const SearchLine &line) {
        look(line.text);
        return missing > 0;
      });
    }
  }
  return missing == 0;
}

}  // namespace

bool noteMatchesQuery(const Note &note, QStringView query) {
  return matchesTerms(note, findersOf(splitSearchTerms(query)), normalizedBody(note));
}

NoteSearchText makeNoteSearchText(const Note &note) {
  NoteSearchText out{normalizedBody(note), {}, {}};
  out.signature.addText(out.body);
  for (const auto &a : note->attachments) {
    if (const auto *v = a.voice()) {
      visitVoice(*v, [&](const SearchLine &line) {
        out.signature.addText(line.text);
        out.voice.append(line.text);
        out.voice.append(u'\n');
        return true;
      });
    }
  }
  return out;
}

const NoteSearchText &NoteStore::searchTextOf(const Note &note) const {
  // Typing a query searches again on every key: each note is read once per record.
  std::shared_ptr<const NoteSearchText> &cached = note->searchText.value;
  if (!cached) cached = std::make_shared<const NoteSearchText>(makeNoteSearchText(note));
  return *cached;
}

namespace {

SearchSignature signatureOf(const QStringList &terms) {
  SearchSignature needed;
  for (const auto &t : terms) needed.addText(t);
  return needed;
}

// A later query's hits are among an earlier one's when each earlier term is within a later one.
bool narrows(const QStringList &earlier, const QStringList &later) {
  return std::all_of(earlier.begin(), earlier.end(), [&](const QString &e) {
    return std::any_of(later.begin(), later.end(), [&](const QString &l) { return l.contains(e); });
  });
}

}  // namespace

void NoteSearchIndex::follow(const QList<Note> &notes, const TextOf &textOf) {
  // Any change to the list gives it data of its own, apart from the copy kept here.
  if (m_notes.constData() == notes.constData() && m_notes.size() == notes.size()) return;
  m_notes = notes;
  m_signatures.clear();
  m_texts.clear();
  m_signatures.reserve(size_t(notes.size()));
  m_texts.reserve(size_t(notes.size()));
  m_voice.clear();
  m_voice.reserve(size_t(notes.size()));
  for (const Note &n : notes) {
    const NoteSearchText &text = textOf(n);
    m_signatures.push_back(text.signature);
    m_texts.push_back(&text);
    m_voice.push_back(std::any_of(n->attachments.begin(), n->attachments.end(),
                                  [](const Attachment &a) { return a.voice() != nullptr; }));
  }
  m_hasLast = false;
}

QList<Note> NoteSearchIndex::matching(const QList<Note> &notes, const QStringList &terms, const TextOf &textOf) {
  follow(notes, textOf);
  const QList<TermFinder> finders = findersOf(terms);
  const SearchSignature needed = signatureOf(terms);
  const qsizetype termCount = terms.size();
  // A term that extends the last query's term in its place first starts where that one did,
  // or later: the next typed letter reads each note from there.
  const bool narrowing = m_hasLast && narrows(m_lastTerms, terms);
  std::vector<qsizetype> lastStart(size_t(termCount), -1);
  for (qsizetype j = 0; narrowing && j < termCount && j < m_lastTerms.size(); ++j)
    if (terms[j].startsWith(m_lastTerms[j])) lastStart[size_t(j)] = j;
  const qsizetype lastCount = m_lastTerms.size();
  // Single ASCII letters are answered by the signature alone.
  const bool exact = std::all_of(terms.begin(), terms.end(), [](const QString &t) { return SearchSignature::isExactFor(t); });
  const QList<Note> &indexed = m_notes;  // a write access would detach the kept copy from the list
  std::vector<qsizetype> hits;
  std::vector<qsizetype> starts;  // per hit and term: the first start in the body, -1 when not read there
  const auto test = [&](qsizetype i, const qsizetype *before) {
    if (!m_signatures[size_t(i)].holds(needed)) return;
    const size_t mark = starts.size();
    if (!m_voice[size_t(i)]) {
      const QString &body = m_texts[size_t(i)]->body;
      for (qsizetype j = 0; j < termCount; ++j) {
        const qsizetype from = before && lastStart[size_t(j)] >= 0 ? before[lastStart[size_t(j)]] : 0;
        const qsizetype at = exact ? 0 : finders[j].find(body, std::max<qsizetype>(from, 0));
        if (at < 0) {
          starts.resize(mark);
          return;
        }
        starts.push_back(at);
      }
    } else {
      if (!exact && !matchesTerms(indexed[i], finders, m_texts[size_t(i)]->body)) return;
      starts.insert(starts.end(), size_t(termCount), -1);
    }
    hits.push_back(i);
  };
  if (narrowing) {
    for (size_t h = 0; h < m_lastHits.size(); ++h) test(m_lastHits[h], m_lastStarts.data() + h * size_t(lastCount));
  } else {
    for (qsizetype i = 0; i < indexed.size(); ++i) test(i, nullptr);
  }
  QList<Note> results;
  results.reserve(qsizetype(hits.size()));
  for (const qsizetype i : hits) results.append(indexed[i]);
  m_hasLast = true;
  m_lastTerms = terms;
  m_lastHits = std::move(hits);
  m_lastStarts = std::move(starts);
  return results;
}

std::function<const NoteSearchText &(const Note &)> NoteStore::textOf() const {
  return [this](const Note &note) -> const NoteSearchText & { return searchTextOf(note); };
}

QFuture<void> NoteStore::warmSearch() {
  // Off the interface thread the records are only read; their texts are handed over here.
  const QList<Note> notes = m_notes;
  return QtConcurrent::run([notes] {
           std::vector<std::shared_ptr<const NoteSearchText>> texts;
           texts.reserve(size_t(notes.size()));
           for (const Note &n : notes) texts.push_back(std::make_shared<const NoteSearchText>(makeNoteSearchText(n)));
           return texts;
         })
      .then(this, [notes](const std::vector<std::shared_ptr<const NoteSearchText>> &texts) {
        for (qsizetype i = 0; i < notes.size(); ++i)
          if (!notes[i]->searchText.value) notes[i]->searchText.value = texts[size_t(i)];
      });
}

std::optional<QString> searchSnippet(const Note &note, QStringView query) {
  const QStringList words = splitSearchTerms(query);
  if (words.isEmpty()) return std::nullopt;
  const QList<SearchLine> lines = noteSearchText(note);
  for (const auto &w : words) {
    if (std::none_of(lines.begin(), lines.end(), [&](const SearchLine &l) { return l.text.contains(w); }))
      return std::nullopt;
  }
  const QString phrase = words.join(u' ');
  int best = -1;
  const SearchLine *chosen = nullptr;
  for (const auto &line : lines) {
    const auto hits =
        std::count_if(words.begin(), words.end(), [&](const QString &w) { return line.text.contains(w); });
    if (hits < 1) continue;
    const int score = int(hits) * 1000 + (line.text.contains(phrase) ? 100 : 0) + line.weight;
    if (score > best) {
      best = score;
      chosen = &line;
    }
  }
  if (!chosen) return std::nullopt;
  return chosen->display;
}

QString noteSearchLines(const Note &note) {
  QStringList out;
  forEachSearchLine(note, [&](const SearchLine &l) {
    out.append(l.display);
    return true;
  });
  return out.join(u'\n');
}

QList<Note> NoteStore::search(QStringView query) const {
  const QString q = text::trim(query);
  QList<Note> results;
  if (q.isEmpty()) {
    results = m_live;
  } else {
    results = m_liveIndex->matching(m_live, splitSearchTerms(q), textOf());
  }
  if (m_pinnedIds.isEmpty() || results.size() < 2) return results;
  QList<Note> pinned, rest;
  for (const auto &n : results) (m_pinnedIds.contains(n->id) ? pinned : rest).append(n);
  return pinned + rest;
}

QList<Note> NoteStore::searchArchive(QStringView query) const {
  const QString q = text::trim(query);
  if (q.isEmpty()) return m_archived;
  return m_archivedIndex->matching(m_archived, splitSearchTerms(q), textOf());
}

}  // namespace tuvo
