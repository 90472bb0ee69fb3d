#include "model/note_search.h"

#include "core/give_way.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"

#include "core/text/search_terms.h"
#include "model/note_search_index.h"
#include "model/note_store.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>


#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// A QByteArray takes only an ASCII `text`.
template <typename Out>
void appendNormalized(Out &out, QStringView text, bool keepLines) {
  using Unit = std::remove_pointer_t<decltype(out.data())>;
  QString lowered;
  QStringView src = text;
  if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
    lowered = text.toString().toLower();
    src = lowered;
  }
  const qsizetype base = out.size();
  out.resize(base + src.size());
  Unit *dst = out.data() + base;
  Unit *const lineStartOf = dst;
  Unit *lineStart = lineStartOf;
  bool pendingSpace = false;
  for (QChar ch : src) {
    char16_t c = ch.unicode();
    if (keepLines && c == u'\n') {
      *dst++ = Unit(u'\n');
      lineStart = dst;
      pendingSpace = false;
      continue;
    }
    if (keepLines && c == kAttachmentChar) continue;
    if (text::isWhiteSpace(c)) {
      pendingSpace = dst != lineStart;
      continue;
    }
    if (pendingSpace) *dst++ = Unit(u' ');
    pendingSpace = false;
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    *dst++ = Unit(c);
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

template <typename Unit>
void SearchSignature::addUnits(const Unit *t, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = t[i];
    if (c == u'\n') continue;
    if (c < 128)
      m_ascii[c >> 6] |= quint64(1) << (c & 63);
    else
      setHashed(unitHash(c));
    if (i + 1 < n && t[i + 1] != u'\n') setHashed(pairHash(c, t[i + 1]));
  }
}

void SearchSignature::addText(QStringView normalized) { addUnits(normalized.utf16(), normalized.size()); }

void SearchSignature::addText(QLatin1StringView normalized) {
  addUnits(reinterpret_cast<const uchar *>(normalized.data()), normalized.size());
}

void SearchSignature::addText(const SearchBody &normalized) {
  if (normalized.isAscii())
    addText(normalized.ascii());
  else
    addText(normalized.utf16());
}

SearchBody::SearchBody(QString normalized) {
  if (QtPrivate::isAscii(normalized))
    m_ascii = normalized.toLatin1();
  else
    m_utf16 = std::move(normalized);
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

SearchBody searchBodyOf(const Note &note, SearchBodyBlocks *blocks) {
  if (!QtPrivate::isAscii(note->body)) return SearchBody(normalizedBody(note));
  QByteArray out;
  appendNormalized(out, note->body, true);
  if (blocks) return blocks->place(out);
  // White space runs make the text shorter than the room it was given.
  if (out.capacity() - out.size() > 64) out.squeeze();
  return SearchBody(std::move(out));
}

// Where `p`, `m` bytes, first starts in `h` at or after `from`: the starts where its first and
// last bytes are both in place, sixteen at a time, are the only ones compared whole.
qsizetype findBytes(const char *h, qsizetype n, const char *p, qsizetype m, qsizetype from) {
  qsizetype pos = from;
  const auto rest = [&](qsizetype at) { return m <= 2 || std::memcmp(h + at + 1, p + 1, size_t(m - 2)) == 0; };
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(p[0]);
  const __m128i last = _mm_set1_epi8(p[m - 1]);
  for (; pos + m - 1 + 16 <= n; pos += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + pos));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + pos + m - 1));
    for (unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
         bits != 0; bits &= bits - 1) {
      const qsizetype at = pos + std::countr_zero(bits);
      if (rest(at)) return at;
    }
  }
#endif
  for (; pos + m <= n; ++pos)
    if (h[pos] == p[0] && h[pos + m - 1] == p[m - 1] && rest(pos)) return pos;
  return -1;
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
    if (QtPrivate::isAscii(m_needle)) m_bytes = m_needle.toLatin1();
  }
  [[nodiscard]] bool in(QStringView hay) const { return find(hay, 0) >= 0; }
  [[nodiscard]] bool in(const SearchBody &hay) const {
    return hay.isAscii() ? find(hay.ascii(), 0) >= 0 : find(hay.utf16(), 0) >= 0;
  }
  // The same in an ASCII text, where a word with other letters never is.
  [[nodiscard]] qsizetype find(QLatin1StringView hay, qsizetype from) const {
    const qsizetype m = m_needle.size();
    const qsizetype n = hay.size();
    if (m == 0) return std::min(from, n);
    if (from < 0 || m > n - from || m_bytes.isNull()) return -1;
    return findBytes(hay.data(), n, m_bytes.constData(), m, from);
  }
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
  QByteArray m_bytes;  // null when the word is not all ASCII
  std::array<qsizetype, 256> m_skip{};
};

QList<TermFinder> findersOf(const QStringList &terms) {
  QList<TermFinder> out;
  out.reserve(terms.size());
  for (const auto &t : terms) out.append(TermFinder(t));
  return out;
}

bool hasVoice(const Note &note) {
  return std::any_of(note->attachments.begin(), note->attachments.end(),
                     [](const Attachment &a) { return a.voice() != nullptr; });
}

// Body first, normalised in one pass; the voice lines only for words still missing.
template <typename Body>
bool matchesTerms(const Note &note, const QList<TermFinder> &terms, const Body &body) {
  if (!hasVoice(note)) {
    return std::all_of(terms.begin(), terms.end(), [&](const TermFinder &t) { return t.in(body); });
  }
  constexpr qsizetype kSmall = 64;
  std::vector<bool> foundLarge(terms.size() > kSmall ? size_t(terms.size()) : 0, false);
  quint64 foundSmall = 0;
  qsizetype missing = terms.size();
  const auto look = [&](const auto &text) {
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

SearchBody SearchBodyBlocks::place(const QByteArray &ascii) {
  const qsizetype size = ascii.size();
  if (size > kBlockBytes / 4) return SearchBody(ascii);
  if (!m_block || m_size - m_used < size) {
    m_block = std::make_shared<char[]>(size_t(kBlockBytes));
    m_used = 0;
    m_size = kBlockBytes;
  }
  char *at = m_block.get() + m_used;
  std::memcpy(at, ascii.constData(), size_t(size));
  m_used += size;
  return SearchBody(m_block, at, size);
}

NoteSearchText makeNoteSearchText(const Note &note, SearchBodyBlocks *blocks) {
  NoteSearchText out{searchBodyOf(note, blocks), {}, {}};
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

namespace {

// Where a note's count of references lies: make_shared puts it just before the record.
const void *countOf(const Note &note) { return reinterpret_cast<const char *>(&note.data()) - sizeof(void *); }

// Drops a list that nobody else holds from its end a few notes at a time, each few asked for
// first: the records' counts lie far apart in memory past a few thousand notes.
void release(QList<Note> &list) {
  constexpr qsizetype kGroup = 16;
  if (!list.isDetached()) {
    list = {};
    return;
  }
  while (!list.isEmpty()) {
    const qsizetype from = std::max<qsizetype>(0, list.size() - kGroup);
    for (qsizetype k = from; k < list.size(); ++k) __builtin_prefetch(countOf(list.at(k)), 1);
    list.erase(list.cbegin() + from, list.cend());
  }
}

}  // namespace

void NoteSearchIndex::follow(const QList<Note> &notes, const TextOf &textOf) {
  // Any change to the list gives it data of its own, apart from the copy kept here.
  if (m_notes.constData() == notes.constData() && m_notes.size() == notes.size()) return;
  m_notes = notes;
  const size_t count = size_t(notes.size());
  m_signatureWords.assign(SearchSignature::kWords * count, 0);
  m_texts.clear();
  m_texts.reserve(size_t(notes.size()));
  m_bodies.clear();
  m_bodies.reserve(size_t(notes.size()));
  for (size_t i = 0; i < count; ++i) {
    const Note &n = notes[qsizetype(i)];
    const NoteSearchText &text = textOf(n);
    for (size_t w = 0; w < SearchSignature::kWords; ++w) m_signatureWords[w * count + i] = text.signature.word(w);
    m_texts.push_back(&text);
    const SearchBody &body = text.body;
    m_bodies.push_back(body.isAscii() ? Body{body.ascii().data(), body.size(), true, hasVoice(n)}
                                      : Body{body.utf16().data(), body.size(), false, hasVoice(n)});
  }
  m_hasLast = false;
  release(m_lastResults);
}

QList<Note> NoteSearchIndex::resultsOf(const std::vector<qsizetype> &hits, bool narrowing) {
  constexpr size_t kAhead = 8;
  const QList<Note> &indexed = m_notes;
  // Each copy of a note counts a reference in its record's block, which past a few thousand
  // notes lies beyond the caches: the last results are kept and handed out again, or made
  // from the last by taking out the notes no longer found, and every note found is the list.
  if (hits.size() == size_t(indexed.size())) {
    release(m_lastResults);
    return indexed;
  }
  if (narrowing && hits.size() == m_lastHits.size()) return m_lastResults;
  if (narrowing && m_lastResults.isDetached()) {
    Note *kept = m_lastResults.data();
    const size_t count = m_lastHits.size();
    size_t w = 0;
    size_t wAhead = 0;
    for (size_t k = 0; k < count; ++k) {
      // A note taken out drops its count: asked for a few notes ahead.
      if (const size_t ahead = k + kAhead; ahead < count) {
        while (wAhead < hits.size() && hits[wAhead] < m_lastHits[ahead]) ++wAhead;
        if (wAhead == hits.size() || hits[wAhead] != m_lastHits[ahead]) __builtin_prefetch(countOf(kept[ahead]), 1);
      }
      if (w < hits.size() && m_lastHits[k] == hits[w]) {
        if (w != k) kept[w] = std::move(kept[k]);
        ++w;
      }
    }
    m_lastResults.erase(m_lastResults.cbegin() + qsizetype(w), m_lastResults.cend());
    return m_lastResults;
  }
  release(m_lastResults);
  QList<Note> results;
  results.reserve(qsizetype(hits.size()));
  for (size_t k = 0; k < hits.size(); ++k) {
    if (k + kAhead < hits.size()) __builtin_prefetch(countOf(indexed[hits[k + kAhead]]), 1);
    results.append(indexed[hits[k]]);
  }
  return results;
}

QList<Note> NoteSearchIndex::matching(const QList<Note> &notes, const QStringList &terms, const TextOf &textOf) {
  follow(notes, textOf);
  const QList<TermFinder> finders = findersOf(terms);
  const qsizetype termCount = terms.size();
  // The words of the terms' signature that have bits, the hashed pairs first: they pass over
  // more notes than letters do.
  std::vector<std::pair<const quint64 *, quint64>> neededWords;
  {
    const SearchSignature needed = signatureOf(terms);
    for (size_t k = 0; k < SearchSignature::kWords; ++k) {
      const size_t w = (k + 2) % SearchSignature::kWords;
      if (needed.word(w) != 0)
        neededWords.emplace_back(m_signatureWords.data() + w * size_t(m_notes.size()), needed.word(w));
    }
  }
  // A term that extends the last query's term in its place first starts where that one did,
  // or later: the next typed letter reads each note from there.
  const bool narrowing = m_hasLast && narrows(m_lastTerms, terms);
  std::vector<qsizetype> lastStart(size_t(termCount), -1);
  for (qsizetype j = 0; narrowing && j < termCount && j < m_lastTerms.size(); ++j)
    if (terms[j].startsWith(m_lastTerms[j])) lastStart[size_t(j)] = j;
  const qsizetype lastCount = m_lastTerms.size();
  // Single ASCII letters are answered by the signature alone.
  const bool exact =
      std::all_of(terms.begin(), terms.end(), [](const QString &t) { return SearchSignature::isExactFor(t); });
  const QList<Note> &indexed = m_notes;  // a write access would detach the kept copy from the list
  std::vector<qsizetype> hits;
  std::vector<qsizetype> starts;  // per hit and term: the first start in the body, -1 when not read there
  const auto test = [&](qsizetype i, const qsizetype *before) {
    for (const auto &[column, bits] : neededWords)
      if ((column[i] & bits) != bits) return;
    const size_t mark = starts.size();
    const Body &body = m_bodies[size_t(i)];
    if (!body.voice) {
      for (qsizetype j = 0; j < termCount; ++j) {
        const qsizetype from = std::max<qsizetype>(
            before && lastStart[size_t(j)] >= 0 ? before[lastStart[size_t(j)]] : 0, 0);
        const qsizetype at =
            exact         ? 0
            : body.ascii ? finders[j].find(QLatin1StringView(static_cast<const char *>(body.data), body.size), from)
                         : finders[j].find(QStringView(static_cast<const QChar *>(body.data), body.size), from);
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
  // Past a few thousand notes the hits' signatures, bodies and records lie beyond the caches:
  // each is asked for a few hits ahead, so that reading them does not wait on memory one by one.
  constexpr size_t kAhead = 16;
  constexpr int kLinesAhead = 4;
  const bool freshTerm = std::any_of(lastStart.begin(), lastStart.end(), [](qsizetype j) { return j < 0; });
  if (narrowing) {
    const size_t count = m_lastHits.size();
    for (size_t h = 0; h < count; ++h) {
      if (h + kAhead < count) {
        const size_t next = size_t(m_lastHits[h + kAhead]);
        const Body &body = m_bodies[next];
        const char *data = static_cast<const char *>(body.data);
        const qsizetype unit = body.ascii ? 1 : 2;
        const qsizetype *at = m_lastStarts.data() + (h + kAhead) * size_t(lastCount);
        for (qsizetype j = 0; j < lastCount; ++j) {
          // The start and the lines after it: a longer word is mostly found within them.
          const char *from = data + std::max<qsizetype>(at[j], 0) * unit;
          for (int line = 0; line < kLinesAhead; ++line) __builtin_prefetch(from + 64 * line);
        }
        // A word new to the query is looked for from the body's start.
        if (freshTerm) __builtin_prefetch(data);
      }
      test(m_lastHits[h], m_lastStarts.data() + h * size_t(lastCount));
    }
  } else {
    for (qsizetype i = 0; i < indexed.size(); ++i) test(i, nullptr);
  }
  QList<Note> results = resultsOf(hits, narrowing);
  m_lastResults = results;
  m_hasLast = true;
  m_lastTerms = terms;
  m_lastHits = std::move(hits);
  m_lastStarts = std::move(starts);
  return results;
}

std::function<const NoteSearchText &(const Note &)> NoteStore::textOf() const {
  return [this](const Note &note) -> const NoteSearchText & { return searchTextOf(note); };
}

// The texts the warm-up has made so far, one per note of `notes` in order: the first `made`
// are ready to read.
struct NoteStore::SearchWarmUp {
  explicit SearchWarmUp(QList<Note> list) : notes(std::move(list)), texts(size_t(notes.size())) {}
  const QList<Note> notes;
  std::vector<std::shared_ptr<const NoteSearchText>> texts;
  std::atomic<qsizetype> made{0};
  qsizetype handedOver = 0;  // interface thread only

  // Gives the notes the texts made since the last call (interface thread).
  void handOver() {
    const qsizetype ready = made.load(std::memory_order_acquire);
    for (; handedOver < ready; ++handedOver) {
      const Note &n = notes[handedOver];
      if (!n->searchText.value) n->searchText.value = texts[size_t(handedOver)];
    }
  }
};

namespace {

// One thread of its own, which gives way to the interface thread: a query typed during the
// warm-up gets most of a shared core, and the warm-up still ends while that thread is busy.
QThreadPool &warmUpPool() {
  static QThreadPool *pool = [] {
    auto *p = new QThreadPool;
    p->setMaxThreadCount(1);
    return p;
  }();
  return *pool;
}

// The warm-up gives way further than other background work: it may run through a first query.
constexpr int kWarmUpNiceness = 19;

// Whether `body`, an ASCII text read with its capitals as small letters, holds `piece`: the
// starts where its first and last units are both in place, eight at a time, are the only ones
// compared whole.
bool foldedAsciiHolds(QStringView body, QStringView piece) {
  const qsizetype m = piece.size();
  const qsizetype n = body.size();
  if (m == 0) return true;
  if (std::any_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() >= 128; })) return false;
  const char16_t *h = body.utf16();
  const char16_t *p = piece.utf16();
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  const auto at = [&](qsizetype pos) {
    for (qsizetype k = 0; k < m; ++k)
      if (fold(h[pos + k]) != p[k]) return false;
    return true;
  };
  qsizetype pos = 0;
#if defined(__SSE2__)
  // A small letter's capital differs from it only in 0x20: setting that bit in the text folds
  // both onto it, and leaves no other unit on it.
  const auto caseBit = [](char16_t c) { return short(c >= u'a' && c <= u'z' ? 0x20 : 0); };
  const __m128i first = _mm_set1_epi16(short(p[0]));
  const __m128i firstBit = _mm_set1_epi16(caseBit(p[0]));
  const __m128i last = _mm_set1_epi16(short(p[m - 1]));
  const __m128i lastBit = _mm_set1_epi16(caseBit(p[m - 1]));
  for (; pos + m - 1 + 8 <= n; pos += 8) {
    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + pos)), firstBit);
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + pos + m - 1)), lastBit);
    // Two mask bits a unit: the even ones are enough.
    for (unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last)))) &
                         0x5555u;
         bits != 0; bits &= bits - 1) {
      if (at(pos + std::countr_zero(bits) / 2)) return true;
    }
  }
#endif
  for (; pos + m <= n; ++pos)
    if (at(pos)) return true;
  return false;
}

}  // namespace

// Every space-separated piece of each term.
bool asciiTextMayHold(QStringView text, const QStringList &terms) {
  for (const QString &term : terms) {
    for (QStringView piece : QStringView(term).tokenize(u' ', Qt::SkipEmptyParts))
      if (!foldedAsciiHolds(text, piece)) return false;
  }
  return true;
}

QFuture<void> NoteStore::warmSearch() {
  if (m_warmUp) return QtFuture::makeReadyFuture();
  // Off the interface thread the records are only read; their texts are handed over here.
  auto warm = std::make_shared<SearchWarmUp>(m_notes);
  m_warmUp = warm;
  return QtConcurrent::run(&warmUpPool(),
                           [warm] {
                             giveWay(kWarmUpNiceness);
                             SearchBodyBlocks blocks;
                             for (qsizetype i = 0; i < warm->notes.size(); ++i) {
                               warm->texts[size_t(i)] = std::make_shared<const NoteSearchText>(
                                   makeNoteSearchText(warm->notes[i], &blocks));
                               warm->made.store(i + 1, std::memory_order_release);
                             }
                           })
      .then(this, [this, warm] {
        warm->handOver();
        if (m_warmUp == warm) m_warmUp.reset();
      });
}

QList<Note> NoteStore::matching(NoteSearchIndex &index, const QList<Note> &notes, QStringView query) const {
  const QStringList terms = splitSearchTerms(query);
  if (!m_warmUp) return index.matching(notes, terms, textOf());
  // The index would read every note that is not yet warm: a note whose body cannot hold the
  // query is passed over without it, the rest are read as the index reads them.
  m_warmUp->handOver();
  const QList<TermFinder> finders = findersOf(terms);
  const SearchSignature needed = signatureOf(terms);
  QList<Note> out;
  for (const Note &n : notes) {
    if (!n->searchText.value && QtPrivate::isAscii(n->body) && !hasVoice(n) && !asciiTextMayHold(n->body, terms))
      continue;
    const NoteSearchText &text = searchTextOf(n);
    if (text.signature.holds(needed) && matchesTerms(n, finders, text.body)) out.append(n);
  }
  return out;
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
    results = matching(*m_liveIndex, m_live, q);
  }
  if (m_pinnedIds.isEmpty() || results.size() < 2) return results;
  QList<Note> pinned, rest;
  for (const auto &n : results) (m_pinnedIds.contains(n->id) ? pinned : rest).append(n);
  return pinned + rest;
}

QList<Note> NoteStore::searchArchive(QStringView query) const {
  const QString q = text::trim(query);
  if (q.isEmpty()) return m_archived;
  return matching(*m_archivedIndex, m_archived, q);
}

}  // namespace tuvo
