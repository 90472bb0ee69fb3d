#pragma once

#include "editor/markdown/parser_support.h"

#include <memory>

namespace tuvo::markdown {

// The length of the bare web address that the inline parse reads at `at` of `text` (the
// characters before `at` deciding whether one may start there) outside any brackets; 0
// when none.
[[nodiscard]] qsizetype bareAddressLength(QStringView text, qsizetype at);

// Parses the inline content of one leaf into children of `parent`: the CommonMark
// delimiter and bracket algorithms (with their stack bottoms, so runs of "*" or "["
// stay linear), the GitHub extensions and the application's formula and word-run syntaxes.
class InlineParser {
public:
  // Plain texts are built in `texts`.
  InlineParser(TreeBuilder &tree, const ParseOptions &options, const detail::ReferenceMap &references,
               detail::TextArena &texts);
  ~InlineParser();
  InlineParser(const InlineParser &) = delete;
  InlineParser &operator=(const InlineParser &) = delete;
  void parse(NodeId parent, const detail::InlineSource &source);

private:
  struct Impl;
  struct Storage;
  TreeBuilder &m_tree;
  const ParseOptions &m_options;
  const detail::ReferenceMap &m_references;
  detail::TextArena &m_texts;
  std::unique_ptr<Storage> m_storage;  // kept across leaves
};

}  // namespace tuvo::markdown
