#pragma once

#include "formats/blocks/block.h"

#include <QHash>

namespace tuvo {

// The stretches of a markdown text that must pass untouched (code, raw HTML, autolinks,
// images), with the images whose destination gave an ImageRef keyed by range start.
struct MarkdownScan {
  struct Range {
    qsizetype start = 0;
    qsizetype end = 0;
  };
  QList<Range> ranges;  // sorted by start
  QHash<qsizetype, ImageRef> images;
};

struct MathEntry {
  bool display = false;
  QString latex;
};

// Markdown into blocks: the HTML import reads the document of the rendered HTML (built
// straight from the tree where it can be), so that a construct gives the same blocks
// whether it was pasted as HTML or written as markdown.
[[nodiscard]] Blocks markdownToBlocks(QStringView markdown);
// What markdownToBlocks gives when parsing fails: paragraphs of plain text split at blank lines.
[[nodiscard]] Blocks plainParagraphBlocks(const QString &text);
[[nodiscard]] MarkdownScan scanMarkdownNodes(QStringView markdown);
// Empty-paragraph markers between a bullet list and a numbered list parted by a blank line.
[[nodiscard]] QString separateListKinds(QStringView markdown);
[[nodiscard]] QString insertMathPlaceholders(QStringView text, QList<MathEntry> &entries);
// Asterisks between letters or digits replaced by `placeholder`, keeping the length.
[[nodiscard]] QString scanInlineMarkers(QStringView text, QChar placeholder = QChar(0xE000));
// An image of an http(s) address or a base64 data URI of an image; none otherwise.
[[nodiscard]] std::optional<ImageRef> imageFromDataUri(const QString &destination, const QString &alt);

}  // namespace tuvo
