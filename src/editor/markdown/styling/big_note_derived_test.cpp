// A long note's parse, links and calculation colours, made on a worker while the note is
// edited, equal what one whole pass over the final text finds; the listeners hear when they
// arrive, and the start and the end of the note are read at once meanwhile.
#include "editor/markdown/styling/note_text_controller.h"

#include "calc/units/unit_table.h"
#include "editor/markdown/markdown_span_parse.h"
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

// Runs of keys at one place in a long calculation note with results on most lines: the
// shown tokens, written per key into the lists of the key before last, are every comment and
// every token on a line with a result, at each key; also with the lists readied between
// keys for a key foreseen at the caret, or elsewhere.
TEST(BigNoteDerived, ShownTokensOfTypingRunsInALongNoteAreThoseOnLinesWithResults) {
  for (const bool readied : {false, true}) {
    SCOPED_TRACE(readied ? "readied" : "as they come");
    const UnitTable table = buildUnitTable(calctest::pinnedRates());
    std::mt19937 rng(42);
    const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
    QString text = u"Trip"_s;
    for (int i = 0; i < 20'000; ++i) text += i % 50 ? u"\n5 km to miles"_s : u"\n3 + 4 // at the coast"_s;
    QSet<int> results;
    for (int i = 0; i <= 20'000; ++i)
      if (i % 7) results.insert(i);
    auto c = makeController(text, 0);
    c->setCalculationScanner(std::make_shared<CalcLineScanner>(table));
    c->setCalculationResultLines(results);
    // Asked once, the colours come from a worker.
    (void)c->calculationTokens(text);
    waitUntil([&] { return c->settled(); });
    const auto expected = [&](const QList<HighlightSpan> &tokens) {
      QList<HighlightSpan> out;
      int line = 0;
      qsizetype counted = 0;
      for (const HighlightSpan &t : tokens) {
        line += int(QStringView(text).mid(counted, t.start - counted).count(u'\n'));
        counted = t.start;
        if (t.kind == HighlightKind::comment || results.contains(line)) out.append(t);
      }
      return out;
    };
    ASSERT_GT(c->shownCalculationTokens(text).size(), 1 << 16);
    qsizetype caret = text.size() / 2;
    for (int key = 0; key < 30; ++key) {
      if (pick(8) == 0) caret = 1 + pick(text.size() - 1);
      if (readied && pick(4) != 0) c->readyForKey(pick(5) == 0 ? pick(text.size()) : caret, pick(3) == 0 ? -1 : 1);
      if (pick(3) == 0 && caret > 1 && text[caret - 1] != u'\n') {
        text.remove(--caret, 1);
      } else {
        const QString typed = pick(12) == 0 ? u"\n"_s : u"7"_s;
        text.insert(caret, typed);
        caret += typed.size();
      }
      c->setValue({text, {caret, caret}, {-1, -1}});
      ASSERT_EQ(c->shownCalculationTokens(text), expected(c->calculationTokens(text))) << "key " << key;
      if (readied) {
        CalcLineScanner fresh(table);
        ASSERT_EQ(c->calculationTokens(text), fresh.scan(text)) << "key " << key;
      }
    }
  }
}

// Prose, then a block of `kind` that opens before `at` and closes after it, then prose until
// the note is `size` long.
QString noteAcross(qsizetype at, const QString &kind, qsizetype size) {
  QString text = u"Journal\n"_s;
  for (int i = 0; text.size() < at - 120; ++i)
    text += i % 7 ? u"Some prose with **bold** words.\n"_s : u"See www.one.org, [two](https://two.io).\n\n"_s;
  text += u"\n"_s;
  if (kind == u"fence")
    for (int i = 0; i < 12; ++i) text += i == 0 ? u"```js\n"_s : i == 11 ? u"```\n"_s : u"let a = 1; // www.no.org\n"_s;
  else
    for (int i = 0; i < 12; ++i) text += i == 1 ? u"| - | - |\n"_s : u"| c.io | *2* |\n"_s;
  text += u"\n"_s;
  for (int i = 0; text.size() < size; ++i) text += i % 5 ? u"- item with `code`\n"_s : u"> quoted b.org\n"_s;
  return text;
}

void expectSameLayout(NoteTextController &kept, NoteTextController &fresh, const QString &text,
                      const QList<qsizetype> &around) {
  const RunStyle style = testsupport::bodyStyle(kept.theme());
  const NoteTextController::LineBuilder a = kept.lineLayoutFor(style, 1);
  const NoteTextController::LineBuilder b = fresh.lineLayoutFor(style, 1);
  for (const qsizetype at : around) {
    qsizetype start = text.lastIndexOf(u'\n', std::clamp<qsizetype>(at - 600, 0, text.size() - 1)) + 1;
    for (int line = 0; line < 40 && start <= text.size(); ++line) {
      const qsizetype end = text.indexOf(u'\n', start) < 0 ? text.size() : text.indexOf(u'\n', start);
      const LineLayout x = a(start, end);
      const LineLayout y = b(start, end);
      ASSERT_EQ(x.runs, y.runs) << "line at " << start;
      ASSERT_EQ(x.hidden, y.hidden) << "line at " << start;
      ASSERT_EQ(x.lineHeight, y.lineHeight) << "line at " << start;
      start = end + 1;
    }
  }
}

TEST(BigNoteDerived, APassInWindowsThenOnAWorkerEqualsAWholePass) {
  const LinkDetector detect = [](QStringView t) { return detectLinks(t); };
  // Blocks across where the first window ends and where the last begins.
  const qsizetype size = 400'000;
  for (const auto &[at, kind, seed] :
       {std::tuple{qsizetype(32 * 1024), u"fence"_s, 5u}, std::tuple{qsizetype(32 * 1024), u"table"_s, 6u},
        std::tuple{size - 32 * 1024, u"fence"_s, 7u}, std::tuple{size - 32 * 1024, u"table"_s, 8u}}) {
    SCOPED_TRACE(kind.toStdString() + " at " + std::to_string(at));
    std::mt19937 rng(seed);
    const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
    QString text = noteAcross(at, kind, size);
    auto c = makeController(text, text.size());
    (void)c->refreshDerived(text);
    ASSERT_FALSE(c->settled());
    // In the pool the application does not wait for as it quits.
    EXPECT_GT(longNoteWorkers().activeThreadCount(), 0);
    // What the window at the end shows at once: an address typed there is a link.
    text += u"\nwww.typed.org"_s;
    c->setValue({text, {text.size(), text.size()}, {-1, -1}});
    EXPECT_TRUE(c->detectedLinkRanges(text).contains(TextRange{text.size() - 13, text.size()}));
    for (int step = 0; step < 5; ++step) {
      const qsizetype where = step % 2 ? at - 3 + pick(6) : pick(text.size() + 1);
      text.insert(where, kEdits[pick(kEdits.size())]);
      c->setValue({text, {where, where}, {-1, -1}});
      (void)c->refreshDerived(text);
    }
    waitUntil([&] { return c->settled(); });
    ASSERT_TRUE(c->parsedNote(text)->spans().sameLists(*parseMarkdownSpans(text)));
    const ParsedNotePtr parsed = c->parsedNote(text);
    ASSERT_EQ(c->linksAt(text, 0, text.size()), linksIn(*parsed, wholeDetected(*parsed), detect));
    auto fresh = makeController(text, text.size());
    (void)fresh->refreshDerived(text);
    waitUntil([&] { return fresh->settled(); });
    expectSameLayout(*c, *fresh, text, {0, at, text.size() - 32 * 1024, text.size()});
    // Edits after it go on incrementally from the whole parse.
    for (int step = 0; step < 3; ++step) {
      const qsizetype where = at - 3 + pick(6);
      text.insert(where, kEdits[pick(kEdits.size())]);
      c->setValue({text, {where, where}, {-1, -1}});
      EXPECT_TRUE(c->settled());
      ASSERT_TRUE(c->parsedNote(text)->spans().sameLists(*parseMarkdownSpans(text))) << step;
    }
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
