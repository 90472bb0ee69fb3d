// Links and calculation tokens found again per edit equal what a whole pass over the note
// finds: the plain reading of a stretch, the links that start in it, and the controller's
// results after random edits.
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/styling_basis.h"

#include "calc/units/unit_table.h"
#include "testing/calc/calc_harness.h"
#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"

#include <random>

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::makeController;

// Bits that make and break links across lines, inside code and inside link syntax, plus
// tables, formulas, markers and calculation lines.
const QStringList kPieces = {
    u"[a](https://x.io)"_s,
    u"[b\n"_s,
    u"](www.y.org)"_s,
    u"`"_s,
    u"```\n"_s,
    u"```js\n"_s,
    u"https://a.io/p"_s,
    u"www.b.com"_s,
    u" "_s,
    u"\n"_s,
    u"\n\n"_s,
    u"| a | b |\n| - | - |\n"_s,
    u"$x$"_s,
    u"- "_s,
    u"> "_s,
    u"<https://c.io>"_s,
    u"<b>"_s,
    u"**"_s,
    u"a = 3\n"_s,
    u"b = a * 2 // see https://d.io\n"_s,
    u"5 km to miles"_s,
    u"x"_s,
    u"("_s,
    u")"_s,
    u"e.org/q"_s,
    u"[c]"_s,
    u"(mailto:a@b.io)"_s,
};

// Pasted links for the controller's edits: schemes hidden or not, autolinks, a markdown
// link on an address, an address in code, an image link inside a link.
const QStringList kLinkPieces = {
    u"http://f.io/a?b=1 "_s,
    u"HTTPS://G.IO"_s,
    u"<www.h.org>"_s,
    u"[www.i.org](www.i.org)"_s,
    u"`https://j.io`"_s,
    u"[![i](https://k.io/a.png) l](https://l.io)"_s,
};
const QStringList kEditPieces = kPieces + kLinkPieces;

const QString kBase =
    u"Title\n\nSome prose with www.one.org and [two](https://two.io).\n\n"
    u"```\ncode https://not.io\n```\n\n| a | b |\n| - | - |\n| c.io | 2 |\n\n"
    u"a = 3\nb = a * 2 // https://note.io\n\n- item www.three.org\n> quoted b.org\n"_s;

LinkList wholeDetectedLinks(const ParsedNote &parsed) {
  LinkList links = detectLinks(computePlainText(parsed));
  std::stable_sort(links.begin(), links.end(),
                   [](const LinkMatch &x, const LinkMatch &y) { return x.start < y.start; });
  return links;
}

const LinkDetector kDetect = [](QStringView t) { return detectLinks(t); };

TEST(DerivedLinks, StretchesEqualTheWholeReading) {
  std::mt19937 rng(41);
  QString text = kBase.repeated(3);
  for (int step = 0; step < 150; ++step) {
    const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
    text.insert(pick(text.size() + 1), kPieces[pick(kPieces.size())]);
    MarkdownParseCache cache;
    const ParsedNotePtr parsed = cache.parse(text);
    const QString plain = computePlainText(*parsed);
    const LinkList detected = wholeDetectedLinks(*parsed);
    const LinkList links = linksIn(*parsed, detected, kDetect);
    for (int k = 0; k < 8; ++k) {
      qsizetype from = pick(text.size() + 1);
      qsizetype to = pick(text.size() + 2);
      if (from > to) std::swap(from, to);
      ASSERT_EQ(plainTextIn(*parsed, from, to), plain.mid(from, to - from)) << step << ' ' << from << ' ' << to;
      LinkList inStretch;
      for (const LinkMatch &l : links)
        if (l.start >= from && l.start < to) inStretch.append(l);
      LinkList detectedInStretch;
      for (const LinkMatch &l : detected)
        if (l.start >= from && l.start < to) detectedInStretch.append(l);
      ASSERT_EQ(linksIn(*parsed, detectedInStretch, kDetect, from, to), inStretch) << step << ' ' << from << ' ' << to;
    }
  }
}

// The link lists a controller keeps and every reading of them, as a fresh controller on the
// same value has them.
void expectSameLinks(NoteTextController &kept, NoteTextController &fresh, const QString &text, TextSelection sel,
                     const std::string &where) {
  ASSERT_EQ(kept.refreshDerived(text), fresh.refreshDerived(text)) << where;
  ASSERT_EQ(kept.detectedLinkRanges(text), fresh.detectedLinkRanges(text)) << where;
  ASSERT_EQ(kept.hiddenRanges(text), fresh.hiddenRanges(text)) << where;
  // The scheme of every address off the first line that the selection does not meet is hidden.
  QList<TextRange> hidden = kept.concealMask().hidden.toList();
  const LinkList detected = wholeDetectedLinks(*kept.parsedNote(text));
  const qsizetype firstLineEnd = text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n');
  for (const LinkMatch &l : kept.linksAt(text, 0, text.size())) {
    if (l.start < firstLineEnd || (l.start <= sel.end() && l.end >= sel.start())) continue;
    const QStringView written = QStringView(text).mid(l.start, l.end - l.start);
    const qsizetype scheme = written.startsWith(u"https://") ? 8 : written.startsWith(u"http://") ? 7 : 0;
    if (scheme > 0 && holdsLink(detected, l.start, l.end)) hidden.append({l.start, l.start + scheme});
  }
  std::stable_sort(hidden.begin(), hidden.end(),
                   [](const TextRange &x, const TextRange &y) { return x.start < y.start; });
  ASSERT_EQ(kept.hiddenRanges(text), hidden) << where;
  ASSERT_EQ(kept.linksAt(text, sel.start(), sel.end()), fresh.linksAt(text, sel.start(), sel.end())) << where;
  const LinkList around = kept.linksAt(text, sel.start(), sel.end());
  LinkList meeting;
  for (const LinkMatch &l : kept.linksAt(text, 0, text.size()))
    if (l.start <= sel.end() && l.end >= sel.start()) meeting.append(l);
  ASSERT_EQ(around, meeting) << where;
}

TEST(DerivedLinks, RandomEditsEqualAWholePass) {
  const UnitTable table = buildUnitTable(calctest::pinnedRates());
  for (const unsigned seed : {4141u, 7u, 99u, 2026u}) {
    std::mt19937 rng(seed);
    QString text = kBase.repeated(4);
    auto c = makeController(text, 0);
    c->setCalculationScanner(std::make_shared<CalcLineScanner>(table));
    for (int step = 0; step < 300; ++step) {
      const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
      qsizetype caret = 0;
      if (!text.isEmpty() && pick(3) == 0) {
        const qsizetype at = pick(text.size());
        text.remove(at, 1 + pick(std::min<qsizetype>(12, text.size() - at)));
        caret = at;
      } else {
        const qsizetype at = pick(text.size() + 1);
        const QString piece = kEditPieces[pick(kEditPieces.size())];
        text.insert(at, piece);
        caret = at + piece.size();
      }
      if (text.size() > 1500) text.remove(pick(text.size() - 300), 300);
      caret = std::min(caret, text.size());
      c->setValue({text, {caret, caret}, {-1, -1}});
      const LinkList links = c->linksAt(text, 0, text.size());
      const QList<TextRange> shown = c->detectedLinkRanges(text);
      const QList<HighlightSpan> tokens = c->calculationTokens(text);

      // The parse the controller reads (a held table line included), taken whole.
      const ParsedNotePtr parsed = c->parsedNote(text);
      const LinkList detected = wholeDetectedLinks(*parsed);
      ASSERT_EQ(links, linksIn(*parsed, detected, kDetect)) << "seed " << seed << " step " << step << ":\n"
                                                            << text.toStdString();
      CalcLineScanner fresh(table);
      ASSERT_EQ(tokens, fresh.scan(parsed->plainText(), detected)) << "seed " << seed << " step " << step;
      // The reading the calculator is handed, kept key by key, is the parse's whole one.
      const std::optional<QString> reading = c->plainReading(text, parsed);
      ASSERT_TRUE(reading) << "seed " << seed << " step " << step;
      ASSERT_EQ(*reading, parsed->plainText()) << "seed " << seed << " step " << step << ":\n" << text.toStdString();
      const qsizetype firstLineEnd = text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n');
      QList<TextRange> expectedShown;
      for (const LinkMatch &l : links)
        if (l.start >= firstLineEnd && holdsLink(detected, l.start, l.end)) expectedShown.append({l.start, l.end});
      ASSERT_EQ(shown, expectedShown) << "seed " << seed << " step " << step;
      ASSERT_EQ(c->refreshDerived(text).size(), links.size()) << "seed " << seed << " step " << step;

      // A held table line is the kept controller's alone; otherwise a fresh one agrees,
      // for the caret and for a selection moved without an edit.
      if (c->heldLineStart()) continue;
      const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      auto again = makeController(text, caret);
      expectSameLinks(*c, *again, text, {caret, caret}, where);
      qsizetype from = pick(text.size() + 1), to = pick(text.size() + 1);
      if (from > to) std::swap(from, to);
      c->setValue({text, {from, to}, {-1, -1}});
      again->setValue({text, {from, to}, {-1, -1}});
      expectSameLinks(*c, *again, text, {from, to}, where + " selected");
      // The caret at either end of a link still meets it.
      if (links.isEmpty()) continue;
      const LinkMatch &met = links[pick(links.size())];
      for (const qsizetype at : {met.start, met.end}) {
        c->setValue({text, {at, at}, {-1, -1}});
        again->setValue({text, {at, at}, {-1, -1}});
        expectSameLinks(*c, *again, text, {at, at}, where + " at a link's end");
      }
    }
  }
}

// A note with nothing blanked reads as its own text until an edit brings markup in (and
// the reading parts from the text) or takes it out again: the calculation tokens per edit
// equal a whole scan of the reading throughout.
TEST(DerivedLinks, TokensWhileTheReadingIsTheTextEqualAWholeScan) {
  const UnitTable table = buildUnitTable(calctest::pinnedRates());
  const QStringList plainBits = {u"x"_s, u" "_s, u"\n"_s, u"a = 3\n"_s, u"5 km to miles"_s, u"www.b.com"_s, u"2 + a"_s};
  const QStringList markup = {u"- "_s, u"`5 km`"_s, u"$x$"_s, u"```\n"_s, u"| a | b |\n| - | - |\n"_s};
  for (const unsigned seed : {3u, 58u, 913u}) {
    std::mt19937 rng(seed);
    QString text = u"Budget\nrent 1200\na = 3\nb = a * 2\n5 km to miles\nsome prose\n"_s.repeated(6);
    auto c = makeController(text, 0);
    c->setCalculationScanner(std::make_shared<CalcLineScanner>(table));
    for (int step = 0; step < 250; ++step) {
      const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
      qsizetype caret = 0;
      if (!text.isEmpty() && pick(3) == 0) {
        const qsizetype at = pick(text.size());
        text.remove(at, 1 + pick(std::min<qsizetype>(8, text.size() - at)));
        caret = at;
      } else {
        const qsizetype at = pick(text.size() + 1);
        const QString bit = pick(12) == 0 ? markup[pick(markup.size())] : plainBits[pick(plainBits.size())];
        text.insert(at, bit);
        caret = at + bit.size();
      }
      if (text.size() > 1200) text.remove(pick(text.size() - 200), 200);
      caret = std::min(caret, text.size());
      c->setValue({text, {caret, caret}, {-1, -1}});
      const QList<HighlightSpan> tokens = c->calculationTokens(text);
      const ParsedNotePtr parsed = c->parsedNote(text);
      CalcLineScanner fresh(table);
      ASSERT_EQ(tokens, fresh.scan(parsed->plainText(), wholeDetectedLinks(*parsed))) << "seed " << seed << " step " << step
                                                                                 << ":\n" << text.toStdString();
    }
  }
}

// The calculation tokens shown on the lines with results, worked out per key from the last
// answer, equal those a fresh controller works out for the same text and result lines: keys
// within a line, line breaks made and taken away, names defined, results changed between keys; and the index the styling reads them through.
TEST(DerivedLinks, ShownCalculationTokensAfterRandomKeysEqualAFreshController) {
  const UnitTable table = buildUnitTable(calctest::pinnedRates());
  static const QStringList kLines = {u"Coffee: 12.40"_s, u"5 km to miles"_s, u"Groceries for the week"_s,
                                     u"rent = 1200"_s, u"rent * 2 // monthly"_s, u"3 + 4"_s};
  static const QStringList kKeys = {u"7"_s, u"a"_s, u" "_s, u"+ 1"_s, u"\n"_s, u"x = 2\n"_s, u"//"_s};
  for (const unsigned seed : {11u, 2027u}) {
    std::mt19937 rng(seed);
    const auto pick = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(n)); };
    QStringList lines;
    for (int i = 0; i < 60; ++i) lines << kLines[pick(kLines.size())];
    QString text = lines.join(u'\n');
    auto c = makeController(text, 0);
    c->setCalculationScanner(std::make_shared<CalcLineScanner>(table));
    QSet<int> results;
    for (int i = 0; i < 60; i += 1 + int(pick(3))) results.insert(i);
    c->setCalculationResultLines(results);
    (void)c->shownCalculationTokens(text);
    for (int step = 0; step < 150; ++step) {
      const qsizetype at = pick(text.size() + 1);
      if (pick(4) == 0 && at < text.size())
        text.remove(at, 1 + pick(std::min<qsizetype>(3, text.size() - at)));
      else
        text.insert(at, pick(3) == 0 ? kKeys[pick(kKeys.size())] : kKeys[0]);
      if (pick(10) == 0) {
        results.insert(int(pick(70)));
        c->setCalculationResultLines(results);
      }
      c->setValue({text, {at, at}, {-1, -1}});
      auto fresh = makeController(text, at);
      fresh->setCalculationScanner(std::make_shared<CalcLineScanner>(table));
      fresh->setCalculationResultLines(results);
      ASSERT_EQ(c->shownCalculationTokens(text), fresh->shownCalculationTokens(text))
          << "seed " << seed << " step " << step << ":\n" << text.toStdString();
      // The index the styling reads them through, spliced per key, finds what a fresh one finds.
      const auto basis = c->stylingBasis(RunStyle{}, 1.0, std::nullopt);
      const auto freshBasis = fresh->stylingBasis(RunStyle{}, 1.0, std::nullopt);
      for (int query = 0; query < 4; ++query) {
        qsizetype a = pick(text.size() + 1), d = pick(text.size() + 1);
        if (a > d) std::swap(a, d);
        ASSERT_EQ(basis->calculationTokens.query(a, d), freshBasis->calculationTokens.query(a, d))
            << "seed " << seed << " step " << step << " [" << a << ", " << d << ")";
      }
      ASSERT_EQ(basis->calculationTokens.query(0, text.size()), freshBasis->calculationTokens.query(0, text.size()));
    }
  }
}

}  // namespace
}  // namespace tuvo::markdown
