// Pointer records, tap limits and the checklist helpers of the note editor.
#include "editor/note/checklist_taps.h"

#include "core/text/attachment_char.h"
#include "editor/markdown/markdown_parse_cache.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(PointerTracker, APressBecomesADragPastTheSlopOfItsKind) {
  struct Case {
    PointerKind kind;
    double moved;
    bool stillActive;
  };
  for (const Case &c : {Case{PointerKind::mouse, 1, true}, Case{PointerKind::mouse, 1.5, false},
                        Case{PointerKind::touch, 18, true}, Case{PointerKind::touch, 19, false},
                        Case{PointerKind::pen, 17, true}}) {
    SCOPED_TRACE(c.moved);
    PointerTracker tracker;
    tracker.down(7, {QPointF(10, 10), 0, true, {}, {}});
    tracker.move(7, QPointF(10 + c.moved, 10), c.kind);
    EXPECT_EQ(tracker.activePointer().has_value(), c.stillActive);
    // The record stays for the pointer-up either way.
    EXPECT_TRUE(tracker.pointerDowns().contains(7));
  }
}

TEST(PointerTracker, OnlyTheActivePointerIsForgottenAndUpRemovesItsRecord) {
  PointerTracker tracker;
  tracker.down(1, {QPointF(0, 0), 0, true, {}, {}});
  tracker.down(2, {QPointF(5, 5), 0, true, {}, {}});
  EXPECT_EQ(tracker.activePointer(), 2);
  tracker.forget(1);
  EXPECT_EQ(tracker.activePointer(), 2);
  ASSERT_TRUE(tracker.take(2));
  EXPECT_FALSE(tracker.take(2));
  tracker.forget(2);
  EXPECT_FALSE(tracker.activePointer());
  tracker.upOrCancel(1);
  EXPECT_TRUE(tracker.pointerDowns().isEmpty());
}

TEST(CountsAsTap, SoonAndNearWithThePrimaryButton) {
  const PointerDownRecord press{QPointF(100, 100), 1000, true, {}, {}};
  EXPECT_TRUE(countsAsTap(press, 1499, QPointF(100, 118)));
  EXPECT_FALSE(countsAsTap(press, 1500, QPointF(100, 100)));
  EXPECT_FALSE(countsAsTap(press, 1100, QPointF(119, 100)));
  PointerDownRecord secondary = press;
  secondary.primary = false;
  EXPECT_FALSE(countsAsTap(secondary, 1100, QPointF(100, 100)));
}

TEST(GlyphBoxOnLine, FindsTheBoxAtTheLineStartWithinOneCharacter) {
  const QString text = u"intro\n  ☐ buy milk\n☑ done"_s;
  const qsizetype box = text.indexOf(u'☐');
  EXPECT_EQ(glyphBoxOnLine(text, box), box);
  EXPECT_EQ(glyphBoxOnLine(text, box + 1), box);
  EXPECT_EQ(glyphBoxOnLine(text, box + 2), -1);  // two characters right of it
  EXPECT_EQ(glyphBoxOnLine(text, text.indexOf(u'\n') + 1), box);  // in the indent
  EXPECT_EQ(glyphBoxOnLine(text, 2), -1);
  EXPECT_EQ(glyphBoxOnLine(text, text.size()), -1);  // at the end of the last task's words
  EXPECT_EQ(glyphBoxOnLine(u""_s, 0), -1);
  EXPECT_EQ(glyphBoxOnLine(u"☐"_s, 0), -1);  // a box needs its blank
}

TEST(EmptyTaskTextStart, OnlyTaskLinesWithoutWords) {
  EXPECT_EQ(emptyTaskTextStart(u"Plan\n☐ "_s, 7), 7);
  EXPECT_EQ(emptyTaskTextStart(u"  - [ ]  \nx"_s, 3), 8);
  EXPECT_EQ(emptyTaskTextStart(u"☐ words"_s, 2), -1);
  EXPECT_EQ(emptyTaskTextStart(u"☐"_s, 1), -1);
  EXPECT_EQ(emptyTaskTextStart(u"- "_s, 2), -1);
}

TEST(ChecklistProgress, CountsGlyphAndMarkdownBoxes) {
  markdown::MarkdownParseCache cache;
  const QString text = u"☐ a\n☑ b\n- [x] c\n- [ ] d\n- [X] e\nplain ☐ f"_s;
  const markdown::ParsedNotePtr parsed = cache.parse(text);
  // "plain ☐ f" still holds a glyph box followed by a blank: the count reads the whole text.
  EXPECT_EQ(checklistProgress(text, parsed.get()), (ChecklistProgress{3, 6}));
  EXPECT_EQ(checklistProgress(u"☑ a\n☑ b"_s, nullptr), (ChecklistProgress{2, 2}));
}

// Random edits of checklists, each one's change told or not: the kept figures equal a count
// made afresh after every edit, and only an edit whose change is unknown counts a half whole.
TEST(ChecklistTally, KeptByTheEditsItEqualsAFreshCountAfterRandomEdits) {
  // Boxes, the blank after a glyph, line breaks that join or split task lines, a fence that
  // turns every box below it into code and back.
  const QStringList fragments = {u"☐ "_s,      u"☑ "_s,  u"☐"_s, u" "_s,      u"\n"_s,        u"- [ ] "_s,
                                 u"- [x] b\n"_s, u"[x]"_s, u"x"_s, u"```\n"_s, u"* [ ] c\n"_s, u"plain "_s};
  struct Case {
    const char *name;
    QString start;
    quint32 seed;
    bool told;  // whether each edit's change reaches the tally
  };
  QString longList;
  for (int i = 0; i < 400; ++i) longList += (i % 3 ? u"- [ ] task\n"_s : u"☑ done\n"_s);
  const Case cases[] = {
      {"an empty note", QString(), 1, true},
      {"glyph and markdown boxes", u"Trip\n☐ tickets\n☑ bags\n- [x] visa\n- [ ] hotel\n"_s, 2, true},
      {"a long list", longList, 3, true},
      {"a long list, changes unknown", longList, 4, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QRandomGenerator random(c.seed);
    markdown::MarkdownParseCache cache;
    ChecklistTally tally;
    QString text = c.start;
    (void)tally.update(text, cache.parse(text), {});
    const int wholeAtStart = tally.wholeCounts();
    constexpr int kEdits = 150;
    for (int step = 0; step < kEdits; ++step) {
      const qsizetype start = random.bounded(int(text.size()) + 1);
      const qsizetype removed = std::min<qsizetype>(random.bounded(4) == 0 ? random.bounded(12) : 0,
                                                    text.size() - start);
      const QString inserted = random.bounded(5) == 0 ? QString() : fragments[random.bounded(int(fragments.size()))];
      const QString before = text;
      text.replace(start, removed, inserted);
      const ChangedRange edit{start, start + removed, start + inserted.size()};
      const markdown::ParsedNotePtr parsed = cache.parse(text);
      const markdown::MarkdownParseCache::Reparse &reparse = cache.lastReparse();
      ChecklistTally::Changes changes;
      if (c.told) {
        changes.text = edit;
        if (reparse.before.lock() == tally.parsed() && reparse.after.lock() == parsed) changes.parse = reparse.stretch;
        if (parsed == tally.parsed()) changes.parse = ChangedRange{text.size(), text.size(), text.size()};
      }
      ASSERT_EQ(tally.update(text, parsed, changes), checklistProgress(text, parsed.get()))
          << "step " << step << ": " << before.toStdString() << " -> " << text.toStdString();
    }
    if (c.told) {
      // A reparse the cache could not tell (the text replaced whole) is the only whole count.
      EXPECT_LE(tally.wholeCounts() - wholeAtStart, 2);
    } else {
      EXPECT_EQ(tally.wholeCounts() - wholeAtStart, 2 * kEdits);
    }
  }
}

TEST(EndsInBlock, OnlyBlocksACaretCannotFollow) {
  markdown::MarkdownParseCache cache;
  struct Case {
    QString text;
    bool markdown;
    bool expected;
  };
  const QString mark{QChar(kAttachmentChar)};
  const QList<Case> cases{
      {u"text\n\n---"_s, true, true},
      {u"text\n\n---"_s, false, false},
      {u"text\n\n---\n"_s, true, false},  // already an empty last line
      {u"plain text"_s, true, false},
      {u"a\n\n| x | y |\n| --- | --- |\n| 1 | 2 |"_s, true, true},
      {u"```\ncode\n```"_s, true, true},
      {u"```\ncode"_s, true, false},  // unclosed: the last line is code
      {u"$$\nx^2\n$$"_s, true, true},
      {u"a\n"_s + mark, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const markdown::ParsedNotePtr parsed = cache.parse(c.text);
    EXPECT_EQ(endsInBlock(c.text, c.markdown, parsed.get()), c.expected);
  }
}

TEST(DetailsPreviewText, KeepsFortyTwoAndCutsLongerBeforeAWord) {
  const QString exact = u"abcdefghij abcdefghij abcdefghij abcdefghi"_s;  // 42
  ASSERT_EQ(exact.size(), 42);
  EXPECT_EQ(detailsPreviewText(u"  "_s + exact + u"  "_s), exact);
  const QString longer = exact + u"x"_s;  // 43
  const QString cut = detailsPreviewText(longer);
  EXPECT_TRUE(cut.endsWith(u'…'));
  EXPECT_LE(cut.size() - 1, 42);
  EXPECT_EQ(cut, u"abcdefghij abcdefghij abcdefghij…"_s);
  // A blank too near the start does not cut.
  const QString oneWord = u"ab "_s + QString(50, u'z');
  EXPECT_EQ(detailsPreviewText(oneWord), oneWord.left(42) + u'…');
}

TEST(GlyphListsToMarkdown, KeepsIndentAndText) {
  EXPECT_EQ(glyphListsToMarkdown(u"• a\n  ◦ b\n☐ c\n    ☑ d\nplain"_s),
            u"- a\n  - b\n- [ ] c\n    - [x] d\nplain"_s);
}

}  // namespace
}  // namespace tuvo
