// Styled text: hidden markers, weights, links, done lines, composing, indexes.
#include "editor/markdown/styling/styled_text.h"

#include "editor/markdown/styling/code_highlighter.h"
#include "editor/markdown/styling/formula_renderer.h"
#include "editor/markdown/styling/span_index.h"
#include "testing/attachment_text.h"
#include "testing/calc/calc_harness.h"
#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"

#include <random>

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::bodyStyle;
using testsupport::makeController;

// The text run starting at `at`.
StyledPiece pieceAt(const QList<StyledPiece> &pieces, qsizetype at) {
  // Pieces cover half-open ranges, so an offset on the border of two runs belongs to the later
  // one: with runs [0, 6) and [6, 8), offset 6 gives the second.
  for (const StyledPiece &p : pieces)
    if (p.start <= at && at < p.end) return p;
  // ADD_FAILURE marks the test as failed but lets it run on, so the caller still needs a value.
  // The default piece has kind text and an unset style, and further expectations on it may fail as
  // a consequence of this one.
  ADD_FAILURE() << "no piece at " << at;
  return {};
}

TEST(StyledText, EmptyTextGivesStyleAlone) {
  auto c = makeController(QString());
  const NoteTextSpan span = c->buildTextSpan(bodyStyle(c->theme()), 1, true);
  EXPECT_TRUE(span.children.isEmpty());
}

// Offsets: the title and its newline take 0 to 5, the opening stars 6 and 7, "word" 8 to 11, the
// closing stars 12 and 13, and the space 14.
TEST(StyledText, BoldMarkersHiddenAwayFromCaretShownBesideIt) {
  const QString text = u"Title\n**word** end"_s;
  auto c = makeController(text, 0);
  const UiTheme &theme = c->theme();
  const QList<StyledPiece> runs = c->buildTextSpan(bodyStyle(theme), 1, true).children;
  QString joined;
  for (const StyledPiece &p : runs) joined += p.text;
  EXPECT_EQ(joined, text);  // every offset stays valid
  // Hidden markers stay in the text as nearly zero-sized, transparent characters. Removing them
  // would shift the offsets that the caret and selection use.
  for (qsizetype star : {6, 7, 12, 13}) {
    const StyledPiece p = pieceAt(runs, star);
    EXPECT_EQ(p.style.text.fontSize, 0.01) << star;
    EXPECT_EQ(p.style.text.colour, Colour::transparent()) << star;
  }
  EXPECT_EQ(pieceAt(runs, 8).style.text.weight, 600);
  // The weight is optional, and a run that leaves it unset passes as normal weight, so this
  // catches bold leaking past the closing stars without demanding an explicit 400.
  EXPECT_EQ(pieceAt(runs, 15).style.text.weight.value_or(400), 400);

  // Offset 14 is just behind the closing stars, so a caret that touches the outer edge of the bold
  // text is enough to show both pairs. The -1 pair means that nothing is being composed.
  c->setValue({text, {14, 14}, {-1, -1}});
  const QList<StyledPiece> shown = c->buildTextSpan(bodyStyle(theme), 1, true).children;
  for (qsizetype star : {6, 12}) {
    const StyledPiece p = pieceAt(shown, star);
    EXPECT_EQ(p.style.text.fontSize, 15) << star;
    EXPECT_EQ(p.style.text.colour, theme.textMuted) << star;
  }
  EXPECT_EQ(pieceAt(shown, 8).style.text.weight, 600);
}

TEST(StyledText, LinesGiveTheSamePiecesAsTheWholeText) {
  const QString text = u"Title\n- **a** b\n> quote *c*\n\n```js\nx = 1\n```\nend"_s;
  auto c = makeController(text, 0);
  const RunStyle style = bodyStyle(c->theme());
  const QList<StyledPiece> whole = c->buildTextSpan(style, 1, false).children;
  // The returned callable lays out any range it is given, so the test can walk the note line by
  // line with the style and scale used for the whole text.
  const auto line = c->lineLayoutFor(style, 1);
  QList<StyledPiece> byLine;
  // The condition is <= so that an empty line after a final newline would be visited too. The last
  // line has no newline, so e becomes text.size() and s = e + 1 ends the loop.
  for (qsizetype s = 0; s <= text.size();) {
    qsizetype e = text.indexOf(u'\n', s);
    if (e < 0) e = text.size();
    byLine += line(s, e).runs;
    // The newline is asked for as a range of its own, since [s, e) leaves it out. Without this the
    // joined text would lack the line breaks and differ from the whole.
    if (e < text.size()) byLine += line(e, e + 1).runs;
    s = e + 1;
  }
  QString a, b;
  for (const StyledPiece &p : whole) a += p.text;
  for (const StyledPiece &p : byLine) b += p.text;
  EXPECT_EQ(a, b);
  // Styles are compared at the start of a line's piece, not piece by piece, because the line
  // borders may cut a run that the whole text keeps in one.
  for (const StyledPiece &p : byLine) EXPECT_EQ(p.style, pieceAt(whole, p.start).style) << p.start;
}

TEST(StyledText, FirstLineAddressUnderlinedLaterOneSmall) {
  const QString text = u"see www.a.org\nand www.b.org"_s;
  auto c = makeController(text, 0);
  const UiTheme &theme = c->theme();
  const QList<StyledPiece> runs = c->buildTextSpan(bodyStyle(theme), 1, true).children;
  // Offset 5 lies in the first address, which starts at 4. The second line starts at 14 and its
  // address at 18, so 19 below lies in the later one.
  const StyledPiece first = pieceAt(runs, 5);
  EXPECT_EQ(first.style.decoration, kUnderline);
  EXPECT_EQ(first.style.text.colour, theme.accentText);
  const StyledPiece later = pieceAt(runs, 19);
  EXPECT_EQ(later.style.text.colour, theme.textSubtle);
  // 15 * 12.5 / 16 is 11.71875, which a double holds exactly, so an exact comparison works here.
  EXPECT_EQ(later.style.text.fontSize, 15 * 12.5 / 16);
}

TEST(StyledText, DoneLineStrikesThroughLinks) {
  const QString text = u"t\n\u2611 buy www.a.org"_s;
  auto c = makeController(text, 0);
  const UiTheme &theme = c->theme();
  // Offset 10 is inside the address, which starts at 8: the box is at 2 and "buy" at 4 to 6. The
  // done line's decoration and colour replace the link's own, and the equality below also rules
  // out an underline combined with the strike.
  const StyledPiece p = pieceAt(c->buildTextSpan(bodyStyle(theme), 1, true).children, 10);
  EXPECT_EQ(p.style.decoration, kLineThrough);
  EXPECT_EQ(p.style.text.colour, theme.hintText);
  // The box itself is drawn as a glyph over a transparent character.
  const StyledPiece box = pieceAt(c->buildTextSpan(bodyStyle(theme), 1, true).children, 2);
  EXPECT_EQ(box.style.text.colour, Colour::transparent());
}

TEST(StyledText, ComposingUnderlinedInItsOwnColour) {
  const QString text = u"t\n[ab](https://x.org) cd"_s;
  auto c = makeController(text, text.size());
  // The composing range [3, 5) covers "ab", the label of the link, so that two sources of
  // underline meet on the same characters. The caret stands at the end of the text, away from the
  // link.
  c->setValue({text, {text.size(), text.size()}, {3, 5}});
  const UiTheme &theme = c->theme();
  const QList<StyledPiece> runs = c->buildTextSpan(bodyStyle(theme), 1, true).children;
  const StyledPiece p = pieceAt(runs, 3);
  EXPECT_EQ(p.style.decoration, kUnderline);
  // Both a link and composing text are underlined, so the decoration alone can't tell them apart.
  // The line's colour does: it follows the text while composing.
  EXPECT_EQ(p.style.decorationColour, p.style.text.colour);
  // The last argument leaves the composing range out when false, and the label then gets back the
  // underline colour of a plain link.
  EXPECT_EQ(pieceAt(c->buildTextSpan(bodyStyle(theme), 1, false).children, 3).style.decorationColour, theme.accentText);
}

TEST(StyledText, EmbedBecomesTopAlignedView) {
  const QString text = u"t\na▣b▣"_att;
  auto c = makeController(text, 0);
  // The map is keyed by the character's offset, and the embed gives its height before its width:
  // 80 and 120 here come back as 120 wide by 80 high.
  c->setEmbeds({{3, InlineEmbed{42, 80, 120}}});
  const QList<StyledPiece> runs = c->buildTextSpan(bodyStyle(c->theme()), 1, true).children;
  const StyledPiece view = pieceAt(runs, 3);
  EXPECT_EQ(view.kind, StyledPiece::Kind::embed);
  EXPECT_EQ(view.view, 42u);
  EXPECT_EQ(view.size, (PlaceholderDimensions{120, 80, PlaceholderAlignment::top, 0}));
  // The second attachment character, at 5, has no entry in the map, so it stays text and reserves
  // no room.
  EXPECT_EQ(pieceAt(runs, 5).kind, StyledPiece::Kind::text);
  // The range [2, 6) holds both attachment characters, yet one placeholder comes back, so the line
  // layout agrees with the text span on what is a view.
  EXPECT_EQ(c->lineLayoutFor(bodyStyle(c->theme()), 1)(2, 6).placeholders.size(), 1);
}

TEST(StyledText, FormatSpansSkipParagraphFormatsOnTitle) {
  const QString text = u"Title\nbody"_s;
  auto c = makeController(text, 0);
  // The title is [0, 5) and the body [6, 10). Italic and heading cover the same title range, which
  // shows that the heading alone is dropped there and not the whole set of formats.
  c->setFormatSpans({{0, 5, NoteFormat::heading}, {0, 5, NoteFormat::italic}, {6, 10, NoteFormat::heading}});
  const QList<StyledPiece> runs = c->buildTextSpan(bodyStyle(c->theme()), 1, true).children;
  EXPECT_TRUE(pieceAt(runs, 0).style.italic.value_or(false));
  EXPECT_NE(pieceAt(runs, 0).style.text.fontSize, 22);  // the title's own size, not the heading's
  EXPECT_EQ(pieceAt(runs, 7).style.text.fontSize, 22);
}

TEST(StyledText, CalculationTokensColouredOutsideCode) {
  const UnitTable table = buildUnitTable(calctest::pinnedRates());
  const QString text = u"t\n5 km to miles // note\n`5 km`"_s;
  auto c = makeController(text, 0);
  c->setCalculationScanner(std::make_shared<CalcLineScanner>(table));
  const UiTheme &theme = c->theme();
  const QList<StyledPiece> runs = c->buildTextSpan(bodyStyle(theme), 1, true).children;
  // In the second line the number is at 2 and the unit starts at 4, with a space between them.
  EXPECT_EQ(pieceAt(runs, 2).style.text.colour, theme.calcNumberText);
  EXPECT_EQ(pieceAt(runs, 4).style.text.colour, theme.calcUnitText);
  const StyledPiece comment = pieceAt(runs, text.indexOf(u"// note"_s));
  EXPECT_EQ(comment.style.text.colour, theme.hintText);
  EXPECT_TRUE(comment.style.italic.value_or(false));
  // The last "5" is the one between the backticks. It keeps the code colour although the same
  // characters are coloured as a calculation on the line above.
  EXPECT_EQ(pieceAt(runs, text.lastIndexOf(u'5')).style.text.colour, theme.textStrong);
}

// Renders every formula 40 by 20, its view handle telling the occurrence.
class FakeFormulas final : public FormulaRenderer {
public:
  // Refusing one source lets a test see what happens to a formula that can't be drawn.
  bool canRender(const QString &latex) override { return latex != u"\\bad"_s; }
  RenderedFormula render(const QString &, const Colour &, int occurrence, bool, double, double maxWidth) override {
    maxWidths.append(maxWidth);
    // The handle is 100 plus the occurrence, so the first and second "$x$" give 100 and 101. The
    // other numbers are width, height and the distance from the top to the baseline.
    return {static_cast<quintptr>(100 + occurrence), 40, 20, 15};
  }
  QList<double> maxWidths;
};

TEST(StyledText, FormulasByOccurrenceAndDisplayBoxWidth) {
  const QString text = u"t\n$x$ and $x$ $\\bad$\n\n$$y$$"_s;
  auto formulas = std::make_shared<FakeFormulas>();
  StylingServices services;
  services.formulas = formulas;
  services.measurer = std::make_shared<FixedWidthMeasurer>(8);
  NoteTextController c(text, {}, nullptr, true, ThemePalettes::riverbankDark(), WritingFont::clean, services);
  c.setRevealFlags({true, true});
  c.setValue({text, {0, 0}, {-1, -1}});
  c.setLayoutWidth(300);
  const QList<StyledPiece> views = c.buildTextSpan(bodyStyle(c.theme()), 1, true).inlineViews();
  // ASSERT stops the test here if a view is missing, since the lines below index the list up to 2.
  // The refused formula isn't among the three.
  ASSERT_EQ(views.size(), 3);
  EXPECT_EQ(views[0].view, 100u);
  EXPECT_EQ(views[1].view, 101u);
  EXPECT_EQ(views[0].size, (PlaceholderDimensions{40, 20, PlaceholderAlignment::baseline, 15}));
  // A display formula reserves the full layout width of 300 in place of its drawn 40, keeps its
  // height of 20, and is aligned to the middle, so the baseline of 15 falls away.
  EXPECT_EQ(views[2].size, (PlaceholderDimensions{300, 20, PlaceholderAlignment::middle, 0}));
  EXPECT_EQ(views[2].boxWidth, 300);
  // The unreadable formula shows its source.
  EXPECT_EQ(pieceAt(c.buildTextSpan(bodyStyle(c.theme()), 1, true).children, text.indexOf(u"bad"_s)).kind,
            StyledPiece::Kind::text);
}

// Colours the first line of every block as a keyword once `ready`.
class FakeHighlighter final : public CodeHighlighter {
public:
  QList<CodeRun> colourBlocks(const QString &, const QList<CodeBlockSpan> &blocks) override {
    // Counted before looking at `ready`, so a request that brings no colours yet still counts as a
    // call.
    ++calls;
    QList<CodeRun> runs;
    if (ready)
      for (const CodeBlockSpan &b : blocks)
        runs.append({SpanOffset(b.lines.first().start), SpanOffset(b.lines.first().end), CodeTokenKind::keyword});
    return runs;
  }
  bool ready = false;
  int calls = 0;
};

TEST(StyledText, CodeRunsColourBlocksAndRefreshAfterBackgroundWork) {
  const QString text = u"t\n```js\nvar\n```"_s;
  auto highlighter = std::make_shared<FakeHighlighter>();
  StylingServices services;
  services.highlighter = highlighter;
  NoteTextController c(text, {}, nullptr, true, ThemePalettes::riverbankDark(), WritingFont::clean, services);
  c.setValue({text, {0, 0}, {-1, -1}});
  const RunStyle style = bodyStyle(c.theme());
  const qsizetype var = text.indexOf(u"var"_s);
  // The highlighter isn't ready and returns no runs, so the code shows in its plain colour.
  EXPECT_EQ(pieceAt(c.buildTextSpan(style, 1, true).children, var).style.text.colour, c.theme().textStrong);
  (void)c.buildTextSpan(style, 1, true);
  EXPECT_EQ(highlighter->calls, 1);  // an unchanged parse asks nothing
  highlighter->ready = true;
  // The text and its parse haven't changed, so a new build alone would go on using the empty runs
  // kept from the first one. The refresh makes the controller ask again.
  c.refreshCodeColours();
  EXPECT_EQ(pieceAt(c.buildTextSpan(style, 1, true).children, var).style.text.colour, c.theme().codeKeyword);
}

TEST(SpanIndex, FindsNestedItemsWithTwoBisections) {
  const SpanIndex<TextRange> index({{0, 100}, {5, 6}, {10, 20}, {30, 40}});
  // An item belongs to a query [a, d) if it starts before d and ends after a. The starts are
  // sorted but the ends, 100, 6, 20 and 40, are not, so the long first item must be found past
  // shorter ones that end too early.
  EXPECT_EQ(index.query(25, 35), (QList<TextRange>{{0, 100}, {30, 40}}));
  // Touching isn't overlapping: {5, 6} ends where the query starts and {10, 20} starts where it
  // ends, so neither is given.
  EXPECT_EQ(index.query(6, 10), (QList<TextRange>{{0, 100}}));
  EXPECT_EQ(index.query(100, 200), QList<TextRange>{});
}

// Many items, some long and nested, so that the kept maxima span several strides: every
// query gives what a walk over all items gives.
TEST(SpanIndex, ManyNestedItemsGiveWhatAWalkGives) {
  QList<TextRange> items;
  // Starts are 3 apart. Each 37th item is 400 long and so reaches over more than a hundred later
  // ones, while the others are 0 to 4 long, which brings in empty items too.
  for (qsizetype i = 0; i < 500; ++i) items.append({i * 3, i * 3 + (i % 37 == 0 ? 400 : i % 5)});
  const SpanIndex<TextRange> index(items);
  // The last item starts at 1497, but the long one at 1443 ends at 1843, so queries beyond the
  // last start must still find it.
  for (qsizetype a = 0; a < 1600; a += 7) {
    // Length 0 asks for an empty range, which by the same rule gives the items that start before
    // the point and end after it.
    for (const qsizetype length : {0, 1, 9, 120}) {
      const qsizetype d = a + length;
      QList<TextRange> walked;
      for (const TextRange &r : items)
        if (r.start < d && r.end > a) walked.append(r);
      ASSERT_EQ(index.query(a, d), walked) << a << ".." << d;
    }
  }
}

// An index spliced edit after edit from the old one answers every query as a walk over the
// new items does: items nested and long, stretches anywhere, neighbours of a stretch joined
// to it as a merged list joins them.
TEST(SpanIndex, SplicedAfterRandomEditsGivesWhatAWalkGives) {
  // Fixed seeds make a failure repeatable: mt19937 yields the same numbers for a seed on each
  // platform.
  for (const unsigned seed : {41u, 5u, 777u}) {
    std::mt19937 rng(seed);
    // Gives a number in [0, n), and 0 for an empty or negative range, which also avoids a
    // remainder by zero.
    const auto below = [&rng](qsizetype n) { return n <= 0 ? 0 : qsizetype(rng() % std::uint32_t(n)); };
    qsizetype size = 20'000;
    // Items sorted by start: some long ones over many others.
    const auto randomItems = [&](qsizetype from, qsizetype to) {
      QList<TextRange> out;
      // The step of 1 to 12 keeps the starts strictly rising. About one item in 40 may be up to
      // 2999 long, the rest are at most 7.
      for (qsizetype p = from; p < to; p += 1 + below(12))
        out.append({p, std::min(size, p + (below(40) == 0 ? below(3000) : below(8)))});
      return out;
    };
    QList<TextRange> items = randomItems(0, size);
    SpanIndex<TextRange> index(items);
    for (int step = 0; step < 400; ++step) {
      // Mostly next to the last edit, as typing goes; now and then anywhere.
      const qsizetype start = step % 7 == 0 ? below(size) : std::clamp<qsizetype>(size / 2 + below(200), 0, size);
      const qsizetype oldEnd = std::min(size, start + below(step % 5 == 0 ? 2000 : 30));
      const qsizetype newEnd = start + below(60);
      // For example, replacing [100, 110) by 3 characters gives newEnd 103 and a shift of -7.
      const qsizetype shift = newEnd - oldEnd;
      const auto startsBefore = [&items](qsizetype at) {
        // Counts the items that start before `at`, which is also the index of the first one at or
        // after it. This relies on the items being sorted by start, and it reads the old list
        // until `items` is replaced at the end of the step.
        return std::partition_point(items.cbegin(), items.cend(), [at](const TextRange &r) { return r.start < at; }) -
               items.cbegin();
      };
      // Must come before the new items are made, because randomItems reads `size` by reference to
      // cap their ends.
      size += shift;
      QList<TextRange> next = items.mid(0, startsBefore(start));
      next += randomItems(start, newEnd);
      // Old items that start inside [start, oldEnd) are dropped. Those from oldEnd on move to
      // newEnd or later, and the new ones start before newEnd, so the list stays sorted.
      for (qsizetype k = startsBefore(oldEnd); k < items.size(); ++k) next.append(items[k].shiftedBy(shift));
      // 1 stretches the item before the edit up to newEnd, 2 removes the item at the head of the
      // stretch, and 0 and 3 leave the list alone.
      const qsizetype joined = below(4);
      const qsizetype head = startsBefore(start);
      if (joined == 1 && head > 0) next[head - 1].end = std::max(next[head - 1].end, newEnd);
      if (joined == 2 && head < next.size() - 1 && next.size() > 2) next.remove(head);
      const ChangedRange change{start, oldEnd, newEnd};
      // The new index is built from the previous spliced one, not from scratch, so a mistake in an
      // early step carries on and can show in any of the later ones.
      index = SpanIndex<TextRange>(index, next, change);
      items = next;
      for (int q = 0; q < 40; ++q) {
        // A third of the queries start within 50 of the edit, where old and new parts of the index
        // meet. The clamp is needed because the edit may have shortened the text.
        const qsizetype a = q % 3 == 0 ? std::clamp<qsizetype>(start + below(100) - 50, 0, size) : below(size + 1);
        const qsizetype d = a + below(q % 4 == 0 ? 3000 : 50);
        QList<TextRange> walked;
        for (const TextRange &r : std::as_const(items))
          if (r.start < d && r.end > a) walked.append(r);
        ASSERT_EQ(index.query(a, d), walked) << "seed " << seed << " step " << step << " range " << a << ".." << d;
      }
    }
  }
}

}  // namespace
}  // namespace tuvo::markdown

namespace tuvo::markdown {
namespace {

// The controller keeps its parse, links and line marks from one value to the next and
// updates them over the edited stretch only: after any edit its styling must equal that
// of a controller that saw only the new text.
TEST(StyledText, AnEditedValueStylesLikeAFreshController) {
  QString base = u"Title\n\n"_s;
  for (int i = 0; i < 6; ++i)
    base +=
        u"Para %1 **b** see www.example.com and [l](https://x.io).\n\n\u2610 box\n\u2611 done\n\n"
        u"```js\nx = 1;\n\ny\n```\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n- a\n- b\n\n"_s.arg(i);
  const qsizetype mid = base.size() / 2;
  // The searches start at the middle of six equal sections, so the edited block has like ones
  // before and after it, which must stay right or be moved.
  const qsizetype fence = base.indexOf(u"```js"_s, mid);
  const qsizetype table = base.indexOf(u"| 1 | 2 |"_s, mid);
  struct Edit {
    const char *name;
    qsizetype at;
    qsizetype removed;
    QString inserted;
  };
  // Traced on the row "| 1 | 2 |": removing 6 characters from offset 2 leaves "| |", and removing
  // 2 from offset 9 takes the blank line after it, so the list item "- a" runs on in the row.
  // Offset 7 is the first character after "Title" and its two newlines.
  const QList<Edit> edits = {
      {"type at the start of the body", 7, 0, u"x"_s},
      {"type in the middle", mid, 0, u"x"_s},
      {"type at the end", base.size(), 0, u"x"_s},
      {"open a fence", mid, 0, u"\n\n```\n"_s},
      {"remove a fence opening", fence, 5, {}},
      {"cut into a table row", table + 2, 6, {}},
      {"join a table and what follows", table + 9, 2, {}},
      {"break a link", base.indexOf(u"www."_s, mid) + 3, 1, {}},
      {"tick a box", base.indexOf(QChar(0x2610), mid), 1, QString(QChar(0x2611))},
      {"delete across blocks", mid - 30, 90, {}},
      {"paste blocks", mid, 0, u"# h\n\n> q\n\n\u2611 d\n\nhttp://a.io\n\n"_s},
  };
  for (const Edit &e : edits) {
    QString text = base;
    text.replace(e.at, e.removed, e.inserted);
    auto kept = testsupport::makeController(base, 0);
    const RunStyle style = testsupport::bodyStyle(kept->theme());
    (void)kept->buildTextSpan(style, 1, true);
    // The build above made this controller work out its state for `base`, so the new value arrives
    // as an edit to something kept. Without it the comparison would say little about updating.
    kept->setValue({text, {0, 0}, {-1, -1}});
    auto fresh = testsupport::makeController(text, 0);
    EXPECT_EQ(kept->buildTextSpan(style, 1, true).children, fresh->buildTextSpan(style, 1, true).children) << e.name;
    EXPECT_EQ(kept->detectedLinkRanges(text), fresh->detectedLinkRanges(text)) << e.name;
    EXPECT_EQ(kept->plainCheckboxes(text), fresh->plainCheckboxes(text)) << e.name;
    EXPECT_EQ(kept->parsedNote(text)->plainText(), fresh->parsedNote(text)->plainText()) << e.name;
  }
}

// Colours each code line's first word as a keyword and remembers the blocks it was asked.
class WordHighlighter final : public CodeHighlighter {
public:
  QList<CodeRun> colourBlocks(const QString &text, const QList<CodeBlockSpan> &blocks) override {
    // Notes the start of a block's first code line, one entry for each block handed over, so the
    // size of the list is the number of blocks coloured.
    for (const CodeBlockSpan &b : blocks) asked.append(b.lines.first().start);
    return testsupport::firstWordRuns(text, blocks);
  }
  QList<qsizetype> asked;
};

// Only the code blocks an edit touched are coloured again; the others keep their runs,
// moved by the edit, and the note is coloured as a fresh controller colours it.
TEST(StyledText, EditsRecolourOnlyTheCodeBlocksTheyTouch) {
  QString base;
  for (int i = 0; i < 4; ++i) base += u"Para %1\n\n```js\nvar a%1 = 1;\nlet b\n```\n\n"_s.arg(i);
  const auto controllerFor = [](const QString &text, std::shared_ptr<WordHighlighter> h) {
    StylingServices services;
    services.highlighter = std::move(h);
    auto c = std::make_unique<NoteTextController>(text, QList<FormatSpan>{}, nullptr, true,
                                                  ThemePalettes::riverbankDark(), WritingFont::clean, services);
    c->setValue({text, {0, 0}, {-1, -1}});
    return c;
  };
  const qsizetype second = base.indexOf(u"var a1"_s);
  const struct {
    const char *name;
    qsizetype at;
    qsizetype removed;
    QString inserted;
    qsizetype recoloured;  // blocks asked again
  } edits[] = {
      {"type in a paragraph", base.indexOf(u"Para 1"_s), 0, u"xy"_s, 0},
      {"type in the second block", second, 0, u"z"_s, 1},
      {"cut a block's line", second, 4, {}, 1},
      {"delete a fence", base.indexOf(u"```js"_s, second), 5, {}, -1},
  };
  for (const auto &e : edits) {
    auto highlighter = std::make_shared<WordHighlighter>();
    auto kept = controllerFor(base, highlighter);
    const RunStyle style = testsupport::bodyStyle(kept->theme());
    (void)kept->buildTextSpan(style, 1, true);
    // The first build has nothing kept and asks for all four blocks. The list is then cleared so
    // that later entries come from the edit alone.
    EXPECT_EQ(highlighter->asked.size(), 4) << e.name;
    highlighter->asked.clear();
    QString text = base;
    text.replace(e.at, e.removed, e.inserted);
    kept->setValue({text, {0, 0}, {-1, -1}});
    // The fresh controller gets a highlighter of its own, since sharing one would add its requests
    // to those counted below.
    const auto fresh = controllerFor(text, std::make_shared<WordHighlighter>());
    EXPECT_EQ(kept->codeRuns(kept->parsedNote(text)), fresh->codeRuns(fresh->parsedNote(text))) << e.name;
    EXPECT_EQ(kept->buildTextSpan(style, 1, true).children, fresh->buildTextSpan(style, 1, true).children) << e.name;
    // -1 leaves the count unchecked. Deleting the third block's opening fence turns its closing
    // fence into an opening one, and as a fence with "js" after it can't close a block, the code
    // then runs on to the last fence.
    if (e.recoloured >= 0) {
      // Checked after both codeRuns and buildTextSpan, so it also shows that the second call
      // reuses the runs of the first.
      EXPECT_EQ(highlighter->asked.size(), e.recoloured) << e.name;
    }
  }
}

}  // namespace
}  // namespace tuvo::markdown
