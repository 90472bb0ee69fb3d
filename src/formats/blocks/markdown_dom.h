#pragma once

#include "editor/markdown/markdown_tree.h"
#include "formats/blocks/markdown_reader.h"
#include "formats/html_dom.h"
#include "formats/html_import/html_importer.h"

#include <optional>
#include <vector>

namespace tuvo {

// Private-use characters the preparation puts in the text for the importer to find again.
namespace markdown_marks {
inline constexpr QChar kMathOpen(0xE000);
inline constexpr QChar kMathClose(0xE001);
inline constexpr QChar kStarMark(0xE002);
inline constexpr QChar kEmptyParagraph(0xE003);
}  // namespace markdown_marks

// A markdown text made ready for the HTML import: math as placeholders, star marks, and
// its tree.
struct PreparedMarkdown {
  // A top-level block of `tree` that the preparation changed, parsed again on its own.
  struct Part {
    int index = 0;  // among the children of the root of `tree`
    markdown::Document tree;
  };
  QString text;  // what the importer reads
  // The tree of `text`, or of the text before the preparation when `parts` replace the
  // top-level blocks that changed.
  markdown::Document tree;
  std::vector<Part> parts;
  QList<MathEntry> entries;
};

// `text` has gone through separateListKinds.
[[nodiscard]] PreparedMarkdown prepareMarkdown(const QString &text);
// The HTML the importer reads for it.
[[nodiscard]] QString preparedMarkdownHtml(const PreparedMarkdown &prepared);
// The document the HTML parser gives for that HTML, built straight from the tree, with
// the marks of the HTML text added to `marks`. None when the parsed form could differ
// from a plain reading (raw HTML, characters the parser replaces, deep nesting, …).
[[nodiscard]] std::optional<formats::HtmlDocument> preparedMarkdownDocument(const PreparedMarkdown &prepared,
                                                                            HtmlImporter::SourceMarks &marks);

}  // namespace tuvo
