#pragma once

#include "editor/markdown/styling/code_highlighter.h"
#include "editor/markdown/styling/line_gaps.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/span_index.h"

namespace tuvo::markdown {

// The gaps and line metrics of the whole lines [start, end) of a basis.
struct StylingWindow {
  qsizetype start = 0;
  qsizetype end = 0;
  SpanIndex<Gap> gaps;
  SpanIndex<LineMetrics> lineMetrics;
  SpanIndex<CodeRun> codeRuns;
};

// Everything the styled text of one value needs, gathered once and indexed by range. Gaps
// and line metrics are measured per window of lines when first asked for: a keystroke styles
// a screenful of lines, not the whole note.
struct StylingBasis {
  QString text;
  ParsedNotePtr parsed;
  ConcealMask mask;
  QList<InlineGlyphSpan> checkboxes;  // sorted by start
  LinkPlaces linkList;
  TableRowHeights tableRowHeights;
  // The last windows asked for, the latest first.
  mutable QList<std::shared_ptr<const StylingWindow>> windows;
  RunStyle baseStyle;
  double textScale = 1;
  QList<TextRange> doneLines;
  std::shared_ptr<const NoteTextController::CodeMemo> code;
  std::optional<TextRange> composing;
  QHash<qsizetype, int> formulaOccurrences;
  SpanIndex<MarkdownMath> renderedMaths;
  SpanIndex<TextRange> hidden;
  Colour linkColour;
  SpanIndex<LinkPlace> links;
  SpanIndex<MarkdownSpan> spans;
  SpanIndex<HighlightSpan> calculationTokens;
  qsizetype firstLineEnd = 0;
  SpanIndex<TextRange> ornaments;
  // What else the lines read, kept with the basis so that its lines depend on nothing else.
  UiThemePtr theme;
  WritingFont font;
  QList<FormatSpan> formatSpans;
  EmbedMap embeds;
  double layoutWidth = 0;
};

struct NoteTextController::CodeMemo {
  ParsedNotePtr parsed;
  // The coloured blocks in note order, each with its slice of the runs it was coloured with
  // and how far edits moved it since: a block whose code an edit did not touch keeps its
  // runs unmoved and uncopied.
  // Offsets and counts are 32-bit like the parse's: a long note has thousands of blocks.
  struct Block {
    std::shared_ptr<const QList<CodeRun>> runs;
    SpanOffset index = 0;  // in the parse's code blocks
    SpanOffset start = 0;  // of its first line and end of its last, in this parse
    SpanOffset end = 0;
    SpanOffset firstRun = 0;
    SpanOffset runCount = 0;
    SpanOffset delta = 0;
  };
  QList<Block> blocks;
  // The runs of the blocks that reach into `within`, in note offsets.
  [[nodiscard]] QList<CodeRun> runsIn(TextRange within) const {
    QList<CodeRun> out;
    // Blocks do not overlap: the first that may reach into `within` is found by bisection.
    auto it = std::lower_bound(blocks.cbegin(), blocks.cend(), within.start,
                               [](const Block &b, qsizetype v) { return b.end < v; });
    for (; it != blocks.cend() && it->start < within.end; ++it) {
      const Block &b = *it;
      for (qsizetype k = b.firstRun; k < b.firstRun + b.runCount; ++k) {
        const CodeRun &r = b.runs->at(k);
        out.append(CodeRun{SpanOffset(r.start + b.delta), SpanOffset(r.end + b.delta), r.kind});
      }
    }
    return out;
  }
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
  TableRowHeights tableRowHeights;
  QList<FormatSpan> formatSpans;
  double layoutWidth = 0;
  std::shared_ptr<const StylingBasis> basis;
};

}  // namespace tuvo::markdown
