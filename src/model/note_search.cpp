#include "model/note_search.h"

#include "core/text/attachment_char.h"
#include "core/text/text.h"

#include <array>
#include <vector>
#include "core/text/search_terms.h"
#include "model/note_store.h"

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
  explicit TermFinder(QString needle) : m_needle(std::move(needle)) {
    const qsizetype m = m_needle.size();
    m_skip.fill(std::max<qsizetype>(m, 1));
    for (qsizetype i = 0; i + 1 < m; ++i) m_skip[m_needle[i].unicode() & 0xFF] = m - 1 - i;
  }
  [[nodiscard]] bool in(QStringView hay) const {
    const qsizetype m = m_needle.size();
    const qsizetype n = hay.size();
    if (m == 0) return true;
    const QChar *h = hay.data();
    const QChar *p = m_needle.constData();
    const char16_t lastUnit = p[m - 1].unicode();
    for (qsizetype pos = 0; pos + m <= n;) {
      const char16_t last = h[pos + m - 1].unicode();
      if (last == lastUnit && std::equal(p, p + m - 1, h + pos)) return true;
      pos += m_skip[last & 0xFF];
    }
    return false;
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

const QString &NoteStore::searchTextOf(const Note &note) const {
  // Typing a query searches again on every key: each body is lower-cased once per record.
  std::optional<QString> &cached = note->searchText.value;
  if (!cached) cached = normalizedBody(note);
  return *cached;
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
    const QList<TermFinder> terms = findersOf(splitSearchTerms(q));
    for (const auto &n : m_live) {
      if (matchesTerms(n, terms, searchTextOf(n))) results.append(n);
    }
  }
  if (m_pinnedIds.isEmpty() || results.size() < 2) return results;
  QList<Note> pinned, rest;
  for (const auto &n : results) (m_pinnedIds.contains(n->id) ? pinned : rest).append(n);
  return pinned + rest;
}

QList<Note> NoteStore::searchArchive(QStringView query) const {
  const QString q = text::trim(query);
  if (q.isEmpty()) return m_archived;
  QList<Note> results;
  const QList<TermFinder> terms = findersOf(splitSearchTerms(q));
  for (const auto &n : m_archived) {
    if (matchesTerms(n, terms, searchTextOf(n))) results.append(n);
  }
  return results;
}

}  // namespace tuvo
