/*
 * Runs a proposed change through the input rules in a fixed order and returns the first answer.
 * The rules share one comparison of the texts, while the memo and the pending emphasis carry over
 * to the next call.
 */
#include "editor/markdown/input_rules/markdown_input_rules.h"

#include "core/text/attachment_char.h"

#include "editor/markdown/input_rules/block_input_rules.h"
#include "editor/markdown/input_rules/emphasis_input_rule.h"
#include "editor/markdown/markdown_span_parse.h"

namespace tuvo::markdown {
namespace {

bool inCodeBlock(const ParsedNote &parse, qsizetype offset) {
  const auto &ranges = parse.spans().codeBlockRanges;
  // The end counts as inside, so a caret right behind the last character of a block still belongs
  // to it.
  return std::any_of(ranges.begin(), ranges.end(),
                     [offset](const SpanRange &r) { return r.start <= offset && offset <= r.end; });
}

}  // namespace

MarkdownInputRules::MarkdownInputRules() : m_cache([](QStringView text) { return parseMarkdownSpans(text); }) {}

EditorTextValue MarkdownInputRules::apply(const EditorTextValue &oldValue, const EditorTextValue &newValue) {
  return apply(oldValue, newValue, std::nullopt);
}

EditorTextValue MarkdownInputRules::apply(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                          std::optional<ChangedRange> known) {
  const ParsedNotePtr oldParse = parse(oldValue.text);
  const ParseAccess access = [this](const QString &text) { return parse(text); };
  // Without a known range the texts are compared once, for all the rules.
  const ProposedEdit edit(oldValue.text, newValue.text, known);
  if (auto v = blockPrefixRule(oldValue, newValue, access, m_memo, edit)) {
    // Pending emphasis is tied to a caret position, which the block rule's answer has just
    // replaced.
    m_emphasis.reset();
    return *v;
  }
  if (auto v = emphasisTypingRule(oldValue, newValue, *oldParse, m_emphasis, edit)) return *v;
  // Enter in code must not continue something that only looks like a list item.
  if (!inCodeBlock(*oldParse, oldValue.selection.base)) {
    if (auto v = listContinuationRule(oldValue, newValue, edit)) return *v;
  }
  if (m_tableBoundaries) {
    if (auto v = tableBoundaryRule(oldValue, newValue, *oldParse, edit)) return *v;
  }
  // With a known range the scan of the whole text is skipped.
  if (!known && !newValue.text.contains(QChar(kAttachmentChar))) return newValue;
  return attachmentLineRule(newValue, edit);
}

}  // namespace tuvo::markdown
