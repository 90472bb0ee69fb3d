// Keystroke scripts through the markdown input rule chain, and the single rules' edge cases.
#include "core/text/attachment_char.h"
#include "editor/markdown/editing/emphasis_toggle.h"
#include "editor/markdown/input_rules/block_input_rules.h"
#include "editor/markdown/input_rules/emphasis_input_rule.h"
#include "editor/markdown/input_rules/markdown_input_rules.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

// Stands for the caret inside the test strings, so that text and caret are compared as one string;
// no text under test contains it otherwise.
constexpr QChar kCaret = u'‸';
const QString kAtt = QString(QChar(kAttachmentChar));

// The mark is taken out and its index becomes the collapsed caret: "- a‸bc" gives "- abc" with the
// caret at 3. The string must hold a mark, because indexOf answers -1 without one.
EditorTextValue caretMarked(QString s) {
  const qsizetype caret = s.indexOf(kCaret);
  s.remove(caret, 1);
  return EditorTextValue::withCaret(s, caret);
}

// The inverse of caretMarked. A selected range or an invalid selection gets no mark, so comparing
// it with a marked string fails.
QString caretShown(const EditorTextValue &v) {
  QString s = v.text;
  if (v.selection.isValid() && v.selection.isCollapsed()) s.insert(v.selection.base, kCaret);
  return s;
}

// Drives the chain the way the text field does: each key proposes a value, the rules answer.
// Keys: "⌫" Backspace, "⏎" Enter, "[B]" / "[I]" the Bold / Italic command, else typed text.
struct Editor {
  // Kept for the whole script, because the memo and the pending emphasis must survive from one key
  // to the next.
  MarkdownInputRules rules;
  EditorTextValue value;
  QList<std::pair<EditorTextValue, EditorTextValue>> steps;  // (before, after) per key

  // The old value is copied first, since the assignment replaces it. A step is recorded even when
  // the rules hand the proposal back unchanged.
  void propose(const EditorTextValue &next) {
    const EditorTextValue before = value;
    value = rules.apply(value, next);
    steps.append({before, value});
  }
  // Text goes in at the selection's base without replacing a range, so a script has to keep the
  // caret collapsed.
  void key(const QString &k) {
    const qsizetype c = value.selection.base;
    if (k == u"⌫") {
      // Backspace at the very start proposes nothing and adds no step.
      if (c == 0) return;
      QString text = value.text;
      text.remove(c - 1, 1);
      propose(EditorTextValue::withCaret(text, c - 1));
    } else if (k == u"[B]" || k == u"[I]") {
      const bool strong = k == u"[B]";
      // On a fallback the text stays as it is and the emphasis becomes pending at the caret, for
      // the next typed text to pick up through the chain. Otherwise the result is set directly,
      // past the rules, and no step is recorded.
      const EditResult r = toggleEmphasis(value, *rules.parse(value.text), strong);
      if (r.fallback)
        rules.emphasis().toggle(c, strong);
      else
        value = r.value;
    } else {
      // A key may hold several characters, as in "word ", which then arrives in one proposal like
      // a paste.
      const QString typed = k == u"⏎" ? u"\n"_s : k;
      QString text = value.text;
      text.insert(c, typed);
      propose(EditorTextValue::withCaret(text, c + typed.size()));
    }
  }
};

struct Script {
  const char *name;
  QString start;
  QStringList keys;
  QString expected;
};

// Covers whole typing sequences, including Backspace right after an auto-format. In "divider under
// text" the third dash also brings a blank line, because dashes directly under text would make it
// a heading; the Backspace that follows takes that line out again and leaves "\---".
TEST(InputRules, KeystrokeScripts) {
  const Script scripts[] = {
      {"bullet", u"‸"_s, {u"-"_s, u" "_s}, u"- ‸"_s},
      {"bullet escaped", u"‸"_s, {u"-"_s, u" "_s, u"⌫"_s}, u"\\- ‸"_s},
      {"numbered escaped", u"‸"_s, {u"2"_s, u"."_s, u" "_s, u"⌫"_s}, u"2\\. ‸"_s},
      {"heading escaped", u"‸"_s, {u"#"_s, u" "_s, u"⌫"_s}, u"\\# ‸"_s},
      {"box", u"‸"_s, {u"["_s, u"]"_s, u" "_s}, u"- [ ] ‸"_s},
      {"done box", u"‸"_s, {u"["_s, u"x"_s, u"]"_s, u" "_s}, u"- [x] ‸"_s},
      {"moved caret", u"‸"_s, {u"-"_s, u" "_s, u"a"_s, u"⌫"_s}, u"- ‸"_s},
      {"divider", u"a\n\n‸"_s, {u"-"_s, u"-"_s, u"-"_s}, u"a\n\n---‸"_s},
      {"divider under text", u"Title\n‸"_s, {u"-"_s, u"-"_s, u"-"_s}, u"Title\n\n---‸"_s},
      {"divider under text escaped", u"Title\n‸"_s, {u"-"_s, u"-"_s, u"-"_s, u"⌫"_s}, u"Title\n\\---‸"_s},
      {"divider escaped", u"a\n\n‸"_s, {u"-"_s, u"-"_s, u"-"_s, u"⌫"_s}, u"a\n\n\\---‸"_s},
      {"fence", u"‸"_s, {u"`"_s, u"`"_s, u"`"_s, u"j"_s, u"s"_s, u"⏎"_s}, u"```js\n‸\n```"_s},
      {"fence escaped", u"‸"_s, {u"`"_s, u"`"_s, u"`"_s, u"j"_s, u"s"_s, u"⏎"_s, u"⌫"_s}, u"\\```js\n‸"_s},
      {"list continues", u"- a‸bc"_s, {u"⏎"_s}, u"- a\n- ‸bc"_s},
      {"numbers count", u"12) x‸"_s, {u"⏎"_s}, u"12) x\n13) ‸"_s},
      {"largest number", u"999999999. x‸"_s, {u"⏎"_s}, u"999999999. x\n999999999. ‸"_s},
      {"done continues open", u"- [x] done‸"_s, {u"⏎"_s}, u"- [x] done\n- [ ] ‸"_s},
      {"quoted item", u"> - a‸"_s, {u"⏎"_s}, u"> - a\n> - ‸"_s},
      {"empty item ends list", u"- a\n- ‸"_s, {u"⏎"_s}, u"- a\n‸"_s},
      {"empty nested item steps out", u"- a\n  - ‸"_s, {u"⏎"_s}, u"- a\n- ‸"_s},
      {"empty quote level", u"> > ‸"_s, {u"⏎"_s}, u"> ‸"_s},
      {"inside the marker", u"-‸ "_s, {u"⏎"_s}, u"-\n‸ "_s},
      {"pending bold", u"‸"_s, {u"[B]"_s, u"h"_s, u"i"_s}, u"**hi‸**"_s},
      {"pending both", u"‸"_s, {u"[B]"_s, u"[I]"_s, u"x"_s}, u"***x‸***"_s},
      {"pending after spaces", u"‸"_s, {u"[I]"_s, u" "_s, u" "_s, u"a"_s}, u"  *a‸*"_s},
      {"pasted word", u"‸"_s, {u"[B]"_s, u"word "_s}, u"**word** ‸"_s},
      {"phrase grows", u"‸"_s, {u"[B]"_s, u"b"_s, u"o"_s, u"l"_s, u"d"_s, u" "_s, u"x"_s}, u"**bold x‸**"_s},
      {"space goes behind", u"**bold‸**"_s, {u" "_s}, u"**bold** ‸"_s},
      {"letter stays inside", u"**bold‸**"_s, {u"x"_s}, u"**boldx‸**"_s},
      {"triple markers", u"***x‸***"_s, {u" "_s}, u"***x*** ‸"_s},
      {"enter behind markers", u"*it‸*"_s, {u"⏎"_s}, u"*it*\n‸"_s},
      {"enter on a list line", u"- *it‸*"_s, {u"⏎"_s}, u"- *it*\n- ‸"_s},
      {"lone attachment", kAtt + u"‸"_s, {u"x"_s}, kAtt + u"\nx‸"_s},
      {"before attachment", u"‸"_s + kAtt, {u"x"_s}, u"x‸\n"_s + kAtt},
      {"after table", u"| a |\n| - |‸"_s, {u"x"_s}, u"| a |\n| - |\n\nx‸"_s},
      {"below table", u"| a |\n| - |\n‸"_s, {u"x"_s}, u"| a |\n| - |\n\nx‸"_s},
      {"above table", u"‸| a |\n| - |"_s, {u"x"_s}, u"x‸\n| a |\n| - |"_s},
      {"pipe at table", u"‸| a |\n| - |"_s, {u"a|b"_s}, u"a|b‸| a |\n| - |"_s},
      {"delimiter row typed key by key", u"| a | b |\n|---|-‸"_s, {u"-"_s, u"-"_s, u"|"_s},
       u"| a | b |\n|---|---|‸"_s},
      {"body row typed cell by cell", u"| a | b |\n|---|---|\n| 1 |‸"_s, {u" "_s, u"2"_s, u" "_s, u"|"_s},
       u"| a | b |\n|---|---|\n| 1 | 2 |‸"_s},
      {"new row begun", u"| a |\n|---|\n|‸"_s, {u" "_s, u"x"_s}, u"| a |\n|---|\n| x‸"_s},
  };
  for (const Script &s : scripts) {
    // A new Editor per script keeps memo and pending emphasis from leaking into the next one.
    Editor e;
    e.value = caretMarked(s.start);
    for (const QString &k : s.keys) e.key(k);
    EXPECT_EQ(caretShown(e.value), s.expected) << s.name;
  }
}

// An auto-format is one step: Undo (the memo's literal) or the inverse of the rule's own edit
// gives back exactly the text before it.
TEST(InputRules, RulesAreOneStep) {
  Editor e;
  e.value = caretMarked(u"‸"_s);
  for (const QString &k : {u"`"_s, u"`"_s, u"`"_s, u"⏎"_s}) e.key(k);
  // The last step is the Enter: "```" before it, the opened and closed fence after it.
  const auto [before, after] = e.steps.back();
  EXPECT_EQ(caretShown(after), u"```\n‸\n```"_s);
  // The whole closing fence came with the one keystroke; undoing it restores the old text.
  qsizetype p = 0;
  while (p < before.text.size() && before.text[p] == after.text[p]) ++p;
  // Common prefix and suffix give the smallest differing range. Here p reaches 3, the whole old
  // text, and the bound on k leaves no room for a suffix, so the two cannot overlap. The inverse
  // edit replaces 3 to 8 with nothing.
  qsizetype k = 0;
  while (k < before.text.size() - p && before.text[before.text.size() - 1 - k] == after.text[after.text.size() - 1 - k])
    ++k;
  const EditorTextValue undone =
      after.applyEdits({{p, after.text.size() - k, before.text.mid(p, before.text.size() - k - p)}}).value;
  EXPECT_EQ(undone.text, before.text);
  // Undo right after the auto-format writes the fence literally.
  const auto literal = e.rules.memo().literalFor(after);
  // Has to stop the test when empty, since the optional is dereferenced next.
  ASSERT_TRUE(literal);
  EXPECT_EQ(caretShown(*literal), u"\\```\n‸"_s);

  Editor b;
  b.value = caretMarked(u"‸"_s);
  // The literal keeps the star that was typed and puts one backslash before it, with the caret
  // behind the space.
  b.key(u"*"_s);
  b.key(u" "_s);
  ASSERT_TRUE(b.rules.memo().literalFor(b.value));
  EXPECT_EQ(caretShown(*b.rules.memo().literalFor(b.value)), u"\\* ‸"_s);
}

TEST(InputRules, AttachmentLines) {
  struct Case {
    QString oldText;
    QString newMarked;
    QString expected;
  };
  // An attachment that shares its line with words stays there, so three cases expect the proposal
  // as it is. When the break before a lone attachment is deleted, it comes back behind the caret;
  // a letter typed right behind a lone attachment moves to a line of its own.
  const Case cases[] = {
      {u"see "_s + kAtt, u"see x‸"_s + kAtt, u"see x‸"_s + kAtt},
      {u"see \n"_s + kAtt, u"see ‸"_s + kAtt, u"see ‸\n"_s + kAtt},
      {u"see "_s, u"see "_s + kAtt + u"‸"_s, u"see "_s + kAtt + u"‸"_s},
      {u"a "_s + kAtt, u"a "_s + kAtt + u"b‸"_s, u"a "_s + kAtt + u"b‸"_s},
      {kAtt + u"\nnext"_s, kAtt + u"x‸\nnext"_s, kAtt + u"\nx‸\nnext"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(caretShown(attachmentLineRule(c.oldText, caretMarked(c.newMarked))), c.expected);
}

TEST(InputRules, ComposingLeavesPendingEmphasis) {
  MarkdownInputRules rules;
  rules.emphasis().toggle(0, true);
  EditorTextValue composing = EditorTextValue::withCaret(u"k"_s, 1);
  // Marks the "k" as text an input method is still building. The chain must hand such a proposal
  // back untouched and keep the bold pending at 0, or the emphasis would be used up before the
  // word is settled.
  composing.composing = {0, 1};
  EXPECT_EQ(rules.apply(caretMarked(u"‸"_s), composing), composing);
  EXPECT_TRUE(rules.emphasis().isPendingAt(0));
}

TEST(InputRules, DeletingARunsContent) {
  struct Case {
    QString text;
    qsizetype from;
    qsizetype to;
    QString expected;
  };
  // The offsets cover only the content between the markers: in "a **word** b" the word is 4 to 8.
  // Its markers go with it, and both surrounding spaces stay.
  const Case cases[] = {
      {u"a **word** b"_s, 4, 8, u"a ‸ b"_s},
      {u"a ~~old~~ b"_s, 4, 7, u"a ‸ b"_s},
      // A link keeps its address when its visible text is deleted.
      {u"a [text](http://x.io) b"_s, 3, 7, u"a [‸](http://x.io) b"_s},
  };
  for (const Case &c : cases) {
    MarkdownInputRules rules;
    // The old value holds the selected range and no composing range; the proposal then has the
    // caret where the range began.
    EditorTextValue old{c.text, EditorSelection::range(c.from, c.to), {-1, -1}};
    QString text = c.text;
    text.remove(c.from, c.to - c.from);
    EXPECT_EQ(caretShown(rules.apply(old, EditorTextValue::withCaret(text, c.from))), c.expected) << c.text.toStdString();
  }
}

// Random keys over markdown with lists, tables, fences, emphasis and attachments: the chain
// told the range of each key's edit (as the field knows it, sometimes wider) answers exactly
// what it answers comparing the whole texts, keystroke after keystroke.
TEST(InputRules, KnownRangeAnswersAsWholeTexts) {
  const QStringList pieces = {
      u"- a\n"_s,         u"12. b\n"_s,      u"> q\n"_s,     u"| a | b |\n|---|---|\n"_s, u"```\ncode\n```\n"_s,
      u"**bold** x\n"_s,  u"*it* y\n"_s,     kAtt + u"\n"_s, u"see "_s + kAtt + u"\n"_s,  u"\n"_s,
      u"plain words\n"_s, u"- [ ] task\n"_s, u"# h\n"_s};
  const QStringList typed = {u"a"_s, u" "_s, u"-"_s, u"\n"_s, u"*"_s, u"|"_s, u"`"_s, u"["_s,
                             u"]"_s, u"x"_s, u"1"_s, u"."_s,  u"#"_s, u">"_s, kAtt,   u"ab "_s};
  // The fixed seed makes a failing round repeatable.
  QRandomGenerator random(41);
  for (int round = 0; round < 60; ++round) {
    QString start;
    // Joins one to seven pieces, as the upper bound is exclusive.
    for (int i = random.bounded(1, 8); i > 0; --i) start += pieces[random.bounded(int(pieces.size()))];
    // Two chains are needed because each keeps its own memo and pending emphasis. Both get the
    // same proposals, so a different answer can come only from the range.
    MarkdownInputRules whole;
    MarkdownInputRules known;
    EditorTextValue value = EditorTextValue::withCaret(start, random.bounded(int(start.size() + 1)));
    for (int step = 0; step < 40; ++step) {
      const QString &text = value.text;
      const qsizetype n = text.size();
      // Clamping gives usable offsets even for a selection outside the text.
      qsizetype from = std::clamp<qsizetype>(value.selection.start(), 0, n);
      qsizetype to = std::clamp<qsizetype>(value.selection.end(), from, n);
      QString inserted;
      switch (random.bounded(6)) {
        case 0:  // Backspace
          // With a range selected, Backspace and Delete remove just that range. At an edge of the
          // text nothing changes, and the unchanged text still goes through both chains.
          if (from == to && from > 0) --from;
          break;
        case 1:  // Delete
          if (from == to && to < n) ++to;
          break;
        case 2:  // the caret moves or a range is selected
          from = random.bounded(int(n + 1));
          to = std::min<qsizetype>(n, from + random.bounded(3));
          value.selection = EditorSelection::range(from, to);
          // Goes on with the next step of the loop, so moving the caret runs no rule in either
          // chain.
          continue;
        default:
          inserted = typed[random.bounded(int(typed.size()))];
      }
      QString next = text;
      next.replace(from, to - from, inserted);
      const EditorTextValue proposed = EditorTextValue::withCaret(next, from + inserted.size());
      // Widens the range by at most about half the text on either side, since callers may know the
      // change only roughly.
      const qsizetype before = random.bounded(int(from + 1)) / 2;
      const qsizetype after = random.bounded(int(n - to + 1)) / 2;
      // Both ends grow by the same `after`, because the text behind the edit is equal in old and
      // new. Inserting "ab " at 5 with 2 before and 1 after gives {3, 6, 9}.
      const ChangedRange range{from - before, to + after, from + inserted.size() + after};
      const EditorTextValue expected = whole.apply(value, proposed);
      // Stops at the first difference: from there on the two chains' states could no longer be
      // compared.
      ASSERT_EQ(known.apply(value, proposed, range), expected)
          << round << ":" << step << " " << caretShown(value).toStdString() << " -> " << caretShown(proposed).toStdString();
      value = expected;
    }
  }
}

// A number takes its backslash before the delimiter, because Markdown reads a backslash before a
// digit as plain text. The other markers take it in front.
TEST(InputRules, EscapeBlockMarker) {
  EXPECT_EQ(escapeBlockMarker(u"12."_s), u"12\\."_s);
  EXPECT_EQ(escapeBlockMarker(u"-"_s), u"\\-"_s);
  EXPECT_EQ(escapeBlockMarker(u"##"_s), u"\\##"_s);
  EXPECT_EQ(escapeBlockMarker(u"[ ]"_s), u"\\[ ]"_s);
}

TEST(InputRules, SkipClosingMarkers) {
  const QString text = u"***x***"_s;
  const ParsedNote parse(text, parseMarkdownSpans(text));
  // The "x" is at 3 and the closing markers start at 4, so both nested runs are passed to reach 7.
  // No closing marker begins at 3, which comes back unchanged.
  EXPECT_EQ(skipClosingMarkers(parse, 4), 7);
  EXPECT_EQ(skipClosingMarkers(parse, 3), 3);
}

}  // namespace
}  // namespace tuvo::markdown
