/*
 * Finds the offsets at which characters, words, rows, paragraphs and the document begin or end, in
 * UTF-16 code units. A boundary's leadingAt looks back from an offset and trailingAt looks
 * forward, and none means that there is nothing on that side. stepBeyond, stepTo and the grapheme
 * helpers turn none into 0 or the text length. CharacterBoundary and WordBoundary run
 * QTextBoundaryFinder over a span cut from the text, so its positions count from the span's start
 * and have to be shifted back.
 */
#include "editor/field/text_boundaries.h"

#include <QTextBoundaryFinder>

namespace tuvo {
namespace {

// Grapheme lookups scan the offset's line, but no further than this either way: a 1 MB
// paragraph must not be segmented whole for one Backspace.
constexpr qsizetype kGraphemeReach = 1024;

struct Span {
  qsizetype start = 0;
  qsizetype end = 0;
};

Span graphemeSpan(const QString &text, qsizetype offset) {
  const qsizetype length = text.size();
  qsizetype s = offset;
  const qsizetype low = std::max<qsizetype>(0, offset - kGraphemeReach);
  while (s > low && text[s - 1] != u'\n') --s;
  qsizetype e = offset;
  const qsizetype high = std::min(length, offset + kGraphemeReach);
  while (e < high && text[e] != u'\n') ++e;
  if (e < length) ++e;  // the newline ends a cluster of its own
  // The reach can cut between the halves of a surrogate pair; each end then moves out by one so
  // that the pair stays whole.
  if (s > 0 && s < length && text[s].isLowSurrogate()) --s;
  if (e < length && text[e].isLowSurrogate()) ++e;
  return {s, e};
}

QTextBoundaryFinder finderOver(QTextBoundaryFinder::BoundaryType type, const QString &text, Span span) {
  return QTextBoundaryFinder(type, text.constData() + span.start, span.end - span.start);
}

qsizetype lineStartBefore(const QString &text, qsizetype offset) {
  while (offset > 0 && text[offset - 1] != u'\n') --offset;
  return offset;
}

qsizetype lineEndAfter(const QString &text, qsizetype offset) {
  while (offset < text.size() && text[offset] != u'\n') ++offset;
  return offset;
}

// The line before the offset's line to the line after it.
Span wordSpan(const QString &text, qsizetype offset) {
  qsizetype s = lineStartBefore(text, offset);
  // s - 1 is the newline before the line. In "one\ntwo\nsix" offset 5 gives s = 4, then 0, and e =
  // 7, then 11. The neighbouring lines let a step from a line's edge reach the next word.
  if (s > 0) s = lineStartBefore(text, s - 1);
  qsizetype e = lineEndAfter(text, offset);
  if (e < text.size()) e = lineEndAfter(text, e + 1);
  return {s, e};
}

}  // namespace

std::optional<qsizetype> CharacterBoundary::leadingAt(qsizetype offset) const {
  if (offset < 0) return std::nullopt;
  if (offset >= m_text.size()) return m_text.size();
  const Span span = graphemeSpan(m_text, offset);
  QTextBoundaryFinder finder = finderOver(QTextBoundaryFinder::Grapheme, m_text, span);
  finder.setPosition(offset - span.start);
  if (finder.isAtBoundary()) return offset;
  // With an a, a surrogate pair and a b, offset 2 is inside the pair and leads back to 1;
  // trailingAt from 1 gives 3.
  const qsizetype previous = finder.toPreviousBoundary();
  return previous < 0 ? span.start : span.start + previous;
}

std::optional<qsizetype> CharacterBoundary::trailingAt(qsizetype offset) const {
  if (offset >= m_text.size()) return std::nullopt;
  if (offset < 0) return 0;
  const Span span = graphemeSpan(m_text, offset);
  QTextBoundaryFinder finder = finderOver(QTextBoundaryFinder::Grapheme, m_text, span);
  finder.setPosition(offset - span.start);
  const qsizetype next = finder.toNextBoundary();
  return next < 0 ? span.end : span.start + next;
}

// Word movement steps over whole words: backward to a word's start, forward to a word's
// end, so white space and punctuation between words go with the word.
std::optional<qsizetype> WordBoundary::leadingAt(qsizetype offset) const {
  if (offset < 0) return std::nullopt;
  offset = std::min(offset, m_text.size());
  const Span span = wordSpan(m_text, offset);
  QTextBoundaryFinder finder = finderOver(QTextBoundaryFinder::Word, m_text, span);
  finder.setPosition(offset - span.start);
  // Being on a boundary is not enough: in "one two" offset 3 is where one ends, so the search goes
  // on back to 0, while 4 starts two and is returned as it is.
  if (finder.isAtBoundary() && finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)) return offset;
  for (qsizetype p = finder.toPreviousBoundary(); p >= 0; p = finder.toPreviousBoundary()) {
    if (finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)) return span.start + p;
  }
  // No word starts in the span. Unless it reaches the text's start, the step stops at its edge and
  // the next one searches on from there, so a single step does not scan the whole text.
  return span.start == 0 ? std::optional<qsizetype>() : span.start;
}

std::optional<qsizetype> WordBoundary::trailingAt(qsizetype offset) const {
  if (offset >= m_text.size()) return std::nullopt;
  offset = std::max<qsizetype>(offset, 0);
  const Span span = wordSpan(m_text, offset);
  QTextBoundaryFinder finder = finderOver(QTextBoundaryFinder::Word, m_text, span);
  finder.setPosition(offset - span.start);
  for (qsizetype p = finder.toNextBoundary(); p >= 0; p = finder.toNextBoundary()) {
    if (finder.boundaryReasons().testFlag(QTextBoundaryFinder::EndOfItem)) return span.start + p;
  }
  return span.end == m_text.size() ? std::optional<qsizetype>() : span.end;
}

std::optional<qsizetype> LineEdgeBoundary::leadingAt(qsizetype offset) const {
  if (offset < 0) return std::nullopt;
  return std::clamp<qsizetype>(m_host.lineBoundaryAt(std::min(offset, m_length)).start, 0, m_length);
}

std::optional<qsizetype> LineEdgeBoundary::trailingAt(qsizetype offset) const {
  if (offset < 0) offset = 0;
  // The text's very end is still allowed here, unlike in the other trailingAt methods, so the last
  // row's end can be asked for from itself.
  if (offset > m_length) return std::nullopt;
  return std::clamp<qsizetype>(m_host.lineBoundaryAt(offset).end, 0, m_length);
}

std::optional<qsizetype> ParagraphBoundary::leadingAt(qsizetype offset) const {
  if (offset < 0) return std::nullopt;
  return lineStartBefore(m_text, std::min(offset, m_text.size()));
}

std::optional<qsizetype> ParagraphBoundary::trailingAt(qsizetype offset) const {
  if (offset >= m_text.size()) return std::nullopt;
  // The + 1 gets past a newline under the offset: in "ab\ncd" offset 2 leads to 5, and offset 1 to
  // 2.
  return lineEndAfter(m_text, std::max<qsizetype>(offset, 0) + 1);
}

std::optional<qsizetype> DocumentBoundary::trailingAt(qsizetype offset) const {
  if (offset >= m_length) return std::nullopt;
  return m_length;
}

TextPosition stepBeyond(const TextBoundary &boundary, TextPosition from, bool forward, qsizetype length) {
  if (forward) return {boundary.trailingAt(from.offset).value_or(length), TextAffinity::Downstream};
  // Looks from one before, so a caret already on a boundary moves on; from 0 this asks for -1,
  // gets none and stays at 0.
  return {boundary.leadingAt(from.offset - 1).value_or(0), TextAffinity::Downstream};
}

TextPosition stepTo(const TextBoundary &boundary, TextPosition from, bool forward, qsizetype length) {
  // An Upstream caret belongs to the text before it, so the search starts there and a boundary
  // already reached holds: with paragraphs in "ab\ncd", 2 Upstream stays at 2, while 2 Downstream
  // goes on to 5.
  const qsizetype at = from.affinity == TextAffinity::Upstream ? std::max<qsizetype>(from.offset - 1, 0) : from.offset;
  if (forward) return {boundary.trailingAt(at).value_or(length), TextAffinity::Upstream};
  return {boundary.leadingAt(at).value_or(0), TextAffinity::Downstream};
}

// Returns the segment holding the offset, which may be white space: in "one two" 5 gives 4 to 7
// and 3 gives 3 to 4. At the line's end the range is empty.
TextRange wordRangeIn(QStringView line, qsizetype offset) {
  offset = std::clamp<qsizetype>(offset, 0, line.size());
  if (line.isEmpty() || offset == line.size()) return {offset, offset};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line.data(), line.size());
  finder.setPosition(offset);
  qsizetype start = offset;
  if (!finder.isAtBoundary()) start = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
  finder.setPosition(offset);
  const qsizetype next = finder.toNextBoundary();
  return {start, next < 0 ? line.size() : next};
}

qsizetype previousGrapheme(const QString &text, qsizetype offset) {
  if (offset <= 0) return 0;
  // The cluster that ends at the offset holds offset - 1. In an empty text that is -1, which
  // yields none and so 0.
  return CharacterBoundary(text).leadingAt(std::min(offset, text.size()) - 1).value_or(0);
}

qsizetype nextGrapheme(const QString &text, qsizetype offset) {
  if (offset >= text.size()) return text.size();
  return CharacterBoundary(text).trailingAt(std::max<qsizetype>(offset, 0)).value_or(text.size());
}

}  // namespace tuvo
