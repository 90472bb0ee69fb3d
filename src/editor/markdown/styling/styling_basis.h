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
  LinkPlaceList linkList;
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
  SpanIndex<TextRange, RangeList> hidden;
  Colour linkColour;
  SpanIndex<LinkPlace, LinkPlaceList> links;
  ParseIndex<MarkdownSpan> spans;
  SpanIndex<HighlightSpan> calculationTokens;
  qsizetype firstLineEnd = 0;
  SpanIndex<TextRange, RangeList> ornaments;
  // The parse's blocks and ornaments, for the windows' line metrics and code span gaps.
  ParseIndex<BlockDecorationSpan> blocks;
  ParseIndex<InlineGlyphSpan> glyphs;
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
  // Blocks [from, to) of an array shared with earlier memos, read moved by `shift` and with
  // their indexes moved by `indexDelta`: the blocks after an edit are moved, not copied.
  struct Piece {
    std::shared_ptr<const std::vector<Block>> blocks;
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype shift = 0;
    qsizetype indexDelta = 0;
    [[nodiscard]] Block at(qsizetype k) const {
      Block b = (*blocks)[k];
      b.index = SpanOffset(b.index + indexDelta);
      b.start = SpanOffset(b.start + shift);
      b.end = SpanOffset(b.end + shift);
      b.delta = SpanOffset(b.delta + shift);
      return b;
    }
  };
  std::vector<Piece> pieces;  // in note order, none empty
  // The runs of the blocks that reach into `within`, in note offsets.
  [[nodiscard]] QList<CodeRun> runsIn(TextRange within) const;
  [[nodiscard]] QList<Block> allBlocks() const;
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
  RangeList hidden;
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
  // The selection the basis's hidden ranges were found for.
  TextSelection selection;
};

}  // namespace tuvo::markdown
