#pragma once

#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/markdown_tree.h"

#include <QSet>

namespace tuvo::markdown {

// Walks one parse tree and fills a MarkdownSpans: what is styled, which syntax characters
// may hide and when they come back, where glyphs, tables and formulas are drawn. Offsets
// are clamped to the unchanged text; texts copied out of the tree get their stars back.
class MarkdownSpanCollector {
public:
  // `text` is the note text as written, `tree` the parse of its star-protected copy.
  MarkdownSpanCollector(QStringView text, const Document &tree);

  // Adds the spans of `node` and its whole subtree (iteratively).
  void visit(NodeId node, int listDepth, int quoteDepth);
  [[nodiscard]] SpansPtr finish(bool hasLinkReferences, Tail tail);

private:
  void visitOne(NodeId id, int listDepth, int quoteDepth);
  void listItem(const Node &n, int listDepth, int quoteDepth);
  void link(const Node &n);
  void table(const Node &n);
  void html(const Node &n);
  void math(const Node &n);
  void pairInlineTags(NodeId parent);

  [[nodiscard]] qsizetype clamp(qsizetype v) const;
  [[nodiscard]] SpanOffset offsetAt(qsizetype v) const;
  [[nodiscard]] std::optional<TextRange> clampRange(qsizetype a, qsizetype b) const;
  void addStyle(qsizetype a, qsizetype b, MarkdownStyle style);
  void addStyle(Range r, MarkdownStyle style) { addStyle(r.start, r.end, style); }
  static void addRange(QList<SpanRange> &list, std::optional<TextRange> r);
  void addRange(QList<SpanRange> &list, qsizetype a, qsizetype b) { addRange(list, clampRange(a, b)); }
  void addRange(QList<TextRange> &list, qsizetype a, qsizetype b) {
    if (const auto r = clampRange(a, b)) list.append(*r);
  }
  void addConceal(qsizetype a, qsizetype b, MarkdownReveal reveal, qsizetype ownerStart, qsizetype ownerEnd,
                  qsizetype contentStart, qsizetype contentEnd);
  void addConceal(qsizetype a, qsizetype b, MarkdownReveal reveal, qsizetype ownerStart, qsizetype ownerEnd) {
    addConceal(a, b, reveal, ownerStart, ownerEnd, ownerStart, ownerEnd);
  }
  void concealDelimiters(const Node &n);
  void mark(Range marker);
  [[nodiscard]] qsizetype skipBlanks(qsizetype p) const;
  [[nodiscard]] qsizetype lineContentEnd(qsizetype p) const;
  [[nodiscard]] bool isBlankAt(qsizetype p) const;
  [[nodiscard]] QStringView textOf(Range r) const;
  [[nodiscard]] QString contentOf(NodeId id) const;
  [[nodiscard]] bool insideLastTable(qsizetype offset) const;
  [[nodiscard]] QList<SpanRange> computeLinePrefixes() const;
  [[nodiscard]] qsizetype lineStartOf(qsizetype p) const;

  QStringView m_text;
  const Document &m_tree;
  BasicMarkdownSpans<QList> m_out;
  QList<TextRange> m_orderedMarkers;
  QSet<qsizetype> m_pairedTagStarts;
  QSet<qsizetype> m_handled;
  // Where the lines start, indexed on first use: a text with nothing to style needs none.
  mutable std::vector<qsizetype> m_newlines;
  mutable bool m_newlinesIndexed = false;
};

[[nodiscard]] QString restoreStars(QString text);
[[nodiscard]] QString decodeDestination(QString text);

}  // namespace tuvo::markdown
