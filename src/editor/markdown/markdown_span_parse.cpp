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

SpansPtr parseMarkdownSpansWith(QStringView text, const TreeParser &parser) {
  if (text.isEmpty()) return MarkdownSpans::empty();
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
  MarkdownSpanCollector collector(text, tree);
  for (NodeId c = tree.node(tree.root()).firstChild; c != kNoNode; c = tree.node(c).next) collector.visit(c, 0, 0);
  return collector.finish(tree.hasLinkReferences(), tailOf(tree));
}

SpansPtr parseMarkdownSpans(QStringView text) {
  return parseMarkdownSpansWith(text, [](QStringView t, const ParseOptions &o) { return parse(t, o); });
}

}  // namespace tuvo::markdown
