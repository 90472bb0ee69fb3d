// A long note's calculation colours, found on a worker while the note is edited, equal what
// one whole pass over the final text finds; the listeners hear when they arrive.
#include "editor/markdown/styling/note_text_controller.h"

#include "calc/units/unit_table.h"
#include "testing/calc/calc_harness.h"
#include "testing/editor/styling_test_support.h"
#include "testing/wait_for.h"

#include <random>

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::makeController;

const QStringList kBlocks = {
    u"Prose with www.one.org and [two](https://two.io)."_s,
    u"```\nrent = 900\n```"_s,
    u"| a | b |\n| - | - |\n| c.io | 2 |"_s,
    u"rent = 1200\ntotal = rent * 2 // https://note.io"_s,
    u"5 km to miles"_s,
    u"Coffee: 12.40"_s,
};
const QStringList kEdits = {u"x"_s, u"\n"_s, u"rent = 7\n"_s, u"```\n"_s, u"| q |\n"_s, u" + 3"_s, u"www.e.org "_s};

LinkList wholeDetected(const ParsedNote &parsed) {
  LinkList links = detectLinks(parsed.plainText());
  std::stable_sort(links.begin(), links.end(),
                   [](const LinkMatch &x, const LinkMatch &y) { return x.start < y.start; });
  return links;
}

TEST(BigNoteDerived, CalculationColoursFoundInTheBackgroundEqualAWholePass) {
  const UnitTable table = buildUnitTable(calctest::pinnedRates());
  for (const unsigned seed : {3u, 1104u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
    QString text = testsupport::noteOfBlocks(kBlocks, 200'000);
    // The shared scanner last saw another note: the note's own scanner starts from its memory.
    auto shared = std::make_shared<CalcLineScanner>(table);
    (void)shared->scan(u"rent = 5\nrent * 3"_s);
    auto c = makeController(text, text.size());
    c->setCalculationScanner(shared);
    int told = 0;
    QObject::connect(c.get(), &Observable::changed, c.get(), [&told] { ++told; });
    EXPECT_TRUE(c->calculationTokens(text).isEmpty());
    EXPECT_FALSE(c->settled());
    // Keys typed before the colours come, anywhere in the note.
    for (int step = 0; step < 6; ++step) {
      const qsizetype at = pick(text.size() + 1);
      text.insert(at, kEdits[pick(kEdits.size())]);
      c->setValue({text, {at, at}, {-1, -1}});
      (void)c->refreshDerived(text);
    }
    told = 0;
    waitUntil([&] { return c->settled(); });
    EXPECT_GE(told, 1);
    for (int step = 0; step < 4; ++step) {
      const ParsedNotePtr parsed = c->parsedNote(text);
      CalcLineScanner fresh(table);
      ASSERT_EQ(c->calculationTokens(text), fresh.scan(parsed->plainText(), wholeDetected(*parsed))) << step;
      const qsizetype at = pick(text.size() + 1);
      text.insert(at, kEdits[pick(kEdits.size())]);
      c->setValue({text, {at, at}, {-1, -1}});
    }
    // The shared scanner is left to the other notes.
    EXPECT_EQ(shared->scan(u"rent = 5\nrent * 3"_s).isEmpty(), false);
  }
}

// A note too short to cost a frame is coloured at once, as before.
TEST(BigNoteDerived, AShortNoteIsColouredAtOnce) {
  const UnitTable table = buildUnitTable(calctest::pinnedRates());
  const QString text = u"Sums\nrent = 1200\nrent * 2"_s;
  auto c = makeController(text, 0);
  c->setCalculationScanner(std::make_shared<CalcLineScanner>(table));
  EXPECT_FALSE(c->calculationTokens(text).isEmpty());
  EXPECT_TRUE(c->settled());
}

}  // namespace
}  // namespace tuvo::markdown
