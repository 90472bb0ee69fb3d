/*
 * Holds the operations on finished span tables: moving records by an offset, joining the tables of
 * text chunks, comparing them, and printing records for logs and tests. A parse builds its lists
 * in QLists, and the converting constructor takes them over into the shared form. ParsedNote pairs
 * such a table with its text and derives two further readings on first request, which it then
 * keeps. Tables are handed around as pointers to const, so a changed reading is a new table.
 */
#include "editor/markdown/markdown_spans.h"

#include "editor/markdown/parsed_note_queries.h"

namespace tuvo::markdown {

MarkdownListItem MarkdownListItem::shiftedBy(qsizetype d) const {
  const auto at = [d](SpanOffset v) { return SpanOffset(v + d); };
  // Starting from a copy carries over depth, ordered and quoted, which do not depend on the
  // position.
  MarkdownListItem out = *this;
  out.lineStart = at(lineStart);
  out.markerStart = at(markerStart);
  out.markerEnd = at(markerEnd);
  if (out.box) out.box = at(*box);
  out.words = at(words);
  return out;
}

// The static is built once, on the first call, and each call returns the same pointer, so callers
// may compare pointers to recognise this table.
SpansPtr MarkdownSpans::empty() {
  static const SpansPtr kEmpty = std::make_shared<const MarkdownSpans>();
  return kEmpty;
}

MarkdownSpans::MarkdownSpans(BasicMarkdownSpans<QList> &&built) {
  // The outer apply unpacks the target lists, the inner one the built lists, and the fold moves
  // them over pair by pair. Pairs are matched by position, which works because both sides take
  // their order from the same lists() template. Tail and hasLinkReferences are not in that tuple
  // and are copied by hand.
  std::apply([&](auto &...into) { std::apply([&](auto &...from) { ((into = std::move(from)), ...); }, built.lists()); },
             lists());
  tail = built.tail;
  hasLinkReferences = built.hasLinkReferences;
}

SpansPtr MarkdownSpans::merge(const QList<Piece> &pieces) {
  // Returning the piece itself saves the copy and keeps its tail and hasLinkReferences. A joined
  // table gets just the lists; those two fields stay at their defaults.
  if (pieces.size() == 1 && pieces[0].first == 0) return pieces[0].second;
  auto out = std::make_shared<MarkdownSpans>();
  // The member pointer has another type for each list, so the lambda is generic and picks the
  // matching Builder from the list's type.
  forEachList([&](int, auto member) {
    typename std::decay_t<decltype((*out).*member)>::Builder into;
    // Pieces are appended in the order given, so they have to come in text order for the lists to
    // stay sorted. A span [0,5) from a chunk that starts at 100 ends up as [100,105).
    for (const auto &[d, p] : pieces) into.append((*p).*member, d);
    (*out).*member = into.take();
  });
  return out;
}

// The chain is written out by hand. A list added to the table has to be added here as well as to
// lists() and forEachList, or a difference in it goes unnoticed.
bool MarkdownSpans::sameLists(const MarkdownSpans &o) const {
  return spans == o.spans && links == o.links && taskBoxes == o.taskBoxes && blocks == o.blocks &&
         conceals == o.conceals && ornaments == o.ornaments && tables == o.tables && listItems == o.listItems &&
         linePrefixes == o.linePrefixes && codeBlockRanges == o.codeBlockRanges && codeBlocks == o.codeBlocks &&
         maths == o.maths && tableBreaks == o.tableBreaks && strippedRanges == o.strippedRanges &&
         verbatimRanges == o.verbatimRanges && linkDestinations == o.linkDestinations &&
         autolinkRanges == o.autolinkRanges && blockMarkers == o.blockMarkers;
}

std::optional<TableSpan> ParsedNote::tableAt(qsizetype offset) const {
  // Tables come in text order and apart.
  const auto &tables = m_spans->tables;
  // Skips the tables that end before the offset. With tables at 0 to 10 and 20 to 30, offset 10
  // finds the first, as 10 < 10 is false; offset 15 lands on the second, which starts too late, so
  // there is no result.
  const auto it =
      std::partition_point(tables.cbegin(), tables.cend(), [offset](const TableSpan &t) { return t.end < offset; });
  if (it == tables.cend() || it->start > offset) return std::nullopt;
  return *it;
}

const QString &ParsedNote::plainText() const {
  // The optional tells "not computed yet" from an empty result, so an empty plain text is not
  // computed again.
  if (!m_plainText) m_plainText = computePlainText(*this);
  return *m_plainText;
}

// The result is owned by this note, so the returned reference is valid as long as the note is.
const ParsedNote &ParsedNote::tablesOnly() const {
  if (m_tablesOnly) return *m_tablesOnly;
  const MarkdownSpans &s = *m_spans;
  if (s.tables.isEmpty()) {
    m_tablesOnly = std::make_shared<const ParsedNote>(m_text, MarkdownSpans::empty());
    return *m_tablesOnly;
  }
  // A range has to lie wholly within one table, borders included. For a table from 10 to 40,
  // [10,40) is kept and [5,12) is dropped.
  const auto insideTable = [&](qsizetype a, qsizetype b) {
    for (const TableSpan &t : s.tables)
      if (t.start <= a && b <= t.end) return true;
    return false;
  };
  auto kept = std::make_shared<MarkdownSpans>();
  for (const MarkdownSpan &x : s.spans)
    if (insideTable(x.start, x.end)) kept->spans.append(x);
  for (const MarkdownConceal &x : s.conceals)
    if (insideTable(x.start, x.end)) kept->conceals.append(x);
  // Tables and their breaks are taken over whole; the lists not filled here stay empty, so links,
  // glyphs and blocks do not show in this reading.
  kept->tables = s.tables;
  kept->tableBreaks = s.tableBreaks;
  m_tablesOnly = std::make_shared<const ParsedNote>(m_text, std::move(kept));
  return *m_tablesOnly;
}

namespace {

// Indexed by the enum's value, so the order must follow MarkdownStyle exactly: Heading1 is 0 and
// Html is 22. A new style needs its name at the same place, or the names after it shift.
const char *const kStyleNames[] = {"heading1", "heading2",  "heading3",      "heading4",    "heading5",    "heading6",
                                   "strong",   "emphasis",  "strikethrough", "underline",   "superscript", "subscript",
                                   "code",     "codeBlock", "math",          "quote",       "syntax",      "listMarker",
                                   "taskBox",  "doneTask",  "link",          "tableHeader", "html"};

QString n(qsizetype v) {
  return QString::number(v);
}
QString b(bool v) {
  return v ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

QString toString(MarkdownStyle style) {
  return QStringLiteral("MarkdownStyle.") + QLatin1String(kStyleNames[static_cast<int>(style)]);
}

QString toString(MarkdownReveal reveal) {
  static const char *const kNames[] = {"edges", "block", "never"};
  return QStringLiteral("MarkdownReveal.") + QLatin1String(kNames[static_cast<int>(reveal)]);
}

QString toString(MarkdownBlockKind kind) {
  static const char *const kNames[] = {"code", "quote", "rule"};
  return QStringLiteral("MarkdownBlockKind.") + QLatin1String(kNames[static_cast<int>(kind)]);
}

QString toString(MarkdownOrnamentKind kind) {
  static const char *const kNames[] = {"bullet", "checkbox", "codeSpan"};
  return QStringLiteral("MarkdownOrnamentKind.") + QLatin1String(kNames[static_cast<int>(kind)]);
}

QString toString(const MarkdownSpan &s) {
  return QStringLiteral("MarkdownSpan(") + n(s.start) + QStringLiteral(", ") + n(s.end) + QStringLiteral(", ") +
         toString(s.style) + u')';
}

QString toString(const MarkdownMath &m) {
  return QStringLiteral("MarkdownMath(") + n(m.start) + QStringLiteral(", ") + n(m.end) + QStringLiteral(", ") +
         (m.display ? QStringLiteral("display") : QStringLiteral("inline")) + QStringLiteral(": ") + m.latex + u')';
}

// The last four offsets are printed from the outside in, not in field order: owner start, content
// start, content end, owner end. The opening stars of "**y**" read MarkdownConceal(0, 2,
// MarkdownReveal.edges, 0-2-3-5).
QString toString(const MarkdownConceal &c) {
  return QStringLiteral("MarkdownConceal(") + n(c.start) + QStringLiteral(", ") + n(c.end) + QStringLiteral(", ") +
         toString(c.reveal) + QStringLiteral(", ") + n(c.ownerStart) + u'-' + n(c.contentStart) + u'-' +
         n(c.contentEnd) + u'-' + n(c.ownerEnd) + u')';
}

// An item without a task box prints "box: null", which keeps it apart from a box at offset 0.
QString toString(const MarkdownListItem &i) {
  return QStringLiteral("MarkdownListItem(") + n(i.lineStart) + QStringLiteral(", ") + n(i.markerStart) + u'-' +
         n(i.markerEnd) + QStringLiteral(", box: ") + (i.box ? n(*i.box) : QStringLiteral("null")) +
         QStringLiteral(", words: ") + n(i.words) + QStringLiteral(", depth: ") + n(i.depth) +
         QStringLiteral(", ordered: ") + b(i.ordered) + QStringLiteral(", quoted: ") + b(i.quoted) + u')';
}

}  // namespace tuvo::markdown
