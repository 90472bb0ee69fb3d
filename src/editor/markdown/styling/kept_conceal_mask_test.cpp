// The conceal mask the controller carries from edit to edit equals the mask worked out over
// the whole note, for random typing of markers, caret moves and selections that show them,
// formulas and tables drawn or not.
#include "editor/markdown/styling/note_text_controller.h"

#include "editor/markdown/styling/formula_renderer.h"
#include "editor/markdown/styling/text_measurer.h"
#include "testing/test_environment.h"
#include "kit/theme/theme_palettes.h"

#include <random>

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;

// Renders a formula whose source has an even length: some formulas show, some do not.
class EvenFormulas final : public FormulaRenderer {
public:
  [[nodiscard]] bool canRender(const QString &latex) override { return latex.size() % 2 == 0; }
  [[nodiscard]] RenderedFormula render(const QString &, const Colour &, int, bool, double, double) override {
    return {};
  }
};

const QStringList kMarkerPieces = {
    u"*"_s,
    u"**"_s,
    u"`"_s,
    u"``"_s,
    u"["_s,
    u"]"_s,
    u"](https://x.io)"_s,
    u"|"_s,
    u" | "_s,
    u"| a | b |\n| - | - |\n| 1 | 2 |\n"_s,
    u"```\n"_s,
    u"```js\n"_s,
    u"~~"_s,
    u"$x$"_s,
    u"$yy$"_s,
    u"$$\n"_s,
    u"# "_s,
    u"## "_s,
    u"- "_s,
    u"- [ ] "_s,
    u"> "_s,
    u"\n"_s,
    u"\n\n"_s,
    u"word"_s,
    u" "_s,
    u"<b>"_s,
    u"</b>"_s,
    u"***w***"_s,
    u"_"_s,
    u"==m=="_s,
    u"\\"_s,
};

const QString kMarkedNote =
    u"Title\n\nSome **bold** and *it* with `code` and [a](https://a.io) and $x^2$ here.\n\n"
    u"```js\nconst a = 1;\n```\n\n| a | b |\n| - | :-: |\n| 1 | $z$ |\n\n- item ~~gone~~\n  - [x] done\n"
    u"> quote ***both***\n\n$$\nf(x)\n$$\n\n## Head\n"_s;

std::unique_ptr<NoteTextController> controllerFor(const QString &text) {
  StylingServices services;
  services.measurer = std::make_shared<FixedWidthMeasurer>(8);
  services.formulas = std::make_shared<EvenFormulas>();
  auto c = std::make_unique<NoteTextController>(text, QList<FormatSpan>{}, nullptr, true,
                                                ThemePalettes::riverbankDark(), WritingFont::clean, services);
  c->setRevealFlags({true, true});
  c->setValue({text, {0, 0}, {-1, -1}});
  return c;
}

// Row heights for every row of some tables and for part of the rows of others.
TableRowHeights someHeights(const ParsedNote &parsed, std::mt19937 &rng) {
  std::vector<TableRowHeights::Row> rows;
  for (const TableSpan &t : parsed.spans().tables) {
    const unsigned kind = rng() % 3;
    for (qsizetype r = 0; r < t.rows.size(); ++r)
      if (kind == 0 || (kind == 1 && r % 2 == 0)) rows.emplace_back(t.rows[r].start, 20.0);
  }
  return TableRowHeights(std::move(rows));
}

void expectWholeMask(NoteTextController &c, const TableRowHeights &heights, RevealFlags flags,
                     const std::string &where) {
  const ConcealMask &kept = c.concealMask();
  EvenFormulas formulas;
  const auto drawn = [&heights](const TableSpan &t) {
    return std::all_of(t.rows.cbegin(), t.rows.cend(),
                       [&](const TableRowSpan &r) { return heights.contains(r.start); });
  };
  const ConcealMask whole = concealMask(
      *c.parsedNote(c.text()), c.selection(),
      [&formulas](const MarkdownMath &m) { return formulas.canRender(m.latex); }, flags.editing, flags.revealAtCaret,
      drawn);
  const auto firstDifference = [](const RangeList &a, const RangeList &b) {
    qsizetype k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    const auto at = [k](const RangeList &l) {
      return k < l.size() ? std::to_string(l[k].start) + "-" + std::to_string(l[k].end) : std::string("none");
    };
    return "first difference at " + std::to_string(k) + ": " + at(a) + " against " + at(b) + "\n";
  };
  ASSERT_EQ(kept.hidden, whole.hidden) << firstDifference(kept.hidden, whole.hidden) << "selection "
                                       << c.selection().base << "," << c.selection().extent << "\n"
                                       << where;
  ASSERT_EQ(kept.ornaments, whole.ornaments) << where;
  ASSERT_EQ(kept.renderedMaths, whole.renderedMaths) << where;
  ASSERT_EQ(kept.signature, whole.signature) << where;
}

TEST(KeptConcealMask, RandomEditsAndSelectionsEqualTheWholeMask) {
  for (const unsigned seed : {41u, 7u, 2026u, 123u, 9000u, 31337u}) {
    std::mt19937 rng(seed);
    const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(std::max<qsizetype>(n, 1))); };
    QString text = kMarkedNote.repeated(3);
    auto c = controllerFor(text);
    RevealFlags flags{true, true};
    TableRowHeights heights;
    bool markdown = true;
    qsizetype caret = 0;
    for (int step = 0; step < 600; ++step) {
      TextSelection sel{caret, caret};
      const qsizetype op = pick(10);
      if (op < 4) {
        // Typing at the caret, as keys do.
        const QString piece = kMarkerPieces[pick(kMarkerPieces.size())];
        text.insert(caret, piece);
        caret += piece.size();
        sel = {caret, caret};
      } else if (op == 4 && !text.isEmpty()) {
        const qsizetype n = std::min<qsizetype>(caret, 1 + pick(3));
        text.remove(caret - n, n);
        caret -= n;
        sel = {caret, caret};
      } else if (op == 5 && !text.isEmpty()) {
        const qsizetype at = pick(text.size());
        text.remove(at, 1 + pick(std::min<qsizetype>(20, text.size() - at)));
        caret = std::min(at, text.size());
        sel = {caret, caret};
      } else if (op == 6) {
        caret = pick(text.size() + 1);
        sel = {caret, caret};
      } else if (op == 7) {
        // A selection, sometimes across lines, sometimes backwards.
        const qsizetype a = pick(text.size() + 1);
        const qsizetype b = std::min(text.size(), a + pick(60));
        sel = pick(2) == 0 ? TextSelection{a, b} : TextSelection{b, a};
        caret = sel.extent;
      } else if (op == 8) {
        heights = someHeights(*c->wholeParse(text), rng);
      } else if (pick(4) == 0) {
        flags = {pick(3) != 0, pick(2) == 0};
        // Markdown display off reads only the tables of the same parse.
        if (pick(3) == 0) {
          markdown = !markdown;
          c->setMarkdownDisplay(markdown);
        }
      } else {
        caret = std::clamp<qsizetype>(caret + pick(9) - 4, 0, text.size());
        sel = {caret, caret};
      }
      if (text.size() > 2500) {
        text.remove(0, 400);
        caret = std::max<qsizetype>(0, caret - 400);
        sel = {caret, caret};
      }
      caret = std::min(caret, text.size());
      sel = {std::min(sel.base, text.size()), std::min(sel.extent, text.size())};
      c->setRevealFlags(flags);
      c->setTableRowHeights(heights);
      c->setValue({text, sel, {-1, -1}});
      expectWholeMask(*c, heights, flags,
                      "seed " + std::to_string(seed) + " step " + std::to_string(step) + ":\n" + text.toStdString());
    }
  }
}

// The heights after an edit at `at` that took `removed` characters out and put `inserted` in,
// as the table layouts hand them on when they rebuild no table: rows before it kept, rows in
// it gone, those after it moved.
TableRowHeights movedWithEdit(const TableRowHeights &heights, qsizetype at, qsizetype removed, qsizetype inserted) {
  std::vector<TableRowHeights::Row> rows;
  for (auto it = heights.begin(); it != heights.end(); ++it) {
    if (it.key() < at)
      rows.emplace_back(it.key(), *it);
    else if (it.key() >= at + removed)
      rows.emplace_back(it.key() - removed + inserted, *it);
  }
  return TableRowHeights(std::move(rows));
}

// A note long enough that the mask's lists span many blocks: kept stretches share some, and
// ranges joined at their seams reach into shared ones. The row heights move with each edit,
// as the table layouts move them, and now and then the tables are measured again.
TEST(KeptConcealMask, RandomEditsInALongNoteEqualTheWholeMask) {
  for (const unsigned seed : {5u, 77u}) {
    std::mt19937 rng(seed);
    const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(std::max<qsizetype>(n, 1))); };
    QString text = kMarkedNote.repeated(120);
    auto c = controllerFor(text);
    const RevealFlags flags{true, true};
    c->setRevealFlags(flags);
    TableRowHeights heights = someHeights(*c->wholeParse(text), rng);
    qsizetype caret = text.size() / 2;
    for (int step = 0; step < 120; ++step) {
      const qsizetype op = pick(7);
      if (op < 3) {
        const QString piece = kMarkerPieces[pick(kMarkerPieces.size())];
        text.insert(caret, piece);
        heights = movedWithEdit(heights, caret, 0, piece.size());
        caret += piece.size();
      } else if (op == 3 && caret > 0) {
        const qsizetype n = std::min<qsizetype>(caret, 1 + pick(3));
        text.remove(caret - n, n);
        caret -= n;
        heights = movedWithEdit(heights, caret, n, 0);
      } else if (op == 4) {
        heights = someHeights(*c->wholeParse(text), rng);
      } else {
        caret = pick(text.size() + 1);
      }
      // The text first, as a key reaches the styling before the tables are laid out again.
      c->setValue({text, {caret, caret}, {-1, -1}});
      if (pick(2) == 0) expectWholeMask(*c, c->tableRowHeights(), flags, "before heights, step " + std::to_string(step));
      c->setTableRowHeights(heights);
      expectWholeMask(*c, heights, flags, "seed " + std::to_string(seed) + " step " + std::to_string(step));
    }
    EXPECT_GT(c->concealMask().hidden.blockCount(), 4);
  }
}

template <typename T>
qsizetype keyOf(const T &x) {
  if constexpr (requires { x.markerStart; })
    return x.markerStart;
  else if constexpr (requires { x.offset; })
    return x.offset;
  else if constexpr (requires { x.lines; })
    return x.lines.isEmpty() ? 0 : qsizetype(x.lines.first().start);
  else
    return x.start;
}

// The masks lean on what a reparse tells: every list of the new parse is the old one before
// the stretch and the old one moved by the edit after it.
TEST(KeptConcealMask, AReparseChangesItemsOnlyInItsStretch) {
  std::mt19937 rng(4141);
  const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(std::max<qsizetype>(n, 1))); };
  MarkdownParseCache cache;
  QString text = kMarkedNote.repeated(6);
  ParsedNotePtr old = cache.parse(text);
  for (int step = 0; step < 400; ++step) {
    if (pick(3) == 0 && !text.isEmpty()) {
      const qsizetype at = pick(text.size());
      text.remove(at, 1 + pick(std::min<qsizetype>(30, text.size() - at)));
    } else {
      text.insert(pick(text.size() + 1), kMarkerPieces[pick(kMarkerPieces.size())]);
    }
    const ParsedNotePtr now = cache.parse(text);
    const MarkdownParseCache::Reparse &r = cache.lastReparse();
    ASSERT_EQ(r.before.lock(), old);
    ASSERT_EQ(r.after.lock(), now);
    const ChangedRange st = r.stretch;
    ASSERT_EQ(st.shift(), now->text().size() - old->text().size());
    MarkdownSpans::forEachList([&](int list, auto member) {
      const auto &was = old->spans().*member;
      const auto &is = now->spans().*member;
      qsizetype a = 0, b = 0;
      while (a < was.size() && keyOf(was[a]) < st.start) ++a;
      while (b < is.size() && keyOf(is[b]) < st.start) ++b;
      ASSERT_EQ(a, b) << "list " << list << " step " << step;
      for (qsizetype k = 0; k < a; ++k) ASSERT_TRUE(was[k] == is[k]) << "list " << list << " step " << step;
      qsizetype c = was.size(), d = is.size();
      while (c > 0 && keyOf(was[c - 1]) >= st.oldEnd) --c;
      while (d > 0 && keyOf(is[d - 1]) >= st.newEnd) --d;
      ASSERT_EQ(was.size() - c, is.size() - d) << "list " << list << " step " << step;
      for (qsizetype k = 0; c + k < was.size(); ++k)
        ASSERT_TRUE(was[c + k].shiftedBy(st.shift()) == is[d + k]) << "list " << list << " step " << step;
    });
    old = now;
  }
}

// A long note typed into in the middle: the mask follows every key, and a jump of the caret to
// a far marker shows it while the markers at the old place hide again.
TEST(KeptConcealMask, TypingInALongNoteAndJumpingTheCaret) {
  QString text = kMarkedNote.repeated(40);
  auto c = controllerFor(text);
  const RevealFlags flags{true, true};
  qsizetype caret = text.indexOf(u"Some **bold**"_s, text.size() / 2) + 7;
  const QStringList keys = {u"*"_s, u"*"_s, u"x"_s, u"`"_s, u"["_s, u"|"_s, u"$"_s, u"\n"_s, u"```\n"_s, u"y"_s};
  for (const QString &key : keys) {
    text.insert(caret, key);
    caret += key.size();
    c->setValue({text, {caret, caret}, {-1, -1}});
    expectWholeMask(*c, {}, flags, key.toStdString());
  }
  for (int k = 0; k < 6; ++k) {
    text.remove(caret - 1, 1);
    --caret;
    c->setValue({text, {caret, caret}, {-1, -1}});
    expectWholeMask(*c, {}, flags, "backspace " + std::to_string(k));
  }
  for (const qsizetype to : {qsizetype(9), text.indexOf(u"```js"_s) + 2, text.size(), qsizetype(0)}) {
    c->setValue({text, {to, to}, {-1, -1}});
    expectWholeMask(*c, {}, flags, "caret " + std::to_string(to));
  }
}

}  // namespace
}  // namespace tuvo::markdown
