#include "editor/markdown/markdown_parse_cache.h"

#include "editor/markdown/markdown_span_parse.h"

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

}  // namespace

MarkdownParseCache::MarkdownParseCache(SpansParser parser, int maxExtensions)
    : m_parser(parser ? std::move(parser) : SpansParser(&parseMarkdownSpans)), m_maxExtensions(maxExtensions) {}

QList<qsizetype> MarkdownParseCache::chunkStarts(QStringView text) {
  QList<qsizetype> starts{0};
  bool previousBlank = false;
  std::optional<Fence> fence;
  qsizetype lineStart = 0;
  while (lineStart <= text.size()) {
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    const QStringView line = text.mid(lineStart, lineEnd - lineStart);
    if (fence) {
      if (fenceCloses(line, *fence)) fence.reset();
      previousBlank = false;
    } else {
      const bool blank = isBlankLine(line);
      if (!blank && previousBlank && lineStart != 0 && lineStart != text.size()) {
        const QChar first = text[lineStart];
        if (first != u' ' && first != u'\t' && first != u'\r' && first != u'\n') starts.append(lineStart);
      }
      fence = fenceOpening(line);
      previousBlank = blank;
    }
    if (lineEnd >= text.size()) break;
    lineStart = lineEnd + 1;
  }
  return starts;
}

SpansPtr MarkdownParseCache::chunkSpans(const QString &chunk) const {
  const auto it = m_chunks.constFind(chunk);
  return it != m_chunks.cend() ? it.value() : m_parser(chunk);
}

ParsedNotePtr MarkdownParseCache::parse(const QString &text) {
  if (m_lastText && *m_lastText == text) return m_lastParse;
  m_lastParse = reparse(text);
  m_lastText = text;
  return m_lastParse;
}

ParsedNotePtr MarkdownParseCache::reparse(const QString &text) {
  const QList<qsizetype> starts = chunkStarts(text);
  const qsizetype n = starts.size();
  const auto endOf = [&](qsizetype i) { return i + 1 < n ? starts[i + 1] : text.size(); };
  QHash<QString, SpansPtr> chunks;
  chunks.reserve(n);
  QList<MarkdownSpans::Piece> pieces;
  pieces.reserve(n);
  qsizetype i = 0;
  while (i < n) {
    const qsizetype start = starts[i];
    qsizetype last = i;  // index of the last chunk swallowed
    QString chunk = text.mid(start, endOf(last) - start);
    SpansPtr spans = chunkSpans(chunk);
    int extensions = 0;
    while (endOf(last) < text.size()) {
      if (spans->tail == Tail::Closed) break;
      if (spans->tail == Tail::List) {
        if (!startsWithListMarker(text, endOf(last))) break;
        while (last + 1 < n && startsWithListMarker(text, starts[last + 1])) ++last;
      } else if (++extensions > m_maxExtensions) {
        last = n - 1;
      } else {
        ++last;
      }
      chunk = text.mid(start, endOf(last) - start);
      spans = chunkSpans(chunk);
    }
    if (spans->hasLinkReferences) {
      // A reference may be used anywhere in the note, so such a note is parsed whole.
      SpansPtr whole = chunkSpans(text);
      m_chunks = {{text, whole}};
      return std::make_shared<const ParsedNote>(text, whole);
    }
    chunks.insert(chunk, spans);
    pieces.append({start, spans});
    i = last + 1;
  }
  m_chunks = std::move(chunks);
  if (pieces.isEmpty()) return std::make_shared<const ParsedNote>(text, MarkdownSpans::empty());
  return std::make_shared<const ParsedNote>(text, MarkdownSpans::merge(pieces));
}

ParsedNotePtr withBlankedLine(MarkdownParseCache &cache, const QString &text, qsizetype start, qsizetype end) {
  QString copy = text;
  start = std::clamp<qsizetype>(start, 0, text.size());
  end = std::clamp<qsizetype>(end, start, text.size());
  for (qsizetype k = start; k < end; ++k) copy[k] = u' ';
  return std::make_shared<const ParsedNote>(text, cache.parse(copy)->spansPtr());
}

}  // namespace tuvo::markdown
