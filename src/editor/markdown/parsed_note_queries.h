#pragma once

#include "core/text/link_detection.h"
#include "editor/markdown/markdown_spans.h"

#include <functional>
#include <optional>

namespace tuvo::markdown {

// The editor's selection: base and extent offsets. Valid when both are >= 0.
struct TextSelection {
  qsizetype base = -1;
  qsizetype extent = -1;
  [[nodiscard]] qsizetype start() const { return std::min(base, extent); }
  [[nodiscard]] qsizetype end() const { return std::max(base, extent); }
  [[nodiscard]] bool isValid() const { return start() >= 0; }
  [[nodiscard]] bool isCollapsed() const { return base == extent; }
  friend bool operator==(const TextSelection &, const TextSelection &) = default;
};

struct CodeFences {
  TextRange opening;
  QString language;
  std::optional<TextRange> closing;
  friend bool operator==(const CodeFences &, const CodeFences &) = default;
};

struct StyledRun {
  QList<MarkdownStyle> styles;  // sorted, no repeats
  QString text;
  friend bool operator==(const StyledRun &, const StyledRun &) = default;
};

// A long list of ranges sorted by start, kept in blocks that the masks of one edit and the
// next share.
using RangeList = SpanList<TextRange>;

// What the editor does not show as text for one selection.
struct ConcealMask {
  RangeList hidden;     // sorted, touching ranges merged
  RangeList ornaments;  // bullets and check boxes drawn as glyphs
  QList<MarkdownMath> renderedMaths;
  size_t signature = 17;  // changes whenever the set of shown conceals and formulas does
};

using FormulaPredicate = std::function<bool(const MarkdownMath &)>;

// The plain reading: tables, code, stripped delimiters and formulas blanked, block markers
// as "•"; the length and the line breaks of the text stay.
[[nodiscard]] QString computePlainText(const ParsedNote &note);
// The plain reading of [from, to) alone, equal to that part of `computePlainText`.
[[nodiscard]] QString plainTextIn(const ParsedNote &note, qsizetype from, qsizetype to);

// Whether the (trimmed) selection lies in a span of `style`; a caret must be strictly inside.
[[nodiscard]] bool hasStyleIn(const ParsedNote &note, TextRange selection, MarkdownStyle style);
[[nodiscard]] std::optional<TextRange> linePrefixAt(const ParsedNote &note, qsizetype offset);
[[nodiscard]] std::optional<CodeFences> codeFences(const ParsedNote &note, const BlockDecorationSpan &block);
// The visible, styled text of [start, end) as a table cell shows it.
[[nodiscard]] QList<StyledRun> spansInRange(const ParsedNote &note, qsizetype start, qsizetype end);
// The link detection of the interface kit (`detectLinks`), handed in so that this library
// does not link the kit.
using LinkDetector = std::function<LinkList(QStringView)>;
// The detected links that are clickable, plus the markdown links whose targets resolve.
[[nodiscard]] LinkList linksIn(const ParsedNote &note, const LinkList &detected, const LinkDetector &detect);
// The part of `linksIn` that starts in [from, to), from the detected links that start there.
[[nodiscard]] LinkList linksIn(const ParsedNote &note, const LinkList &detected, const LinkDetector &detect,
                               qsizetype from, qsizetype to);
[[nodiscard]] std::optional<QString> linkTargetOf(const QString &destination, const LinkDetector &detect);
[[nodiscard]] QList<TextRange> mergeRanges(QList<TextRange> ranges);

// A table's rows and delimiter row are hidden only when `tableDrawn` says the table is drawn
// over them (no predicate: every table is).
[[nodiscard]] ConcealMask concealMask(const ParsedNote &note, TextSelection selection,
                                      const FormulaPredicate &canRender, bool editing, bool revealAtCaret,
                                      const std::function<bool(const TableSpan &)> &tableDrawn = {});
// One shown item folded into a mask's signature, as `concealMask` folds them.
[[nodiscard]] size_t combineSignature(size_t seed, size_t value);
[[nodiscard]] bool isEditing(const MarkdownMath &math, TextSelection selection, bool editing, bool revealAtCaret);

}  // namespace tuvo::markdown
