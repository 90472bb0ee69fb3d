#pragma once

#include "editor/markdown/markdown_tree.h"

#include <QStringView>

namespace tuvo::markdown {

// Which constructs beyond CommonMark the parser reads. The defaults are the GitHub
// extensions without the application's own syntaxes; the editor's styling turns those on.
struct ParseOptions {
  bool tables = true;
  bool taskListItems = true;
  bool strikethrough = true;  // "~~" only; a single "~" is plain text
  bool extendedAutolinks = true;
  bool formulas = false;      // "$…$", "$$…$$" inline and "$$" display blocks
  bool wordRuns = false;      // steps over plain words at once; never changes the tree

  [[nodiscard]] static ParseOptions withOwnSyntaxes() {
    ParseOptions o;
    o.formulas = true;
    o.wordRuns = true;
    return o;
  }
};

// Parses `text` into its tree. Never throws on any input; runs in time near linear in
// the text with no recursion, so hostile input cannot exhaust the stack.
[[nodiscard]] Document parse(QStringView text, const ParseOptions &options = {});

}  // namespace tuvo::markdown
