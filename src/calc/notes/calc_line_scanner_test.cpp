#include "calc/notes/calc_line_scanner.h"
#include "testing/calc/calc_harness.h"
#include "testing/test_environment.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

QString kindName(HighlightKind k) {
  static const char16_t *const names[] = {u"plain",    u"number",   u"constant", u"keyword",  u"aggregate",   u"unit",
                                          u"currency", u"function", u"variable", u"operator", u"punctuation", u"comment"};
  return QString::fromUtf16(names[static_cast<int>(k)]);
}

// "text:kind" for every span, joined with blanks.
QString dump(const QString &text, const QList<HighlightSpan> &spans) {
  QStringList out;
  for (const HighlightSpan &s : spans) out.append(text.mid(s.start, s.end - s.start) + u':' + kindName(s.kind));
  return out.join(u' ');
}

struct ScannerFixture : ::testing::Test {
  UnitTable table = buildUnitTable(calctest::pinnedRates());
  CalcLineScanner scanner{table};
};

TEST_F(ScannerFixture, ClassifiesCalculationLinesOnly) {
  const struct {
    const char16_t *line;
    const char16_t *expected;
  } rows[] = {
      {u"max(3, 4)", u"max:function (:punctuation 3:number ,:punctuation 4:number ):punctuation"},
      {u"sum", u"sum:aggregate"},
      {u"5 km to miles", u"5:number km:unit to:keyword miles:unit"},
      {u"$5 + 3 EUR", u"$:currency 5:number +:operator 3:number EUR:currency"},
      {u"Lunch with friends: 12 + 8", u"12:number +:operator 8:number"},
      {u"10:30 meeting", u"10:number ::operator 30:number"},
      {u"meeting notes", u""},
      {u"meeting notes // later", u"// later:comment"},
      {u"meeting notes # later", u"# later:comment"},
      {u"meeting \"notes\"", u"\"notes\":comment"},
      {u"five dollars", u"dollars:currency"},
      {u"10% increase from 50", u"10:number %:operator increase:keyword from:keyword 50:number"},
      {u"increase 5", u"5:number"},
  };
  for (const auto &row : rows) {
    CalcLineScanner fresh(table);
    const QString line = QString::fromUtf16(row.line);
    EXPECT_EQ(dump(line, fresh.scan(line)), QString::fromUtf16(row.expected)) << line.toStdString();
  }
}

TEST_F(ScannerFixture, CommentInsideALinkStartsNothing) {
  const QString line = u"2 + 2 see https://example.com/x // sum"_qs;
  LinkMatch link;
  link.start = line.indexOf(u"https");
  link.end = line.indexOf(u" //");
  link.text = line.mid(link.start, link.end - link.start);
  EXPECT_EQ(dump(line, scanner.scan(line, {link})), u"2:number +:operator 2:number // sum:comment"_qs);
}

TEST_F(ScannerFixture, RescansOnlyChangedLinesUntilNamesChange) {
  const QString first = u"Note\nprice = 12\nprice * 2\ntotal\nplain words"_qs;
  const auto spans = scanner.scan(first);
  EXPECT_EQ(scanner.linesScanned(), 5);
  EXPECT_EQ(scanner.scan(first), spans);

  const QString typed = u"Note\nprice = 125\nprice * 2\ntotal\nplain words"_qs;
  const auto moved = scanner.scan(typed);
  EXPECT_EQ(scanner.linesScanned(), 1);
  CalcLineScanner fresh(table);
  EXPECT_EQ(moved, fresh.scan(typed));  // the same spans as a full scan, shifted by one

  const QString defined = typed + u"\ntotal = 5"_qs;
  const auto all = scanner.scan(defined);
  EXPECT_EQ(scanner.linesScanned(), 6);  // a new name: everything again
  EXPECT_TRUE(dump(defined, all).contains(u"total:variable"_qs));
  EXPECT_FALSE(dump(defined, all).contains(u"total:aggregate"_qs));
}

// Told the edit since its last scan, the scanner reads only the edited lines and keeps no copy
// of the text; an edit it cannot trust (after another scan, or not fitting the texts) is
// compared or read whole instead. Each answer equals a fresh scanner's.
TEST_F(ScannerFixture, ToldEditsReadOnlyTheirLinesAndUntrustedOnesAreNotTaken) {
  const QString first = u"Note\nprice = 12\nprice * 2\ntotal\nplain words"_qs;
  const qsizetype at = first.indexOf(u"12"_qs) + 2;
  QString typed = first;
  typed.insert(at, u'5');
  const struct {
    const char *name;
    bool sameSerial;
    ChangedRange change;
    QString replaced;
    int linesScanned;
  } cases[] = {
      {"told right", true, {at, at, at + 1}, {}, 1},
      {"a whole line told", true, {5, 16, 17}, u"price = 12\n"_qs, 2},
      {"after another scan", false, {at, at, at + 1}, {}, 1},
      {"a length that does not fit", true, {at, at + 1, at + 1}, {}, 1},
      {"replaced text of another length", true, {at, at, at + 1}, u"x"_qs, 1},
  };
  for (const auto &c : cases) {
    CalcLineScanner scanner(table);
    (void)scanner.scan(first);
    const quint64 after = scanner.serial() + (c.sameSerial ? 0 : 1);
    const QList<HighlightSpan> spans = scanner.scanEdited(typed, {}, after, c.change, c.replaced);
    EXPECT_EQ(scanner.linesScanned(), c.linesScanned) << c.name;
    CalcLineScanner fresh(table);
    EXPECT_EQ(spans, fresh.scan(typed)) << c.name;
    // A name defined by the edit: every line again, as when compared.
    const QString defined = typed + u"\ntotal = 5"_qs;
    const qsizetype n = typed.size();
    EXPECT_EQ(scanner.scanEdited(defined, {}, scanner.serial(), {n, n, defined.size()}, {}),
              CalcLineScanner(table).scan(defined))
        << c.name;
    EXPECT_EQ(scanner.linesScanned(), 6) << c.name;
  }
}

// Keys told to the scanner in a note long enough that its spans are written into the storage
// of an earlier scan's: each scan gives what a fresh scanner gives, and the spans of earlier
// scans, still held, never change under their holders.
TEST_F(ScannerFixture, KeysInALongNoteLeaveTheSpansOfEarlierScansAsTheyWere) {
  QString text = u"Trip"_qs;
  for (int i = 0; i < 30'000; ++i) text += i % 3 ? u"\n5 km to miles"_qs : u"\nwalked along the coast"_qs;
  QList<QList<HighlightSpan>> held{scanner.scan(text)};
  ASSERT_GT(held.front().size(), 1 << 16);
  QList<QList<HighlightSpan>> copies{QList<HighlightSpan>(held.front().cbegin(), held.front().cend())};
  QRandomGenerator random(104);
  for (int key = 0; key < 12; ++key) {
    const qsizetype at = random.bounded(qsizetype(1), text.size() - 1);
    const bool typing = key % 3 != 2;
    const ChangedRange change = typing ? ChangedRange{at, at, at + 1} : ChangedRange{at, at + 1, at};
    const QString replaced = typing ? QString() : text.mid(at, 1);
    if (typing)
      text.insert(at, u'7');
    else
      text.remove(at, 1);
    const QList<HighlightSpan> spans = scanner.scanEdited(text, {}, scanner.serial(), change, replaced);
    EXPECT_EQ(spans, CalcLineScanner(table).scan(text)) << "key " << key;
    // Every other result is let go of, so that its storage can serve a later scan.
    if (key % 2) {
      held.append(spans);
      copies.append(QList<HighlightSpan>(spans.cbegin(), spans.cend()));
    }
  }
  for (qsizetype k = 0; k < held.size(); ++k) EXPECT_EQ(held[k], copies[k]) << "result " << k;
}

// Runs of keys at one place in a long note, as typing makes them, now and then moved, a line
// broken or a name defined, some results held: the storage of the scan before last is then
// written only between the two edits, and each scan still gives what a fresh scanner gives.
// Also with the scanner readied between keys for the key foreseen at the caret, or elsewhere.
TEST_F(ScannerFixture, TypingRunsInALongNoteGiveWhatAFreshScanGives) {
  for (const bool readied : {false, true}) {
    SCOPED_TRACE(readied ? "readied" : "as they come");
    CalcLineScanner keys(table);
    QString text = u"Trip"_qs;
    for (int i = 0; i < 30'000; ++i) text += i % 3 ? u"\n5 km to miles"_qs : u"\nwalked along the coast"_qs;
    QList<QList<HighlightSpan>> held{keys.scan(text)};
    QList<QList<HighlightSpan>> copies{held.front()};
    copies.front().detach();
    QRandomGenerator random(7);
    qsizetype caret = text.size() / 2;
    for (int key = 0; key < 30; ++key) {
      if (random.bounded(8) == 0) caret = random.bounded(qsizetype(1), text.size() - 1);
      const int kind = random.bounded(10);
      if (readied && random.bounded(5) != 0)
        keys.readyFor(random.bounded(4) == 0 ? random.bounded(text.size()) : caret, kind < 3 ? -1 : 1);
      ChangedRange change{caret, caret, caret + 1};
      QString replaced;
      if (kind < 3 && caret > 1) {  // backspace
        change = {caret - 1, caret, caret - 1};
        replaced = text.mid(caret - 1, 1);
        text.remove(caret - 1, 1);
      } else {
        const QString typed = kind == 3 ? u"\n"_qs : kind == 4 ? u"\nk = 2\n"_qs : u"7"_qs;
        change.newEnd = caret + typed.size();
        text.insert(caret, typed);
      }
      caret = change.newEnd;
      const QList<HighlightSpan> spans = keys.scanEdited(text, {}, keys.serial(), change, replaced);
      ASSERT_EQ(spans, CalcLineScanner(table).scan(text)) << "key " << key;
      if (random.bounded(4) == 0) {
        held.append(spans);
        copies.append(spans);
        copies.back().detach();
      }
    }
    for (qsizetype k = 0; k < held.size(); ++k) EXPECT_EQ(held[k], copies[k]) << "result " << k;
  }
}

TEST_F(ScannerFixture, TypographicNamesDefineNothing) {
  const QString text = u"ppi = 96\nem = 16\nppi"_qs;
  EXPECT_FALSE(dump(text, scanner.scan(text)).contains(u"variable"_qs));
}

}  // namespace
}  // namespace tuvo
