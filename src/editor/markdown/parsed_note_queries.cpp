/*
 * Answers the editor's questions about a parsed note by combining its text with the span lists of
 * the parse: a blanked plain reading, styles at a selection, code fences, styled runs of a table
 * cell, clickable links and the mask of hidden ranges. The functions keep no state between calls
 * besides two compiled patterns, and they leave the note as it is. Offsets are UTF-16 units with
 * exclusive ends. Many loops stop early, search by halves or walk two lists in step, which is
 * right only while the lists are sorted by start. Links and masks both pass through mergeRanges,
 * which turns loose ranges into sorted ones that neither overlap nor touch.
 */
#include "editor/markdown/parsed_note_queries.h"

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <set>

#include "core/regex/regex.h"

namespace tuvo::markdown {
namespace {

// Overwrites units without changing the length, so offsets into the note stay valid for the
// result. Line ends survive to keep the line structure, and a range reaching past either end of
// the string is cut to fit, which plainTextIn relies on.
void blank(QString &units, qsizetype start, qsizetype end) {
  QChar *data = units.data();  // once: operator[] checks for sharing on every unit
  for (qsizetype i = std::max<qsizetype>(0, start); i < end && i < units.size(); ++i)
    if (data[i] != u'\n' && data[i] != u'\r') data[i] = u' ';
}

// Selects the styles that spansInRange may attach to a run; block-level ones fall to the default
// and are ignored there.
bool isInlineStyle(MarkdownStyle s) {
  switch (s) {
    case MarkdownStyle::Strong:
    case MarkdownStyle::Emphasis:
    case MarkdownStyle::Strikethrough:
    case MarkdownStyle::Underline:
    case MarkdownStyle::Superscript:
    case MarkdownStyle::Subscript:
    case MarkdownStyle::Code:
    case MarkdownStyle::Math:
    case MarkdownStyle::Link:
    case MarkdownStyle::Html:
      return true;
    default:
      return false;
  }
}

// True for an empty string as well, so spansInRange also drops empty runs at its ends.
bool isWhiteSpaceOnly(const QString &s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

QString computePlainText(const ParsedNote &note) {
  const MarkdownSpans &s = note.spans();
  // With nothing to blank, the note's own string is returned and no unit is copied.
  if (s.codeBlockRanges.isEmpty() && s.strippedRanges.isEmpty() && s.maths.isEmpty() && s.blockMarkers.isEmpty() &&
      s.tables.isEmpty())
    return note.text();
  QString units = note.text();
  for (const TableSpan &t : s.tables) blank(units, t.start, t.end);
  for (const SpanRange &r : s.codeBlockRanges) blank(units, r.start, r.end);
  for (const SpanRange &r : s.strippedRanges) blank(units, r.start, r.end);
  for (const MarkdownMath &m : s.maths) blank(units, m.start, m.end);
  // Markers come after the blanking so that a bullet is not wiped by a range covering the same
  // place. The bullet takes one unit and spaces fill the rest: a marker of three units becomes "•"
  // and two spaces.
  for (const SpanRange &r : s.blockMarkers) {
    if (r.start < 0 || r.start >= units.size() || r.start >= r.end) continue;
    units[r.start] = QChar(0x2022);
    for (qsizetype i = r.start + 1; i < r.end && i < units.size(); ++i) units[i] = u' ';
  }
  return units;
}

namespace {

// The items of a list sorted by start that start before `to`.
template <typename List, typename T = typename List::value_type>
qsizetype countStartingBefore(const List &list, qsizetype to) {
  // Binary search, valid only on a list sorted by start. The count is also the index of the first
  // item starting at or after `to`, which linksIn uses as a loop bound.
  return std::partition_point(list.cbegin(), list.cend(), [to](const T &x) { return qsizetype(x.start) < to; }) -
         list.cbegin();
}

// Calls f(start, end) for each item of a list sorted by start that reaches into [from, to).
template <typename List, typename F>
void forEachReaching(const List &list, qsizetype from, qsizetype to, F &&f) {
  const auto stop = list.cbegin() + countStartingBefore(list, to);
  // The first item reaching past `from` may itself start at or after `to`; the minimum then makes
  // the loop empty rather than running beyond stop. Ends need not be sorted, so each later item is
  // still checked against `from`.
  for (auto it = std::min(list.firstReaching(from), stop); it != stop; ++it)
    if (const auto x = *it; qsizetype(x.end) > from) f(qsizetype(x.start), qsizetype(x.end));
}

}  // namespace

QString plainTextIn(const ParsedNote &note, qsizetype from, qsizetype to) {
  const QString &text = note.text();
  // `from` is clamped first because it is the lower bound for `to`; a reversed pair thus gives an
  // empty stretch.
  from = std::clamp<qsizetype>(from, 0, text.size());
  to = std::clamp<qsizetype>(to, from, text.size());
  QString units = text.mid(from, to - from);
  const MarkdownSpans &s = note.spans();
  // Note offsets become offsets in the cut piece. For a range that begins before the stretch the
  // start turns negative, and blank raises it to 0.
  const auto blankHere = [&](qsizetype a, qsizetype b) { blank(units, a - from, std::min(b, to) - from); };
  forEachReaching(s.tables, from, to, blankHere);
  forEachReaching(s.codeBlockRanges, from, to, blankHere);
  forEachReaching(s.strippedRanges, from, to, blankHere);
  forEachReaching(s.maths, from, to, blankHere);
  forEachReaching(s.blockMarkers, from, to, [&](qsizetype a, qsizetype b) {
    if (a < 0 || a >= text.size() || a >= b) return;
    // A marker cut by the start of the stretch leaves no bullet, only spaces: with a marker at 4
    // to 7 and `from` 5, units 0 and 1 of the piece become spaces, just as in the full reading.
    if (a >= from) units[a - from] = QChar(0x2022);
    for (qsizetype i = std::max(a + 1, from); i < b && i < to; ++i) units[i - from] = u' ';
  });
  return units;
}

bool hasStyleIn(const ParsedNote &note, TextRange sel, MarkdownStyle style) {
  if (sel.start < 0 || sel.end < 0) return false;
  const QString &text = note.text();
  qsizetype a = std::min(sel.start, sel.end), d = std::max(sel.start, sel.end);
  // Decided before clamping and trimming, since a selection of white space alone also shrinks to
  // one point yet must not be judged as a caret.
  const bool collapsed = a == d;
  a = std::min(a, text.size());
  d = std::min(d, text.size());
  // The caret is compared strictly with the span's edges: for a span from 2 to 6, carets 3 to 5
  // count and 2 and 6 do not. A real selection may touch both edges.
  const qsizetype caret = a;
  while (a < d && text[a].isSpace()) ++a;
  while (d > a && text[d - 1].isSpace()) --d;
  for (const MarkdownSpan &span : note.spans().spans) {
    // Spans are sorted by start, so no later one can contain the selection.
    if (span.start > d) break;
    if (span.style != style) continue;
    if (collapsed ? (span.start < caret && caret < span.end) : (span.start <= a && span.end >= d)) return true;
  }
  return false;
}

std::optional<TextRange> linePrefixAt(const ParsedNote &note, qsizetype offset) {
  for (const SpanRange &r : note.spans().linePrefixes) {
    if (r.start > offset) break;
    // The end is included, so a caret right behind the prefix, where the line's content begins,
    // still finds it.
    if (offset <= r.end) return r;
  }
  return std::nullopt;
}

// Gives nothing for blocks that are not code and for code without a fence, such as an indented
// block. For "```cpp\nx\n```\n" the opening is 0 to 6, the language "cpp" and the closing 9 to 12.
std::optional<CodeFences> codeFences(const ParsedNote &note, const BlockDecorationSpan &block) {
  if (block.kind != MarkdownBlockKind::Code) return std::nullopt;
  const QString &text = note.text();
  const qsizetype s = std::clamp<qsizetype>(block.start, 0, text.size());
  qsizetype e = std::clamp<qsizetype>(block.end, s, text.size());
  // One final line end is left out, or the last line looked at below would be the empty one behind
  // the fence.
  if (e > s && text[e - 1] == u'\n') --e;
  qsizetype openingEnd = text.indexOf(u'\n', s);
  if (openingEnd < 0 || openingEnd > e) openingEnd = e;
  // Views, not copies: the styling asks for every block's fences on every keystroke.
  const QStringView opening = QStringView(text).mid(s, openingEnd - s).trimmed();
  QChar fenceChar;
  if (opening.startsWith(u"```"))
    fenceChar = u'`';
  else if (opening.startsWith(u"~~~"))
    fenceChar = u'~';
  else
    return std::nullopt;
  qsizetype fenceLength = 0;
  while (fenceLength < opening.size() && (opening[fenceLength] == u'`' || opening[fenceLength] == u'~')) ++fenceLength;
  // The test for e > 0 matters because lastIndexOf takes -1 as a search from the end of the text.
  const qsizetype lastStart = e > 0 ? text.lastIndexOf(u'\n', e - 1) + 1 : 0;
  const QStringView last = QStringView(text).mid(lastStart, e - lastStart).trimmed();
  // The closing fence must lie on a later line than the opening, be at least as long and hold
  // nothing but the fence character. Otherwise the block is still open, and closing stays empty.
  const bool closes = s < lastStart && last.size() >= fenceLength &&
                      std::all_of(last.begin(), last.end(), [&](QChar c) { return c == fenceChar; });
  // Only the first word of the info string is the language; without white space the whole string
  // is kept.
  QStringView language = opening.mid(fenceLength).trimmed();
  const bool ascii = std::all_of(language.begin(), language.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) {
    // The white-space class below, for the usual ASCII info string.
    const auto space = std::find_if(language.begin(), language.end(), [](QChar c) {
      return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    });
    language.truncate(space - language.begin());
  } else {
    // Non-ASCII info strings take the slower way through the pattern, compiled once at first use.
    static const Regex kSpace(u"\\s");
    const QString info = language.toString();
    if (const RegexMatch space = kSpace.match(info); space.hasMatch()) language.truncate(space.capturedStart(0));
  }
  CodeFences out{{s, openingEnd}, language.toString(), std::nullopt};
  if (closes) out.closing = TextRange{lastStart, e};
  return out;
}

// Cuts the range at each edge of a conceal, style or break, so that no style changes within a
// piece. For "a **b** c" with conceals 2 to 4 and 5 to 7 and strong 2 to 7, the cuts are 0, 2, 4,
// 5, 7, 9, and the runs are "a ", a strong "b" and " c".
QList<StyledRun> spansInRange(const ParsedNote &note, qsizetype a, qsizetype d) {
  const MarkdownSpans &s = note.spans();
  QList<TextRange> conceals, breaks;
  QList<MarkdownSpan> spans;
  for (const MarkdownConceal &c : s.conceals)
    if (c.start < d && a < c.end) conceals.append({c.start, c.end});
  for (const MarkdownSpan &x : s.spans)
    if (x.start < d && a < x.end && isInlineStyle(x.style)) spans.append(x);
  // Conceals and styles that only reach into the range are clamped to it, but a break counts only
  // when it lies wholly inside.
  for (const SpanRange &b : s.tableBreaks)
    if (b.start >= a && b.end <= d) breaks.append(b);

  // The set sorts the cuts and drops repeats, so no piece is empty; with a equal to d there is one
  // cut and no piece.
  std::set<qsizetype> cuts{a, d};
  for (const TextRange &c : conceals) cuts.insert({std::clamp(c.start, a, d), std::clamp(c.end, a, d)});
  for (const MarkdownSpan &x : spans)
    cuts.insert({std::clamp<qsizetype>(x.start, a, d), std::clamp<qsizetype>(x.end, a, d)});
  for (const TextRange &b : breaks) cuts.insert({b.start, b.end});

  const auto covers = [](const TextRange &r, qsizetype g, qsizetype f) { return r.start <= g && r.end >= f; };
  QList<StyledRun> runs;
  for (auto it = cuts.begin(); it != cuts.end() && std::next(it) != cuts.end(); ++it) {
    const qsizetype g = *it, f = *std::next(it);
    if (std::any_of(conceals.begin(), conceals.end(), [&](const TextRange &c) { return covers(c, g, f); })) continue;
    // The source of a table break is replaced by a line end, and its Html style is left off so
    // that the line end does not appear as markup.
    const bool isBreak = std::any_of(breaks.begin(), breaks.end(), [&](const TextRange &b) { return covers(b, g, f); });
    QList<MarkdownStyle> styles;
    for (const MarkdownSpan &x : spans)
      if (x.start <= g && x.end >= f && !(isBreak && x.style == MarkdownStyle::Html)) styles.append(x.style);
    // Nested spans may repeat a style. Sorting and removing repeats gives each set one form, which
    // the comparison with the previous run needs.
    std::sort(styles.begin(), styles.end());
    styles.erase(std::unique(styles.begin(), styles.end()), styles.end());
    const QString piece = isBreak ? QStringLiteral("\n") : note.text().mid(g, f - g);
    // Neighbours with equal styles are joined, even across a concealed piece that was skipped.
    if (!runs.isEmpty() && runs.last().styles == styles)
      runs.last().text += piece;
    else
      runs.append({styles, piece});
  }
  if (!breaks.isEmpty()) {
    // Spaces and tabs around a line end go away, but only in cells with breaks; other text keeps
    // its inner spacing.
    static const Regex kSpacing(u"[ \\t]*\\n[ \\t]*", Regex::Global);
    for (StyledRun &r : runs) r.text = kSpacing.replace(r.text, u"\n");
  }
  while (!runs.isEmpty() && isWhiteSpaceOnly(runs.first().text)) runs.removeFirst();
  while (!runs.isEmpty() && isWhiteSpaceOnly(runs.last().text)) runs.removeLast();
  // From here both end runs hold some visible character. They may be the same run, which is why
  // the front is trimmed before the end is measured.
  if (runs.isEmpty()) return {};
  QString &first = runs.first().text;
  qsizetype lead = 0;
  while (lead < first.size() && first[lead].isSpace()) ++lead;
  first.remove(0, lead);
  QString &last = runs.last().text;
  qsizetype keep = last.size();
  while (keep > 0 && last[keep - 1].isSpace()) --keep;
  last.truncate(keep);
  return runs;
}

namespace {

// The lists joined here are a few runs already sorted by start: merging the runs is
// linear, where a sort would cost n log n on every keystroke.
void sortByStart(QList<TextRange> &ranges) {
  const auto byStart = [](const TextRange &x, const TextRange &y) { return x.start < y.start; };
  constexpr int kMaxRuns = 8;
  std::array<QList<TextRange>::iterator, kMaxRuns + 1> runEnds;
  int runs = 0;
  for (auto it = ranges.begin(); it != ranges.end(); ++runs) {
    // A ninth run means the input is not a few sorted lists after all, so a full sort takes over.
    if (runs == kMaxRuns) {
      std::stable_sort(ranges.begin(), ranges.end(), byStart);
      return;
    }
    // Each step ends a run where the start first decreases: starts 1, 5, 9, 2, 6 give run ends 3
    // and 5. The loop below then merges each run into the sorted front part.
    it = std::is_sorted_until(it, ranges.end(), byStart);
    runEnds[static_cast<size_t>(runs)] = it;
  }
  for (int r = 1; r < runs; ++r)
    std::inplace_merge(ranges.begin(), runEnds[static_cast<size_t>(r - 1)], runEnds[static_cast<size_t>(r)], byStart);
}

// The detected links (the first `detectedCount`) and the written ones, by start.
void sortLinksByStart(LinkList &links, qsizetype detectedCount) {
  // At equal starts the detected link stays ahead of the written one on both paths, as it comes
  // first in the list.
  const auto byStart = [](const LinkMatch &x, const LinkMatch &y) { return x.start < y.start; };
  // Both parts come sorted as a rule: merging them keeps the order a stable sort gives.
  if (std::is_sorted(links.cbegin(), links.cbegin() + detectedCount, byStart) &&
      std::is_sorted(links.cbegin() + detectedCount, links.cend(), byStart))
    std::inplace_merge(links.begin(), links.begin() + detectedCount, links.end(), byStart);
  else
    std::stable_sort(links.begin(), links.end(), byStart);
}

}  // namespace

QList<TextRange> mergeRanges(QList<TextRange> ranges) {
  // Also protects the resize below, which would make one range out of an empty list.
  if (ranges.size() < 2) return ranges;
  sortByStart(ranges);
  // Merged in place through one pointer: a long note's hidden ranges are many, most of them
  // merge, and a list append per range costs more than the walk.
  TextRange *r = ranges.data();
  const qsizetype n = ranges.size();
  // Ranges up to w are finished, and w stays below i, so nothing unread is overwritten. Touching
  // ranges join because only a start strictly beyond the last end opens a new one: 0-4, 2-3, 4-6,
  // 8-9 become 0-6 and 8-9.
  qsizetype w = 0;
  for (qsizetype i = 1; i < n; ++i) {
    if (r[i].start > r[w].end)
      r[++w] = r[i];
    else if (r[i].end > r[w].end)
      r[w].end = r[i].end;
  }
  ranges.resize(w + 1);
  // A mask lives as long as its parse: no room kept for the ranges that merged away.
  if (ranges.capacity() > ranges.size()) ranges.squeeze();
  return ranges;
}

std::optional<QString> linkTargetOf(const QString &destination, const LinkDetector &detect) {
  const QString d = destination.trimmed();
  if (d.isEmpty()) return std::nullopt;
  // No lowered copy: every markdown link of the note is asked on every keystroke.
  if (d.startsWith(u"mailto:", Qt::CaseInsensitive)) {
    // A mail address is settled here without asking the detector; it needs a strictly valid URL
    // with an "@" in its path.
    const QUrl url(d, QUrl::StrictMode);
    if (url.isValid() && url.path().contains(u'@')) return url.toString();
    return std::nullopt;
  }
  const LinkList found = detect ? detect(d) : LinkList{};
  // The detector must find exactly one link covering the whole trimmed destination. A link inside
  // other text does not make a target, and neither does an empty detector.
  if (found.size() == 1 && found[0].start == 0 && found[0].end == d.size()) return found[0].target;
  return std::nullopt;
}

LinkList linksIn(const ParsedNote &note, const LinkList &detected, const LinkDetector &detect) {
  const MarkdownSpans &s = note.spans();
  QList<TextRange> exclusions(s.verbatimRanges.begin(), s.verbatimRanges.end());
  exclusions.append(QList<TextRange>(s.linkDestinations.begin(), s.linkDestinations.end()));
  // The whole written link is excluded, so an address in its label is not offered a second time.
  for (const LinkSpan &l : s.links) exclusions.append({l.start, l.end});
  exclusions = mergeRanges(std::move(exclusions));
  LinkList out;
  // This index only moves forward, which needs `detected` sorted by start and the exclusions
  // merged. An exclusion ending exactly where a link starts does not rule it out.
  qsizetype e = 0;
  for (const LinkMatch &link : detected) {
    while (e < exclusions.size() && exclusions[e].end <= link.start) ++e;
    if (e < exclusions.size() && exclusions[e].start < link.end) continue;
    out.append(link);
  }
  // Marks where the detected links end, as sortLinksByStart must know the two parts. Written links
  // without a target are not added, though they have already ruled out detected links in their
  // place.
  const qsizetype detectedCount = out.size();
  for (const LinkSpan &l : s.links)
    if (const auto target = linkTargetOf(l.destination, detect))
      out.append({l.start, l.end, l.destination.trimmed(), *target});
  sortLinksByStart(out, detectedCount);
  return out;
}

LinkList linksIn(const ParsedNote &note, const LinkList &detected, const LinkDetector &detect, qsizetype from,
                 qsizetype to) {
  const MarkdownSpans &s = note.spans();
  // Only what reaches into the stretch can rule out a link that starts in it: a detected
  // link keeps to its line, and the lines lie inside the stretch.
  QList<TextRange> exclusions;
  const auto exclude = [&exclusions](qsizetype a, qsizetype b) { exclusions.append({a, b}); };
  forEachReaching(s.verbatimRanges, from, to, exclude);
  forEachReaching(s.linkDestinations, from, to, exclude);
  // Links that start before `from` but reach into the stretch are taken here as exclusions,
  // although the loop further down returns only those starting inside.
  forEachReaching(s.links, from, to, exclude);
  exclusions = mergeRanges(std::move(exclusions));
  LinkList out;
  qsizetype e = 0;
  for (const LinkMatch &link : detected) {
    if (link.start < from || link.start >= to) continue;
    while (e < exclusions.size() && exclusions[e].end <= link.start) ++e;
    if (e < exclusions.size() && exclusions[e].start < link.end) continue;
    out.append(link);
  }
  const qsizetype detectedCount = out.size();
  // Two binary searches give the index range of the written links starting in [from, to), so the
  // other links are not visited.
  for (qsizetype i = countStartingBefore(s.links, from), n = countStartingBefore(s.links, to); i < n; ++i) {
    const LinkSpan &l = s.links[i];
    if (const auto target = linkTargetOf(l.destination, detect))
      out.append({l.start, l.end, l.destination.trimmed(), *target});
  }
  sortLinksByStart(out, detectedCount);
  return out;
}

size_t combineSignature(size_t seed, size_t value) {
  // The result depends on the order of folding, so callers must fold shown items in the same order
  // to get equal signatures. Unsigned overflow simply wraps.
  return seed ^ (value + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

bool isEditing(const MarkdownMath &math, TextSelection sel, bool editing, bool revealAtCaret) {
  if (!editing || !sel.isValid()) return false;
  // Both edges are outside. For an inline formula from 4 to 9, caret 5 edits it, caret 4 does so
  // only with revealAtCaret, and a selection from 4 to 9 does not.
  const auto inside = [&](qsizetype o) { return math.start < o && o < math.end; };
  if (inside(sel.base) || inside(sel.extent)) return true;
  if (!sel.isCollapsed() || (sel.base != math.start && sel.base != math.end)) return false;
  return math.display || revealAtCaret;
}

ConcealMask concealMask(const ParsedNote &note, TextSelection sel, const FormulaPredicate &canRender, bool editing,
                        bool revealAtCaret, const std::function<bool(const TableSpan &)> &tableDrawn) {
  const MarkdownSpans &s = note.spans();
  const bool hasCaret = sel.isValid() && sel.isCollapsed();
  // A construct is known by its owner range, so its opening and closing markers appear together.
  // With owner 0 to 8 and content 2 to 6, carets 0 to 2 and 6 to 8 reveal both, and carets 3 to 5
  // neither.
  QSet<std::pair<qsizetype, qsizetype>> owners;
  QSet<qsizetype> ownerStarts, ownerEnds;
  if (revealAtCaret && hasCaret) {
    const qsizetype c = sel.base;
    const auto add = [&](const MarkdownConceal &x) {
      owners.insert({x.ownerStart, x.ownerEnd});
      ownerStarts.insert(x.ownerStart);
      ownerEnds.insert(x.ownerEnd);
    };
    for (const MarkdownConceal &x : s.conceals)
      if (x.reveal == MarkdownReveal::Edges &&
          ((x.ownerStart <= c && c <= x.contentStart) || (x.contentEnd <= c && c <= x.ownerEnd)))
        add(x);
    // Markers of constructs nested back to back ("***w***") show together.
    for (bool grew = !owners.isEmpty(); grew;) {
      // Repeats until a pass adds nothing, as each construct added may bring in the next one
      // around it. It grows outwards only: a construct joins when its content starts or ends where
      // a shown one does.
      grew = false;
      for (const MarkdownConceal &x : s.conceals) {
        if (x.reveal != MarkdownReveal::Edges || owners.contains({x.ownerStart, x.ownerEnd})) continue;
        if (ownerStarts.contains(x.contentStart) || ownerEnds.contains(x.contentEnd)) {
          add(x);
          grew = true;
        }
      }
    }
  }
  ConcealMask mask;
  qsizetype rows = 0;
  // The extra one per table is for its delimiter row. The sum must cover each write through `out`
  // below, since the list does not grow.
  for (const TableSpan &t : s.tables) rows += t.rows.size() + 1;
  // Written through a pointer into room made once: one list append per conceal cost more
  // than the rest of the mask.
  QList<TextRange> hidden(s.conceals.size() + s.maths.size() + rows);
  TextRange *out = hidden.data();
  for (qsizetype i = 0; i < s.conceals.size(); ++i) {
    const MarkdownConceal &x = s.conceals[i];
    // Conceals are hidden by default. Block ones show while editing when the selection touches
    // their owner, edges included; Edges ones show when their owner was collected above.
    bool hide = true;
    if (x.reveal == MarkdownReveal::Block)
      hide = !(editing && sel.isValid() && x.ownerStart <= sel.end() && sel.start() <= x.ownerEnd);
    else if (x.reveal == MarkdownReveal::Edges)
      hide = owners.isEmpty() || !owners.contains({x.ownerStart, x.ownerEnd});
    if (hide)
      *out++ = {x.start, x.end};
    else
      mask.signature = combineSignature(mask.signature, static_cast<size_t>(i));
  }
  for (qsizetype i = 0; i < s.maths.size(); ++i) {
    const MarkdownMath &m = s.maths[i];
    if (canRender && canRender(m) && !isEditing(m, sel, editing, revealAtCaret)) {
      mask.renderedMaths.append(m);
      *out++ = {m.start, m.end};
    } else {
      // Shifted by the number of conceals, so a formula's number never equals that of a conceal.
      mask.signature = combineSignature(mask.signature, static_cast<size_t>(i + s.conceals.size()));
    }
  }
  QList<TextRange> ornaments;
  ornaments.reserve(s.ornaments.size());
  for (const InlineGlyphSpan &g : s.ornaments)
    if (g.kind != MarkdownOrnamentKind::CodeSpan) ornaments.append({g.start, g.end});
  for (const TableSpan &t : s.tables) {
    // A table nothing draws shows as its text.
    if (tableDrawn && !tableDrawn(t)) {
      // Its rows are not hidden, so the table counts as shown and must alter the signature.
      mask.signature = combineSignature(mask.signature, static_cast<size_t>(t.start) + 1);
      continue;
    }
    // The delimiter row goes in its place among the rows, keeping the list sorted.
    bool delimiterAdded = false;
    for (const TableRowSpan &r : t.rows) {
      if (!delimiterAdded && r.start >= t.delimiterStart) {
        *out++ = {t.delimiterStart, t.delimiterEnd};
        delimiterAdded = true;
      }
      *out++ = {r.start, r.end};
    }
    // Reached when no row starts at or after the delimiter, as in a table with a header alone.
    if (!delimiterAdded) *out++ = {t.delimiterStart, t.delimiterEnd};
  }
  // Cuts off the room that shown items left unused; without this, empty ranges at 0 would join the
  // merge.
  hidden.resize(out - hidden.data());
  // Conceals, formulas and table rows follow each other as separate lists, the few sorted runs
  // that sortByStart merges cheaply.
  mask.hidden = mergeRanges(std::move(hidden));
  mask.ornaments = mergeRanges(std::move(ornaments));
  return mask;
}

}  // namespace tuvo::markdown
