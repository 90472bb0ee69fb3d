// The gaps, line metrics and code runs a basis gathers per window of lines equal those of
// the whole note, on a long note under random edits.
#include "editor/markdown/styling/formula_renderer.h"
#include "editor/markdown/styling/line_gaps.h"
#include "editor/markdown/styling/span_index.h"
#include "editor/markdown/styling/styling_basis.h"

#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"

#include <random>

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::bodyStyle;
using testsupport::makeController;

// The last block's code span runs over a line break, so a window that starts on its second line
// depends on text before it.
QString longNote(qsizetype size) {
  static const QStringList kBlocks = {
      u"A paragraph with **bold**, `code` and a [link](https://example.org) and www.example.com."_s,
      u"- item one\n- [ ] a box\n  - nested `x` item\n1. first\n10. tenth"_s,
      u"> a quote\n> > nested, see www.example.net"_s,
      u"```js\nconst a = 1;\n```"_s,
      u"```\nplain\n```"_s,
      u"| a | b |\n| - | :-: |\n| 1 | 2 |"_s,
      u"\u2610 plain box\n  \u2611 done box"_s,
      u"A code span `that runs\nover a line` here."_s,
  };
  return testsupport::noteOfBlocks(kBlocks, size);
}

using testsupport::FirstWordColours;

// The expected answers: each index covers the whole note, and a windowed query has to return what
// the same query returns here.
struct Reference {
  SpanIndex<Gap> gaps;
  SpanIndex<LineMetrics> metrics;
  SpanIndex<CodeRun> code;
};

// What the basis held before it was windowed: everything measured over the whole note.
Reference wholeReference(NoteTextController &c, const RunStyle &style) {
  // Reads the controller's present text, caret, reveal state and row heights, so it must run after
  // they are set. The style and the scale of 1 must be those the basis is made with, or the gaps
  // differ for that reason alone.
  const QString text = c.text();
  const LinkPlaceList links = c.refreshDerived(text);
  const ParsedNotePtr parsed = c.parsedNote(text);
  // Gaps come from three sources: lists, then checkboxes and links, then code spans. They are
  // joined into one list before indexing, as the windowed answer is one list too.
  QList<Gap> gaps = c.listGaps(parsed, style, 1);
  gaps += c.checkboxAndLinkGaps(text, c.plainCheckboxes(text), links, style, 1);
  gaps += c.codeSpanGaps(text, *parsed, 1);
  return {SpanIndex<Gap>(joinGaps(std::move(gaps))), SpanIndex<LineMetrics>(c.lineMetrics(*parsed, c.concealMask())),
          SpanIndex<CodeRun>(c.codeRuns(parsed))};
}

// The indexes a basis splices from the last basis's answer as indexes of its own lists do.
void expectIndexesMadeAfresh(NoteTextController &c, const StylingBasis &basis, qsizetype a, qsizetype d) {
  // The first three indexes are checked against the basis's own parse, the last three against what
  // the controller works out now. The basis must therefore be the controller's latest, with no
  // setValue in between.
  const MarkdownSpans &s = basis.parsed->spans();
  ASSERT_EQ(basis.spans.query(a, d), ParseIndex<MarkdownSpan>(s.spans).query(a, d));
  ASSERT_EQ(basis.blocks.query(a, d), ParseIndex<BlockDecorationSpan>(s.blocks).query(a, d));
  ASSERT_EQ(basis.glyphs.query(a, d), ParseIndex<InlineGlyphSpan>(s.ornaments).query(a, d));
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller's loop
  // goes on after a mismatch.
  ASSERT_EQ(basis.ornaments.query(a, d), SpanIndex<TextRange>(c.concealMask().ornaments.toList()).query(a, d));
  ASSERT_EQ(basis.hidden.query(a, d), SpanIndex<TextRange>(c.hiddenRanges(c.text()).toList()).query(a, d));
  ASSERT_EQ(basis.links.query(a, d), (SpanIndex<LinkPlace>(c.refreshDerived(c.text()).toList()).query(a, d)));
}

TEST(StylingWindow, WindowedGapsAndMetricsEqualTheWholeNoteUnderRandomEdits) {
  QString text = longNote(60'000);
  auto c = makeController(text, 0, true, std::make_shared<FirstWordColours>());
  const RunStyle style = bodyStyle(c->theme());
  // The fixed seed repeats the same steps on each run with the same standard library, so the step
  // number in a failure message is enough to find it again.
  std::mt19937 random(41);
  const auto below = [&random](qsizetype n) {
    return n <= 0 ? 0 : std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
  };
  static const QStringList kInserts = {
      u"a"_s,           u"\n"_s,   u"- "_s,     u"> "_s, u"`"_s, u"```\n"_s, u"| x | y |\n| - | - |\n"_s,
      u" www.a.org "_s, u"[ ] "_s, u"\u2610 "_s};
  int gapHits = 0, metricHits = 0, codeHits = 0;
  for (int step = 0; step < 60; ++step) {
    const qsizetype at = below(text.size() + 1);
    if (below(3) == 0 && !text.isEmpty()) {
      // Moving the place back from the very end makes the removal take at least one unit.
      // QString::remove stops at the end of the text if fewer than the chosen 1 to 40 units are
      // left.
      text.remove(std::min(at, text.size() - 1), 1 + below(40));
    } else {
      // A lone fence can turn the lines after it into code, so a short insertion may change the
      // answers far beyond its own line.
      text.insert(at, kInserts[below(kInserts.size())]);
    }
    // The caret is placed without regard to the edit, so what it reveals may lie far from the text
    // that changed.
    const qsizetype caret = below(text.size() + 1);
    c->setValue({text, {caret, caret}, {-1, -1}});
    // Some measured table rows, as the editor hands them over.
    QMap<qsizetype, double> heights;
    for (const TableSpan &t : c->parsedNote(text)->spans().tables)
      for (const TableRowSpan &row : t.rows)
        if (below(2) == 0) heights.insert(row.start, 30 + below(20));
    // Heights are keyed by the row starts of the present text, so they are read after setValue.
    // They are set before both the reference and the basis are made, so that both see the same
    // rows.
    c->setTableRowHeights(heights);

    // The reference comes from the same controller and shows that windowing changes nothing. The
    // fresh controller below covers the other risk, colours left over from earlier text.
    const Reference whole = wholeReference(*c, style);
    // Code colours kept across edits equal those of a note opened on this text.
    const auto fresh = makeController(text, 0, true, std::make_shared<FirstWordColours>());
    ASSERT_EQ(c->codeRuns(c->parsedNote(text)), fresh->codeRuns(fresh->parsedNote(text))) << "step " << step;
    const std::shared_ptr<const StylingBasis> basis = c->stylingBasis(style, 1, std::nullopt);
    // Thirty ranges go to one basis in random order, so later ones can overlap stretches that
    // earlier ones already asked for.
    for (int q = 0; q < 30; ++q) {
      qsizetype a = below(text.size() + 1);
      // Moves to the start of the line: in "ab\ncd", offset 4 becomes 3. Odd rounds keep an offset
      // that may fall in mid-line.
      if (q % 2 == 0) a = a == 0 ? 0 : text.lastIndexOf(u'\n', a - 1) + 1;  // a line, as the field asks
      // The range holds at least one unit and may run past the note's end. Every fifth is up to
      // 30,000 long, the others up to 400.
      const qsizetype d = a + 1 + below(q % 5 == 0 ? 30'000 : 400);
      SCOPED_TRACE(::testing::Message() << "step " << step << " range " << a << ',' << d);
      ASSERT_EQ(c->gapsIn(*basis, a, d), whole.gaps.query(a, d));
      ASSERT_EQ(c->lineMetricsIn(*basis, a, d), whole.metrics.query(a, d));
      ASSERT_EQ(c->codeRunsIn(*basis, a, d), whole.code.query(a, d));
      expectIndexesMadeAfresh(*c, *basis, a, d);
      // Hits are counted on the reference, so they tell how much the test covered whatever the
      // basis answered. There are 1,800 queries in all, and each kind must be met in more than
      // 500.
      gapHits += whole.gaps.query(a, d).isEmpty() ? 0 : 1;
      metricHits += whole.metrics.query(a, d).isEmpty() ? 0 : 1;
      codeHits += whole.code.query(a, d).isEmpty() ? 0 : 1;
    }
  }
  // The ranges asked for met gaps and metrics, not only empty stretches.
  EXPECT_GT(gapHits, 500);
  EXPECT_GT(metricHits, 500);
  EXPECT_GT(codeHits, 500);
}

// Typing words at a caret, deleting, jumping the caret and selecting, as a person does: every
// basis is made from the last one, and its indexes, windows and code runs equal those of a
// note opened on the text.
TEST(StylingWindow, BasesKeptWhileTypingEqualThoseMadeAfresh) {
  QString text = longNote(80'000);
  auto c = makeController(text, 0, true, std::make_shared<FirstWordColours>());
  const RunStyle style = bodyStyle(c->theme());
  std::mt19937 random(4141);
  const auto below = [&random](qsizetype n) {
    return n <= 0 ? 0 : std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
  };
  // The first two entries are a letter and a blank, and the step below relies on that order to
  // type plain words.
  static const QStringList kTyped = {u"w"_s,           u" "_s,
                                     u"*"_s,           u"`"_s,
                                     u"\n"_s,          u"- "_s,
                                     u"|"_s,           u"```js\n"_s,
                                     u"$x$"_s,         u"> "_s,
                                     u"[ ] "_s,        u"](https://a.io)"_s,
                                     u"www.b.org "_s,  u" https://c.io/x "_s,
                                     u"http://d.io "_s};
  qsizetype caret = text.size() / 2;
  c->setValue({text, {caret, caret}, {-1, -1}});
  int schemes = 0;
  for (int step = 0; step < 250; ++step) {
    TextSelection sel{caret, caret};
    // Of the fourteen numbers, 0 to 6 type, 7 and 8 delete, 9 jumps, 10 selects, 11 goes to an
    // address and 12 moves the caret slightly. 13 does nothing, so a basis is also asked for with
    // text and caret unchanged.
    const qsizetype op = below(14);
    if (op < 7) {
      // Numbers 0 to 3 pick only from the first two entries; 4 to 6 pick from the whole list,
      // including pieces that open a fence or finish a link.
      const QString piece = kTyped[below(op < 4 ? 2 : kTyped.size())];
      text.insert(caret, piece);
      caret += piece.size();
    } else if (op < 9 && caret > 0) {
      // Deletes to the left of the caret, as backspace does, and no further than the note's start:
      // one or two units for 7, up to 30 for 8.
      const qsizetype n = std::min(caret, 1 + below(op == 8 ? 30 : 2));
      text.remove(caret - n, n);
      caret -= n;
    } else if (op == 9) {
      caret = below(text.size() + 1);
    } else if (op == 10) {
      caret = std::min(text.size(), caret + below(5));
      // The caret stays at the selection's start. The next step types or deletes there without
      // removing the selected text first.
      sel = {caret, std::min(text.size(), caret + below(80))};
    } else if (op == 11) {
      // Onto an address, far from the last edit: its scheme shows.
      const qsizetype at = text.indexOf(u"://"_s, below(text.size()));
      // With "://" at 100 after `https`, the caret lands between 95, before the h, and 100, after
      // the s.
      if (at >= 0) caret = at - below(6);
    } else if (op == 12) {
      caret = std::clamp<qsizetype>(caret + below(9) - 4, 0, text.size());
    }
    // The selection was filled in before the caret moved, so it is set again here. Otherwise it
    // would hold the old place, which may lie past the end after a deletion.
    if (sel.isCollapsed()) sel = {caret, caret};
    c->setValue({text, sel, {-1, -1}});
    const std::shared_ptr<const StylingBasis> basis = c->stylingBasis(style, 1, std::nullopt);
    const Reference whole = wholeReference(*c, style);
    schemes += c->hiddenRanges(text).size() > c->concealMask().hidden.size() ? 1 : 0;
    for (int q = 0; q < 12; ++q) {
      // Two queries in three start within about 2,000 units of the caret, where typing changes the
      // text; the third may start anywhere, in parts carried over from earlier bases.
      const qsizetype near = std::clamp<qsizetype>(caret + below(4000) - 2000, 0, text.size());
      qsizetype a = q % 3 == 0 ? below(text.size() + 1) : near;
      a = a == 0 ? 0 : text.lastIndexOf(u'\n', a - 1) + 1;
      const qsizetype d = a + 1 + below(q % 4 == 0 ? 20'000 : 300);
      SCOPED_TRACE(::testing::Message() << "step " << step << " range " << a << ',' << d);
      expectIndexesMadeAfresh(*c, *basis, a, d);
      ASSERT_EQ(c->gapsIn(*basis, a, d), whole.gaps.query(a, d));
      ASSERT_EQ(c->lineMetricsIn(*basis, a, d), whole.metrics.query(a, d));
      ASSERT_EQ(c->codeRunsIn(*basis, a, d), whole.code.query(a, d));
    }
    // Ten of the 250 steps are also compared with a new controller, which has no colours from
    // earlier text to reuse.
    if (step % 25 == 0) {
      const auto fresh = makeController(text, 0, true, std::make_shared<FirstWordColours>());
      ASSERT_EQ(c->codeRuns(c->parsedNote(text)), fresh->codeRuns(fresh->parsedNote(text))) << "step " << step;
    }
  }
  // Addresses typed hide their schemes: the hidden ranges are more than the mask's.
  EXPECT_GT(schemes, 100);
}

// Only these four fields are compared. A field added to ConcealMask must be added here too, or a
// stale value in it goes unnoticed.
bool operator==(const ConcealMask &x, const ConcealMask &y) {
  return x.hidden == y.hidden && x.ornaments == y.ornaments && x.renderedMaths == y.renderedMaths &&
         x.signature == y.signature;
}

// Formulas render unless they hold "bad", so that a formula's source shows as the caret meets it.
class RendersGoodFormulas final : public FormulaRenderer {
public:
  bool canRender(const QString &latex) override { return !latex.contains(u"bad"_s); }
  // An empty picture is enough here, since the test compares masks and not drawn sizes.
  RenderedFormula render(const QString &, const Colour &, int, bool, double, double) override { return {}; }
  void dispose() override {}
};

TEST(StylingWindow, MaskKeptAcrossCaretMovesEqualsTheMaskMadeAfresh) {
  QString text = longNote(20'000);
  // One formula renders and the other does not, so the masks are compared with both kinds in the
  // note.
  text.insert(text.indexOf(u"A paragraph"_s), u"Formulas $x^2$ and $bad$ here.\n\n"_s);
  StylingServices services;
  services.formulas = std::make_shared<RendersGoodFormulas>();
  NoteTextController c(text, QList<FormatSpan>{}, nullptr, true, ThemePalettes::riverbankDark(), WritingFont::clean,
                       services);
  std::mt19937 random(43);
  const auto below = [&random](qsizetype n) {
    return n <= 0 ? 0 : std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
  };
  int kept = 0;
  for (int step = 0; step < 400; ++step) {
    // The text changes on eight of the 400 steps, from step 49 on; between them only the selection
    // and the reveal flags vary.
    if (step % 50 == 49) text.insert(below(text.size() + 1), u"**w** "_s);
    const RevealFlags flags{below(4) != 0, below(2) == 0};
    c.setRevealFlags(flags);
    // Mostly single steps of the caret, as arrow keys move it; now and then a jump or a selection.
    const qsizetype was = std::max<qsizetype>(0, c.selection().extent);
    qsizetype base =
        below(10) == 0 ? below(text.size() + 1) : std::clamp<qsizetype>(was + below(3) - 1, 0, text.size());
    qsizetype extent = below(8) == 0 ? std::min(text.size(), base + below(30)) : base;
    // Both ends at -1 mean no selection; about one step in thirty tests the mask without a caret.
    if (below(30) == 0) base = extent = -1;
    c.setValue({text, {base, extent}, {-1, -1}});
    const ParsedNotePtr before = c.parsedNote(text);
    const ConcealMask mask = c.concealMask();
    NoteTextController fresh(text, QList<FormatSpan>{}, nullptr, true, ThemePalettes::riverbankDark(),
                             WritingFont::clean, services);
    // The mask depends on the reveal flags and the selection, so the new controller gets the same
    // of both. It has no earlier mask to build on, which makes its answer the reference.
    fresh.setRevealFlags(flags);
    fresh.setValue({text, {base, extent}, {-1, -1}});
    ASSERT_TRUE(mask == fresh.concealMask()) << "step " << step << " selection " << base << ',' << extent;
    kept += c.parsedNote(text) == before ? 1 : 0;
  }
  EXPECT_GT(kept, 300);
}

}  // namespace
}  // namespace tuvo::markdown
