// The offset map, pending emphasis and the basic text value operations.
#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/editing/emphasis_marker.h"

#include <gtest/gtest.h>

#include <random>

#include "editor/markdown/editing/marked_text.h"

#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
using test::marked;
using test::shown;
namespace {

TEST(OffsetMap, MapsThroughABatch) {
  // [2, 4) replaced by three characters, two inserted at 10; given out of order.
  const OffsetMap map = OffsetMap::apply(u"0123456789ab"_s, {{10, 10, u"XY"_s}, {2, 4, u"abc"_s}});
  EXPECT_EQ(map.text(), u"01abc456789XYab"_s);
  EXPECT_EQ(map.map(1), 1);
  // Offset 3 lies inside the replaced stretch, so it goes to the end of the new text, 2 + 3 = 5.
  // With true it goes to the start, 2.
  EXPECT_EQ(map.map(3), 5);
  EXPECT_EQ(map.map(3, true), 2);
  // The first edit adds one character, which puts old offset 10 at 11. By default an offset at an
  // insertion lands behind it, at 13; with true it stays in front.
  EXPECT_EQ(map.map(10), 13);
  EXPECT_EQ(map.map(10, true), 11);
  EXPECT_EQ(map.map(12), 15);
  // Offsets outside the old text are clamped to the ends of the new one.
  EXPECT_EQ(map.map(99), map.text().size());
  EXPECT_EQ(map.map(-5), 0);
}

// A ChangedRange holds the start, the end in the old text and the end in the new one. For the
// first case one range spans both edits: old [1, 9) became new [1, 7), as the text lost two
// characters.
TEST(OffsetMap, BatchTextAndWhatChanged) {
  struct Case {
    const char16_t *name;
    QList<TextEdit> edits;
    QString text;
    std::optional<ChangedRange> changed;
  };
  const QString old = u"0123456789"_s;
  // In the overlapping case the later edit runs first and gives "0123B89"; replacing [2, 6) of
  // that with "A" then leaves "01A9".
  const Case cases[] = {
      {u"apart, out of order", {{8, 9, u"X"_s}, {1, 3, QString()}}, u"034567X9"_s, ChangedRange{1, 9, 7}},
      {u"two inserts at one place keep their order", {{4, 4, u"a"_s}, {4, 4, u"b"_s}}, u"0123ab456789"_s,
       ChangedRange{4, 4, 6}},
      {u"at both ends", {{0, 0, u"<"_s}, {10, 10, u">"_s}}, u"<0123456789>"_s, ChangedRange{0, 10, 12}},
      {u"none", {}, old, std::nullopt},
      // Out of range or overlapping: applied back to front, clamped, and no range claimed.
      {u"past the end", {{12, 14, u"Z"_s}}, u"0123456789Z"_s, std::nullopt},
      {u"overlapping", {{2, 6, u"A"_s}, {4, 8, u"B"_s}}, u"01A9"_s, std::nullopt},
  };
  for (const Case &c : cases) {
    const OffsetMap map = OffsetMap::apply(old, c.edits);
    EXPECT_EQ(map.text(), c.text) << QString::fromUtf16(c.name).toStdString();
    EXPECT_EQ(map.changedRange(), c.changed) << QString::fromUtf16(c.name).toStdString();
  }
}

TEST(EditorTextValue, ToggledWrapSaysWhatChanged) {
  struct Case {
    EditorSelection selection;
    QString text;
    EditorSelection after;
    ChangedRange changed;
  };
  const QString old = u"a ~~word~~ b"_s;
  // Unwrapping works whether the selection holds the markers or only the word between them, and
  // both report the same change: old [2, 10) with its markers became [2, 6). Wrapping "a" turns
  // [0, 1) into [0, 5) and keeps the letter selected.
  const Case cases[] = {
      {EditorSelection::range(4, 8), u"a word b"_s, EditorSelection::range(2, 6), {2, 10, 6}},
      {EditorSelection::range(2, 10), u"a word b"_s, EditorSelection::range(2, 6), {2, 10, 6}},
      {EditorSelection::range(0, 1), u"~~a~~ ~~word~~ b"_s, EditorSelection::range(2, 3), {0, 1, 5}},
  };
  for (const Case &c : cases) {
    const EditorTextValue value{old, c.selection, {-1, -1}};
    const EditResult r = value.toggledWrap(u"~~"_s);
    EXPECT_EQ(r.value.text, c.text);
    EXPECT_EQ(r.value.selection, c.after);
    ASSERT_TRUE(r.offsetMap && r.offsetMap->changedRange());
    EXPECT_EQ(*r.offsetMap->changedRange(), c.changed);
    // Both calls must agree on the value; toggledWrap additionally carries the offset map.
    EXPECT_EQ(value.toggleWrap(u"~~"_s), r.value);
  }
}

TEST(EmphasisMarker, MatchesClosingMarkers) {
  struct Case {
    QString text;
    bool strong;
    bool italic;
  };
  // The length of the closing run decides: three characters are bold and italic, two are bold
  // only, one is italic only. Stars and underscores count alike.
  const Case cases[] = {
      {u"***x*** "_s, true, true}, {u"**x** "_s, true, false}, {u"_x_ "_s, false, true}, {u"__x__ "_s, true, false}};
  for (const Case &c : cases) {
    EmphasisMarker m;
    // The closing run: from after the "x" to the blank.
    m.closeStart = c.text.indexOf(u'x') + 1;
    m.closeEnd = c.text.size() - 1;
    m.resumeAt = c.text.size();
    EXPECT_EQ(m.matches(c.text.size(), true, c.text), c.strong) << c.text.toStdString();
    EXPECT_EQ(m.matches(c.text.size(), false, c.text), c.italic) << c.text.toStdString();
    // Anything before the caret changed length: the caret no longer stands at resumeAt.
    EXPECT_FALSE(m.matches(c.text.size() + 1, true, u"a"_s + c.text));
  }
  // The stored offsets reach far beyond the six characters of the text. The marker must answer no
  // instead of reading there, even though the caret equals resumeAt.
  EmphasisMarker broken;
  broken.closeStart = 3;
  broken.closeEnd = 40;
  broken.resumeAt = 41;
  EXPECT_FALSE(broken.matches(41, true, u"**x** "_s));
}

TEST(EmphasisMarker, ToggleAndKeepOther) {
  EmphasisMarker m;
  // Toggles at one position add up, so both styles are pending at 5.
  m.toggle(5, true);
  m.toggle(5, false);
  EXPECT_TRUE(m.bold && m.italic);
  EXPECT_EQ(m.position, 5);
  // A new position starts afresh. Had the old state carried over, this toggle would have switched
  // italic off instead of leaving it as the only style.
  m.toggle(6, false);
  EXPECT_FALSE(m.bold);
  EXPECT_TRUE(m.italic);
  EXPECT_EQ(m.position, 6);
  m.toggle(6, false);
  // With no style left the position returns to -1.
  EXPECT_EQ(m.position, -1);

  // "***x*** ": bold switched off right after the markers keeps italic pending.
  const QString text = u"***x*** "_s;
  EmphasisMarker after;
  after.closeStart = 4;
  after.closeEnd = 7;
  after.resumeAt = 8;
  // The closing run held both styles, so dropping bold leaves italic, now pending at the caret
  // offset 8. The marker offsets are cleared, as they have served their purpose.
  after.keepOther(true, text);
  EXPECT_FALSE(after.bold);
  EXPECT_TRUE(after.italic);
  EXPECT_EQ(after.position, 8);
  EXPECT_FALSE(after.closeStart);
}

TEST(EditorTextValue, ReplaceRangeAndInsertBlock) {
  const EditorTextValue ab = marked(u"ab‸"_s);
  // The range ends past the two characters, so the value comes back unchanged.
  EXPECT_EQ(ab.replaceRange({0, 3}, u"x"_s), ab);
  EXPECT_EQ(shown(ab.replaceRange({2, 2}, u"c"_s)), u"abc‸"_s);
  // The block needs a line of its own, so a break is added after the "a" in front of it and
  // another before the "b" behind it. In the empty text below neither is needed.
  EXPECT_EQ(shown(ab.insertBlock({1, 1}, u"---\n"_s)), u"a\n---\n\n‸b"_s);
  EXPECT_EQ(shown(marked(u"‸"_s).insertBlock({0, 0}, u"---\n"_s)), u"---\n‸"_s);
  // A given selection counts from the block's first character.
  EXPECT_EQ(shown(ab.insertBlock({1, 1}, u"```\n\n```"_s, EditorSelection::caret(4))), u"a\n```\n‸\n```\nb"_s);
  EditorTextValue composing = ab;
  composing.composing = {0, 1};
  // An edit ends any composition, since its range would no longer fit the text.
  EXPECT_FALSE(composing.replaceRange({0, 0}, u"x"_s).hasComposing());
}

// Replacements anywhere, of any length, on a text other values still hold: the result is
// what QString::replace gives and the value it came from keeps its text.
TEST(EditorTextValue, RandomReplacementsMatchTheModelAndLeaveTheSourceAlone) {
  // The fixed seed makes every run take the same steps, so a failing step number can be
  // reproduced.
  std::mt19937 random(1234);
  // Gives a number from 0 to n - 1, and 0 when n is zero or less, so an empty text needs no
  // special case.
  const auto below = [&random](qsizetype n) { return qsizetype(random() % quint64(std::max<qsizetype>(n, 1))); };
  EditorTextValue value = EditorTextValue::withCaret(u"# Title\n\nsome *text* here\n"_s, 0);
  QList<std::pair<EditorTextValue, QString>> kept;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const qsizetype size = value.text.size();
    const qsizetype a = below(size + 1);
    // Removes at most six characters and never reaches past the end.
    const qsizetype b = a + below(std::min<qsizetype>(size - a, 6) + 1);
    // The literal is seven UTF-16 units long, the last two being one surrogate pair. A cut at six
    // splits that pair, so half characters are tried as well.
    const QString replacement = u"xyz\n\u00e9\U0001F600"_s.left(below(8));
    const QString before = value.text;
    QString model = before;
    model.replace(a, b - a, replacement);
    const EditorTextValue next = value.replaceRange({a, b}, replacement);
    ASSERT_EQ(next.text, model);
    EXPECT_EQ(next.selection, EditorSelection::caret(a + replacement.size()));
    EXPECT_EQ(value.text, before);
    // Held values share their buffer with later ones, so a write into a shared buffer would show
    // up in the final check.
    if (below(20) == 0) kept.append({value, before});
    // Emptied now and then, and out-of-range requests left unchanged.
    value = below(50) == 0 ? next.replaceRange({0, next.text.size()}, QString()) : next;
    EXPECT_EQ(value.replaceRange({0, value.text.size() + 1}, u"x"_s), value);
  }
  for (const auto &[old, text] : kept) EXPECT_EQ(old.text, text);
}

// Keys written through a spare: runs of typing and deleting at one place, jumps elsewhere,
// values kept by other holders now and then (the spare must then not be written into) and
// edits made without the spare in between. Each result is what QString::replace gives,
// and every kept value keeps its text. Then the same with the spare readied between keys, a
// few characters per step, for the key that follows or another one: a foreseen key writes
// into the readied buffer.
TEST(EditorTextValue, EditsThroughASpareMatchTheModelAndLeaveHeldTextsAlone) {
  // The first pass only types through the spare; the second also prepares it between keys with
  // readySpare.
  for (const bool readied : {false, true}) {
    SCOPED_TRACE(readied ? "readied" : "as they come");
    std::mt19937 random(99);
    const auto below = [&random](qsizetype n) { return qsizetype(random() % quint64(std::max<qsizetype>(n, 1))); };
    SpareText spare;
    // Texts this long or longer use the spare. The starting text is far longer, so the spare is in
    // play from the first key.
    spare.from = 8;
    QString start;
    for (int i = 0; i < 40; ++i) start += u"line %1 of text\n"_s.arg(i);
    EditorTextValue value = EditorTextValue::withCaret(start, 100);
    QList<std::pair<EditorTextValue, QString>> kept;
    qsizetype caret = 100;
    int patched = 0;
    int intoReadied = 0;
    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE(step);
      const qsizetype size = value.text.size();
      // About one key in twelve jumps to a random place; the others go on where the last edit
      // ended.
      if (below(12) == 0) caret = below(size + 1);
      caret = std::min(caret, size);
      TextRange range{caret, caret};
      QString replacement;
      switch (below(4)) {
        case 0:  // backspace
          // Removes one or two characters, or fewer at the start of the text.
          range.start = std::max<qsizetype>(caret - 1 - below(2), 0);
          break;
        case 1:  // a selection replaced
          range.end = std::min(size, caret + below(30));
          replacement = u"ab\n"_s.left(below(4));
          break;
        default:
          replacement = u"x\u00e9\n"_s.mid(below(3), 1);
      }
      // Three keys in four are foreseen, meaning that the spare is prepared for exactly the edit
      // that follows. Otherwise it is prepared for a random place and must still give the right
      // text.
      const bool foreseen = readied && below(4) != 0;
      const QChar *readiedBuffer = nullptr;
      if (readied) {
        const qsizetype elsewhere = below(size + 1);
        const TextRange ready = foreseen ? range : TextRange{elsewhere, std::min(size, elsewhere + below(2))};
        const qsizetype readyLength = foreseen ? replacement.size() : below(3);
        bool more = true;
        // The limit is drawn anew on each round, so preparation often stops half way, or never
        // begins, before the key arrives.
        for (int k = 0; more && k < int(below(6)); ++k)
          more = readySpare(spare, value.text, ready, readyLength, 1 + below(size / 2));
        // A false answer means that the preparation is complete. Only then is the buffer noted, to
        // see later whether the key wrote into it.
        if (!more) readiedBuffer = spare.buffer.constData();
      }
      QString model = value.text;
      model.replace(range.start, range.end - range.start, replacement);
      const QChar *bufferBefore = spare.buffer.constData();
      // Must be read before the edit, which changes the spare. In-place reuse is counted only if
      // nobody else holds the buffer and the spare was made from the current text.
      const bool free = spare.buffer.isDetached() && spare.made.isSharedWith(value.text);
      // One edit in 25 goes past the spare, which leaves it behind the current text.
      const EditorTextValue next = below(25) == 0 ? value.replaceRange(range, replacement)
                                                  : value.replaceRange(range, replacement, std::nullopt, spare);
      ASSERT_EQ(next.text, model);
      // The same data address before and after shows that the edit was written into the spare's
      // buffer and not into a new one.
      if (free && next.text.constData() == bufferBefore) ++patched;
      if (foreseen && readiedBuffer && next.text.constData() == readiedBuffer) ++intoReadied;
      if (below(15) == 0) kept.append({next, model});
      // Dropping the oldest holders keeps the check below short and lets go of their buffers.
      if (kept.size() > 6) kept.removeFirst();
      for (const auto &[old, text] : kept) ASSERT_EQ(old.text, text);
      value = next;
      caret = range.start + replacement.size();
    }
    // Most keys reused the spare's buffer.
    EXPECT_GT(patched, 1500);
    if (readied) {
      // Without this bound the pass could succeed while never using a prepared buffer, as the
      // texts would be right either way.
      EXPECT_GT(intoReadied, 1000);
    }
  }
}

// Readying a text that changed while it was written starts again; its copy never shows.
TEST(EditorTextValue, AReadyingLeftHalfDoneIsNeverTheText) {
  SpareText spare;
  spare.from = 8;
  const QString base = u"0123456789abcdefghij"_s;
  EditorTextValue value = EditorTextValue::withCaret(base, 10);
  EditorTextValue held = value;  // keeps the buffer from being patched
  // Four characters per step do not finish a text of twenty, so the answer is true and the copy
  // stays half done.
  EXPECT_TRUE(readySpare(spare, value.text, {10, 10}, 1, 4));
  // The edit arrives at a different place than the one prepared, while the copy is incomplete.
  const EditorTextValue other = value.replaceRange({0, 1}, u"Z"_s, std::nullopt, spare);
  EXPECT_EQ(other.text, u"Z123456789abcdefghij"_s);
  // Preparation begins again for the new text and runs until it reports nothing left to do.
  while (readySpare(spare, other.text, {10, 10}, 1, 4)) {
  }
  // This is the edit that was prepared, one character at 10, so a leftover from the abandoned copy
  // would show in the result.
  const EditorTextValue typed = other.replaceRange({10, 10}, u"!"_s, std::nullopt, spare);
  EXPECT_EQ(typed.text, u"Z123456789!abcdefghij"_s);
  EXPECT_EQ(held.text, base);
}

// Shorter texts keep no spare.
TEST(EditorTextValue, ShortTextsKeepNoSpare) {
  SpareText spare;
  spare.from = 100;
  const EditorTextValue value = EditorTextValue::withCaret(u"short"_s, 5);
  EXPECT_EQ(value.replaceRange({5, 5}, u"!"_s, std::nullopt, spare).text, u"short!"_s);
  // The text has six characters at most, below the limit of 100, so the edit is made the ordinary
  // way and both spare strings stay null.
  EXPECT_TRUE(spare.buffer.isNull());
  EXPECT_TRUE(spare.made.isNull());
}

TEST(EditorTextValue, ToggleWrap) {
  struct Case {
    QString before;
    QString after;
  };
  // The brackets mark a selection and the caret sign a bare caret. Markers are removed whether
  // they lie inside or just outside the selection, and a bare caret changes nothing.
  const Case cases[] = {
      {u"a ⟦~~x~~⟧ b"_s, u"a ⟦x⟧ b"_s}, {u"a ~~⟦x⟧~~ b"_s, u"a ⟦x⟧ b"_s},
      {u"a ⟦x⟧ b"_s, u"a ~~⟦x⟧~~ b"_s}, {u"⟦~~~~⟧"_s, u"‸"_s},
      {u"a ‸x b"_s, u"a ‸x b"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(shown(marked(c.before).toggleWrap(u"~~"_s)), c.after) << c.before.toStdString();
}

TEST(EditorTextValue, ApplyEdits) {
  const EditorTextValue v = marked(u"ab‸cd"_s);
  const EditResult none = v.applyEdits({});
  EXPECT_EQ(none.value, v);
  // An empty batch gives no offset map, the same sign a refused edit gives.
  EXPECT_FALSE(none.offsetMap);
  // Offsets count in the old text and the edits may come in any order. The caret at 2 ends up
  // behind the inserted "XY", and the end of the text maps to 4 - 1 + 2 = 5.
  const EditResult r = v.applyEdits({{2, 2, u"XY"_s}, {0, 1, u""_s}});
  EXPECT_EQ(shown(r.value), u"bXY‸cd"_s);
  ASSERT_TRUE(r.offsetMap);
  EXPECT_EQ(r.mapOffset(4), 5);
  // A selection that was never set comes out as a caret at the end of the new text.
  EditorTextValue invalid{u"abc"_s, {}, {-1, -1}};
  EXPECT_EQ(shown(invalid.applyEdits({{0, 0, u"x"_s}}).value), u"xabc‸"_s);
}

TEST(EditorTextValue, CaretLineInfo) {
  struct Case {
    QString text;
    std::optional<QString> query;
  };
  // The slash must be the first character of the line and the caret must stand at the line's end.
  // The query may hold letters, digits, blanks, hyphens and underscores, up to 48 characters: 48
  // pass, 49 do not.
  const Case cases[] = {
      {u"a\n/‸"_s, u""_s},
      {u"/hé ad-_1‸"_s, u"hé ad-_1"_s},
      {u"ab‸"_s, std::nullopt},
      {u" /x‸"_s, std::nullopt},
      {u"/a.b‸"_s, std::nullopt},
      {u"/ab‸c"_s, std::nullopt},
      {u"/"_s + QString(49, u'a') + u"‸"_s, std::nullopt},
      {u"/"_s + QString(48, u'a') + u"‸"_s, QString(48, u'a')},
  };
  for (const Case &c : cases) {
    const auto info = marked(c.text).caretLineInfo();
    ASSERT_EQ(info.has_value(), c.query.has_value()) << c.text.toStdString();
    if (info) {
      EXPECT_EQ(info->query, *c.query);
    }
  }
  // The range runs from the slash to the caret, in offsets of the whole text and not of the line.
  EXPECT_EQ(marked(u"a\n/x‸"_s).caretLineInfo()->range, (TextRange{2, 4}));
}

TEST(EditorTextValue, EditRangeFrom) {
  // The second number is the end of the differing stretch in the value itself, the third its end
  // in the argument. Here the "x" exists only in the argument, so they are 3 and 4.
  EXPECT_EQ(marked(u"abc‸def"_s).editRangeFrom(marked(u"abcx‸def"_s)), (EditRange{3, 3, 4}));
  // Now "bcd" exists only in the value: it ends at 4 there, and the argument has nothing at 1.
  EXPECT_EQ(marked(u"a⟦bcd⟧ef"_s).editRangeFrom(marked(u"a‸ef"_s)), (EditRange{1, 4, 1}));
  // Two empty texts do not differ, so no range is given.
  EXPECT_FALSE(EditorTextValue{}.editRangeFrom(marked(u"‸"_s)));
}

}  // namespace
}  // namespace tuvo::markdown
