// Content that becomes markdown and is read back keeps its text and its marks: the writer
// against the reader, directly and through the paths that use them (body conversion,
// pasted HTML kept as markdown, the HTML copy).
#include "core/text/text.h"
#include "editor/markdown/inline_parser.h"
#include "formats/blocks/body_conversion.h"
#include "formats/blocks/html_writer.h"
#include "formats/blocks/markdown_reader.h"
#include "formats/blocks/markdown_writer.h"
#include "formats/blocks/plain_text_writer.h"
#include "formats/html_import/html_importer.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr auto kBold = PasteStyle::bold;
constexpr auto kItalic = PasteStyle::italic;
// Drives both describe and the random styles, so a mark left out of this list would be neither
// compared nor drawn.
constexpr PasteStyle kAllStyles[] = {PasteStyle::bold,   PasteStyle::italic,      PasteStyle::underline,
                                     PasteStyle::strike, PasteStyle::superscript, PasteStyle::subscript};

InlineRun run(const QString &t, PasteStyles s = {}) { return InlineRun::textRun(t, s); }

// Neighbouring text runs that agree, as one.
InlineRuns joined(const InlineRuns &runs) {
  InlineRuns out;
  for (const InlineRun &r : runs) {
    // Empty text goes before the comparison below, so it cannot keep two equal neighbours apart:
    // bold "a", an empty plain run and bold "b" become bold "ab". Later code can then read the
    // first or last character of a text run without a check.
    if (r.isText() && r.text.isEmpty()) continue;
    // Line breaks, code and math fail the isText tests, so they stay runs of their own and part
    // the text on either side.
    if (r.isText() && !out.isEmpty() && out.back().isText() && out.back().styles == r.styles && out.back().link == r.link)
      out.back().text += r.text;
    else
      out.append(r);
  }
  return out;
}

// The runs as the reader gives them back: a bare address is a link to itself, which
// keeps no underline; blanks carry no marks (a blank between two runs keeps the marks
// they share); scripts the writer turns into script characters are those characters.
InlineRuns normalised(const InlineRuns &runs) {
  InlineRuns pieces;
  // Cuts the text into stretches of blanks and of non-blanks and appends one piece for each.
  // Blanks lose their marks but keep the link, so a bold "a b" gives bold "a", a plain blank and
  // bold "b". Empty text appends nothing, which lets the callers below pass an empty stretch
  // before or after an address.
  const auto add = [&](const QString &t, PasteStyles styles, const std::optional<QString> &link, bool address) {
    const ScriptedText scripted = mapScripts(t, address ? styles.without(PasteStyle::underline) : styles);
    for (qsizetype a = 0; a < scripted.text.size();) {
      const bool blank = scripted.text[a].isSpace();
      qsizetype b = a + 1;
      while (b < scripted.text.size() && scripted.text[b].isSpace() == blank) ++b;
      pieces.append(InlineRun::textRun(scripted.text.mid(a, b - a), blank ? PasteStyles() : scripted.styles, link));
      a = b;
    }
  };
  // Scripts as the writer maps them, run by run.
  InlineRuns line = joined(runs);
  for (InlineRun &r : line) {
    if (!r.isText()) continue;
    const ScriptedText scripted = mapScripts(r.text, r.styles);
    r.text = scripted.text;
    r.styles = scripted.styles;
  }
  // Mapping can leave neighbours with equal styles that differed before. They have to be one run
  // before the address search, which looks at one run at a time and would otherwise miss an
  // address lying over both.
  line = joined(line);
  // The reader gives a bare address a link of its own, which splits the text around it.
  // A "www." address that starts right where a mark changes is not found: the writer
  // puts a tag before it.
  for (qsizetype k = 0; k < line.size(); ++k) {
    InlineRun r = line[k];
    if (r.link && (*r.link == r.text || *r.link == u"http://"_s + r.text)) r.link.reset();
    if (!r.isText()) {
      pieces.append(r);
      continue;
    }
    const bool afterMark = k > 0 && line[k - 1].isText() && !line[k - 1].text.back().isSpace();
    // A mark that changes after the text is a tag or punctuation there.
    const QString probe = r.text + (k + 1 < line.size() && line[k + 1].isText() ? u"<"_s : QString());
    qsizetype from = 0;
    for (qsizetype i = 0; i < r.text.size(); ++i) {
      // The probe may end in a "<" that is not part of the run, so the length is held to the
      // characters left in the run. The rule for a leading "w" applies at index 0 after text
      // without a closing blank; an address starting with "http" there is still looked up.
      const qsizetype address = i == 0 && afterMark && r.text[0] == u'w'
                                    ? 0
                                    : std::min(markdown::bareAddressLength(probe, i), r.text.size() - i);
      if (address == 0) continue;
      add(r.text.mid(from, i - from), r.styles, r.link, false);
      add(r.text.mid(i, address), r.styles, r.link, true);
      from = i + address;
      i = from - 1;
    }
    // The rest after the last address, or the whole run when it holds none.
    add(r.text.mid(from), r.styles, r.link, false);
  }
  // Puts back together what the cuts at blanks and addresses parted, so two sides that were cut at
  // different places still end with the same runs.
  return joined(pieces);
}

// Works on its own copy and goes down through child blocks and list items; an empty list ends the
// recursion. Kind, order and check marks stay as they are, so a difference in those still shows.
Blocks normalised(Blocks blocks) {
  for (Block &b : blocks) {
    b.runs = normalised(b.runs);
    b.blocks = normalised(b.blocks);
    for (ListItem &item : b.items) item.blocks = normalised(item.blocks);
  }
  return blocks;
}

// Serves as the equality test as well as the failure text: two lists of blocks count as equal when
// this text is equal. A property takes part in the comparison only if it is printed here.
std::string describe(const Blocks &blocks, int depth = 0) {
  std::string s;
  for (const Block &b : blocks) {
    s += std::string(size_t(depth) * 2, ' ') + "block " + std::to_string(int(b.kind)) + (b.ordered ? " ordered" : "") + ":";
    for (const InlineRun &r : b.runs) {
      s += " [" + std::to_string(int(r.kind)) + " \"" + r.text.toStdString() + "\"";
      // Going through the fixed list gives the marks in one order, however they were set on the
      // run.
      for (PasteStyle st : kAllStyles) {
        if (r.styles.has(st)) s += " " + pasteStyleText(st).toStdString();
      }
      if (r.link) s += " -> " + r.link->toStdString();
      s += "]";
    }
    s += "\n";
    for (const ListItem &item : b.items) {
      // An item without a check box prints no mark, which keeps it distinct from an unchecked one,
      // printed as "[ ]".
      s += std::string(size_t(depth) * 2, ' ') + " item" + (item.checked ? *item.checked ? " [x]" : " [ ]" : "") + "\n";
      s += describe(item.blocks, depth + 2);
    }
    s += describe(b.blocks, depth + 1);
  }
  return s;
}

QString written(const Blocks &blocks) { return MarkdownWriter().write(blocks).text; }

// Written as markdown and read back, the blocks are what they were.
void expectRoundTrip(const Blocks &blocks, const std::string &context = {}) {
  const QString md = written(blocks);
  // Both sides are normalised, so that differences markdown cannot carry, such as a bold blank, do
  // not count as losses.
  const Blocks expected = normalised(blocks);
  const Blocks back = normalised(markdownToBlocks(md));
  if (describe(back) == describe(expected)) return;
  // Finds the first block that differs, to keep the message short. If one side is merely longer,
  // the search stops at the end of the shorter: with three blocks written and two equal ones read
  // back, first is 2 and the "read back" part is empty.
  qsizetype first = 0;
  while (first < std::min(back.size(), expected.size()) &&
         describe(back.mid(first, 1)) == describe(expected.mid(first, 1)))
    ++first;
  ADD_FAILURE() << context << "\nmarkdown:\n"
                << md.toStdString() << "\nfrom block " << first << ", written:\n"
                << describe(expected.mid(first, 1)) << "read back:\n"
                << describe(back.mid(first, 1));
}

TEST(MarkdownRoundTrip, BareAddressesStayByteForByte) {
  const struct {
    const char *name;
    QString text;
    QString address;
  } cases[] = {
      {"parenthesis after an underscore", u"Source: https://en.wikipedia.org/wiki/Mercury_(planet)"_s,
       u"https://en.wikipedia.org/wiki/Mercury_(planet)"_s},
      {"underscore after a slash", u"see http://a.b/_x now"_s, u"http://a.b/_x"_s},
      {"double underscores after www", u"www.example.com/__init__.py"_s, u"www.example.com/__init__.py"_s},
      {"fragment", u"jump to https://a.b/#_top"_s, u"https://a.b/#_top"_s},
      {"star in the query", u"https://a.b/?q=*b ok"_s, u"https://a.b/?q=*b"_s},
      {"tildes in the path", u"at https://a.b/~~x~~y end"_s, u"https://a.b/~~x~~y"_s},
      {"ampersand of an entity", u"https://a.b/a&amp;b"_s, u"https://a.b/a&amp;b"_s},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedNoteBody md = convertNoteBody(c.text, {}, true);
    EXPECT_TRUE(md.text.contains(c.address)) << md.text.toStdString();
    // A second pass adds nothing.
    const ConvertedNoteBody rich = convertNoteBody(md.text, {}, false);
    EXPECT_EQ(rich.text, c.text);
    EXPECT_EQ(convertNoteBody(rich.text, {}, true).text, md.text);
  }
  // What follows an address without a blank does not run on into it.
  const struct {
    const char *name;
    InlineRuns runs;
  } neighbours[] = {
      {"inline code", {run(u"see https://a.b/x"_s), InlineRun::codeRun(u"y"_s), run(u" z"_s)}},
      {"math", {run(u"https://a.b/x."_s), InlineRun::mathRun(u"y"_s)}},
      {"a link", {run(u"https://a.b/x"_s), InlineRun::textRun(u"y"_s, {}, u"https://c.d"_s)}},
      {"an angle bracket before a letter", {run(u"https://a.b/x<y z"_s)}},
  };
  for (const auto &c : neighbours) {
    SCOPED_TRACE(c.name);
    // Compared as runs rather than text, so a code, math or link run drawn into the address shows
    // as a change even when the characters are the same.
    expectRoundTrip({Block::paragraph(c.runs)}, c.name);
  }
  // Pasted HTML kept as markdown links to the address as it was.
  const Blocks pasted = HtmlImporter().importHtml(u"<p><b>Source:</b> https://en.wikipedia.org/wiki/Mercury_(planet)</p>"_s);
  const QString md = written(pasted);
  EXPECT_EQ(md, u"**Source:** https://en.wikipedia.org/wiki/Mercury_(planet)"_s);
  const Blocks back = markdownToBlocks(md);
  // Stops the test here on a wrong count, before back[0] is read.
  ASSERT_EQ(back.size(), 1);
  EXPECT_EQ(back[0].runs.back().link, u"https://en.wikipedia.org/wiki/Mercury_(planet)"_s);
}

TEST(MarkdownRoundTrip, ReferenceLikeLinesKeepTheirText) {
  const struct {
    const char *name;
    QString html;
  } cases[] = {
      {"numbered references", u"<p><b>Notes</b></p><p>[1]: https://example.com/paper.pdf</p><p>[2]: https://example.com/data</p>"_s},
      {"a label with a blank", u"<p>[see also]: elsewhere</p>"_s},
      {"inside a list item", u"<ul><li>[1]: https://example.com</li></ul>"_s},
      {"inside a quote", u"<blockquote><p>[a]: /b</p></blockquote>"_s},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expectRoundTrip(HtmlImporter().importHtml(c.html), c.name);
  }
  const ConvertedNoteBody md = convertNoteBody(u"[1]: https://example.com"_s, {}, true);
  // Escaping the opening bracket is enough to break the definition; the address after it stays as
  // typed.
  EXPECT_EQ(md.text, u"\\[1]: https://example.com"_s);
  EXPECT_EQ(convertNoteBody(md.text, {}, false).text, u"[1]: https://example.com"_s);
}

// Whether a character needs an escape can depend on the next run. The plain text "C:\tools\" ends
// in a backslash that would escape the marker opening the italic "setup", and a backslash at the
// end of a line would itself be read as a hard break.
TEST(MarkdownRoundTrip, EscapesLookAcrossRunEdges) {
  const struct {
    const char *name;
    InlineRuns runs;
  } cases[] = {
      {"backslash before a marker", {run(u"Run"_s, {kBold}), run(u" C:\\tools\\"_s), run(u"setup"_s, {kItalic})}},
      {"italic star between blanks", {run(u"a "_s), run(u"*"_s, {kItalic}), run(u" b"_s)}},
      {"bold star", {run(u"x "_s), run(u"*"_s, {kBold}), run(u" y"_s)}},
      {"underscore at an italic edge", {run(u"_"_s, {kItalic}), run(u"x"_s)}},
      {"tilde next to a strike", {run(u"~"_s), run(u"gone"_s, {PasteStyle::strike}), run(u"~"_s)}},
      {"backslash at the end of a line", {run(u"path C:\\"_s), InlineRun::lineBreak(), run(u"next"_s)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expectRoundTrip({Block::paragraph(c.runs)}, c.name);
  }
}

// Asterisks alone cannot carry all of these. In "x*(y)*" the first star stands between a letter
// and punctuation, so by the CommonMark rules it opens no emphasis and would stay as text.
TEST(MarkdownRoundTrip, MarksInsideWordsComeBackAsMarks) {
  const struct {
    const char *name;
    InlineRuns runs;
  } cases[] = {
      {"italic over part of two words", {run(u"the"_s), run(u"n emphas"_s, {kItalic}), run(u"is"_s)}},
      {"bold inside a word", {run(u"un"_s), run(u"believ"_s, {kBold}), run(u"able"_s)}},
      {"italic then bold in one word", {run(u"a"_s, {kItalic}), run(u"b"_s, {kBold})}},
      {"italic before punctuation in a word", {run(u"x"_s), run(u"(y)"_s, {kItalic})}},
      {"bold and italic inside digits", {run(u"1"_s), run(u"2"_s, {kBold, kItalic}), run(u"3"_s)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expectRoundTrip({Block::paragraph(c.runs)}, c.name);
  }
}

TEST(MarkdownRoundTrip, HardLineBreakIsOneBreak) {
  const struct {
    const char *name;
    QString markdown;
    QString html;
  } cases[] = {
      {"two blanks", u"foo  \nbaz"_s, u"<p>foo<br>baz</p>"_s},
      {"backslash", u"foo\\\nbaz"_s, u"<p>foo<br>baz</p>"_s},
      {"inside emphasis", u"*foo  \nbar*"_s, u"<p><i>foo</i><br><i>bar</i></p>"_s},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The same markdown goes to HTML by two ways, straight from the note and through blocks, and
    // both must agree. In the emphasis case the break is a run of its own, so the italic closes
    // before it and opens again after it.
    EXPECT_EQ(writeNoteHtml(c.markdown, {}, {}, true), c.html);
    EXPECT_EQ(HtmlWriter().write(markdownToBlocks(c.markdown)), c.html);
  }
}

ListItem item(const Blocks &blocks) { return {blocks, std::nullopt}; }
// One item with one paragraph, the smallest list that can show whether neighbours stay apart.
Block list(bool ordered, const QString &t, bool separate = false) {
  return Block::list(ordered, 1, {item({Block::paragraph({run(t)})})}, separate);
}

// Two things can go wrong here. Items with the same bullet form one list even across a blank line,
// so neighbouring lists would merge. A rule written with the bullet's own character, as in "-
// ---", is read as one rule with no list around it.
TEST(MarkdownRoundTrip, ListShapesSurvive) {
  const struct {
    const char *name;
    Blocks blocks;
  } cases[] = {
      {"bullet item holding a rule", {Block::list(false, 1, {item({Block::rule()})})}},
      {"two bullet lists", {list(false, u"a"_s), list(false, u"b"_s)}},
      {"three bullet lists", {list(false, u"a"_s), list(false, u"b"_s), list(false, u"c"_s)}},
      {"two numbered lists", {list(true, u"a"_s), list(true, u"b"_s)}},
      {"two numbered lists kept apart", {list(true, u"a"_s), list(true, u"b"_s, true)}},
      {"bullet lists inside an item",
       {Block::list(false, 1, {item({Block::paragraph({run(u"x"_s)}), list(false, u"a"_s), list(false, u"b"_s)})})}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    expectRoundTrip(c.blocks, c.name);
  }
  // Rich lists parted by a blank line stay two lists.
  const QString rich = u"• a\n\n• b"_s;
  EXPECT_EQ(convertNoteBody(convertNoteBody(rich, {}, true).text, {}, false).text, rich);
}

// Random bodies of every mark, bare addresses, markdown characters at the edges of runs,
// lists, rules and line breaks: whatever the writer writes reads back as the same runs.
class RandomBodies {
public:
  // The seed fixes the whole sequence of bodies, since every choice draws from this one generator.
  // Adding, removing or reordering a draw changes what an old seed replays.
  explicit RandomBodies(quint32 seed) : m_random(seed) {}

  Blocks body() {
    Blocks blocks;
    const int n = 1 + pick(4);
    for (int i = 0; i < n; ++i) {
      // Of six equal chances one gives a rule, two a list and three a paragraph of one to three
      // lines.
      switch (pick(6)) {
        case 0: blocks.append(Block::rule()); break;
        case 1:
        case 2: blocks.append(listBlock()); break;
        default: blocks.append(Block::paragraph(lines(1 + pick(3))));
      }
    }
    return blocks;
  }

private:
  // From 0 to n - 1, so n must be above zero.
  int pick(int n) { return int(m_random.bounded(n)); }

  Block listBlock() {
    QList<ListItem> items;
    const int n = 1 + pick(3);
    for (int i = 0; i < n; ++i)
      items.append(item({pick(5) == 0 ? Block::rule() : Block::paragraph(lines(1))}));
    return Block::list(pick(2) == 0, 1, items);
  }

  // Lines of words parted by single blanks, each word in one run or split over two.
  InlineRuns lines(int count) {
    // Besides plain words these hold text that markdown could take as its own: "#", "1." and ">"
    // can open a heading, list or quote at the start of a line, and the addresses contain
    // underscores and stars that must not become emphasis.
    static const QString kWords[] = {
        u"word"_s, u"thus"_s, u"C:\\tools\\"_s, u"\\"_s, u"*"_s, u"_"_s, u"~"_s, u"~~"_s, u"a*b"_s, u"x_y"_s,
        u"[1]"_s, u"(y)"_s, u"[1]:"_s, u"&amp;"_s, u"<b"_s, u"#"_s, u"1."_s, u">"_s, u"`"_s, u"$5"_s,
        u"https://en.wikipedia.org/wiki/Mercury_(planet)"_s, u"http://a.b/_x"_s, u"www.example.com/__init__.py"_s,
        u"https://a.b/?q=*b"_s, u"https://a.b/#_top"_s, u"\u00e9t\u00e9"_s, u"2b"_s};
    InlineRuns runs;
    for (int l = 0; l < count; ++l) {
      if (l > 0) runs.append(InlineRun::lineBreak());
      const int words = 1 + pick(4);
      for (int w = 0; w < words; ++w) {
        const QString word = kWords[pick(int(std::size(kWords)))];
        // No blank after the last word, because markdown drops blanks at the end of a line and
        // they would not come back. The gap takes the marks of the run before it, which also tries
        // marks that end on a blank.
        const QString gap = w + 1 < words ? u" "_s : QString();
        if (word.size() > 1 && pick(3) == 0) {
          // The cut lies between 1 and size - 1, so neither half is empty: "[1]" splits after one
          // or two characters. The size check above keeps pick from being called with 0. A cut may
          // fall inside an address or between two tildes, with different marks on either side.
          const qsizetype cut = 1 + pick(int(word.size() - 1));
          runs.append(run(word.left(cut), styles()));
          runs.append(run(word.mid(cut) + gap, styles()));
        } else {
          runs.append(run(word + gap, styles()));
        }
      }
    }
    return runs;
  }

  // Each mark is drawn on its own with a chance of one in four, so marks mix freely, superscript
  // with subscript included, and about 18 runs in 100 carry none.
  PasteStyles styles() {
    PasteStyles s;
    for (PasteStyle style : kAllStyles) {
      if (pick(4) == 0) s = s.with(style);
    }
    return s;
  }

  QRandomGenerator m_random;
};

TEST(MarkdownRoundTrip, RandomBodiesReadBackAsWritten) {
  // A new seed each run; TUVO_ROUNDTRIP_SEED replays the one a failure printed.
  bool given = false;
  // given stays false when the variable is unset or not a number, and a fresh seed is drawn then.
  const uint fromEnvironment = qEnvironmentVariable("TUVO_ROUNDTRIP_SEED").toUInt(&given);
  const quint32 seed = given ? fromEnvironment : QRandomGenerator::global()->generate();
  RandomBodies bodies(seed);
  for (int i = 0; i < 400; ++i) {
    const Blocks blocks = bodies.body();
    expectRoundTrip(blocks, "seed " + std::to_string(seed) + ", body " + std::to_string(i));
    // Stops at the first body that fails, so one fault does not print hundreds of messages. A
    // replay has to start again from body 0, as each body depends on the draws before it.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace tuvo
