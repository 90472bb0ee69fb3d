#pragma once

#include "formats/blocks/block.h"

#include <QStringList>

namespace tuvo {

// Blocks into a body of the markdown form. Characters that could read as markdown syntax
// get a backslash only where their neighbours would make them syntax, so prose keeps its
// bare asterisks, underscores and dollar signs.
class MarkdownWriter {
public:
  [[nodiscard]] ConvertedBody write(const Blocks &blocks);

  [[nodiscard]] QStringList renderBlocks(const Blocks &blocks, bool insideItem = false);
  [[nodiscard]] static QString renderInline(const InlineRuns &runs, bool escapePipes = false);

private:
  [[nodiscard]] QStringList renderBlock(const Block &block, bool alternateMarker);
  QList<ImageRef> m_images;
};

[[nodiscard]] QString markdownLinkTarget(const QString &target);
[[nodiscard]] QString escapeLineStart(const QString &line, bool afterText);
[[nodiscard]] QString escapeInline(QStringView text, bool inLink, bool escapePipes);
[[nodiscard]] QString codeSpan(const QString &text, bool escapePipes);

}  // namespace tuvo
