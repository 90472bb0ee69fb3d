// Lines that meet none of the stretches stylingDamage names style in the new basis as they
// did in the old one, moved by the edit, under random edits, caret moves, compositions,
// note formats and measured table rows.
#include "editor/markdown/styling/code_highlighter.h"
#include "editor/markdown/styling/formula_renderer.h"
#include "editor/markdown/styling/styling_basis.h"

#include "core/text/changed_range.h"
#include "testing/editor/styling_test_support.h"

#include <random>

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::bodyStyle;

// The first value returned is occurrence + 1, so equal formulas with different occurrence numbers
// come out different, and a line whose formula changed number shows up in the comparison. The
// second grows by 6 for each UTF-16 unit: 18 for `x^2`.
class CountedBoxFormulas final : public FormulaRenderer {
public:
  bool canRender(const QString &latex) override { return !latex.contains(u"bad"_s); }
  RenderedFormula render(const QString &latex, const Colour &, int occurrence, bool, double, double) override {
    return {quintptr(occurrence + 1), 6.0 * double(latex.size()), 14, 10};
  }
  void dispose() override {}
};

using testsupport::FirstWordColours;

// A line of the old basis moved by `shift` against the same line of the new one.
void expectSameLine(LineLayout was, const LineLayout &now, qsizetype shift) {
  // Only the runs are moved, on this function's own copy of the line. The other fields are
  // compared as they stand, so an edit further up must leave them equal.
  for (StyledPiece &p : was.runs) {
    p.start += shift;
    p.end += shift;
  }
  EXPECT_EQ(was.hidden, now.hidden);
  EXPECT_EQ(was.hangingIndent, now.hangingIndent);
  EXPECT_EQ(was.inset, now.inset);
  EXPECT_EQ(was.lineHeight, now.lineHeight);
  EXPECT_EQ(was.placeholders, now.placeholders);
  ASSERT_EQ(was.runs, now.runs);
}

TEST(StylingDamage, LinesOutsideTheDamageStyleAsBefore) {
  QString text = testsupport::richNote(30'000);
  StylingServices services;
  services.measurer = std::make_shared<FixedWidthMeasurer>(8);
  services.formulas = std::make_shared<CountedBoxFormulas>();
  services.highlighter = std::make_shared<FirstWordColours>();
  NoteTextController c(text, QList<FormatSpan>{}, nullptr, true, ThemePalettes::riverbankDark(), WritingFont::clean,
                       services);
  c.setRevealFlags({true, true});
  c.setValue({text, {0, 0}, {-1, -1}});
  const RunStyle style = bodyStyle(c.theme());
  std::mt19937 random(53);
  // Gives a number from 0 to n - 1, and 0 for an empty range, which the distribution itself does
  // not allow.
  const auto below = [&random](qsizetype n) {
    return n <= 0 ? 0 : std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
  };
  static const QStringList kInserts = {
      u"a"_s,  u"\n"_s,    u"- "_s, u"> "_s,   u"`"_s,           u"**"_s,      u"$"_s,
      u"# "_s, u"```\n"_s, u"|"_s,  u"[ ] "_s, u" www.a.org "_s, u"\u2610 "_s, u"| x | y |\n| - | - |\n"_s};
  std::shared_ptr<const StylingBasis> was = c.stylingBasis(style, 1, std::nullopt);
  qsizetype caret = 0;
  int kept = 0, whole = 0;
  for (int step = 0; step < 120; ++step) {
    // Mostly about one stretch, as a viewport would be.
    const qsizetype centre = 8'000 + below(4'000);
    // One step in six may touch any place in the note; the others stay within 2,000 units after
    // the centre, inside the stretch compared below.
    const qsizetype at = below(6) == 0 ? below(text.size() + 1) : std::min(text.size(), centre + below(2'000));
    // Start, old end and new end of the edit. All three at the note's end stand for unchanged
    // text, as after a caret move.
    ChangedRange edit{text.size(), text.size(), text.size()};
    std::optional<TextRange> composing;
    switch (below(7)) {
      case 0:
      case 1: {
        const QString insert = kInserts[below(kInserts.size())];
        text.insert(at, insert);
        edit = {at, at, at + insert.size()};
        caret = at + insert.size();
        break;
      }
      case 2: {
        const qsizetype start = std::min(at, text.size() - 1);
        // Three removals in four take 1 to 3 units, the rest up to 50. Taking 3 units at 100 gives
        // the edit {100, 103, 100}.
        const qsizetype n = std::min(text.size() - start, 1 + below(below(4) == 0 ? 50 : 3));
        text.remove(start, n);
        edit = {start, start + n, start};
        caret = start;
        break;
      }
      case 3:
        caret = at;
        break;
      case 4:
        // The next step starts without a composition, so a composition's end is tested as well as
        // its start.
        text.insert(at, u"ka"_s);
        edit = {at, at, at + 2};
        caret = at + 2;
        composing = TextRange{at, at + 2};
        break;
      case 5: {
        QList<FormatSpan> formats;
        for (int k = 0; k < 3; ++k) {
          const qsizetype s = centre + below(1'500);
          formats.append({s, s + 1 + below(80), below(2) == 0 ? NoteFormat::bold : NoteFormat::italic});
        }
        c.setFormatSpans(formats);
        break;
      }
      default: {
        QMap<qsizetype, double> heights;
        for (const TableSpan &t : c.parsedNote(text)->spans().tables)
          for (const TableRowSpan &row : t.rows)
            if (below(2) == 0) heights.insert(row.start, 30 + below(20));
        c.setTableRowHeights(heights);
        break;
      }
    }
    c.setValue({text, {caret, caret}, composing ? *composing : TextRange{-1, -1}});
    const std::shared_ptr<const StylingBasis> now = c.stylingBasis(style, 1, composing);

    // The stretch is widened to whole lines. The test for 0 matters because lastIndexOf reads -1
    // as the last character, not as "nothing before".
    const qsizetype scopeStart = centre == 0 ? 0 : text.lastIndexOf(u'\n', std::min(centre, text.size()) - 1) + 1;
    const qsizetype lineBreak = text.indexOf(u'\n', std::min(text.size(), centre + 2'500));
    // One past the line break, or one past the note's end, so that an empty last line is compared
    // too.
    const qsizetype scopeEnd = (lineBreak < 0 ? text.size() : lineBreak) + 1;
    const std::optional<QList<TextRange>> damage = c.stylingDamage(*was, *now, edit, {{scopeStart, scopeEnd}});
    ASSERT_TRUE(damage.has_value()) << "step " << step;
    for (qsizetype start = scopeStart; start < scopeEnd && start <= text.size();) {
      const qsizetype newline = text.indexOf(u'\n', start);
      const qsizetype end = newline < 0 ? text.size() : newline;
      const bool met = std::any_of(damage->cbegin(), damage->cend(), [&](const TextRange &r) {
        return r.start <= end && std::max(r.end, r.start + 1) > start;
      });
      if (!met) {
        // After two letters typed at 50, the line now at 60 is looked up at 58 in the old basis. A
        // line starting before the new end is looked up at its own offsets, so the damage must
        // take in the lines the edit touched.
        const qsizetype shift = start >= edit.newEnd ? edit.shift() : 0;
        SCOPED_TRACE(::testing::Message() << "step " << step << " line at " << start);
        expectSameLine(c.lineLayoutIn(*was, start - shift, end - shift), c.lineLayoutIn(*now, start, end), shift);
        ++kept;
      } else {
        ++whole;
      }
      start = end + 1;
    }
    was = now;
  }
  // The damage is narrow: most lines of the stretch were found unchanged.
  EXPECT_GT(kept, 3 * whole) << kept << " lines kept, " << whole << " damaged";
}

}  // namespace
}  // namespace tuvo::markdown
