#pragma once

#include "editor/markdown/markdown_spans.h"

namespace tuvo::markdown {

enum class CodeTokenKind : quint8 {
  keyword,
  builtIn,
  string,
  number,
  comment,
  title,
  type,
  attribute,
  variable,
  punctuation
};

// [start, end) of the note text (or of a block's code while highlighting) with its kind.
// 32-bit like the parse's records: a long note's code holds tens of thousands of runs.
struct CodeRun {
  SpanOffset start = 0;
  SpanOffset end = 0;
  CodeTokenKind kind = CodeTokenKind::keyword;
  friend bool operator==(const CodeRun &, const CodeRun &) = default;
};

// Colours the fenced code blocks of a note. The styling only needs the runs in note
// offsets; the grammars and their memo live behind this seam.
class CodeHighlighter {
public:
  virtual ~CodeHighlighter() = default;
  // Runs in note offsets, sorted by start; blocks in unknown languages yield none.
  [[nodiscard]] virtual QList<CodeRun> colourBlocks(const QString &text, const QList<CodeBlockSpan> &blocks) = 0;
};

// Leaves every block uncoloured: the code style still applies.
class PlainCodeHighlighter final : public CodeHighlighter {
public:
  [[nodiscard]] QList<CodeRun> colourBlocks(const QString &, const QList<CodeBlockSpan> &) override { return {}; }
};

[[nodiscard]] QString toString(CodeTokenKind kind);

}  // namespace tuvo::markdown
