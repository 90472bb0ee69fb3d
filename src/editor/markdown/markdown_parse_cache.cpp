#include "editor/markdown/markdown_parse_cache.h"

#include "core/text/changed_range.h"
#include "editor/markdown/inline_markers.h"
#include "editor/markdown/markdown_span_parse.h"

#include <QThreadPool>

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace tuvo::markdown {
namespace {

bool isBlankLine(QStringView line) {
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == u' ' || c == u'\t') continue;
    if (c == u'\r' && i == line.size() - 1) continue;
    return false;
  }
  return true;
}

qsizetype leadingSpaces(QStringView line) {
  qsizetype i = 0;
  while (i < line.size() && i < 4 && line[i] == u' ') ++i;
  return i;
}

struct Fence {
  QChar ch;
  qsizetype length = 0;
};

std::optional<Fence> fenceOpening(QStringView line) {
  const qsizetype i = leadingSpaces(line);
  if (i > 3 || i >= line.size()) return std::nullopt;
  const QChar ch = line[i];
  if (ch != u'`' && ch != u'~') return std::nullopt;
  qsizetype j = i;
  while (j < line.size() && line[j] == ch) ++j;
  if (j - i < 3) return std::nullopt;
  if (ch == u'`' && line.mid(j).contains(u'`')) return std::nullopt;
  return Fence{ch, j - i};
}

bool fenceCloses(QStringView line, const Fence &fence) {
  const qsizetype i = leadingSpaces(line);
  if (i > 3) return false;
  qsizetype j = i;
  while (j < line.size() && line[j] == fence.ch) ++j;
  if (j - i < fence.length) return false;
  for (; j < line.size(); ++j)
    if (line[j] != u' ' && line[j] != u'\t' && line[j] != u'\r') return false;
  return true;
}

// "-", "+", "*" or 1-9 digits with "." or ")", then a blank, a tab or the end of the text.
bool startsWithListMarker(QStringView text, qsizetype at) {
  const qsizetype n = text.size();
  qsizetype p = at;
  if (p >= n) return false;
  if (text[p] == u'-' || text[p] == u'+' || text[p] == u'*') {
    ++p;
  } else {
    while (p < n && p - at < 10 && text[p].isDigit() && text[p].unicode() < 0x80) ++p;
    if (p == at || p - at > 9 || p >= n || (text[p] != u'.' && text[p] != u')')) return false;
    ++p;
  }
  return p == n || text[p] == u' ' || text[p] == u'\t';
}

// How far past a chunk's end the test for a following list item reads.
constexpr qsizetype kLookahead = 11;

// A line of a paragraph that can be nothing else and holds nothing that reaches past it:
// it begins with a letter (or a number that is no list marker) and holds only letters,
// digits, blanks, punctuation that opens no inline construct and runs of "*" or "_" that
// can neither open nor close emphasis. Between two such lines of a paragraph that began
// with them the parse can restart: no block starts there, and no code span, emphasis,
// link, HTML or formula can cross the line break.
// ASCII units a plain line may hold: letters, digits, blanks and punctuation that opens
// nothing ("=" and "^" of calculation lines among them).
constexpr std::array<bool, 128> kPlainAscii = [] {
  std::array<bool, 128> plain{};
  for (char16_t c = u'a'; c <= u'z'; ++c) plain[c] = true;
  for (char16_t c = u'A'; c <= u'Z'; ++c) plain[c] = true;
  for (char16_t c = u'0'; c <= u'9'; ++c) plain[c] = true;
  for (const char16_t c : u" \t.,;:'\"?-+()/%#@=^") plain[c] = true;
  plain[0] = false;  // the string literal's terminator
  return plain;
}();

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Every run of "*" or "_" stands between blanks (neither flanking: "3 m * 4 m") or, for "*",
// between word characters, where the span parse protects it ("2**3"); the line's ends hold
// none, so the protection reads the same on the line alone as in the whole text.
bool delimiterRunsOpenNothing(QStringView line) {
  const bool stars = line.contains(u'*');
  if (!stars && !line.contains(u'_')) return true;
  const QString marked = stars ? scanInlineMarkers(line) : line.toString();
  const qsizetype n = marked.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = marked[i];
    if (c != u'*' && c != u'_') {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < n && marked[j] == c) ++j;
    if (i == 0 || j >= n || !isBlank(marked[i - 1]) || !isBlank(marked[j])) return false;
    i = j;
  }
  return true;
}

bool isPlainParagraphLine(QStringView line) {
  if (line.isEmpty()) return false;
  const QChar first = line[0];
  if (first.isDigit()) {
    qsizetype i = 0;
    while (i < line.size() && line[i].isDigit()) ++i;
    if (i < line.size() && (line[i] == u'.' || line[i] == u')')) return false;
  } else if (!first.isLetter()) {
    return false;
  }
  for (const QChar c : line) {
    const char16_t u = c.unicode();
    if (u < 0x80 && !kPlainAscii[u] && u != u'*' && u != u'_') return false;
  }
  return delimiterRunsOpenNothing(line);
}

// A line that could underline a setext heading or be a table's delimiter row: either
// would change the paragraph lines above it.
bool mayRestyleLinesAbove(QStringView line) {
  bool any = false;
  for (const QChar c : line) {
    const char16_t u = c.unicode();
    if (u == u'-' || u == u'=' || u == u':' || u == u'|') {
      any = true;
    } else if (u != u' ' && u != u'\t' && u != u'\r') {
      return false;
    }
  }
  return any;
}

// A line's own pick of restart points: cheap, and the same for the same line anywhere.
size_t restartHash(QStringView line) {
  const qsizetype n = line.size();
  if (n == 0) return 0;
  return size_t(n) * 31 + line[0].unicode() * 7 + line[n / 2].unicode() * 5 + line[n - 1].unicode() * 3;
}

using Piece = MarkdownParseCache::Piece;

// A chunk start that is no block boundary: the line before it is not blank.
bool startsInsideParagraph(QStringView text, qsizetype start) {
  if (start <= 0 || start > text.size()) return false;
  qsizetype lineStart = start - 1;
  while (lineStart > 0 && text[lineStart - 1] != u'\n') --lineStart;
  return !isBlankLine(text.mid(lineStart, start - 1 - lineStart));
}

// What the last text's chunks tell about an edited one past its edit: a chunk that began
// inside a paragraph there is a restart point, which the scan only makes in a paragraph with
// no line that may restyle the lines above it. From such a line to the paragraph's end the
// text is the old one, so no line there restyles either, and no scan needs to read on.
struct OldCuts {
  QStringView old;
  const MarkdownParseCache::Pieces *pieces = nullptr;
  qsizetype unchangedFrom = 0;  // in the edited text
  qsizetype shift = 0;

  [[nodiscard]] bool restartAt(qsizetype at) const {
    if (!pieces || at < unchangedFrom) return false;
    const qsizetype was = at - shift;
    const auto it = std::lower_bound(pieces->cbegin(), pieces->cend(), was,
                                     [](const Piece &p, qsizetype v) { return p.start < v; });
    return it != pieces->cend() && it->start == was && startsInsideParagraph(old, was);
  }
};

// Whether no line of the paragraph from the line at `at` to its end may restyle the lines
// above it.
bool noRestylingLineOn(QStringView text, qsizetype at, const OldCuts &cuts) {
  while (at < text.size()) {
    if (cuts.restartAt(at)) return true;
    qsizetype end = text.indexOf(u'\n', at);
    if (end < 0) end = text.size();
    const QStringView line = text.mid(at, end - at);
    if (isBlankLine(line)) return true;
    if (mayRestyleLinesAbove(line)) return false;
    at = end + 1;
  }
  return true;
}

// Content-defined restart points in a run of plain lines, so that an edit moves none of
// the points after it; a cap keeps repetitive text from making one long chunk.
constexpr int kRestartEvery = 8;
constexpr int kMaxLinesBetweenRestarts = 16;

// Finds the chunk starts after a known one (or after 0), line by line, on demand: a
// non-blank line after a blank one, and restart points inside a paragraph whose lines
// from its first on are plain (unless a later line of it may turn it into a heading or
// a table).
class ChunkScanner {
public:
  // `atRestart`: `from` is a restart point inside a paragraph whose lines may all be cut
  // (the scan from the paragraph's beginning found it there): the scan goes on from it as
  // that scan would, without reading the paragraph again.
  ChunkScanner(QStringView text, qsizetype from, bool atRestart = false, OldCuts cuts = {})
      : m_text(text), m_cuts(cuts), m_lineStart(from), m_first(!atRestart), m_resumed(atRestart), m_run(atRestart),
        m_runSplits(atRestart) {}

  // The next chunk start, or -1 at the end of the text.
  qsizetype next() {
    while (!m_done) {
      const qsizetype lineStart = m_lineStart;
      // An empty line needs no search: a long run of them stays cheap.
      qsizetype lineEnd =
          lineStart < m_text.size() && m_text[lineStart] == u'\n' ? lineStart : m_text.indexOf(u'\n', lineStart);
      if (lineEnd < 0) lineEnd = m_text.size();
      const QStringView line = m_text.mid(lineStart, lineEnd - lineStart);
      qsizetype found = -1;
      if (m_resumed) {
        // The restart point itself: its line is plain and opens nothing.
        m_resumed = false;
        m_linesSinceRestart = 0;
        m_previousBlank = false;
        m_previousEndsBlank = !line.isEmpty() && (line.back() == u' ' || line.back() == u'\t');
      } else if (m_fence) {
        if (fenceCloses(line, *m_fence)) m_fence.reset();
        m_previousBlank = false;
        m_run = false;
      } else {
        const bool blank = isBlankLine(line);
        const bool first = m_first;
        m_first = false;
        bool paragraphStart = first;
        if (!blank && m_previousBlank && lineStart != 0 && lineStart != m_text.size()) {
          const QChar c = m_text[lineStart];
          if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') {
            found = lineStart;
            paragraphStart = true;
          }
        }
        if (blank) {
          m_run = false;
        } else if (paragraphStart) {
          m_run = isPlainParagraphLine(line);
          m_linesSinceRestart = 0;
          if (m_run) m_runSplits = paragraphMayBeCut(lineEnd);
        } else if (m_run) {
          if (!isPlainParagraphLine(line)) {
            m_run = false;
          } else if (m_runSplits && !m_previousEndsBlank &&
                     (restartHash(line) % kRestartEvery == 0 || m_linesSinceRestart + 1 >= kMaxLinesBetweenRestarts)) {
            found = lineStart;
            m_linesSinceRestart = 0;
          } else {
            ++m_linesSinceRestart;
          }
        }
        m_fence = fenceOpening(line);
        m_previousBlank = blank;
        m_previousEndsBlank = !line.isEmpty() && (line.back() == u' ' || line.back() == u'\t');
      }
      if (lineEnd >= m_text.size())
        m_done = true;
      else
        m_lineStart = lineEnd + 1;
      if (found >= 0) return found;
    }
    return -1;
  }

private:
  // Whether no later line of the paragraph whose first line ends at `firstLineEnd` may
  // restyle the lines above it.
  [[nodiscard]] bool paragraphMayBeCut(qsizetype firstLineEnd) const {
    return noRestylingLineOn(m_text, firstLineEnd + 1, m_cuts);
  }

  QStringView m_text;
  OldCuts m_cuts;
  qsizetype m_lineStart;
  bool m_first = true;
  bool m_resumed = false;
  bool m_previousBlank = false;
  bool m_previousEndsBlank = false;
  bool m_done = false;
  std::optional<Fence> m_fence;
  // In a paragraph whose lines so far are all plain.
  bool m_run = false;
  bool m_runSplits = false;
  int m_linesSinceRestart = 0;
};

// The chunk starts from a known one on, scanned only as far as the parse asks.
class LazyStarts {
public:
  LazyStarts(QStringView text, qsizetype from, bool atRestart, OldCuts cuts)
      : m_scanner(text, from, atRestart, cuts) {
    m_starts.append(from);
  }
  bool has(qsizetype k) {
    while (m_starts.size() <= k) {
      const qsizetype s = m_scanner.next();
      if (s < 0) return false;
      m_starts.append(s);
    }
    return true;
  }
  [[nodiscard]] qsizetype at(qsizetype k) const { return m_starts[k]; }
  // Scans to the end of the text; the number of starts.
  qsizetype count() {
    for (bool more = true; more;) more = has(m_starts.size());
    return m_starts.size();
  }

private:
  ChunkScanner m_scanner;
  QList<qsizetype> m_starts;
};

qsizetype lineEndAt(QStringView text, qsizetype at) {
  const qsizetype end = text.indexOf(u'\n', at);
  return end < 0 ? text.size() : end;
}

// Whether the restart points a paragraph had before an edit still hold in the edited text:
// the edited lines restyle no lines above them, and when the edit takes a blank line away
// neither do the lines of the next paragraph the paragraph now runs on into.
bool keepsParagraphCuts(QStringView old, QStringView text, const ChangedRange &edit, const OldCuts &cuts) {
  qsizetype at = edit.start;
  while (at > 0 && text[at - 1] != u'\n') --at;
  const qsizetype lineStart = at;
  const qsizetype newEnd = lineEndAt(text, edit.newEnd);
  for (;;) {
    const qsizetype end = lineEndAt(text, at);
    const QStringView line = text.mid(at, end - at);
    // The paragraph ends before any restyling line.
    if (isBlankLine(line)) return true;
    if (mayRestyleLinesAbove(line)) return false;
    if (end >= newEnd) break;
    at = end + 1;
  }
  const qsizetype oldEnd = lineEndAt(old, edit.oldEnd);
  for (at = lineStart;;) {
    const qsizetype end = lineEndAt(old, at);
    if (isBlankLine(old.mid(at, end - at))) return noRestylingLineOn(text, newEnd + 1, cuts);
    if (end >= oldEnd) return true;
    at = end + 1;
  }
}

using ItemCounts = MarkdownParseCache::ItemCounts;
using ChunkSpans = MarkdownParseCache::ChunkSpans;

struct MiddlePiece {
  qsizetype start = 0;
  qsizetype end = 0;
  ChunkSpans spans;
};

ItemCounts itemCountsOf(const MarkdownSpans &spans) {
  ItemCounts counts{};
  MarkdownSpans::forEachList([&](int i, auto member) { counts[i] = quint32((spans.*member).size()); });
  return counts;
}

void addCounts(ItemCounts &into, const ItemCounts &more) {
  for (size_t i = 0; i < into.size(); ++i) into[i] += more[i];
}

void subtractCounts(ItemCounts &from, const ItemCounts &less) {
  for (size_t i = 0; i < from.size(); ++i) from[i] -= less[i];
}

using CountProfiles = MarkdownParseCache::CountProfiles;

// Most pieces share a few profiles: each is counted, then added as often as it occurs.
ItemCounts sumOfCounts(const MarkdownParseCache::Pieces &pieces, const CountProfiles &profiles, qsizetype from,
                       qsizetype to) {
  ItemCounts sum{};
  const auto first = pieces.cbegin() + from;
  const auto stop = pieces.cbegin() + to;
  if (to - from < qsizetype(profiles.size())) {
    for (auto it = first; it != stop; ++it)
      if (const quint32 c = it->counts; c != 0) addCounts(sum, profiles[c]);
    return sum;
  }
  std::vector<quint32> uses(profiles.size(), 0);
  for (auto it = first; it != stop; ++it) ++uses[it->counts];
  for (size_t id = 1; id < uses.size(); ++id) {
    if (uses[id] == 0) continue;
    const ItemCounts &c = profiles[quint32(id)];
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += c[i] * uses[id];
  }
  return sum;
}

// Long joined lists are freed on another thread when their last parse goes: their records
// hold strings and lists all over the heap, and the next keystroke is waiting. Nothing else
// reaches an object whose last owner went, and the counts it drops on shared parts are atomic.
SpansPtr freedOffThreadWhenLong(std::unique_ptr<MarkdownSpans> spans) {
  constexpr qsizetype kFreedHere = 4096;  // items; handing fewer over costs more than freeing them
  qsizetype items = 0;
  MarkdownSpans::forEachList([&](int, auto member) { items += ((*spans).*member).size(); });
  if (items < kFreedHere) return SpansPtr(std::move(spans));
  return SpansPtr(spans.release(), [](const MarkdownSpans *s) {
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool || !pool->tryStart([s] { delete s; })) delete s;
  });
}

// The joined lists of an edited text from the last joined lists: the items of the old
// pieces before `head` copied, the new middle pieces moved to their starts (old ones read
// from the old joined lists), and the items of the old pieces from `tail` on moved by
// `shift`. The joined lists are the pieces' lists end to end, so item counts per piece find
// the cut points.
struct Splice {
  const MarkdownSpans &old;
  const MarkdownParseCache::Pieces &oldPieces;
  const CountProfiles &profiles;
  qsizetype head;
  qsizetype tail;
  const QList<MiddlePiece> &middle;
  qsizetype shift;

  [[nodiscard]] SpansPtr run() const {
    const ItemCounts total = itemCountsOf(old);
    // Counted over the shorter side: the other follows from the total.
    ItemCounts headItems{};
    if (head <= oldPieces.size() - tail) {
      headItems = sumOfCounts(oldPieces, profiles, 0, head);
    } else {
      headItems = total;
      subtractCounts(headItems, sumOfCounts(oldPieces, profiles, head, oldPieces.size()));
    }
    ItemCounts tailItems = total;
    subtractCounts(tailItems, headItems);
    subtractCounts(tailItems, sumOfCounts(oldPieces, profiles, head, tail));
    // Where the old pieces that the middle reuses begin in the old lists; they mostly come in
    // order, so one cursor walks to them.
    std::vector<ItemCounts> reusedAt(middle.size());
    qsizetype cursor = head;
    ItemCounts at = headItems;
    ItemCounts middleItems{};
    for (qsizetype m = 0; m < middle.size(); ++m) {
      const ChunkSpans &c = middle[m].spans;
      if (c.fresh) {
        addCounts(middleItems, itemCountsOf(*c.fresh));
        continue;
      }
      if (c.old < cursor) {
        cursor = 0;
        at = {};
      }
      for (auto it = oldPieces.cbegin() + cursor, stop = oldPieces.cbegin() + c.old; it != stop; ++it)
        addCounts(at, profiles[it->counts]);
      cursor = c.old;
      reusedAt[m] = at;
      addCounts(middleItems, profiles[oldPieces[c.old].counts]);
    }

    auto out = std::make_unique<MarkdownSpans>();
    MarkdownSpans::forEachList([&](int i, auto member) {
      const auto &from = old.*member;
      typename std::decay_t<decltype(from)>::Builder into;
      into.append(from, 0, headItems[i], 0);
      for (qsizetype m = 0; m < middle.size(); ++m) {
        const MiddlePiece &p = middle[m];
        if (p.spans.fresh) {
          into.append((*p.spans.fresh).*member, p.start);
        } else {
          const Piece &was = oldPieces[p.spans.old];
          into.append(from, reusedAt[m][i], profiles[was.counts][i], p.start - was.start);
        }
      }
      into.append(from, from.size() - tailItems[i], tailItems[i], shift);
      (*out).*member = into.take();
    });
    return freedOffThreadWhenLong(std::move(out));
  }
};

}  // namespace

MarkdownParseCache::MarkdownParseCache(SpansParser parser, int maxExtensions)
    : m_parser(parser ? std::move(parser) : SpansParser(&parseMarkdownSpans)), m_maxExtensions(maxExtensions) {}

QList<qsizetype> MarkdownParseCache::chunkStarts(QStringView text) {
  QList<qsizetype> starts{0};
  ChunkScanner scanner(text, 0);
  for (qsizetype s = scanner.next(); s >= 0; s = scanner.next()) starts.append(s);
  return starts;
}

qsizetype MarkdownParseCache::oldPieceAt(qsizetype start) const {
  const auto it = std::lower_bound(m_pieces.cbegin(), m_pieces.cend(), start,
                                   [](const Piece &p, qsizetype v) { return p.start < v; });
  return it != m_pieces.cend() && it->start == start ? it - m_pieces.cbegin() : -1;
}

// A chunk keeps its spans when an old chunk of the same text stood at the same place or
// at the place the edit moved it from.
ChunkSpans MarkdownParseCache::reusedOrParsed(const QString &text, qsizetype start, qsizetype end,
                                              qsizetype shift) const {
  const QStringView chunk = QStringView(text).mid(start, end - start);
  for (const qsizetype from : {start, start - shift}) {
    const qsizetype k = oldPieceAt(from);
    if (k < 0) continue;
    const Piece old = m_pieces[k];
    if (old.end - old.start == chunk.size() && QStringView(m_pieceText).mid(old.start, chunk.size()) == chunk)
      return {nullptr, k, old.tail, old.hasLinkReferences};
  }
  SpansPtr spans = m_parser(chunk);
  const Tail tail = spans->tail;
  const bool references = spans->hasLinkReferences;
  return {std::move(spans), -1, tail, references};
}

quint32 MarkdownParseCache::CountProfiles::intern(const ItemCounts &counts) {
  const auto [it, added] = m_ids.try_emplace(counts, quint32(m_counts.size()));
  if (added) m_counts.push_back(counts);
  return it->second;
}

SpansPtr MarkdownParseCache::oldChunkSpans(qsizetype k) const {
  const Piece piece = m_pieces[k];
  if (m_pieces.size() == 1 && piece.start == 0) return m_joined;
  const ItemCounts before = sumOfCounts(m_pieces, m_profiles, 0, k);
  const ItemCounts &own = m_profiles[piece.counts];
  auto out = std::make_shared<MarkdownSpans>();
  MarkdownSpans::forEachList([&](int i, auto member) {
    const auto &from = (*m_joined).*member;
    typename std::decay_t<decltype(from)>::Builder into;
    into.append(from, before[i], own[i], -piece.start);
    (*out).*member = into.take();
  });
  out->tail = piece.tail;
  out->hasLinkReferences = piece.hasLinkReferences;
  return out;
}

namespace {

// The same units by their storage: a buffer held by a QString is not changed in place while
// another QString shares it.
bool sameBuffer(const QString &a, const QString &b) {
  return a.size() == b.size() && a.constData() == b.constData();
}

}  // namespace

void MarkdownParseCache::noteChange(const QString &before, const QString &after, std::optional<ChangedRange> change) {
  if (!change) {
    m_noted.reset();
  } else if (m_noted && sameBuffer(m_notedAfter, before)) {
    m_noted = composedRange(*m_noted, m_pieceText.size(), *change);
  } else {
    m_noted = sameBuffer(m_pieceText, before) ? change : std::nullopt;
  }
  m_notedAfter = m_noted ? after : QString();
}

std::optional<ChangedRange> MarkdownParseCache::knownChangeTo(const QString &text) const {
  if (!m_noted || !sameBuffer(m_notedAfter, text)) return std::nullopt;
  const ChangedRange &c = *m_noted;
  const qsizetype n = m_pieceText.size();
  if (c.start < 0 || c.oldEnd < c.start || c.newEnd < c.start || c.oldEnd > n || c.newEnd > text.size() ||
      n - c.oldEnd != text.size() - c.newEnd)
    return std::nullopt;
  return c;
}

SpansPtr MarkdownParseCache::withSharedStrings(SpansPtr spans) {
  if (spans->links.isEmpty() && spans->codeBlocks.isEmpty() && spans->maths.isEmpty() && spans->tables.isEmpty())
    return spans;
  // Strings of records no parse holds any more are let go now and then.
  const qsizetype held = m_joined ? m_joined->links.size() + m_joined->codeBlocks.size() + m_joined->maths.size() : 0;
  if (m_strings.size() > 2 * held + 1024) m_strings.clear();
  const auto shared = [this](QString &s) {
    if (s.isEmpty()) return;
    const auto it = m_strings.constFind(s);
    if (it == m_strings.cend())
      m_strings.insert(s);
    else
      s = *it;
  };
  const auto eachOf = [](auto &list, auto &&f) {
    auto items = list.toList();
    for (auto &x : items) f(x);
    list = std::move(items);
  };
  auto out = std::make_shared<MarkdownSpans>(*spans);
  eachOf(out->links, [&](LinkSpan &x) { shared(x.destination); });
  eachOf(out->codeBlocks, [&](CodeBlockSpan &x) { shared(x.language); });
  eachOf(out->maths, [&](MarkdownMath &x) { shared(x.latex); });
  constexpr qsizetype kMaxAlignments = 32;  // searched one by one; tables rarely differ in more
  eachOf(out->tables, [&](TableSpan &x) {
    const auto it = std::find(m_alignments.cbegin(), m_alignments.cend(), x.alignments);
    if (it != m_alignments.cend())
      x.alignments = *it;
    else if (m_alignments.size() < kMaxAlignments)
      m_alignments.append(x.alignments);
  });
  return out;
}

ParsedNotePtr MarkdownParseCache::parse(const QString &text) {
  if (m_lastText && *m_lastText == text) return m_lastParse;
  m_lastParse = reparse(text);
  m_lastText = text;
  return m_lastParse;
}

ParsedNotePtr MarkdownParseCache::reparse(const QString &text) {
  const std::weak_ptr<const ParsedNote> before = m_reparse.after;
  const ChangedRange whole{0, m_pieceText.size(), text.size()};
  m_reparse.stretch = whole;
  ParsedNotePtr out = spliced(text);
  // A text too long to parse starts the cache over.
  if (text.size() > kMaxMarkdownText) m_reparse.stretch = whole;
  m_reparse.before = before;
  m_reparse.after = out;
  return out;
}

ParsedNotePtr MarkdownParseCache::spliced(const QString &text) {
  // Chunks are short, but their spans are moved to offsets in the whole text.
  if (text.size() > kMaxMarkdownText) {
    *this = MarkdownParseCache(std::move(m_parser), m_maxExtensions);
    return std::make_shared<const ParsedNote>(text, MarkdownSpans::empty());
  }
  const bool incremental = !m_whole && !m_pieces.isEmpty();
  const QString &old = m_pieceText;
  const qsizetype shift = text.size() - old.size();
  qsizetype head = 0;
  bool atRestart = false;
  qsizetype syncFrom = text.size() + 1;  // where a chunk may be an old one moved by shift
  const std::optional<ChangedRange> known = knownChangeTo(text);
  m_noted.reset();
  m_notedAfter = QString();
  OldCuts cuts;
  if (incremental) {
    // A text from outside the editor's edits is compared whole.
    const ChangedRange diff = known ? tightenedRange(old, text, *known) : changedRange(old, text);
    cuts = {old, &m_pieces, diff.newEnd, shift};
    // An old chunk is kept when its text and the test past its end lie before the edit.
    head = std::partition_point(m_pieces.cbegin(), m_pieces.cend(),
                                [&diff](const Piece &p) { return p.end + kLookahead <= diff.start; }) -
           m_pieces.cbegin();
    // A restart point inside a paragraph holds only while the whole paragraph allows it:
    // unless the edited lines keep that, the scan starts again at the paragraph's
    // beginning, its unchanged chunks reused. Kept, it goes on from the last restart point
    // whose line lies before the edit.
    const bool keepsCuts = keepsParagraphCuts(old, text, diff, cuts);
    while (head > 0 && head < m_pieces.size() && startsInsideParagraph(old, m_pieces[head].start)) {
      if (keepsCuts && lineEndAt(old, m_pieces[head].start) < diff.start) {
        atRestart = true;
        break;
      }
      --head;
    }
    syncFrom = diff.newEnd;
  }
  const qsizetype from = head > 0 ? m_pieces[head - 1].end : 0;
  LazyStarts starts(text, from, atRestart, cuts);
  const auto endOf = [&](qsizetype k) { return starts.has(k + 1) ? starts.at(k + 1) : text.size(); };
  QList<MiddlePiece> middle;
  qsizetype tail = m_pieces.size();
  for (qsizetype i = 0; starts.has(i);) {
    const qsizetype start = starts.at(i);
    if (start >= syncFrom) {
      // The rest of the text is an old stretch that begins where an old chunk began: the
      // scan and the parse go on there exactly as before.
      if (const qsizetype k = oldPieceAt(start - shift); k >= head) {
        tail = k;
        break;
      }
    }
    qsizetype last = i;  // index of the last chunk swallowed
    ChunkSpans spans = reusedOrParsed(text, start, endOf(last), shift);
    int extensions = 0;
    while (endOf(last) < text.size()) {
      if (spans.tail == Tail::Closed) break;
      if (spans.tail == Tail::List) {
        if (!startsWithListMarker(text, endOf(last))) break;
        while (starts.has(last + 1) && startsWithListMarker(text, starts.at(last + 1))) ++last;
      } else if (++extensions > m_maxExtensions) {
        last = starts.count() - 1;
      } else {
        ++last;
      }
      spans = reusedOrParsed(text, start, endOf(last), shift);
    }
    if (spans.hasLinkReferences) {
      // A reference may be used anywhere in the note, so such a note is parsed whole.
      const ChunkSpans whole = reusedOrParsed(text, 0, text.size(), shift);
      SpansPtr joined = whole.fresh ? whole.fresh : oldChunkSpans(whole.old);
      m_pieceText = text;
      m_profiles = {};
      m_pieces = {{0, text.size(), m_profiles.intern(itemCountsOf(*joined)), joined->tail, joined->hasLinkReferences}};
      m_joined = joined;
      m_whole = true;
      return std::make_shared<const ParsedNote>(text, std::move(joined));
    }
    if (spans.fresh) spans.fresh = withSharedStrings(std::move(spans.fresh));
    middle.append({start, endOf(last), std::move(spans)});
    i = last + 1;
  }

  SpansPtr joined;
  if (head == 0 && tail == m_pieces.size() && middle.size() == 1 && middle[0].spans.fresh) {
    joined = middle[0].spans.fresh;  // one piece at 0 is its own join
  } else {
    joined =
        Splice{m_joined ? *m_joined : *MarkdownSpans::empty(), m_pieces, m_profiles, head, tail, middle, shift}.run();
  }
  m_reparse.stretch = {from, tail < m_pieces.size() ? m_pieces[tail].start : old.size(),
                       middle.isEmpty() ? from : middle.last().end};
  std::vector<Piece> replaced;
  replaced.reserve(middle.size());
  for (const MiddlePiece &p : middle) {
    const ChunkSpans &c = p.spans;
    replaced.push_back({p.start, p.end, c.fresh ? m_profiles.intern(itemCountsOf(*c.fresh)) : m_pieces[c.old].counts,
                        c.tail, c.hasLinkReferences});
  }
  Pieces::Builder pieces;
  pieces.append(m_pieces, 0, head, 0);
  pieces.append(Pieces(QList<Piece>(replaced.cbegin(), replaced.cend())), 0);
  pieces.append(m_pieces, tail, m_pieces.size() - tail, shift);
  m_pieces = pieces.take();
  // Profiles no piece uses any more are dropped now and then.
  if (m_profiles.size() > size_t(2 * m_pieces.size() + 256)) {
    CountProfiles kept;
    QList<Piece> renumbered = m_pieces.toList();
    for (Piece &p : renumbered) p.counts = kept.intern(m_profiles[p.counts]);
    m_pieces = Pieces(std::move(renumbered));
    m_profiles = std::move(kept);
  }
  m_pieceText = text;
  m_joined = joined;
  m_whole = false;
  return std::make_shared<const ParsedNote>(text, std::move(joined));
}

ParsedNotePtr windowedParse(const QString &text, qsizetype headEnd, qsizetype tailStart) {
  headEnd = std::clamp<qsizetype>(headEnd, 0, text.size());
  tailStart = std::clamp<qsizetype>(tailStart, headEnd, text.size());
  const QStringView all(text);
  return std::make_shared<const ParsedNote>(text, MarkdownSpans::merge({{0, parseMarkdownSpans(all.first(headEnd))},
                                                                        {tailStart, parseMarkdownSpans(all.sliced(tailStart))}}));
}

ParsedNotePtr withBlankedLine(MarkdownParseCache &cache, const QString &text, qsizetype start, qsizetype end) {
  QString copy = text;
  start = std::clamp<qsizetype>(start, 0, text.size());
  end = std::clamp<qsizetype>(end, start, text.size());
  for (qsizetype k = start; k < end; ++k) copy[k] = u' ';
  return std::make_shared<const ParsedNote>(text, cache.parse(copy)->spansPtr());
}

}  // namespace tuvo::markdown
