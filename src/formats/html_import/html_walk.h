#pragma once

#include "formats/html_import/html_importer.h"

namespace tuvo {

using formats::HtmlNode;

// The walk of one import over the parsed document; split over three files by topic
// (document and blocks, tables and lists, inline content).
struct HtmlWalk {
  HtmlImporter &im;
  formats::HtmlDocument &doc;
  // Whether the document holds checkbox inputs or ".checkbox" elements at all: saves a
  // subtree search per list item in the common case.
  bool anyCheckboxInput = true;
  bool anyCheckboxClass = true;

  // Document and blocks.
  void convert(HtmlNode *node, const InlineContext &ctx, HtmlBlockSink &sink, int depth);
  void convertChildren(HtmlNode *element, const InlineContext &ctx, HtmlBlockSink &sink, int depth);
  Blocks convertChildBlocks(HtmlNode *element, const InlineContext &ctx, int depth);
  InlineRuns collectRuns(HtmlNode *element, const InlineContext &ctx, int depth);
  formats::CssDeclarations styleOf(const HtmlNode *element) { return im.m_css.styleOf(element); }
  bool isHidden(const HtmlNode *element);
  bool isBlockElement(const HtmlNode *element);
  bool isMonospaceFont(const HtmlNode *element);
  bool isMonospaceParagraph(HtmlNode *element);
  std::optional<int> officeHeadingLevel(const HtmlNode *element);
  std::optional<int> cocoaHeadingLevel(const HtmlNode *element);
  std::optional<double> cocoaBodyFontSize(HtmlNode *root);
  std::optional<double> fontSizePx(const HtmlNode *element);

  // Tables and lists.
  void convertTable(HtmlNode *table, const InlineContext &ctx, HtmlBlockSink &sink, int depth);
  Block convertList(HtmlNode *list, const InlineContext &ctx, int depth);
  ListItem listItemFromElement(HtmlNode *li, const InlineContext &ctx, int depth);
  void splitCheckboxItems(HtmlNode *root);
  void convertOfficeLists(HtmlNode *root);

  // Inline content.
  InlineContext inlineContext(const HtmlNode *element, const formats::CssDeclarations &style,
                              const InlineContext &ctx);
  void convertCitation(HtmlNode *element, const InlineContext &ctx, HtmlBlockSink &sink);
  void convertInlineCode(HtmlNode *element, const InlineContext &ctx, HtmlBlockSink &sink);
  QString codeTextOf(const HtmlNode *element);
  std::optional<Block> preToCodeBlock(HtmlNode *pre);
  std::optional<std::pair<bool, QString>> convertMath(HtmlNode *element);
  void convertImage(HtmlNode *img, const InlineContext &ctx, HtmlBlockSink &sink);
};

[[nodiscard]] bool isDroppedTag(const QString &tag);
[[nodiscard]] bool isPageChrome(const HtmlNode *element);
[[nodiscard]] bool isMathElement(const HtmlNode *element);
[[nodiscard]] bool hasHiddenMarkers(const HtmlNode *element, const formats::CssDeclarations &style);

}  // namespace tuvo
