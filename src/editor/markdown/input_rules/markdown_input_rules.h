#pragma once

#include "core/text/changed_range.h"
#include "editor/markdown/editing/emphasis_marker.h"
#include "editor/markdown/input_rules/auto_format_memo.h"
#include "editor/markdown/markdown_parse_cache.h"

namespace tuvo::markdown {

// The markdown-mode chain of input rules with the state they keep between keystrokes: the
// block auto-format memo, the pending emphasis and a parse cache. `apply` answers the value
// to set for a proposed change; the first rule that acts wins.
class MarkdownInputRules {
public:
  MarkdownInputRules();

  [[nodiscard]] EditorTextValue apply(const EditorTextValue &oldValue, const EditorTextValue &newValue);
  // The same for a proposal whose whole change from the old text lies in `known` (the range
  // of the key's edit): the rules read only the lines around it.
  [[nodiscard]] EditorTextValue apply(const EditorTextValue &oldValue, const EditorTextValue &newValue,
                                      std::optional<ChangedRange> known);

  [[nodiscard]] EmphasisMarker &emphasis() { return m_emphasis; }
  [[nodiscard]] AutoFormatMemo &memo() { return m_memo; }
  [[nodiscard]] ParsedNotePtr parse(const QString &text) { return m_shared ? m_shared(text) : m_cache.parse(text); }
  // The editor's own parses in place of this chain's cache: one parse per text, not two.
  void shareParses(std::function<ParsedNotePtr(const QString &)> parse) { m_shared = std::move(parse); }
  // Off: text typed at a table's edges goes in like any other.
  void setTableBoundaries(bool on) { m_tableBoundaries = on; }

private:
  MarkdownParseCache m_cache;
  std::function<ParsedNotePtr(const QString &)> m_shared;
  EmphasisMarker m_emphasis;
  AutoFormatMemo m_memo;
  bool m_tableBoundaries = true;
};

}  // namespace tuvo::markdown
