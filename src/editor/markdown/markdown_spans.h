#pragma once

#include "editor/markdown/markdown_table_span.h"
#include "editor/markdown/span_list.h"

#include <QList>
#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <tuple>

namespace tuvo::markdown {

// The editor's reading of a note: flat, typed lists of UTF-16 offset ranges. Every record
// is immutable once built and shared between the parse cache and the parsed notes.

enum class MarkdownStyle : quint8 {
  Heading1,
  Heading2,
  Heading3,
  Heading4,
  Heading5,
  Heading6,
  Strong,
  Emphasis,
  Strikethrough,
  Underline,
  Superscript,
  Subscript,
  Code,
  CodeBlock,
  Math,
  Quote,
  Syntax,
  ListMarker,
  TaskBox,
  DoneTask,
  Link,
  TableHeader,
  Html,
};
enum class MarkdownReveal : quint8 { Edges, Block, Never };
enum class MarkdownBlockKind : quint8 { Code, Quote, Rule };
enum class MarkdownOrnamentKind : quint8 { Bullet, Checkbox, CodeSpan };
enum class Tail : quint8 { Closed, List, Open };

struct MarkdownSpan {
  SpanOffset start = 0;
  SpanOffset end = 0;
  MarkdownStyle style = MarkdownStyle::Syntax;
  [[nodiscard]] MarkdownSpan shiftedBy(qsizetype d) const {
    return {SpanOffset(start + d), SpanOffset(end + d), style};
  }
  friend bool operator==(const MarkdownSpan &, const MarkdownSpan &) = default;
};

struct LinkSpan {
  SpanOffset start = 0;
  SpanOffset end = 0;
  QString destination;
  [[nodiscard]] LinkSpan shiftedBy(qsizetype d) const {
    return {SpanOffset(start + d), SpanOffset(end + d), destination};
  }
  friend bool operator==(const LinkSpan &, const LinkSpan &) = default;
};

struct TaskBoxSpan {
  SpanOffset offset = 0;
  bool checked = false;
  [[nodiscard]] TaskBoxSpan shiftedBy(qsizetype d) const { return {SpanOffset(offset + d), checked}; }
  friend bool operator==(const TaskBoxSpan &, const TaskBoxSpan &) = default;
};

struct BlockDecorationSpan {
  MarkdownBlockKind kind = MarkdownBlockKind::Code;
  SpanOffset start = 0;
  SpanOffset end = 0;
  int quoteDepth = 0;
  [[nodiscard]] BlockDecorationSpan shiftedBy(qsizetype d) const {
    return {kind, SpanOffset(start + d), SpanOffset(end + d), quoteDepth};
  }
  friend bool operator==(const BlockDecorationSpan &, const BlockDecorationSpan &) = default;
};

struct MarkdownConceal {
  SpanOffset start = 0;
  SpanOffset end = 0;
  MarkdownReveal reveal = MarkdownReveal::Never;
  SpanOffset ownerStart = 0;
  SpanOffset ownerEnd = 0;
  SpanOffset contentStart = 0;
  SpanOffset contentEnd = 0;
  [[nodiscard]] MarkdownConceal shiftedBy(qsizetype d) const {
    const auto at = [d](SpanOffset v) { return SpanOffset(v + d); };
    return {at(start), at(end), reveal, at(ownerStart), at(ownerEnd), at(contentStart), at(contentEnd)};
  }
  friend bool operator==(const MarkdownConceal &, const MarkdownConceal &) = default;
};

struct InlineGlyphSpan {
  MarkdownOrnamentKind kind = MarkdownOrnamentKind::Bullet;
  SpanOffset start = 0;
  SpanOffset end = 0;
  int depth = 0;
  bool checked = false;
  [[nodiscard]] InlineGlyphSpan shiftedBy(qsizetype d) const {
    return {kind, SpanOffset(start + d), SpanOffset(end + d), depth, checked};
  }
  friend bool operator==(const InlineGlyphSpan &, const InlineGlyphSpan &) = default;
};

struct MarkdownListItem {
  SpanOffset lineStart = 0;
  SpanOffset markerStart = 0;
  SpanOffset markerEnd = 0;
  std::optional<SpanOffset> box;
  SpanOffset words = 0;
  int depth = 0;
  bool ordered = false;
  bool quoted = false;
  [[nodiscard]] MarkdownListItem shiftedBy(qsizetype d) const;
  friend bool operator==(const MarkdownListItem &, const MarkdownListItem &) = default;
};

struct CodeBlockSpan {
  QString language;
  ShiftableList<TextRange> lines;
  [[nodiscard]] CodeBlockSpan shiftedBy(qsizetype d) const { return {language, lines.shiftedBy(d)}; }
  friend bool operator==(const CodeBlockSpan &, const CodeBlockSpan &) = default;
};

struct MarkdownMath {
  SpanOffset start = 0;
  SpanOffset end = 0;
  QString latex;
  bool display = false;
  [[nodiscard]] MarkdownMath shiftedBy(qsizetype d) const {
    return {SpanOffset(start + d), SpanOffset(end + d), latex, display};
  }
  friend bool operator==(const MarkdownMath &, const MarkdownMath &) = default;
};

// The result table. Lists are sorted by their start key (codeBlocks in text order). The
// parse builds it in QLists; what it hands on keeps them as SpanLists.
template <template <typename> class List>
struct BasicMarkdownSpans {
  List<MarkdownSpan> spans;
  List<LinkSpan> links;
  List<TaskBoxSpan> taskBoxes;
  List<BlockDecorationSpan> blocks;
  List<MarkdownConceal> conceals;
  List<InlineGlyphSpan> ornaments;
  List<TableSpan> tables;
  List<MarkdownListItem> listItems;
  List<SpanRange> linePrefixes;
  List<SpanRange> codeBlockRanges;
  List<CodeBlockSpan> codeBlocks;
  List<MarkdownMath> maths;
  List<SpanRange> tableBreaks;
  List<SpanRange> strippedRanges;
  List<SpanRange> verbatimRanges;
  List<SpanRange> linkDestinations;
  List<SpanRange> autolinkRanges;
  List<SpanRange> blockMarkers;
  Tail tail = Tail::Closed;
  bool hasLinkReferences = false;

  // The lists in the order of forEachList.
  auto lists() {
    return std::tie(spans, links, taskBoxes, blocks, conceals, ornaments, tables, listItems, linePrefixes,
                    codeBlockRanges, codeBlocks, maths, tableBreaks, strippedRanges, verbatimRanges, linkDestinations,
                    autolinkRanges, blockMarkers);
  }

  // Calls f(index, member) for each of the lists.
  static constexpr int kListCount = 18;
  template <typename F>
  static void forEachList(F &&f) {
    using S = BasicMarkdownSpans;
    f(0, &S::spans);
    f(1, &S::links);
    f(2, &S::taskBoxes);
    f(3, &S::blocks);
    f(4, &S::conceals);
    f(5, &S::ornaments);
    f(6, &S::tables);
    f(7, &S::listItems);
    f(8, &S::linePrefixes);
    f(9, &S::codeBlockRanges);
    f(10, &S::codeBlocks);
    f(11, &S::maths);
    f(12, &S::tableBreaks);
    f(13, &S::strippedRanges);
    f(14, &S::verbatimRanges);
    f(15, &S::linkDestinations);
    f(16, &S::autolinkRanges);
    f(17, &S::blockMarkers);
  }
};

struct MarkdownSpans : BasicMarkdownSpans<SpanList> {
  MarkdownSpans() = default;
  // Takes over the lists a parse built.
  explicit MarkdownSpans(BasicMarkdownSpans<QList> &&built);

  // The one shared empty table.
  [[nodiscard]] static std::shared_ptr<const MarkdownSpans> empty();

  // Joins chunk results, each moved by its chunk's start. One piece at 0 is returned as is.
  using Piece = std::pair<qsizetype, std::shared_ptr<const MarkdownSpans>>;
  [[nodiscard]] static std::shared_ptr<const MarkdownSpans> merge(const QList<Piece> &pieces);

  // The eighteen lists equal (tail and hasLinkReferences not compared).
  [[nodiscard]] bool sameLists(const MarkdownSpans &other) const;
};

using SpansPtr = std::shared_ptr<const MarkdownSpans>;

// A note text and its spans. The two lazy readings are computed at most once.
class ParsedNote {
public:
  ParsedNote(QString text, SpansPtr spans) : m_text(std::move(text)), m_spans(std::move(spans)) {}

  [[nodiscard]] const QString &text() const { return m_text; }
  [[nodiscard]] const MarkdownSpans &spans() const { return *m_spans; }
  [[nodiscard]] const SpansPtr &spansPtr() const { return m_spans; }
  [[nodiscard]] const SpanList<MarkdownConceal> &conceals() const { return m_spans->conceals; }

  // The first table with start <= offset <= end (a caret right after a table finds it).
  [[nodiscard]] std::optional<TableSpan> tableAt(qsizetype offset) const;
  // The plain reading that link detection runs on; same length and line breaks as text.
  [[nodiscard]] const QString &plainText() const;
  // The same text with only the tables kept, for notes shown without markdown.
  [[nodiscard]] const ParsedNote &tablesOnly() const;

private:
  QString m_text;
  SpansPtr m_spans;
  mutable std::optional<QString> m_plainText;
  mutable std::shared_ptr<const ParsedNote> m_tablesOnly;
};

using ParsedNotePtr = std::shared_ptr<const ParsedNote>;

// Text forms for logs and test failure messages.
[[nodiscard]] QString toString(MarkdownStyle style);
[[nodiscard]] QString toString(MarkdownReveal reveal);
[[nodiscard]] QString toString(MarkdownBlockKind kind);
[[nodiscard]] QString toString(MarkdownOrnamentKind kind);
[[nodiscard]] QString toString(const MarkdownSpan &span);
[[nodiscard]] QString toString(const MarkdownMath &math);
[[nodiscard]] QString toString(const MarkdownConceal &conceal);
[[nodiscard]] QString toString(const MarkdownListItem &item);

}  // namespace tuvo::markdown
