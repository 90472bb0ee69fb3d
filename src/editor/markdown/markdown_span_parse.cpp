/*
 * Turns a note text into its table of spans: stars that are plain text are masked, the copy is
 * parsed into a tree, and a collector visits the top-level blocks in order. Both entry points run
 * through spansOf and differ in the parser and in whether the tree's storage goes back to it.
 * Empty or oversized text, and an exception while masking or parsing, give the shared empty table.
 */
#include "editor/markdown/markdown_span_parse.h"

#include "core/log.h"
#include "editor/markdown/inline_markers.h"
#include "editor/markdown/markdown_span_collector.h"

#include <exception>

namespace tuvo::markdown {

Tail tailOf(const Document &tree) {
  const NodeId last = tree.node(tree.root()).lastChild;
  if (last == kNoNode) return Tail::Closed;
  const Node &n = tree.node(last);
  switch (n.kind) {
    case Kind::FencedCodeBlock:
      // A closed fence has two markers, the opening and the closing one.
      return n.markers.size() < 2 ? Tail::Open : Tail::Closed;
    case Kind::HtmlBlock:
      return Tail::Open;
    case Kind::BulletList:
    case Kind::OrderedList:
      return Tail::List;
    default:
      return Tail::Closed;
  }
}

namespace {

SpansPtr spansOf(QStringView text, const TreeParser &parser, Parser *keeper) {
  if (text.isEmpty() || text.size() > kMaxMarkdownText) return MarkdownSpans::empty();
  Document tree;
  try {
    tree = parser(scanInlineMarkers(text), ParseOptions::withOwnSyntaxes());
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("while reading a note as markdown: "), error);
    return MarkdownSpans::empty();
  } catch (...) {
    logFailure(QStringLiteral("while reading a note as markdown"));
    return MarkdownSpans::empty();
  }
  // The collector gets the unmasked text and keeps a reference to the tree, so the tree must
  // outlive finish().
  MarkdownSpanCollector collector(text, tree);
  for (NodeId c = tree.node(tree.root()).firstChild; c != kNoNode; c = tree.node(c).next) collector.visit(c, 0, 0);
  SpansPtr spans = collector.finish(tree.hasLinkReferences(), tailOf(tree));
  // Recycling moves the tree away, so it comes after the last read of it.
  if (keeper != nullptr) keeper->recycle(std::move(tree));
  return spans;
}

}  // namespace

SpansPtr parseMarkdownSpansWith(QStringView text, const TreeParser &parser) { return spansOf(text, parser, nullptr); }

SpansPtr parseMarkdownSpans(QStringView text) {
  // Notes are re-parsed on every keystroke: one parser per thread keeps its arrays and node
  // storage, so a re-parse does not ask the system for fresh pages each time.
  thread_local Parser kept;
  return spansOf(text, [](QStringView t, const ParseOptions &o) { return kept.parse(t, o); }, &kept);
}

}  // namespace tuvo::markdown
