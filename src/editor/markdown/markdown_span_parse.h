#pragma once

#include "editor/markdown/markdown_parser.h"
#include "editor/markdown/markdown_spans.h"

#include <functional>

namespace tuvo::markdown {

// Reads one text into its spans with the application's own syntaxes. Pure: equal texts
// give equal results. A failing parse is reported ("while reading a note as markdown")
// and gives the empty table, so the note shows unstyled until it changes.
[[nodiscard]] SpansPtr parseMarkdownSpans(QStringView text);

// The same with the tree parser given, so that tests can make it fail.
using TreeParser = std::function<Document(QStringView, const ParseOptions &)>;
[[nodiscard]] SpansPtr parseMarkdownSpansWith(QStringView text, const TreeParser &parser);

// How a parsed text ends, from its last top-level block: an unclosed fence or an HTML
// block is open, a list is list, anything else closed.
[[nodiscard]] Tail tailOf(const Document &tree);

}  // namespace tuvo::markdown
