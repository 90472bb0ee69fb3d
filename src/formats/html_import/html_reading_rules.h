#pragma once

#include "formats/blocks/block.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo::formats {
class HtmlNode;
}

// The rules the HTML walk applies to inline text and white space, to paragraphs as they
// close, to checkboxes, code, cells and headings, and the clean-up over finished blocks.
namespace tuvo {

struct InlineContext {
  PasteStyles styles;
  std::optional<QString> link;
  bool preformatted = false;  // every blank and newline kept
  bool preLine = false;       // newlines kept, blanks collapsed
};

struct RunAccumulator {
  InlineRuns runs;
};

// The output of one walk.
struct HtmlBlockSink {
  Blocks blocks;
  RunAccumulator runs;
  bool sawBlankParagraph = false;

  // Closes the paragraph being built.
  void flush();
  // Adds a list, kept apart from a list before it when a blank paragraph came between.
  void addList(Block list);
};

void collapseHtmlWhitespace(RunAccumulator &acc, QStringView text, const InlineContext &context);
void appendTextRun(RunAccumulator &acc, const QString &text, const InlineContext &context);
[[nodiscard]] bool atLineStart(const RunAccumulator &acc);
void trimTrailingSpace(RunAccumulator &acc);
void addLineBreak(RunAccumulator &acc);
[[nodiscard]] bool onlyBlankRuns(const RunAccumulator &acc);
[[nodiscard]] InlineRuns takeRuns(RunAccumulator &acc);

struct LeadingCheckbox {
  std::optional<bool> checked;
  Block block;
};
// A "☐ ", "☑ ", "☒ ", "✅ ", "[ ] " or "[x] " at the start of a paragraph.
[[nodiscard]] LeadingCheckbox leadingCheckbox(const Block &block);

[[nodiscard]] PasteAlign cellAlign(const formats::HtmlNode &cell, const QString &textAlign);
[[nodiscard]] InlineRuns withoutBold(const InlineRuns &runs);
[[nodiscard]] InlineRuns headingRuns(const InlineRuns &runs);
// Blocks flattened into runs for places that hold only inline content (cells, headings).
[[nodiscard]] InlineRuns inlineRunsOfBlocks(const Blocks &blocks, const QString &prefix = {});
[[nodiscard]] Blocks mergeCodeLines(Blocks blocks);
[[nodiscard]] Blocks foldChecklistParagraphs(Blocks blocks);
[[nodiscard]] formats::HtmlNode *htmlNextElement(const formats::HtmlNode *node);

// The class names of an element (split by hand: the DOM's own split builds a regex per call).
[[nodiscard]] QStringList classesOf(const formats::HtmlNode &element);
[[nodiscard]] bool hasClassName(const formats::HtmlNode &element, QStringView name);
// The first descendant (document order) for which `test` holds, without recursion.
[[nodiscard]] formats::HtmlNode *findDescendant(const formats::HtmlNode &element,
                                                const std::function<bool(const formats::HtmlNode &)> &test);

// True when some text or math run is not blank, some code run is not empty, or an image.
[[nodiscard]] bool hasVisibleRuns(const InlineRuns &runs);

}  // namespace tuvo
