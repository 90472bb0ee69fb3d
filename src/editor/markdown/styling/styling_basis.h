#pragma once

#include "editor/markdown/styling/code_highlighter.h"
#include "editor/markdown/styling/line_gaps.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/span_index.h"

namespace tuvo::markdown {

// Everything the styled text of one value needs, gathered once and indexed by range.
struct StylingBasis {
  QString text;
  RunStyle baseStyle;
  double textScale = 1;
  QSet<qsizetype> checkboxOffsets;
  QList<TextRange> doneLines;
  SpanIndex<CodeRun> codeRuns;
  std::optional<TextRange> composing;
  QHash<qsizetype, int> formulaOccurrences;
  SpanIndex<MarkdownMath> renderedMaths;
  SpanIndex<TextRange> hidden;
  Colour linkColour;
  SpanIndex<LinkMatch> links;
  SpanIndex<MarkdownSpan> spans;
  SpanIndex<LineMetrics> lineMetrics;
  SpanIndex<HighlightSpan> calculationTokens;
  SpanIndex<Gap> gaps;
  qsizetype firstLineEnd = 0;
  SpanIndex<TextRange> ornaments;
};

struct NoteTextController::CodeMemo {
  ParsedNotePtr parsed;
  QList<CodeRun> runs;
  // The coloured blocks in note order, each with its slice of `runs`: a block whose code
  // an edit did not touch keeps its runs, moved by the edit.
  struct Block {
    CodeBlockSpan span;
    qsizetype firstRun = 0;
    qsizetype runCount = 0;
  };
  QList<Block> blocks;
};

struct NoteTextController::ListGapMemo {
  ParsedNotePtr parsed;
  RunStyle style;
  double textScale = 1;
  QList<Gap> gaps;
};

struct NoteTextController::BasisMemo {
  QString text;
  ParsedNotePtr parsed;
  QList<TextRange> hidden;
  QList<MarkdownMath> renderedMaths;
  RunStyle style;
  std::optional<TextRange> composing;
  double textScale = 1;
  UiThemePtr theme;
  WritingFont font;
  EmbedMap embeds;
  // Measured rows change the line metrics without any change of text.
  QMap<qsizetype, double> tableRowHeights;
  std::shared_ptr<const StylingBasis> basis;
};

}  // namespace tuvo::markdown
