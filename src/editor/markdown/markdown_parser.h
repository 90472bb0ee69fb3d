#pragma once

#include "editor/markdown/markdown_tree.h"

#include <QString>
#include <QStringView>

#include <memory>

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
// The same, sharing `text` with the document instead of copying it.
[[nodiscard]] Document parse(const QString &text, const ParseOptions &options = {});

}  // namespace tuvo::markdown

namespace tuvo::markdown {

// A parser kept for many parses of changing text (an editor re-parsing its note). It
// keeps its working arrays between parses, and the node storage of documents handed back
// with `recycle`, so a re-parse reuses memory the process already has instead of asking
// for fresh pages. The results are the same as `parse`.
class Parser {
public:
  Parser();
  ~Parser();
  Parser(Parser &&) noexcept;
  Parser &operator=(Parser &&) noexcept;

  [[nodiscard]] Document parse(QStringView text, const ParseOptions &options = {});
  // Shares `text` with the document instead of copying it.
  [[nodiscard]] Document parse(const QString &text, const ParseOptions &options = {});
  // Takes back a document that is no longer needed; `doc` is left empty.
  void recycle(Document &&doc);

private:
  struct State;
  State &state();
  std::unique_ptr<State> m_state;
};

}  // namespace tuvo::markdown
