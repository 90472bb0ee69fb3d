#include "editor/markdown/input_rules/markdown_input_rules.h"

#include "editor/markdown/input_rules/block_input_rules.h"
#include "editor/markdown/input_rules/emphasis_input_rule.h"
#include "editor/markdown/markdown_span_parse.h"

namespace tuvo::markdown {
namespace {

bool inCodeBlock(const ParsedNote &parse, qsizetype offset) {
  const QList<SpanRange> &ranges = parse.spans().codeBlockRanges;
  return std::any_of(ranges.begin(), ranges.end(),
                     [offset](const SpanRange &r) { return r.start <= offset && offset <= r.end; });
}

}  // namespace

MarkdownInputRules::MarkdownInputRules() : m_cache([](QStringView text) { return parseMarkdownSpans(text); }) {}

EditorTextValue MarkdownInputRules::apply(const EditorTextValue &oldValue, const EditorTextValue &newValue) {
  const ParsedNotePtr oldParse = parse(oldValue.text);
  const ParseAccess access = [this](const QString &text) { return parse(text); };
  if (auto v = blockPrefixRule(oldValue, newValue, access, m_memo)) {
    m_emphasis.reset();
    return *v;
  }
  if (auto v = emphasisTypingRule(oldValue, newValue, *oldParse, m_emphasis)) return *v;
  if (!inCodeBlock(*oldParse, oldValue.selection.base)) {
    if (auto v = listContinuationRule(oldValue, newValue)) return *v;
  }
  if (m_tableBoundaries) {
    if (auto v = tableBoundaryRule(oldValue, newValue, *oldParse)) return *v;
  }
  return attachmentLineRule(oldValue.text, newValue);
}

}  // namespace tuvo::markdown
