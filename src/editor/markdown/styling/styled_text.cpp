/*
 * Turns a note's text into styled pieces, formula boxes and per-line layout data, and tells which
 * ranges need styling again after an edit. stylingBasis gathers the state needed for one text into
 * a StylingBasis, reusing the last one whole or splicing its indexes. buildStyledText and
 * lineLayoutIn read that basis alone, while windowOf fills its small store of gaps, code runs and
 * line metrics on demand. stylingDamage compares two such bases across an edit. Positions are
 * QString offsets, and ranges are half open.
 */
#include "editor/markdown/styling/styled_text.h"

#include "editor/markdown/lines/line_prefix.h"
#include "editor/markdown/styling/formula_renderer.h"
#include "editor/markdown/styling/styling_basis.h"
#include "editor/markdown/styling/text_measurer.h"
#include "kit/theme/writing_font.h"

#include "core/text/changed_range.h"

namespace tuvo::markdown {
namespace {

using StyleBits = quint32;

// Uses the enumerator's number as a bit position, so a style numbered 3 becomes 8. The numbers
// must stay below 32 to fit StyleBits.
StyleBits bit(MarkdownStyle s) {
  return StyleBits(1) << static_cast<int>(s);
}

// Without a line break the whole text is the first line, so its size is returned and not -1.
qsizetype firstLineEndOf(const QString &text) {
  const qsizetype e = text.indexOf(u'\n');
  return e < 0 ? text.size() : e;
}

// Walks a list sorted by start whose items do not overlap, for increasing positions.
template <typename List>
class Cursor {
  using T = typename List::value_type;

public:
  // Only a reference is kept: the list must outlive the cursor, so a temporary must not be passed.
  // Asking for a smaller position than before would miss items already stepped over.
  explicit Cursor(const List &items) : m_items(items) {}
  // The item containing p, or none.
  const T *at(qsizetype p) {
    while (m_i < m_items.size() && m_items[m_i].end <= p) ++m_i;
    // An item that starts after p is not stepped over: it stays the candidate for the next, larger
    // position.
    return m_i < m_items.size() && m_items[m_i].start <= p ? &m_items[m_i] : nullptr;
  }

private:
  const List &m_items;
  qsizetype m_i = 0;
};

// Whether any item of a list sorted by start (overlaps allowed) contains p, for increasing p.
class Coverage {
public:
  explicit Coverage(const QList<TextRange> &items) : m_items(items) {}
  // Keeps the largest end among the items begun so far, not the last item's end. With [0, 10) and
  // [2, 4), position 5 is still covered, as the largest end is 10.
  bool contains(qsizetype p) {
    while (m_i < m_items.size() && m_items[m_i].start <= p) m_maxEnd = std::max(m_maxEnd, m_items[m_i++].end);
    return m_maxEnd > p;
  }

private:
  const QList<TextRange> &m_items;
  qsizetype m_i = 0;
  qsizetype m_maxEnd = -1;
};

// Whether a check box of a list sorted by start sits at p: looked up, no set built per key.
bool checkboxStartsAt(const QList<InlineGlyphSpan> &boxes, qsizetype p) {
  // Binary search finds the first box at or after p, so a hit means a box starts exactly at p.
  // Positions further inside a box do not count.
  const auto it = std::lower_bound(boxes.cbegin(), boxes.cend(), p,
                                   [](const InlineGlyphSpan &b, qsizetype v) { return b.start < v; });
  return it != boxes.cend() && it->start == p;
}

// The index of a list, or the old one when it indexes the very same list: a caret move or
// measured rows make a new basis over lists that did not change.
template <typename T, typename List>
SpanIndex<T, List> indexOf(const SpanIndex<T, List> *old, List items) {
  // Storage and size are compared instead of the items, so the cost does not grow with the list.
  if (old && storageOf(old->items()) == storageOf(items) && old->items().size() == items.size()) return *old;
  return SpanIndex<T, List>(std::move(items));
}

// The index of a list that differs from `changedFrom` as `change` says, spliced from the old
// index when that indexes `changedFrom`.
template <typename T, typename List>
SpanIndex<T, List> splicedIndexOf(const SpanIndex<T, List> *old, List items, const void *changedFrom,
                                  const std::optional<ChangedRange> &change) {
  // A splice is right only when the old index covers the very list the change starts from. When
  // the new list shares the old one's storage nothing changed, and indexOf returns the old index;
  // in the other cases it builds a new one.
  if (old && change && storageOf(old->items()) == changedFrom && storageOf(old->items()) != storageOf(items))
    return SpanIndex<T, List>(*old, std::move(items), *change);
  return indexOf(old, std::move(items));
}

}  // namespace

// The hidden ranges are the mask's and the schemes of detected links that the selection does
// not meet. Besides the stretch the mask worked out again they change only on the lines the
// parse made anew (where links are found again) and on those of the old and the new selection.
std::optional<ChangedRange> NoteTextController::hiddenChange(const StylingBasis &was,
                                                             const std::optional<ChangedRange> &stretch,
                                                             const KeptConcealMask::ListChange &mask,
                                                             TextSelection oldSelection) const {
  // An empty result makes splicedIndexOf leave out the splice, which costs time but is always
  // correct.
  if (!stretch) return std::nullopt;
  // A caret move that shows nothing new keeps the mask itself.
  const bool sameMask = storageOf(was.mask.hidden) == storageOf(m_concealMemo->kept.mask().hidden);
  // The mask's change must start from the list the old basis holds and must move the text by the
  // same amount as the parse's. Otherwise the two stretches cannot be joined under one shift.
  if (!sameMask && (storageOf(was.mask.hidden) != mask.before || mask.stretch.shift() != stretch->shift()))
    return std::nullopt;
  const ChangedRange maskStretch = sameMask ? *stretch : mask.stretch;
  const QString &text = m_value.text;
  const qsizetype shift = stretch->shift();
  // Takes an old position into the new text. With a stretch from 10 to old end 14 and new end 16,
  // 9 stays 9, 12 falls back to 10 and 14 becomes 16.
  const auto moved = [&stretch, shift](qsizetype p) {
    return p < stretch->start ? p : p >= stretch->oldEnd ? p + shift : stretch->start;
  };
  // Start with the smallest range that holds both stretches, in positions of the new text.
  qsizetype lo = std::min(maskStretch.start, stretch->start);
  qsizetype hi = std::max(maskStretch.newEnd, stretch->newEnd);
  // The old selection counts too: a link scheme it used to show may be hidden again now. It is
  // moved first, as its positions belong to the old text.
  for (const TextSelection sel :
       {TextSelection{moved(oldSelection.base), moved(oldSelection.extent)}, m_value.selection}) {
    if (!sel.isValid()) continue;
    lo = std::min(lo, sel.start());
    hi = std::max(hi, sel.end());
  }
  // Widen to whole lines: back to just after the previous line break and on past the next one.
  // Zero is tested apart because lastIndexOf takes a start of -1 as the last character.
  lo = std::clamp<qsizetype>(lo, 0, text.size());
  lo = lo == 0 ? 0 : text.lastIndexOf(u'\n', lo - 1) + 1;
  const qsizetype lineBreak = text.indexOf(u'\n', std::clamp<qsizetype>(hi, lo, text.size()));
  hi = lineBreak < 0 ? text.size() : lineBreak + 1;
  // Seen from the old text the range ends at hi less the shift. If that falls short of the
  // stretch's old end, the range would not cover the change, so no splice is offered.
  if (hi - shift < stretch->oldEnd) return std::nullopt;
  return ChangedRange{lo, hi - shift, hi};
}

// Returns the last basis when every input that shapes the styling is equal, otherwise builds a new
// one from as much of the old as still fits. Callers share ownership, so a basis in use outlives
// its replacement in the memo.
std::shared_ptr<const StylingBasis> NoteTextController::stylingBasis(const RunStyle &style, double textScale,
                                                                     std::optional<TextRange> composing) {
  const QString text = m_value.text;
  (void)refreshDerived(text);
  const ParsedNotePtr parsed = parsedNote(text);
  const ConcealMask &mask = concealMask();
  const RangeList hidden = hiddenRanges(text);
  // The selection is not compared: a caret move matters here only through the hidden ranges and
  // rendered formulas it changes. The parse comes first, so a new one ends the test before the
  // texts and lists are compared.
  if (m_basisMemo && m_basisMemo->parsed == parsed && m_basisMemo->text == text && m_basisMemo->hidden == hidden &&
      m_basisMemo->renderedMaths == mask.renderedMaths && m_basisMemo->style == style &&
      m_basisMemo->composing == composing && m_basisMemo->textScale == textScale && m_basisMemo->theme == m_theme &&
      m_basisMemo->font == m_font && m_basisMemo->embeds == m_embeds &&
      m_basisMemo->tableRowHeights == m_tableRowHeights && m_basisMemo->formatSpans == m_formatSpans &&
      m_basisMemo->layoutWidth == m_layoutWidth)
    return m_basisMemo->basis;

  // Points into the memo's basis, so it may be used only until the memo is replaced at the end of
  // this method.
  const StylingBasis *was = m_basisMemo ? m_basisMemo->basis.get() : nullptr;
  // Gives the address of a member of the old basis, or null when there is none, which is what the
  // index helpers take.
  const auto old = [was](auto member) { return was ? &(was->*member) : nullptr; };
  auto basis = std::make_shared<StylingBasis>();
  basis->text = text;
  basis->baseStyle = style;
  basis->textScale = textScale;
  const QList<InlineGlyphSpan> &checkboxes = plainCheckboxes(text);
  basis->parsed = parsed;
  basis->mask = mask;
  basis->checkboxes = checkboxes;
  basis->linkList = m_links;
  basis->tableRowHeights = m_tableRowHeights;
  basis->doneLines = m_lineMarks.doneLines();  // of `text`: plainCheckboxes just read it
  {
    // A key changes the tokens of its own lines: the index of the rest is spliced.
    QList<HighlightSpan> shown = shownCalculationTokens(text);
    // The change is asked for against the exact list the old index holds, and the same pointer is
    // handed on so that the splice can check it.
    const void *before = was ? storageOf(was->calculationTokens.items()) : nullptr;
    const std::optional<ChangedRange> change = shownTokensChange(before, shown);
    basis->calculationTokens =
        splicedIndexOf(old(&StylingBasis::calculationTokens), std::move(shown), before, change);
  }
  QHash<QString, int> counts;
  // Numbers formulas of equal source in the order of the list: sources x, y, x get 0, 0 and 1. The
  // renderer is given this number along with the source.
  for (const MarkdownMath &m : mask.renderedMaths) basis->formulaOccurrences.insert(m.start, counts[m.latex]++);
  basis->code = codeMemoFor(parsed);
  // The parse's lists differ from the old basis's only over the stretch the parse made anew.
  const std::optional<ChangedRange> stretch = was ? stretchBetween(was->parsed, parsed) : std::nullopt;
  const auto parseList = [was](auto list) { return was ? storageOf(was->parsed->spans().*list) : nullptr; };
  const KeptConcealMask &kept = m_concealMemo->kept;
  basis->composing = composing;
  basis->renderedMaths = indexOf(old(&StylingBasis::renderedMaths), mask.renderedMaths);
  // The old list's own storage is passed as the starting point, so the storage check in
  // splicedIndexOf proves nothing here. hiddenChange makes that check against the mask instead.
  basis->hidden =
      splicedIndexOf(old(&StylingBasis::hidden), hidden, was ? storageOf(was->hidden.items()) : nullptr,
                     was ? hiddenChange(*was, stretch, kept.hiddenChange(), m_basisMemo->selection) : std::nullopt);
  basis->linkColour = m_theme->accentText;
  // The links' change carries the storage it started from. If the old basis was made from another
  // list, that does not match and the index is not spliced.
  basis->links = splicedIndexOf(old(&StylingBasis::links), m_links, m_linksChange ? m_linksChange->first : nullptr,
                                m_linksChange ? std::optional(m_linksChange->second) : std::nullopt);
  // Spans, blocks and ornaments come from the same parse, so one stretch describes the change of
  // all three.
  basis->spans =
      splicedIndexOf(old(&StylingBasis::spans), parsed->spans().spans, parseList(&MarkdownSpans::spans), stretch);
  basis->blocks =
      splicedIndexOf(old(&StylingBasis::blocks), parsed->spans().blocks, parseList(&MarkdownSpans::blocks), stretch);
  basis->glyphs = splicedIndexOf(old(&StylingBasis::glyphs), parsed->spans().ornaments,
                                 parseList(&MarkdownSpans::ornaments), stretch);
  basis->firstLineEnd = firstLineEndOf(text);
  basis->ornaments = splicedIndexOf(old(&StylingBasis::ornaments), mask.ornaments, kept.ornamentsChange().before,
                                    std::optional(kept.ornamentsChange().stretch));
  basis->theme = m_theme;
  basis->font = m_font;
  basis->formatSpans = m_formatSpans;
  basis->embeds = m_embeds;
  basis->layoutWidth = m_layoutWidth;

  // The selection is stored though it is no key: the next hiddenChange needs the one these hidden
  // ranges were worked out with. Replacing the memo may free the old basis, so this comes after
  // the last splice.
  m_basisMemo = std::make_shared<BasisMemo>(BasisMemo{text, parsed, hidden, mask.renderedMaths, style, composing,
                                                      textScale, m_theme, m_font, m_embeds, m_tableRowHeights,
                                                      m_formatSpans, m_layoutWidth, basis, m_value.selection});
  return basis;
}

namespace {
// Lines the styling measures around the first line asked for: the rest of a screenful.
constexpr qsizetype kStylingWindowBefore = 1024;
// Counted in characters from the first position asked for, before the window is widened to whole
// lines.
constexpr qsizetype kStylingWindowAfter = 4096;
// Kept per basis, so that requests going back and forth between a few places do not measure the
// same lines over and over.
constexpr qsizetype kStylingWindowsKept = 4;
}  // namespace

// Returns the stored window that holds [a, d), or measures a new one. The basis owns it: the
// reference is good only until later calls push the window out of the list, so use it at once or
// copy from it.
const StylingWindow &NoteTextController::windowOf(const StylingBasis &basis, qsizetype a, qsizetype d) {
  for (qsizetype i = 0; i < basis.windows.size(); ++i) {
    const auto &w = basis.windows[i];
    if (w->start <= a && d <= w->end) {
      // Moving a hit to the front keeps the list in order of last use, so the window dropped from
      // the back is the one unused for longest.
      if (i > 0) basis.windows.move(i, 0);
      return *basis.windows.first();
    }
  }
  const QString &text = basis.text;
  a = std::clamp<qsizetype>(a, 0, text.size());
  d = std::clamp<qsizetype>(d, a, text.size());
  // Whole lines: every gap lies inside one line, so a window joins its gaps as the whole text would.
  const qsizetype from = std::max<qsizetype>(0, a - kStylingWindowBefore);
  // Goes back to the start of the line that holds `from`. For a = 5000, `from` is 3976 and the
  // window starts at or before it.
  const qsizetype start = from == 0 ? 0 : text.lastIndexOf(u'\n', from - 1) + 1;
  // Reaches at least to d, however long the request is. For a = 5000 and d = 5100 that is 9096, or
  // the end of a shorter text, and then on to the end of that line.
  const qsizetype to = std::min(text.size(), std::max(d, a + kStylingWindowAfter));
  const qsizetype lineEnd = text.indexOf(u'\n', to);
  // The end of the text counts as inside: an empty last line is asked for at text.size().
  const qsizetype end = lineEnd < 0 ? std::numeric_limits<qsizetype>::max() : lineEnd + 1;
  const TextRange within{start, end};
  const RunStyle &style = basis.baseStyle;
  // Three sources add gaps to one list, which joinGaps then merges. The Cursor that reads them in
  // buildStyledText needs them sorted and without overlap.
  QList<Gap> gaps = listGaps(basis.parsed, style, basis.textScale, within);
  gaps += linkGapsOf(text, basis.checkboxes, basis.linkList, style, basis.textScale, within);
  // Code spans may run over lines: those reaching into the window are looked up, not walked to.
  const qsizetype past = within.end > std::numeric_limits<qsizetype>::max() - 2 ? within.end : within.end + 2;
  gaps += codeSpanGapsOf(text, basis.glyphs.query(within.start, past), basis.textScale, within);
  auto window = std::make_shared<StylingWindow>();
  window->start = start;
  window->end = end;
  window->gaps = SpanIndex<Gap>(joinGaps(std::move(gaps)));
  window->codeRuns = SpanIndex<CodeRun>(basis.code ? basis.code->runsIn(within) : QList<CodeRun>{});
  window->lineMetrics = SpanIndex<LineMetrics>(lineMetricsOf(*basis.parsed, basis.mask, basis.tableRowHeights, within,
                                                             basis.blocks.query(within.start - 1, within.end)));
  basis.windows.prepend(std::move(window));
  if (basis.windows.size() > kStylingWindowsKept) basis.windows.removeLast();
  return *basis.windows.first();
}

// The result is a list of its own, so unlike the window it came from it stays good after further
// calls.
QList<Gap> NoteTextController::gapsIn(const StylingBasis &basis, qsizetype a, qsizetype d) {
  return windowOf(basis, a, d).gaps.query(a, d);
}

QList<LineMetrics> NoteTextController::lineMetricsIn(const StylingBasis &basis, qsizetype a, qsizetype d) {
  return windowOf(basis, a, d).lineMetrics.query(a, d);
}

QList<CodeRun> NoteTextController::codeRunsIn(const StylingBasis &basis, qsizetype a, qsizetype d) {
  return windowOf(basis, a, d).codeRuns.query(a, d);
}

// Cuts [a, d) wherever any source of styling starts or ends, so each piece between two cuts has
// one style throughout. Then it walks the pieces in order and lays the styles over each other.
StyledText NoteTextController::buildStyledText(const StylingBasis &basis, qsizetype a, qsizetype d) {
  const QString &text = basis.text;
  a = std::clamp<qsizetype>(a, 0, text.size());
  d = std::clamp<qsizetype>(d, a, text.size());
  StyledText out;
  // An empty range, such as an empty line, gives no pieces at all.
  if (a >= d) return out;

  const QList<HighlightSpan> calc = basis.calculationTokens.query(a, d);
  const QList<LinkPlace> links = basis.links.query(a, d);
  const QList<MarkdownSpan> spans = basis.spans.query(a, d);
  const QList<TextRange> hidden = basis.hidden.query(a, d);
  const QList<TextRange> ornaments = basis.ornaments.query(a, d);
  const QList<Gap> gaps = gapsIn(basis, a, d);
  const QList<CodeRun> code = codeRunsIn(basis, a, d);
  const QList<MarkdownMath> maths = basis.renderedMaths.query(a, d);
  QList<TextRange> done;
  // Done lines are whole lines, sorted and apart.
  for (auto it = std::upper_bound(basis.doneLines.cbegin(), basis.doneLines.cend(), a,
                                  [](qsizetype v, const TextRange &r) { return v < r.end; });
       it != basis.doneLines.cend() && it->start < d; ++it)
    done.append(*it);
  QList<FormatSpan> formats;
  // The whole list is scanned, as nothing here relies on the order of the format spans.
  for (const FormatSpan &f : basis.formatSpans)
    if (f.start < d && a < f.end) formats.append(f);

  std::vector<qsizetype> cuts{a, d};
  // Points outside the range, or on its ends, add nothing: a and d are cuts already.
  const auto cut = [&](qsizetype p) {
    if (a < p && p < d) cuts.push_back(p);
  };
  const auto cutRange = [&](const auto &list) {
    for (const auto &x : list) {
      cut(x.start);
      cut(x.end);
    }
  };
  // The loop tests only a piece's start against the first line's end, so no piece may run across
  // it.
  cut(basis.firstLineEnd);
  cutRange(calc);
  cutRange(links);
  cutRange(formats);
  cutRange(done);
  cutRange(spans);
  cutRange(hidden);
  cutRange(ornaments);
  cutRange(gaps);
  cutRange(code);
  const EmbedMap &embeds = basis.embeds;
  // An embed stands for the single character at its key. Cutting on both sides gives that
  // character a piece of length 1, which the loop looks for.
  for (auto it = embeds.lowerBound(a); it != embeds.end() && it.key() < d; ++it) {
    cut(it.key());
    cut(it.key() + 1);
  }
  // Parts a formula's first character from the rest of its source, since that is where the
  // formula's box goes. The rest still passes through the loop as text.
  for (const MarkdownMath &m : maths) cut(m.start + 1);
  if (basis.composing) {
    cut(basis.composing->start);
    cut(basis.composing->end);
  }
  // Without removing equal cuts, sources that share a boundary would give pieces of length zero.
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  out.pieces.reserve(static_cast<qsizetype>(cuts.size()));

  const UiTheme &theme = *basis.theme;
  const WritingFont font = basis.font;
  const StyleContext ctx{theme, font};
  const RunStyle &base = basis.baseStyle;
  Cursor calcAt(calc);
  Cursor linkAt(links);
  Cursor gapAt(gaps);
  Cursor codeAt(code);
  Cursor mathAt(maths);
  // These three only need a yes or no, so Coverage serves, and it allows ranges that overlap. The
  // cursors above return the item itself and need lists without overlap.
  Coverage hiddenAt(hidden), ornamentAt(ornaments), doneAt(done);
  qsizetype nextSpan = 0;
  QList<MarkdownSpan> active;

  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const qsizetype p = cuts[k], q = cuts[k + 1];
    const bool isHidden = hiddenAt.contains(p);
    const bool covered = ornamentAt.contains(p) || checkboxStartsAt(basis.checkboxes, p);
    const Gap *gap = gapAt.at(p);
    while (nextSpan < spans.size() && spans[nextSpan].start <= p) active.append(spans[nextSpan++]);
    // Every span boundary within the range is a cut, so a span still active at p holds for the
    // whole piece up to q.
    active.removeIf([p](const MarkdownSpan &s) { return s.end <= p; });
    StyleBits styles = 0;
    for (const MarkdownSpan &s : active) styles |= bit(s.style);
    const auto has = [&styles](MarkdownStyle s) { return (styles & bit(s)) != 0; };

    // An embed takes the base style and skips all the layers below. The cursors may miss this
    // position, as they catch up at the next one.
    if (q - p == 1) {
      if (const auto embed = embeds.constFind(p); embed != embeds.constEnd()) {
        StyledPiece piece{StyledPiece::Kind::embed,
                          p,
                          q,
                          {},
                          base,
                          embed->view,
                          {embed->width, embed->height, PlaceholderAlignment::top, 0},
                          0};
        out.pieces.append(piece);
        continue;
      }
    }
    const MarkdownMath *formula = mathAt.at(p);
    if (formula && p == formula->start) {
      // The formula takes the style of the block around it, but not that of its own Math span,
      // which is meant for the source text.
      const StyleTest notMath = [&](MarkdownStyle s) { return s != MarkdownStyle::Math && has(s); };
      const RunStyle style = blockStyle(base, base, notMath, ctx);
      // Only a display formula fills the rest of its line, so only there is the width before it
      // worth measuring.
      const double x = formula->display ? lineOffsetBefore(basis, formula->start) : 0;
      StyledPiece piece = formulaPiece(basis, *formula, style, x, basis.formulaOccurrences.value(formula->start));
      // lineLayoutIn reads the sizes from here to build the line's placeholders.
      out.formulas.append({formula->start, piece.size});
      out.pieces.append(std::move(piece));
      continue;
    }

    const HighlightSpan *calcToken = calcAt.at(p);
    const LinkPlace *link = linkAt.at(p);
    const bool isDone = doneAt.contains(p);
    const StyleTest test = has;
    // From here each layer overwrites what earlier ones set: calculation, block, code token,
    // formats, inline styles, first line, link, done, syntax, composing and at last hiding.
    // Changing the order changes which one wins.
    RunStyle style = base;
    if (calcToken && !has(MarkdownStyle::Code) && !has(MarkdownStyle::CodeBlock) && !has(MarkdownStyle::Html))
      style = mergeStyle(style, calculationTokenStyle(calcToken->kind, theme));
    // A link inside a calculation comment takes the comment's hint colour, so that it does not
    // stand out from the text around it.
    const Colour linkColour =
        calcToken && calcToken->kind == HighlightKind::comment ? theme.hintText : basis.linkColour;
    if (styles) style = blockStyle(style, base, test, ctx);
    if (const CodeRun *run = codeAt.at(p))
      if (const std::optional<RunStyle> token = codeTokenStyle(run->kind, theme)) style = mergeStyle(style, *token);
    const bool onFirstLine = p < basis.firstLineEnd;
    // Paragraph formats go first and character formats second, whatever their order in the list.
    // Bold inside a heading therefore sets its weight after the heading's style and is not
    // overwritten.
    for (int pass = 0; pass < 2; ++pass) {
      for (const FormatSpan &f : formats) {
        // The format's ends are cuts, so a piece lies wholly inside or wholly outside it.
        if (!(f.start <= p && q <= f.end) || isParagraphFormat(f.format) != (pass == 0)) continue;
        switch (f.format) {
          case NoteFormat::heading:
            // The first line gets its font from applyWritingFont further down, so heading and
            // subtitle leave it alone.
            if (!onFirstLine)
              style = paragraphFormatStyle(style, NoteFormat::heading, font, std::nullopt, base.text.colour);
            break;
          case NoteFormat::subtitle:
            if (!onFirstLine)
              style = paragraphFormatStyle(style, NoteFormat::subtitle, font, theme.textSecondary, std::nullopt);
            break;
          case NoteFormat::italic:
            style.italic = true;
            break;
          case NoteFormat::bold:
            style.text.variations = fontVariationsOrEmpty(font);
            style.text = withVariableWeight(style.text, 600);
            break;
        }
      }
    }
    if (styles) {
      QString supText;
      // inlineStyle is given the whole text of the span, not just this piece. When several are
      // active the last one in the list counts.
      for (const MarkdownSpan &s : active)
        if (s.style == MarkdownStyle::Superscript || s.style == MarkdownStyle::Subscript)
          supText = text.mid(s.start, s.end - s.start);
      style = inlineStyle(style, test, linkColour, supText, ctx);
    }
    if (onFirstLine) style.text = applyWritingFont(style.text, font);
    if (link) {
      // On the first line a bare link looks like any other link; elsewhere it gets its own style.
      if (!link->bare || onFirstLine) {
        style.text.colour = linkColour;
        style.decorationColour = linkColour;
        style.decoration = kUnderline;
      } else {
        style = bareLinkStyle(style, theme);
      }
    }
    // Comes after the link, so a link in a done line loses its colour and underline to the hint
    // colour and the strike-through.
    if (isDone || has(MarkdownStyle::DoneTask)) {
      style.text.colour = theme.hintText;
      style.decoration = kLineThrough;
      style.decorationColour = theme.hintText;
    }
    if (has(MarkdownStyle::Syntax)) style.text.colour = theme.textMuted;
    // Composing text shows an underline in place of any other decoration. It copies the text
    // colour, so it must follow the layers that set one.
    if (basis.composing && basis.composing->start <= p && q <= basis.composing->end) {
      style.decoration = kUnderline;
      style.decorationColour = style.text.colour;
    }
    // Hidden characters stay in the text with almost no width and are not left out, so a piece
    // keeps the length of the range it stands for.
    if (isHidden) {
      // A near-zero font drops its letter spacing in the text layout: hidden characters that
      // carry a gap (the quote marker's indent) keep a 1 px font so that the gap shows.
      style.text.fontSize = gap ? 1.0 : 0.01;
      style.text.colour = Colour::transparent();
      style.decoration = kNoDecoration;
      style.text.letterSpacing = gap ? gap->spacing : 0.0;
    } else {
      // Characters under an ornament or at a check box turn transparent but keep their font size,
      // and with it the room they take.
      if (covered) {
        style.text.colour = Colour::transparent();
        style.decorationColour = Colour::transparent();
      }
      if (gap) style.text.letterSpacing = gap->spacing;
    }
    QString piece = text.mid(p, std::min(q, text.size()) - p);
    // Break characters in a formula's source become spaces one for one: the length stays the same,
    // and the rest of the source starts no new line.
    if (formula) {
      piece.replace(u'\r', u' ');
      piece.replace(u'\n', u' ');
    }
    out.pieces.append({StyledPiece::Kind::text, p, q, std::move(piece), std::move(style), 0, {}, 0});
  }
  return out;
}

// Has the formula rendered in unscaled units and multiplies the result by the text scale. Inline
// formulas sit on the baseline; display formulas take the rest of the line.
StyledPiece NoteTextController::formulaPiece(const StylingBasis &basis, const MarkdownMath &math, const RunStyle &style,
                                             double x, int occurrence) {
  const double b = basis.baseStyle.text.fontSize.value_or(14);
  // The scaler is linear, so the factor is the same for every size.
  const double k = basis.textScale > 0 ? basis.textScale : 1;
  // Already scaled, as both the layout width and x are, and never negative when the text before
  // the formula fills the line.
  const double room = std::max(0.0, basis.layoutWidth - x);
  const Colour colour = style.text.colour.value_or(basis.theme->text);
  // With a layout width of 600, x of 100 and a scale of 1.25, room is 500 and the renderer gets
  // 400. The font is a tenth larger than the text's: 15.4 for a size of 14.
  const RenderedFormula r = m_services.formulas->render(math.latex, colour, occurrence, math.display,
                                                        style.text.fontSize.value_or(b) * 1.1, room / k);
  StyledPiece piece;
  piece.kind = StyledPiece::Kind::formula;
  piece.start = math.start;
  piece.end = math.end;
  piece.style = style;
  piece.view = r.view;
  if (!math.display) {
    piece.size = {r.width * k, r.height * k, PlaceholderAlignment::baseline, r.baseline * k};
  } else {
    // The box is at least as wide as the room left, but a wider formula keeps its own width. With
    // 400 left, a formula 300 wide gets a box of 400, and one 450 wide keeps 450.
    const double w = std::max(room / k, r.width);
    piece.boxWidth = w;
    piece.size = {w * k, r.height * k, PlaceholderAlignment::middle, 0};
  }
  return piece;
}

// Measures what is visible between the start of the line and o, in the base style with the gaps'
// letter spacing. Hidden characters are left out.
double NoteTextController::lineOffsetBefore(const StylingBasis &basis, qsizetype o) {
  const QString &text = basis.text;
  o = std::clamp<qsizetype>(o, 0, text.size());
  const qsizetype s = o == 0 ? 0 : text.lastIndexOf(u'\n', o - 1) + 1;
  if (s >= o) return 0;
  const QList<TextRange> hidden = basis.hidden.query(s, o);
  const QList<Gap> gaps = gapsIn(basis, s, o);
  QList<MeasureRun> runs;
  // Each character is its own run, because the letter spacing can change from one to the next.
  for (qsizetype i = s; i < o; ++i) {
    if (std::any_of(hidden.begin(), hidden.end(), [i](const TextRange &r) { return r.start <= i && i < r.end; }))
      continue;
    RunStyle style = basis.baseStyle;
    const auto gap = std::find_if(gaps.begin(), gaps.end(), [i](const Gap &g) { return g.start <= i && i < g.end; });
    if (gap != gaps.end()) style.text.letterSpacing = gap->spacing;
    runs.append({QString(text[i]), std::move(style)});
  }
  return m_services.measurer->advance(runs, basis.textScale);
}

NoteTextSpan NoteTextController::buildTextSpan(const RunStyle &style, double textScale, bool withComposing) {
  // Returns before a basis is built: an empty note needs only the style.
  if (m_value.text.isEmpty()) return {style, {}};
  std::optional<TextRange> composing;
  const TextRange c = m_value.composing;
  // A negative start means nothing is being composed.
  if (withComposing && c.start >= 0 && c.end >= c.start) composing = c;
  const std::shared_ptr<const StylingBasis> basis = stylingBasis(style, textScale, composing);
  return {style, buildStyledText(*basis, 0, m_value.text.size()).pieces};
}

NoteTextController::LineBuilder NoteTextController::lineLayoutFor(const RunStyle &style, double textScale,
                                                                  std::optional<TextRange> composing) {
  std::shared_ptr<const StylingBasis> basis = stylingBasis(style, textScale, composing);
  // The function shares ownership of the basis, so it keeps giving the same styling after the memo
  // moves on. It holds the controller by plain pointer, though, and must not be called once that
  // is gone.
  return [this, basis](qsizetype m, qsizetype o) { return lineLayoutIn(*basis, m, o); };
}

LineLayout NoteTextController::lineLayoutIn(const StylingBasis &basis, qsizetype m, qsizetype o) {
  LineLayout line;
  StyledText styled = buildStyledText(basis, m, o);
  // An empty line has o equal to m. Asking for at least one position lets its metrics, or a
  // formula running over it, be found.
  const qsizetype probeEnd = std::max(o, m + 1);
  // Taken only after buildStyledText, which may itself add windows and so drop one from the list.
  const StylingWindow &window = windowOf(basis, m, probeEnd);
  const QList<LineMetrics> metrics = window.lineMetrics.query(m, probeEnd);
  QList<std::pair<qsizetype, PlaceholderDimensions>> placeholders;
  for (auto it = basis.embeds.lowerBound(m); it != basis.embeds.end() && it.key() < o; ++it)
    placeholders.append({it.key(), {it->width, it->height, PlaceholderAlignment::top, 0}});
  placeholders += styled.formulas;
  // The line keeps only the sizes, not the positions, so they must be in text order. Embeds and
  // formulas were collected apart and have to be merged.
  std::stable_sort(placeholders.begin(), placeholders.end(),
                   [](const auto &x, const auto &y) { return x.first < y.first; });
  for (const auto &p : placeholders) line.placeholders.append(p.second);
  // A formula's box stands on the line where it starts, so later lines wholly inside its source
  // are hidden. For a formula over [10, 40), the line [20, 30) is hidden, but one that starts at
  // 10 is not.
  for (const MarkdownMath &f : basis.renderedMaths.query(m, probeEnd))
    if (f.start < m && f.end >= o) line.hidden = true;
  if (metrics.isEmpty()) {
    // Counted in characters from the line's start to its content. Lines with metrics use an inset
    // instead.
    line.hangingIndent = static_cast<int>(LinePrefix::analyse(basis.text, m).contentStart - m);
  } else {
    line.inset = metrics.first().inset;
    line.lineHeight = metrics.first().lineHeight;
  }
  line.style = basis.baseStyle;
  line.runs = std::move(styled.pieces);
  return line;
}

namespace {

// Takes the points of an edit's old text into the new one. A point inside the replaced
// stretch goes to its start when it starts an item and to its new end when it ends one.
struct EditMove {
  ChangedRange edit;
  // With an edit from 10 to old end 14 and new end 20, an item over [12, 13) becomes [10, 20), so
  // it covers the whole replaced stretch. For a pure insertion a point right at the edit stays
  // before the new text.
  [[nodiscard]] qsizetype start(qsizetype p) const {
    return p <= edit.start ? p : p >= edit.oldEnd ? p + edit.shift() : edit.start;
  }
  [[nodiscard]] qsizetype end(qsizetype p) const {
    return p <= edit.start ? p : p >= edit.oldEnd ? p + edit.shift() : edit.newEnd;
  }
  // The stretch of the old text that held what [a, d) of the new one holds, and more.
  [[nodiscard]] TextRange back(TextRange r) const {
    // Inside the new stretch the start goes to the edit's start and the end to its old end, so the
    // result is never too narrow. With the edit 10, 14, 20, the range [12, 25) goes back to [10,
    // 19).
    const auto from = [this](qsizetype p, qsizetype inside) {
      return p <= edit.start ? p : p >= edit.newEnd ? p - edit.shift() : inside;
    };
    return {from(r.start, edit.start), from(r.end, edit.oldEnd)};
  }
};

// Adds to `out` the ranges of the items of `now` and of the moved items of `was` that do not
// pair with an equal item. Both lists are sorted by start; walking them side by side pairs
// every item that kept its place, so a line that meets no range added sees the same items,
// in the same order, in both.
template <typename T>
void addUnpaired(const QList<T> &was, const QList<T> &now, const EditMove &move, QList<TextRange> &out) {
  using Offset = decltype(T::start);
  const auto moved = [&move](T x) {
    const qsizetype s = x.start, e = x.end;
    x.start = Offset(move.start(s));
    x.end = Offset(move.end(e));
    return x;
  };
  qsizetype i = 0, j = 0;
  while (i < was.size() && j < now.size()) {
    const T o = moved(was[i]);
    const T &n = now[j];
    // The items are compared whole, so one that kept its place but changed otherwise, such as a
    // gap with new spacing, does not pair.
    if (o == n) {
      ++i;
      ++j;
      continue;
    }
    // The item that starts first is given out and passed; on equal starts both are. The later one
    // stays and may still pair: old starts 5 and 9 against a new 9 give out only 5. One of the two
    // tests always holds, so the loop ends.
    if (n.start >= o.start) {
      out.append({o.start, o.end});
      ++i;
    }
    if (o.start >= n.start) {
      out.append({n.start, n.end});
      ++j;
    }
  }
  for (; i < was.size(); ++i) {
    const T o = moved(was[i]);
    out.append({o.start, o.end});
  }
  for (; j < now.size(); ++j) out.append({now[j].start, now[j].end});
}

// The items of a list sorted by start whose items do not overlap that meet [a, d).
template <typename T>
QList<T> apartIn(const QList<T> &items, qsizetype a, qsizetype d) {
  // Items that do not overlap have ends in rising order too, so the first one ending after a can
  // be found by binary search.
  auto it = std::upper_bound(items.cbegin(), items.cend(), a, [](qsizetype v, const T &x) { return v < x.end; });
  QList<T> out;
  for (; it != items.cend() && it->start < d; ++it) out.append(*it);
  return out;
}

// Gives an entry of the embed map the start and end that addUnpaired works with.
struct PlacedEmbed {
  qsizetype start = 0;
  qsizetype end = 0;
  InlineEmbed embed;
  friend bool operator==(const PlacedEmbed &, const PlacedEmbed &) = default;
};

QList<PlacedEmbed> embedsIn(const EmbedMap &embeds, TextRange r) {
  QList<PlacedEmbed> out;
  for (auto it = embeds.lowerBound(r.start); it != embeds.end() && it.key() < r.end; ++it)
    out.append({it.key(), it.key() + 1, *it});
  return out;
}

// A formula with how many formulas of the same source come before it: the renderer's key.
struct CountedMath {
  qsizetype start = 0;
  qsizetype end = 0;
  MarkdownMath math;
  int occurrence = 0;
  // The occurrence counts as well: a new formula of the same source earlier in the note raises it
  // for the later ones, and those must be rendered under their new number. The positions inside
  // `math` are left out, as moving an item does not update them.
  friend bool operator==(const CountedMath &x, const CountedMath &y) {
    return x.start == y.start && x.end == y.end && x.math.latex == y.math.latex && x.math.display == y.math.display &&
           x.occurrence == y.occurrence;
  }
};

QList<CountedMath> countedMathsIn(const StylingBasis &basis, TextRange r) {
  QList<CountedMath> out;
  for (const MarkdownMath &m : basis.renderedMaths.query(r.start, r.end))
    out.append({m.start, m.end, m, basis.formulaOccurrences.value(m.start)});
  return out;
}

QList<FormatSpan> formatsIn(const QList<FormatSpan> &formats, TextRange r) {
  QList<FormatSpan> out;
  for (const FormatSpan &f : formats)
    if (f.start < r.end && r.start < f.end) out.append(f);
  const auto byStart = [](const FormatSpan &x, const FormatSpan &y) { return x.start < y.start; };
  // addUnpaired needs its lists sorted by start. The sort is stable, so formats with equal starts
  // keep the order in which they are applied.
  std::stable_sort(out.begin(), out.end(), byStart);
  return out;
}

}  // namespace

// Returns the ranges of the new text whose styling may differ, unsorted and perhaps overlapping.
// An empty list means nothing changed; no list means that no partial answer can be given and
// everything must be styled again.
std::optional<QList<TextRange>> NoteTextController::stylingDamage(const StylingBasis &was, const StylingBasis &now,
                                                                  const ChangedRange &edit,
                                                                  const QList<TextRange> &scopes) {
  if (&was == &now) return QList<TextRange>{};
  // These act on every line, so no list of ranges could be shorter than the whole text.
  if (!(was.baseStyle == now.baseStyle) || was.textScale != now.textScale || was.theme != now.theme ||
      was.font != now.font || was.layoutWidth != now.layoutWidth || !(was.linkColour == now.linkColour))
    return std::nullopt;
  // The edit must fit both texts and leave equally long tails. For 100 characters growing to 106
  // with the edit 10, 14, 20, both tails are 86.
  if (edit.start < 0 || edit.oldEnd < edit.start || edit.newEnd < edit.start || edit.oldEnd > was.text.size() ||
      edit.newEnd > now.text.size() || was.text.size() - edit.oldEnd != now.text.size() - edit.newEnd)
    return std::nullopt;
  const EditMove move{edit};
  QList<TextRange> out;
  // Through the character after the edit: the line it ends in is not the old line there.
  if (edit.newEnd > edit.start || edit.oldEnd > edit.start) out.append({edit.start, edit.newEnd + 1});
  for (const TextRange &scope : scopes) {
    // The scopes are ranges of the new text. The old lists are asked for the matching part of the
    // old one.
    const TextRange old = move.back(scope);
    const auto indexed = [&](const auto &pick) {
      addUnpaired(pick(was).query(old.start, old.end), pick(now).query(scope.start, scope.end), move, out);
    };
    indexed([](const StylingBasis &b) -> const auto & { return b.calculationTokens; });
    indexed([](const StylingBasis &b) -> const auto & { return b.links; });
    indexed([](const StylingBasis &b) -> const auto & { return b.spans; });
    indexed([](const StylingBasis &b) -> const auto & { return b.hidden; });
    indexed([](const StylingBasis &b) -> const auto & { return b.ornaments; });
    // Check boxes and done lines are plain sorted lists without an index, so apartIn picks out
    // their items.
    addUnpaired(apartIn(was.checkboxes, old.start, old.end), apartIn(now.checkboxes, scope.start, scope.end), move,
                out);
    addUnpaired(apartIn(was.doneLines, old.start, old.end), apartIn(now.doneLines, scope.start, scope.end), move, out);
    addUnpaired(countedMathsIn(was, old), countedMathsIn(now, scope), move, out);
    addUnpaired(embedsIn(was.embeds, old), embedsIn(now.embeds, scope), move, out);
    addUnpaired(formatsIn(was.formatSpans, old), formatsIn(now.formatSpans, scope), move, out);
    // Gaps, code runs and metrics come from windowOf, which may measure a new window in either
    // basis. Blocks and glyphs are not compared themselves, since they count only through these.
    addUnpaired(gapsIn(was, old.start, old.end), gapsIn(now, scope.start, scope.end), move, out);
    addUnpaired(codeRunsIn(was, old.start, old.end), codeRunsIn(now, scope.start, scope.end), move, out);
    addUnpaired(lineMetricsIn(was, old.start, old.end), lineMetricsIn(now, scope.start, scope.end), move, out);
  }
  // A super- or subscript reads its whole text, which may run past the edited lines.
  for (const MarkdownSpan &s : now.spans.query(edit.start, edit.newEnd + 1))
    if (s.style == MarkdownStyle::Superscript || s.style == MarkdownStyle::Subscript) out.append({s.start, s.end});
  // As a list of no item or one, the composing range can go through addUnpaired: if it merely
  // moved with the text nothing is added, otherwise both the old and the new place are.
  const auto composing = [](const StylingBasis &b) {
    return b.composing ? QList<TextRange>{*b.composing} : QList<TextRange>{};
  };
  addUnpaired(composing(was), composing(now), move, out);
  return out;
}

}  // namespace tuvo::markdown
