#pragma once

#include "editor/highlight/highlight_tree.h"

#include <QString>

#include <stdexcept>

namespace tuvo::highlight {

class GrammarSet;
struct Grammar;

struct HighlightResult {
  QString language;
  HighlightTree tree;
  double relevance = 0;
  bool illegal = false;
};

// A run that could not finish (a grammar that loops without moving on, an illegal lexeme
// when illegals are not ignored).
class HighlightError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Runs the exported grammars the way the highlighter package runs them: one combined
// alternation of a mode's begin, end and illegal rules, keywords, scopes, sub-languages.
class HighlightEngine {
public:
  explicit HighlightEngine(const GrammarSet &grammars) : m_grammars(grammars) {}

  // Throws HighlightError on a failed run.
  [[nodiscard]] HighlightResult highlight(const Grammar &grammar, const QString &code,
                                          bool ignoreIllegals = true) const;

private:
  const GrammarSet &m_grammars;
};

}  // namespace tuvo::highlight
