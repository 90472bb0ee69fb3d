// The incremental parse: chunking, reuse of unchanged chunks and equality with a whole parse.
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

// Counts the chunk texts handed to the parser.
struct CountingParser {
  std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
  MarkdownParseCache::SpansParser fn() const {
    return [c = calls](QStringView t) {
      c->append(t.toString());
      return parseMarkdownSpans(t);
    };
  }
};

TEST(MarkdownParseCache, SameTextGivesTheSameObject) {
  MarkdownParseCache cache;
  const QString text = u"# a\n\nb **c**"_s;
  const ParsedNotePtr first = cache.parse(text);
  EXPECT_EQ(cache.parse(QString(text)), first);
  EXPECT_NE(cache.parse(text + u"!"_s), first);
}

TEST(MarkdownParseCache, ChunkStarts) {
  EXPECT_EQ(MarkdownParseCache::chunkStarts(u"a\n\nb\n\nc"_s), (QList<qsizetype>{0, 3, 6}));
  EXPECT_EQ(MarkdownParseCache::chunkStarts(u"a\n\n  b"_s), (QList<qsizetype>{0}));
  EXPECT_EQ(MarkdownParseCache::chunkStarts(u"```\na\n\nb\n```\n\nc"_s), (QList<qsizetype>{0, 14}));
  EXPECT_EQ(MarkdownParseCache::chunkStarts(u"a\n \r\nb"_s), (QList<qsizetype>{0, 5}));
  EXPECT_EQ(MarkdownParseCache::chunkStarts(u"``` a`b\n\nc"_s), (QList<qsizetype>{0, 9}));  // no fence
}

TEST(MarkdownParseCache, EditingTheThirdParagraphReparsesOnlyIt) {
  CountingParser counter;
  MarkdownParseCache cache(counter.fn());
  (void)cache.parse(u"one\n\ntwo\n\nthree"_s);
  EXPECT_EQ(counter.calls->size(), 3);
  counter.calls->clear();
  const ParsedNotePtr note = cache.parse(u"one\n\ntwo\n\nthree **x**"_s);
  EXPECT_EQ(*counter.calls, QStringList{u"three **x**"_s});
  EXPECT_TRUE(note->spans().spans.contains(MarkdownSpan{16, 21, MarkdownStyle::Strong}));

  // Growing the first paragraph moves the others; they are still found by their text.
  counter.calls->clear();
  (void)cache.parse(u"one more\n\ntwo\n\nthree **x**"_s);
  EXPECT_EQ(*counter.calls, QStringList{u"one more\n\n"_s});
}

TEST(MarkdownParseCache, ListsSeparatedByBlankLinesAreOneChunk) {
  CountingParser counter;
  MarkdownParseCache cache(counter.fn());
  const QString text = u"- a\n\n- b\n\n  - c\n\nafter"_s;
  const ParsedNotePtr note = cache.parse(text);
  EXPECT_TRUE(note->spans().sameLists(*parseMarkdownSpans(text)));
  ASSERT_EQ(note->spans().listItems.size(), 3);
  EXPECT_EQ(note->spans().listItems[2].depth, 1);
}

TEST(MarkdownParseCache, UnclosedFenceIsOneChunk) {
  CountingParser counter;
  MarkdownParseCache cache(counter.fn());
  const QString text = u"```\na\n\nb\n\nc"_s;
  EXPECT_EQ(cache.parse(text)->spans().tail, Tail::Open);
  EXPECT_EQ(*counter.calls, QStringList{text});
}

// Lines inside a fence never start a chunk, so the open chunks that swallow their
// successors are HTML blocks that run over blank lines, such as an unclosed comment.
TEST(MarkdownParseCache, OpenChunkSwallowsChunksThenTheRest) {
  QString text = u"<!--\n"_s;
  for (int i = 0; i < 12; ++i) text += u"\nline %1\n"_s.arg(i);
  for (const int limit : {1, 2, 8}) {
    CountingParser counter;
    MarkdownParseCache cache(counter.fn(), limit);
    const ParsedNotePtr note = cache.parse(text);
    // The fence chunk alone, then one more chunk per extension, then the whole rest.
    ASSERT_EQ(counter.calls->size(), limit + 2) << limit;
    for (int k = 0; k <= limit; ++k) EXPECT_TRUE(text.startsWith(counter.calls->at(k)));
    EXPECT_EQ(counter.calls->last(), text);
    EXPECT_TRUE(note->spans().sameLists(*parseMarkdownSpans(text)));
    EXPECT_EQ(cache.chunkCount(), 1);
  }
}

TEST(MarkdownParseCache, LinkReferenceAnywhereParsesTheWholeText) {
  CountingParser counter;
  MarkdownParseCache cache(counter.fn());
  const QString text = u"see [x]\n\nmore\n\n[x]: http://a.io\n"_s;
  const ParsedNotePtr note = cache.parse(text);
  EXPECT_EQ(cache.chunkCount(), 1);
  EXPECT_EQ(counter.calls->last(), text);
  ASSERT_EQ(note->spans().links.size(), 1);
  EXPECT_EQ(note->spans().links[0].destination, u"http://a.io"_s);
}

TEST(MarkdownParseCache, BlankedLineKeepsTheRealText) {
  MarkdownParseCache cache;
  const QString text = u"**a**\n| x |"_s;
  const ParsedNotePtr note = withBlankedLine(cache, text, 6, 11);
  EXPECT_EQ(note->text(), text);
  EXPECT_TRUE(note->spans().tables.isEmpty());
  EXPECT_TRUE(note->spans().sameLists(*parseMarkdownSpans(u"**a**\n     "_s)));
  for (const MarkdownSpan &s : note->spans().spans) EXPECT_LE(s.end, 5);
}

// Random notes made of the blocks that steer chunking; after each random edit the cached
// result must equal a whole-text parse.
QString randomBlock(QRandomGenerator &rng) {
  static const QStringList kBlocks = {u"para **b** and *i*"_s,
                                      u"- item\n"_s,
                                      u"- item\n\n- next"_s,
                                      u"1. one\n\n2. two"_s,
                                      u"  - nested"_s,
                                      u"```js\ncode\n\nmore\n```"_s,
                                      u"```\nopen fence"_s,
                                      u"~~~\nx\n~~~"_s,
                                      u"<div>\nhtml\n\nstill?"_s,
                                      u"| a | b |\n| - | - |\n| 1 | 2 |"_s,
                                      u"[ref]: http://x.io"_s,
                                      u"see [ref] here"_s,
                                      u"> quote\n> more"_s,
                                      u"# Head"_s,
                                      u"text\n---"_s,
                                      u"$$\nx\n$$"_s,
                                      u"    indented"_s,
                                      u"- [x] done\n- [ ] todo"_s,
                                      u""_s};
  return kBlocks[rng.bounded(static_cast<int>(kBlocks.size()))];
}

TEST(MarkdownParseCache, IncrementalEqualsWholeParseAfterRandomEdits) {
  static const QStringList kInserts = {u"\n"_s, u"\n\n"_s, u"- "_s, u"```"_s, u"x"_s, u"*"_s, u"|"_s, u" "_s, u"<p>"_s};
  for (const int limit : {1, 2, 8}) {
    QRandomGenerator rng(1234 + limit);
    MarkdownParseCache cache({}, limit);
    for (int round = 0; round < 40; ++round) {
      QStringList blocks;
      const int count = 2 + rng.bounded(8);
      for (int i = 0; i < count; ++i) blocks << randomBlock(rng);
      QString text = blocks.join(u"\n\n"_s);
      for (int edit = 0; edit < 10; ++edit) {
        const qsizetype at = rng.bounded(static_cast<int>(text.size()) + 1);
        if (rng.bounded(3) == 0 && at < text.size())
          text.remove(at, 1 + rng.bounded(3));
        else
          text.insert(at, kInserts[rng.bounded(static_cast<int>(kInserts.size()))]);
        const ParsedNotePtr note = cache.parse(text);
        const SpansPtr whole = parseMarkdownSpans(text);
        ASSERT_TRUE(note->spans().sameLists(*whole)) << "limit " << limit << " text:\n" << text.toStdString();
      }
    }
  }
}

// The records that carry their own offsets (links with destinations, task boxes, inline and
// display formulas, tables with their rows and cells, code blocks) move with the chunks
// after an edit: every list of the spliced parse equals a whole-text parse.
TEST(MarkdownParseCache, MovedRecordsEqualAWholeParse) {
  static const QStringList kBlocks = {u"a [link](https://x.org/p) and <https://y.io>"_s,
                                      u"- [x] done\n- [ ] todo"_s,
                                      u"| a | b |\n| - | :-: |\n| 1 | $x^2$ |"_s,
                                      u"inline $a+b$ and `code`"_s,
                                      u"```py\nx = 1\n```"_s,
                                      u"$$\ny\n$$"_s};
  static const QStringList kInserts = {u"x"_s, u"\n\n"_s, u"|"_s, u"$"_s, u"["_s, u"\n"_s};
  QRandomGenerator rng(77);
  MarkdownParseCache cache;
  QStringList blocks;
  for (int i = 0; i < 60; ++i) blocks << kBlocks[i % kBlocks.size()];
  QString text = blocks.join(u"\n\n"_s);
  {
    const MarkdownSpans &first = cache.parse(text)->spans();
    ASSERT_TRUE(!first.links.isEmpty() && !first.taskBoxes.isEmpty() && !first.tables.isEmpty() &&
                !first.maths.isEmpty() && !first.codeBlocks.isEmpty());
  }
  for (int edit = 0; edit < 80; ++edit) {
    const qsizetype at = rng.bounded(static_cast<int>(text.size()) + 1);
    if (rng.bounded(2) == 0 && at < text.size())
      text.remove(at, 1 + rng.bounded(4));
    else
      text.insert(at, kInserts[rng.bounded(static_cast<int>(kInserts.size()))]);
    const ParsedNotePtr note = cache.parse(text);
    const SpansPtr whole = parseMarkdownSpans(text);
    ASSERT_TRUE(note->spans().sameLists(*whole)) << "edit " << edit;
  }
}

// A long note edited at its start, middle and end and across fence, table and list
// boundaries: the spliced result must equal a fresh cache's and a whole-text parse, and
// the next edit (which splices from the spliced result) as well.
TEST(MarkdownParseCache, SplicedParseEqualsAFreshParse) {
  QString base;
  for (int i = 0; i < 12; ++i)
    base += u"Para %1 with **b** and [l](http://x.io).\n\n- a\n- b\n\n```js\nx = 1;\n\ny\n```\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n"_s
                .arg(i);
  const qsizetype mid = base.size() / 2;
  const qsizetype fence = base.indexOf(u"```js"_s, mid);
  const qsizetype table = base.indexOf(u"| 1 | 2 |"_s, mid);
  const qsizetype list = base.indexOf(u"- b"_s, mid);
  struct Edit {
    const char *name;
    qsizetype at;
    qsizetype removed;
    QString inserted;
  };
  const QList<Edit> edits = {
      {"type at start", 0, 0, u"x"_s},
      {"type in the middle", mid, 0, u"x"_s},
      {"type at end", base.size(), 0, u"x"_s},
      {"open a fence mid-note", mid, 0, u"\n\n```\n"_s},
      {"remove a fence opening", fence, 5, {}},
      {"remove the blank line after a fence", base.indexOf(u"```\n\n"_s, fence + 5) + 3, 1, {}},
      {"cut into a table row", table + 2, 6, {}},
      {"join a table and the paragraph after it", table + 9, 2, {}},
      {"break a list with a blank line", list, 0, u"\n"_s},
      {"start a list after a list", list + 4, 0, u"\n- c"_s},
      {"an unclosed HTML block", mid, 0, u"\n\n<div>\n"_s},
      {"delete across three chunks", mid - 40, 120, {}},
      {"paste a block", mid, 0, u"# head\n\n> q\n\n"_s},
      {"a link reference", mid, 0, u"\n\n[r]: http://a.io\n\n"_s},
  };
  for (const Edit &e : edits) {
    for (const int limit : {1, 8}) {
      MarkdownParseCache cache({}, limit);
      (void)cache.parse(base);
      QString text = base;
      text.replace(e.at, e.removed, e.inserted);
      for (int round = 0; round < 2; ++round) {
        const ParsedNotePtr note = cache.parse(text);
        MarkdownParseCache fresh({}, limit);
        const ParsedNotePtr expected = fresh.parse(text);
        EXPECT_TRUE(note->spans().sameLists(expected->spans())) << e.name << " round " << round;
        EXPECT_TRUE(note->spans().sameLists(*parseMarkdownSpans(text))) << e.name << " round " << round;
        EXPECT_EQ(cache.chunkCount(), fresh.chunkCount()) << e.name;
        text.insert(std::min(e.at + 3, text.size()), u'z');
      }
    }
  }
}

// The cache's default parser keeps its node storage between parses: a note parsed after a
// large one, a small one and a failed one must get the spans a parser used once gives.
TEST(MarkdownParseCache, KeptParserGivesTheSpansOfAFreshParser) {
  const auto once = [](QStringView t, const ParseOptions &o) { return parse(t, o); };
  QString large;
  for (int i = 0; i < 300; ++i)
    large += u"# H%1\n\nSome *em* and [https://example.com](https://example.com) www.a.b/%1 $x$\n\n"
             u"| a | b |\n|---|--:|\n| 1 | 2 |\n\n- [ ] task\n  - nested\n\n```\ncode\n```\n\n"_s.arg(i);
  const QStringList texts = {large, u"[http://a.b](c) and ![see www.a.b](c)"_s, u"|\n-|"_s, large.left(5000),
                             u"> quote\n\n1. one\n2. two"_s, large + u"\n\ntail **b**"_s};
  MarkdownParseCache cache;
  for (int round = 0; round < 2; ++round) {
    for (const QString &text : texts) {
      const SpansPtr expected = parseMarkdownSpansWith(text, once);
      EXPECT_TRUE(parseMarkdownSpans(text)->sameLists(*expected)) << text.left(60).toStdString();
      EXPECT_TRUE(cache.parse(text)->spans().sameLists(*expected)) << text.left(60).toStdString();
    }
  }
}

// Edits noted by the caller, one or a few before each parse: the parse takes the noted range
// from the last parsed text instead of comparing the texts and still equals a whole parse.
TEST(MarkdownParseCache, NotedEditsEqualWholeParseAfterRandomEdits) {
  static const QStringList kInserts = {u"\n"_s, u"\n\n"_s, u"- "_s, u"```"_s, u"x"_s, u"*"_s, u"|"_s, u"# "_s, u"$"_s};
  for (const int limit : {1, 8}) {
    QRandomGenerator rng(4321 + limit);
    MarkdownParseCache cache({}, limit);
    for (int round = 0; round < 30; ++round) {
      QStringList blocks;
      const int count = 2 + rng.bounded(8);
      for (int i = 0; i < count; ++i) blocks << randomBlock(rng);
      QString text = blocks.join(u"\n\n"_s);
      (void)cache.parse(text);
      for (int edit = 0; edit < 12; ++edit) {
        // Up to three edits noted one after the other, then one parse of the last text.
        const int noted = 1 + rng.bounded(3);
        for (int k = 0; k < noted; ++k) {
          const QString before = text;
          const qsizetype at = rng.bounded(static_cast<int>(text.size()) + 1);
          const qsizetype removed = rng.bounded(3) == 0 ? std::min<qsizetype>(1 + rng.bounded(3), text.size() - at) : 0;
          const QString inserted =
              removed > 0 && rng.bounded(2) == 0 ? QString() : kInserts[rng.bounded(static_cast<int>(kInserts.size()))];
          text.replace(at, removed, inserted);
          cache.noteChange(before, text, ChangedRange{at, at + removed, at + inserted.size()});
        }
        const ParsedNotePtr note = cache.parse(text);
        ASSERT_TRUE(note->spans().sameLists(*parseMarkdownSpans(text))) << "limit " << limit << " text:\n"
                                                                        << text.toStdString();
      }
    }
  }
}

// A noted range that does not belong to the texts parsed is not used: the texts are
// compared. Each noted range here would, if taken, put the edit at the end of the text.
TEST(MarkdownParseCache, NotedRangesThatDoNotFitAreNotUsed) {
  QString base;
  for (int i = 0; i < 20; ++i)
    base += u"Para %1 with **b** and [l](http://x.io).\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n"_s.arg(i);
  const qsizetype at = base.indexOf(u"Para 10"_s);
  QString edited = base;
  edited.insert(at, u"# "_s);
  const qsizetype n = base.size();
  const ChangedRange atEnd{n, n, n + 2};
  const auto deepCopy = [](const QString &s) { return QString(s.constData(), s.size()); };
  const struct {
    const char *name;
    std::function<void(MarkdownParseCache &)> note;
  } cases[] = {
      {"noted from a text the cache did not parse",
       [&](MarkdownParseCache &c) { c.noteChange(deepCopy(base), edited, atEnd); }},
      {"noted to another text than the one parsed",
       [&](MarkdownParseCache &c) { c.noteChange(base, deepCopy(edited), atEnd); }},
      {"lengths that do not fit the texts",
       [&](MarkdownParseCache &c) {
         c.noteChange(base, edited, ChangedRange{n - 1, n, n});
       }},
      {"a range past the end of the text",
       [&](MarkdownParseCache &c) {
         c.noteChange(base, edited, ChangedRange{n + 1, n + 1, n + 3});
       }},
      {"noted before another text was parsed",
       [&](MarkdownParseCache &c) {
         c.noteChange(base, edited, atEnd);
         (void)c.parse(base + u"!"_s);
       }},
  };
  for (const auto &c : cases) {
    MarkdownParseCache cache;
    (void)cache.parse(base);
    c.note(cache);
    EXPECT_TRUE(cache.parse(edited)->spans().sameLists(*parseMarkdownSpans(edited))) << c.name;
  }
  // The same edit noted right gives the same parse.
  MarkdownParseCache cache;
  (void)cache.parse(base);
  cache.noteChange(base, edited, ChangedRange{at, at, at + 2});
  EXPECT_TRUE(cache.parse(edited)->spans().sameLists(*parseMarkdownSpans(edited)));
}

// Equal strings of records from different chunks are one string: moving the records with an
// edit then counts references on one copy, not on one copy per record.
TEST(MarkdownParseCache, EqualStringsOfRecordsAreShared) {
  QString text;
  for (int i = 0; i < 5; ++i) text += u"[l](http://x.io) $a^2$\n\n```js\nx\n```\n\n"_s;
  MarkdownParseCache cache;
  (void)cache.parse(text);
  text.insert(text.indexOf(u"[l]"_s, text.size() / 2), u"word "_s);
  const ParsedNotePtr note = cache.parse(text);
  const MarkdownSpans &s = note->spans();
  ASSERT_TRUE(s.sameLists(*parseMarkdownSpans(text)));
  ASSERT_EQ(s.links.size(), 5);
  ASSERT_EQ(s.maths.size(), 5);
  ASSERT_EQ(s.codeBlocks.size(), 5);
  for (qsizetype i = 1; i < 5; ++i) {
    EXPECT_TRUE(s.links[i].destination.isSharedWith(s.links[0].destination)) << i;
    EXPECT_TRUE(s.maths[i].latex.isSharedWith(s.maths[0].latex)) << i;
    EXPECT_TRUE(s.codeBlocks[i].language.isSharedWith(s.codeBlocks[0].language)) << i;
  }
}

// Tables with the same column alignments share one list of them, also across chunks parsed
// apart and after an edit; tables that differ keep their own.
TEST(MarkdownParseCache, EqualTableAlignmentsAreShared) {
  QString text;
  for (int i = 0; i < 4; ++i) text += u"| a | b |\n| - | :-: |\n| 1 | 2 |\n\npara\n\n"_s;
  text += u"| a | b |\n| --: | - |\n| 1 | 2 |\n"_s;
  MarkdownParseCache cache;
  (void)cache.parse(text);
  text.insert(text.indexOf(u"para"_s, text.size() / 2), u"word "_s);
  const ParsedNotePtr note = cache.parse(text);
  const MarkdownSpans &s = note->spans();
  ASSERT_TRUE(s.sameLists(*parseMarkdownSpans(text)));
  ASSERT_EQ(s.tables.size(), 5);
  for (qsizetype i = 1; i < 4; ++i) EXPECT_TRUE(s.tables[i].alignments.isSharedWith(s.tables[0].alignments)) << i;
  EXPECT_FALSE(s.tables[4].alignments.isSharedWith(s.tables[0].alignments));
  EXPECT_EQ(s.tables[4].alignments, (QList{MarkdownCellAlign::End, MarkdownCellAlign::Start}));
}

// A long note's replaced lists are freed on another thread once no parse holds them; the
// parses made from them, sharing their strings and cells, read on as a whole parse does.
TEST(MarkdownParseCache, LongNoteReadsOnWhileReplacedListsAreFreed) {
  QString text;
  for (int i = 0; i < 400; ++i)
    text +=
        u"Para %1 **b** [l](http://x.io/%2) $a^2$\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n```js\nx\n```\n\n"_s.arg(i).arg(
            i % 7);
  MarkdownParseCache cache;
  ParsedNotePtr note = cache.parse(text);
  qsizetype items = 0;
  MarkdownSpans::forEachList([&](int, auto member) { items += (note->spans().*member).size(); });
  ASSERT_GT(items, 4096);
  QRandomGenerator rng(5);
  for (int edit = 0; edit < 20; ++edit) {
    text.insert(rng.bounded(static_cast<int>(text.size())), edit % 3 == 0 ? u"\n\n"_s : u"x"_s);
    note = cache.parse(text);  // the last holder of the parse before goes
    ASSERT_TRUE(note->spans().sameLists(*parseMarkdownSpans(text))) << edit;
  }
}

// A paragraph of plain lines: made of the same three lines over and over, or of varied ones.
QString plainParagraph(int lines, bool varied) {
  static const QStringList kLines = {u"Groceries for the week and the weekend"_s,
                                     u"Meeting notes: plan the trip to the coast"_s,
                                     u"Remember to water the plants on Sunday"_s};
  QStringList out;
  for (int i = 0; i < lines; ++i) out << (varied ? u"%1 line %2"_s.arg(kLines[i % 3]).arg(i) : kLines[i % 3]);
  return out.join(u'\n');
}

TEST(MarkdownParseCache, LongPlainParagraphIsCutAtItsLines) {
  for (const bool varied : {false, true}) {
    const QString text = u"Budget\n"_s + plainParagraph(400, varied) + u"\n\nafter **x**"_s;
    CountingParser counter;
    MarkdownParseCache cache(counter.fn());
    (void)cache.parse(text);
    EXPECT_GT(cache.chunkCount(), 400 / 16) << varied;
    for (const QString &chunk : *counter.calls) EXPECT_LE(chunk.count(u'\n'), 16) << varied;

    // Typing in the middle of the paragraph parses one chunk (two when it grows a line).
    QString edited = text;
    edited.insert(text.size() / 2, u'a');
    counter.calls->clear();
    EXPECT_TRUE(cache.parse(edited)->spans().sameLists(*parseMarkdownSpans(edited)));
    EXPECT_EQ(counter.calls->size(), 1) << varied;
  }
}

// A key in a long paragraph cut at its lines scans on from the last cut before the edit, not
// from the paragraph's first line; where the edited lines may restyle the paragraph or make
// it run on, the scan starts at its beginning again. Either way the parse equals a whole one.
TEST(MarkdownParseCache, AnEditInALongParagraphScansFromTheCutBeforeIt) {
  const QString paragraph = plainParagraph(3000, true);
  const QString text = u"Budget\n"_s + paragraph + u"\n\nnext\nline\n===\n\nlast"_s;
  const qsizetype lineEnd = text.indexOf(u'\n', text.size() / 2);
  const qsizetype middle = lineEnd - 3;
  const qsizetype blank = text.indexOf(u"\n\nnext"_s);
  const struct {
    const char *name;
    qsizetype at;
    qsizetype removed;
    QString inserted;
    bool nearTheEdit;  // whether the scan may start near the edit
  } cases[] = {
      {"a letter typed", middle, 0, u"a"_s, true},
      {"a letter taken back", middle, 1, {}, true},
      {"a word typed over a line break", middle, 4, u"word "_s, true},
      {"a line broken in two", middle, 0, u"\n"_s, true},
      {"a blank line typed", middle, 0, u"\n\n"_s, true},
      {"an underline typed", lineEnd, 0, u"\n==="_s, false},
      {"a delimiter row typed", lineEnd, 0, u"\n-|-"_s, false},
      {"a line that is not one", middle, 0, u"\n==="_s, true},
      {"the blank line before an underlined paragraph taken away", blank, 1, {}, false},
      {"an opener typed", middle, 0, u"*"_s, true},
  };
  for (const bool noted : {false, true}) {
    for (const auto &c : cases) {
      MarkdownParseCache cache;
      (void)cache.parse(text);
      QString edited = text;
      edited.replace(c.at, c.removed, c.inserted);
      if (noted) cache.noteChange(text, edited, ChangedRange{c.at, c.at + c.removed, c.at + c.inserted.size()});
      ASSERT_TRUE(cache.parse(edited)->spans().sameLists(*parseMarkdownSpans(edited))) << c.name;
      MarkdownParseCache fresh;
      (void)fresh.parse(edited);
      EXPECT_EQ(cache.chunkCount(), fresh.chunkCount()) << c.name;
      const qsizetype from = cache.lastReparse().stretch.start;
      const qsizetype linesBefore = QStringView(edited).mid(from, c.at - from).count(u'\n');
      if (c.nearTheEdit)
        EXPECT_LE(linesBefore, 17) << c.name << (noted ? " noted" : "");
      else
        EXPECT_LE(from, 7) << c.name << (noted ? " noted" : "");
    }
  }
}

// Random keys in notes of long plain paragraphs, lines alike or not, with the edits noted as
// the editor notes them or compared: after each the cached parse equals a whole one and has
// the chunks a fresh parse has.
TEST(MarkdownParseCache, KeysInLongParagraphsEqualWholeParseAfterRandomEdits) {
  static const QStringList kKeys = {u"a"_s, u"7"_s, u" "_s, u"\n"_s, u"\n\n"_s, u"==="_s, u"\n---"_s, u"|"_s,
                                    u"*"_s, u"  "_s, u"- "_s, u"# "_s, u"```"_s};
  QRandomGenerator rng(2024);
  for (int round = 0; round < 12; ++round) {
    QStringList blocks;
    const int count = 1 + rng.bounded(3);
    for (int i = 0; i < count; ++i) blocks << plainParagraph(40 + rng.bounded(160), rng.bounded(2) == 0);
    QString text = blocks.join(rng.bounded(2) == 0 ? u"\n\n"_s : u"\n"_s);
    MarkdownParseCache cache;
    (void)cache.parse(text);
    for (int edit = 0; edit < 40; ++edit) {
      const QString before = text;
      const qsizetype at = rng.bounded(static_cast<int>(text.size()) + 1);
      const qsizetype removed = rng.bounded(4) == 0 ? std::min<qsizetype>(1 + rng.bounded(3), text.size() - at) : 0;
      // Mostly one key; now and then another that may end, restyle or open something.
      const QString inserted = removed > 0 ? QString() : rng.bounded(3) == 0 ? kKeys[rng.bounded(int(kKeys.size()))] : u"e"_s;
      text.replace(at, removed, inserted);
      if (rng.bounded(2) == 0) cache.noteChange(before, text, ChangedRange{at, at + removed, at + inserted.size()});
      ASSERT_TRUE(cache.parse(text)->spans().sameLists(*parseMarkdownSpans(text))) << text.toStdString();
      MarkdownParseCache fresh;
      (void)fresh.parse(text);
      ASSERT_EQ(cache.chunkCount(), fresh.chunkCount()) << text.toStdString();
    }
  }
}

// What may not be cut: the paragraph a later underline or delimiter row restyles, lines
// after an inline opener, a line break with trailing blanks, lines that start a block.
TEST(MarkdownParseCache, ParagraphsThatMayNotBeCutAreOneChunk) {
  const QString lines = plainParagraph(40, true);
  const struct {
    const char *name;
    QString text;
    qsizetype chunks;  // expected chunk count
  } cases[] = {
      {"underlined", lines + u"\n==="_s, 1},
      {"dashes", lines + u"\n---"_s, 1},
      {"a table under it", lines + u"\n| a |\n| - |"_s, 1},
      {"an opener on the first line", u"a *b\n"_s + lines, 1},
      {"a code span opener", u"a `b\n"_s + lines, 1},
      {"an indented first line", u" a\n"_s + lines, 1},
      {"a list", u"- a\n"_s + lines, 1},
      {"a star that may open on the first line", u"v1 *2\n"_s + lines, 1},
      {"an underscore against a word on the first line", u"v1 = _x\n"_s + lines, 1},
      {"plain, then a blank line, then dashes", lines + u"\n\n---"_s, -1},
  };
  for (const auto &c : cases) {
    MarkdownParseCache cache;
    EXPECT_TRUE(cache.parse(c.text)->spans().sameLists(*parseMarkdownSpans(c.text))) << c.name;
    if (c.chunks > 0)
      EXPECT_EQ(cache.chunkCount(), c.chunks) << c.name;
    else
      EXPECT_GT(cache.chunkCount(), 2) << c.name;
  }
  // Trailing blanks are a hard break: never a restart point right after them.
  QString hard = lines;
  hard.replace(u'\n', u"  \n"_s);
  MarkdownParseCache cache;
  EXPECT_TRUE(cache.parse(hard)->spans().sameLists(*parseMarkdownSpans(hard)));
  EXPECT_EQ(cache.chunkCount(), 1);
}

// Random edits of notes made of plain paragraphs and of what can end, restyle or reach
// across them; after each the cached result equals a whole-text parse.
TEST(MarkdownParseCache, CutParagraphsEqualWholeParseAfterRandomEdits) {
  static const QStringList kBlocks = {plainParagraph(30, true), plainParagraph(20, false), u"word *open\n"_s,
                                      u"<!--\n"_s, u"-->"_s, u"```\n"_s, u"a | b\n- | -"_s, u"==="_s,
                                      u"$$\nx"_s, u"[r]: http://x.io"_s, u"- item"_s};
  static const QStringList kInserts = {u"\n"_s, u"\n\n"_s, u"*"_s, u"`"_s, u"x"_s, u"  "_s, u"\n===\n"_s,
                                       u"\n-|-\n"_s, u"<!--"_s, u"-->"_s, u"_"_s, u"["_s, u"]"_s, u"$"_s,
                                       u"\n1. "_s, u"\n    "_s, u"~~"_s, u"\\"_s, u"\r"_s, u"www.a.io "_s};
  for (const int limit : {1, 8}) {
    QRandomGenerator rng(77 + limit);
    MarkdownParseCache cache({}, limit);
    for (int round = 0; round < 30; ++round) {
      QStringList blocks;
      const int count = 2 + rng.bounded(5);
      for (int i = 0; i < count; ++i) blocks << kBlocks[rng.bounded(static_cast<int>(kBlocks.size()))];
      QString text = blocks.join(rng.bounded(2) == 0 ? u"\n\n"_s : u"\n"_s);
      for (int edit = 0; edit < 12; ++edit) {
        const qsizetype at = rng.bounded(static_cast<int>(text.size()) + 1);
        if (rng.bounded(3) == 0 && at < text.size())
          text.remove(at, 1 + rng.bounded(4));
        else
          text.insert(at, kInserts[rng.bounded(static_cast<int>(kInserts.size()))]);
        const ParsedNotePtr note = cache.parse(text);
        ASSERT_TRUE(note->spans().sameLists(*parseMarkdownSpans(text)))
            << "limit " << limit << " text:\n" << text.toStdString();
        MarkdownParseCache fresh({}, limit);
        (void)fresh.parse(text);
        ASSERT_EQ(cache.chunkCount(), fresh.chunkCount()) << text.toStdString();
      }
    }
  }
}

// A ledger without blank lines, as a calculation note holds it: amounts, names set and
// read, products and running totals, the stars between blanks or between word characters.
QString ledgerParagraph(int lines) {
  static const QStringList kLines = {u"Coffee: 12.40"_s, u"v%1 = %1 EUR"_s,  u"v%1 * 2"_s,    u"3 m * 4 m ^ 2"_s,
                                     u"Rent: 1200 + 5%"_s, u"2**3 + 4*%1"_s, u"a _ b = %1"_s, u"total"_s};
  QStringList out{u"Budget"_s};
  for (int i = 1; i < lines; ++i) {
    const QString line = kLines[i % kLines.size()];
    out << (line.contains(u"%1"_s) ? line.arg(i) : line);
  }
  return out.join(u'\n');
}

// A ledger paragraph is cut at its lines like a plain one: a digit typed near its top parses
// one chunk, not the paragraph.
TEST(MarkdownParseCache, LedgerParagraphIsCutAtItsLines) {
  const QString text = ledgerParagraph(2000) + u"\n\nafter **x**"_s;
  CountingParser counter;
  MarkdownParseCache cache(counter.fn());
  (void)cache.parse(text);
  EXPECT_GT(cache.chunkCount(), 2000 / 16);
  for (const QString &chunk : *counter.calls) EXPECT_LE(chunk.count(u'\n'), 16);
  QString edited = text;
  const qsizetype at = text.indexOf(u"v9 = 9"_s) + 6;
  edited.insert(at, u'7');
  counter.calls->clear();
  cache.noteChange(text, edited, ChangedRange{at, at, at + 1});
  EXPECT_TRUE(cache.parse(edited)->spans().sameLists(*parseMarkdownSpans(edited)));
  EXPECT_EQ(counter.calls->size(), 1);
}

// Random keys in ledgers, among them stars, underscores and formula signs that turn a line
// into one that may open emphasis or a formula, or take that back: after each the cached
// parse equals a whole one and has the chunks a fresh parse has.
TEST(MarkdownParseCache, KeysInLedgersEqualWholeParseAfterRandomEdits) {
  static const QStringList kKeys = {u"*"_s, u"_"_s, u"="_s, u" * "_s, u"**"_s, u"7"_s, u" "_s, u"\n"_s,
                                    u"$"_s, u"`"_s, u"\n==="_s, u"\n\n"_s, u"~~"_s, u"^"_s, u"x"_s};
  QRandomGenerator rng(142);
  for (int round = 0; round < 10; ++round) {
    QString text = ledgerParagraph(60 + rng.bounded(200));
    MarkdownParseCache cache;
    (void)cache.parse(text);
    for (int edit = 0; edit < 40; ++edit) {
      const QString before = text;
      const qsizetype at = rng.bounded(static_cast<int>(text.size()) + 1);
      const qsizetype removed = rng.bounded(4) == 0 ? std::min<qsizetype>(1 + rng.bounded(3), text.size() - at) : 0;
      const QString inserted = removed > 0 ? QString() : kKeys[rng.bounded(int(kKeys.size()))];
      text.replace(at, removed, inserted);
      if (rng.bounded(2) == 0) cache.noteChange(before, text, ChangedRange{at, at + removed, at + inserted.size()});
      ASSERT_TRUE(cache.parse(text)->spans().sameLists(*parseMarkdownSpans(text))) << text.toStdString();
      MarkdownParseCache fresh;
      (void)fresh.parse(text);
      ASSERT_EQ(cache.chunkCount(), fresh.chunkCount()) << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace tuvo::markdown
