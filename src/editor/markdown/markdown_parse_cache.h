#pragma once

#include "editor/markdown/markdown_spans.h"

#include <QHash>

#include <functional>

namespace tuvo::markdown {

// Keeps a note's parse incremental: the text is cut into chunks where a block may safely
// begin, each chunk's spans are kept keyed by the chunk's text, and only chunks whose text
// is new are parsed. Chunk results are relative to the chunk, so a chunk that merely moved
// is found again. An unchanged text gives the identical ParsedNote object.
class MarkdownParseCache {
public:
  using SpansParser = std::function<SpansPtr(QStringView)>;

  // `maxExtensions`: how many single chunks an open chunk (unclosed fence or HTML block)
  // swallows before it takes the rest of the text at once.
  explicit MarkdownParseCache(SpansParser parser = {}, int maxExtensions = 8);

  [[nodiscard]] ParsedNotePtr parse(const QString &text);
  [[nodiscard]] ParsedNotePtr reparse(const QString &text);

  // Offset 0 and every line start where a new chunk may begin.
  [[nodiscard]] static QList<qsizetype> chunkStarts(QStringView text);

  // The number of chunk results the cache holds (the chunks of the last text).
  [[nodiscard]] qsizetype chunkCount() const { return m_chunks.size(); }

private:
  [[nodiscard]] SpansPtr chunkSpans(const QString &chunk) const;

  SpansParser m_parser;
  int m_maxExtensions;
  std::optional<QString> m_lastText;
  ParsedNotePtr m_lastParse;
  QHash<QString, SpansPtr> m_chunks;
};

// The note's real text with the spans of a copy whose [start, end) is blanked, so that a
// line being typed does not restyle the lines around it. Same length, so offsets agree.
[[nodiscard]] ParsedNotePtr withBlankedLine(MarkdownParseCache &cache, const QString &text, qsizetype start,
                                            qsizetype end);

}  // namespace tuvo::markdown
