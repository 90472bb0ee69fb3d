/*
 * Drives the editor core through a fixture with a fake view and store: each case opens a note,
 * places the caret or holds keys, sends typed text, a selection, Tab or undo, and compares the
 * resulting text and selection. The cases cover the dated divider, glyph lists, the order of the
 * markdown formatters, caret stops at titles, tables and atomic blocks, and Tab. Most rules that
 * belong to markdown are supplied as small lambdas in NoteEditorServices, so a case shows how the
 * core calls a rule and applies its answer; the last test wires in the real input rules. Held keys
 * and the pointer state must be set before the selection change they are meant to explain.
 */
#include "editor/markdown/input_rules/markdown_input_rules.h"
#include "editor/note/input_formatters.h"
#include "editor/note/note_editor_wiring.h"
#include "testing/editor/note_editor_test_support.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::EditorFixture;

// 2023-11-14 21:05 UTC (the fixture's zone is UTC).
const Instant kYesterdayEvening = Instant::fromDateTime(QDateTime(QDate(2023, 11, 14), QTime(21, 5), QTimeZone::utc()));
// The morning after kYesterdayEvening: under 13 hours later, but on another calendar date, which
// is what the divider cases turn on.
const Instant kToday = Instant::fromDateTime(QDateTime(QDate(2023, 11, 15), QTime(9, 30), QTimeZone::utc()));

// Opens a note with a chosen last edit time while the clock stands at kToday. The clock is set
// before open, so everything the editor does from opening onwards sees 15 November 09:30.
struct DividerFixture : EditorFixture {
  void openAt(const QString &text, Instant lastEdited, bool dailySeparators = true) {
    clock.set(kToday);
    NoteEditorPane pane;
    pane.text = text;
    pane.lastEditedAt = lastEdited;
    pane.dailySeparators = dailySeparators;
    open(std::move(pane));
  }
};

TEST(TypingRulesTest, DatedDividerWhenWritingResumesAtTheEnd) {
  DividerFixture f;
  f.openAt(QStringLiteral("Notes\nfirst"), kYesterdayEvening);
  // "Notes" is 5 characters, the line break 1 and "first" 5, so 11 is the end of the text.
  f.caret(11);
  f.type(QStringLiteral("x"));
  // The one typed character brings a blank line, the divider and a line break with it. The divider
  // carries the time of the previous edit, 14 November 21:05, not the time of writing.
  EXPECT_EQ(f.editor->value().text, u"Notes\nfirst\n\n// ─ 14 Nov · 21:05 ─\nx");
  // The caret has to follow the inserted divider and stand after the "x", or the next key would
  // land inside the divider line.
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(f.editor->value().text.size()));
  f.type(QStringLiteral("y"));  // the same day now: nothing more
  EXPECT_EQ(f.editor->value().text, u"Notes\nfirst\n\n// ─ 14 Nov · 21:05 ─\nxy");
}

// Each row changes one condition that keeps the divider away: the caret not at the end, an edit on
// the same day, a note of blanks only, a divider already standing last, or the setting switched
// off. In all of them the "x" goes in as typed.
TEST(TypingRulesTest, DatedDividerCases) {
  struct Case {
    const char *name;
    const char16_t *text;
    qsizetype caret;
    Instant lastEdited;
    bool enabled;
    const char16_t *expected;
  };
  const Case cases[] = {
      {"typing elsewhere", u"ab\ncd", 1, kYesterdayEvening, true, u"axb\ncd"},
      {"same day", u"ab", 2, kToday, true, u"abx"},
      {"blank note", u"  \n", 3, kYesterdayEvening, true, u"  \nx"},
      {"already a divider", u"a\n\n// ─ 1 Nov · 08:00 ─\n", -1, kYesterdayEvening, true, u"a\n\n// ─ 1 Nov · 08:00 ─\nx"},
      {"switched off", u"ab", 2, kYesterdayEvening, false, u"abx"},
  };
  for (const Case &c : cases) {
    DividerFixture f;
    f.openAt(QString::fromUtf16(c.text), c.lastEdited, c.enabled);
    // A negative caret stands for the end of the text, which saves counting the characters of the
    // divider row.
    f.caret(c.caret < 0 ? f.editor->value().text.size() : c.caret);
    f.type(QStringLiteral("x"));
    EXPECT_EQ(f.editor->value().text, QString::fromUtf16(c.expected)) << c.name;
  }
  // An edit elsewhere moves the last edit to now: a later end edit adds nothing.
  DividerFixture f;
  // The first key at offset 1 gives "axb", so offset 3 is now the end. The "y" typed there would
  // earn a divider if the time passed at opening still counted.
  f.openAt(QStringLiteral("ab"), kYesterdayEvening);
  f.caret(1);
  f.type(QStringLiteral("x"));
  f.caret(3);
  f.type(QStringLiteral("y"));
  EXPECT_EQ(f.editor->value().text, u"axby");
}

TEST(TypingRulesTest, DividerLineShape) {
  // The day is written without a leading zero, while hour and minute are padded to two digits:
  // 9:07 gives "09:07".
  EXPECT_EQ(dividerLine(QDateTime(QDate(2024, 3, 5), QTime(9, 7))), QStringLiteral("// ─ 5 Mar · 09:07 ─"));
  // Recognition is looser than what dividerLine writes: blanks around the line and longer runs of
  // strokes still count. The two lines below set the limits, as strokes are required and so is
  // some text between them.
  EXPECT_TRUE(isDividerLine(u"  // ── 5 Mar · 09:07 ─── "));
  EXPECT_FALSE(isDividerLine(u"// 5 Mar"));
  EXPECT_FALSE(isDividerLine(u"// ─  ─"));
}

// Enter in glyph lists (both writing modes), and the glyph shortcuts with markdown off.
TEST(TypingRulesTest, GlyphListsOnEnterAndBlank) {
  struct Case {
    const char *name;
    const char16_t *text;
    qsizetype caret;
    const char16_t *typed;
    bool markdown;
    const char16_t *expected;
    qsizetype expectedCaret;
  };
  // Expected carets follow from the inserted prefix: "• milk" with the caret at 6 gains a line
  // break and "• ", so 6 + 1 + 2 = 9; the indented item gains 1 + 4 and ends at 10. The glyph goes
  // with the indent (• at none, ◦ at two blanks, ▪ at four), so Enter on an empty item steps back
  // one level and changes the glyph, and at no indent removes the prefix without adding a line
  // break.
  const Case cases[] = {
      {"bullet continues", u"• milk", 6, u"\n", true, u"• milk\n• ", 9},
      {"ticked box continues unticked", u"☑ done", 6, u"\n", false, u"☑ done\n☐ ", 9},
      {"indented bullet keeps its indent", u"  ◦ x", 5, u"\n", false, u"  ◦ x\n  ◦ ", 10},
      {"empty item at the start ends the list", u"a\n• ", 4, u"\n", false, u"a\n", 2},
      {"empty ◦ at two blanks outdents", u"  ◦ ", 4, u"\n", false, u"• ", 2},
      {"empty ▪ at four blanks becomes ◦", u"    ▪ ", 6, u"\n", false, u"  ◦ ", 4},
      {"caret inside the prefix: plain line break", u"• milk", 1, u"\n", false, u"•\n milk", 2},
      {"caret at the line start: plain line break", u"• milk", 0, u"\n", false, u"\n• milk", 1},
      {"dash and blank make a bullet", u"-", 1, u" ", false, u"• ", 2},
      {"indented dash gives level one", u"  -", 3, u" ", false, u"  ◦ ", 4},
      {"brackets make a box", u"[]", 2, u" ", false, u"☐ ", 2},
      {"bracket blank bracket makes a box", u"x\n[ ]", 5, u" ", false, u"x\n☐ ", 4},
      {"markdown on leaves the dash", u"-", 1, u" ", true, u"- ", 2},
  };
  for (const Case &c : cases) {
    EditorFixture f;
    f.open(QString::fromUtf16(c.text), c.markdown);
    f.caret(c.caret);
    f.type(QString::fromUtf16(c.typed));
    EXPECT_EQ(f.editor->value().text, QString::fromUtf16(c.expected)) << c.name;
    EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(c.expectedCaret)) << c.name;
  }
}

TEST(TypingRulesTest, MarkdownFormattersRunInOrderAndShortcutUndoes) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("x\n");
  NoteEditorServices services;
  QStringList order;
  // "# " at a line start becomes a heading marker the parser would style; here: "H: ".
  services.markdownShortcut = [&](const EditorTextValue &, const EditorTextValue &p,
                                  const ParsedNote &) -> std::optional<EditorTextValue> {
    order << QStringLiteral("shortcut");
    // The shortcut looks at the proposed text, with the key already in it. After "#" alone it
    // declines; after the blank the text ends in "# " and it applies.
    if (!p.text.endsWith(u"# ")) return std::nullopt;
    // For "x\n# " (4 characters) the last two are dropped and "H: " is added, giving 5 characters,
    // so size + 1 = 5 is a caret at the new end.
    return EditorTextValue::withCaret(p.text.chopped(2) + QStringLiteral("H: "), p.text.size() + 1);
  };
  // This formatter and the table one only log their call and decline, so they leave the text to
  // the shortcut.
  services.markerEdit = [&](const EditorTextValue &, const EditorTextValue &, const ParsedNote &) {
    order << QStringLiteral("marker");
    return std::optional<EditorTextValue>();
  };
  services.tableEdge = [&](const EditorTextValue &, const EditorTextValue &, const ParsedNote &) {
    order << QStringLiteral("table");
    return std::optional<EditorTextValue>();
  };
  f.open(std::move(pane), std::move(services));
  f.caret(2);
  f.type(QStringLiteral("#"));
  f.type(QStringLiteral(" "));
  EXPECT_EQ(f.editor->value().text, u"x\nH: ");
  // Only the first three entries are compared. They come from the "#" key, which the shortcut
  // declines, so the later formatters get their turn; the blank adds further entries.
  EXPECT_EQ(order.mid(0, 3), (QStringList{QStringLiteral("shortcut"), QStringLiteral("marker"), QStringLiteral("table")}));
  ASSERT_TRUE(f.editor->lastAutoFormat());
  // Undo takes back the replacement but keeps the typed blank: "H: " returns to "# ", not to "#".
  EXPECT_TRUE(f.editor->undo());
  EXPECT_EQ(f.editor->value().text, u"x\n# ");

  // After a caret move the undo still takes the shortcut back first, then the typing.
  f.type(QStringLiteral("#"));
  f.type(QStringLiteral(" "));
  EXPECT_EQ(f.editor->value().text, u"x\n# H: ");
  f.caret(0);
  EXPECT_TRUE(f.editor->undo());
  EXPECT_EQ(f.editor->value().text, u"x\n# # ");
  // The "#" and the blank typed after it go in one step, since typing is grouped apart from the
  // automatic change.
  EXPECT_TRUE(f.editor->undo());
  EXPECT_EQ(f.editor->value().text, u"x\n# ");
}

TEST(CaretRulesTest, PlaceholderTitleActsAsOneUnit) {
  EditorFixture f;
  f.open(QStringLiteral("New Note\nbody"));
  f.caret(3);
  // "New Note" is 8 characters long, so a caret anywhere inside becomes the range 0 to 8.
  EXPECT_EQ(f.editor->value().selection, EditorSelection::range(0, 8));
  f.caret(8);  // Right arrow from the selected title
  // Offset 8 is the title's end, still part of the unit, so the caret passes over the line break
  // to 9, the start of "body".
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(9));
}

TEST(CaretRulesTest, PressOnAnEmptyLineLandsOnIt) {
  EditorFixture f;
  f.open(QStringLiteral("a\n\nb"));
  f.view.pointerDown = true;
  // In "a\n\nb" the range 2 to 3 covers only the line break of the empty line. With the pointer
  // down it collapses to 2; with Shift held, as below, the same range is a wanted extension and
  // stays.
  f.editor->setSelection(EditorSelection::range(2, 3));
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(2));
  f.view.held.shift = true;
  f.editor->setSelection(EditorSelection::range(2, 3));
  EXPECT_EQ(f.editor->value().selection, EditorSelection::range(2, 3));
}

TEST(CaretRulesTest, TheCaretNeverRestsInATable) {
  const QString text = QStringLiteral("above\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nbelow");
  const qsizetype tableStart = 7;
  // The offset just after the last row's closing bar, before the line break.
  const qsizetype tableEnd = text.indexOf(u"\n\nbelow");
  {
    EditorFixture f;
    f.open(text);
    f.caret(10);  // a click into the source
    EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(tableEnd));
  }
  {
    EditorFixture f;
    f.open(text);
    f.caret(2);
    // The held key tells an arrow step from a click: with Down held, reaching the table's start
    // opens a cell instead of moving the caret past the table.
    f.view.held.down = true;
    f.caret(tableStart);  // Down from the line above
    ASSERT_EQ(f.view.cellEditors.size(), 1);
    EXPECT_EQ(f.view.cellEditors.front(), std::make_tuple(tableStart, 0, 0));
  }
  {
    EditorFixture f;
    f.open(text);
    f.caret(text.size());
    f.view.held.up = true;
    f.caret(tableEnd);  // Up from below opens the last row
    ASSERT_EQ(f.view.cellEditors.size(), 1);
    // Rows count the header as 0 and leave out the line of dashes, so "| 1 | 2 |" is row 1.
    EXPECT_EQ(f.view.cellEditors.front(), std::make_tuple(tableStart, 1, 0));
  }
}

TEST(CaretRulesTest, AtomicBlockIsOneCaretStop) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("ab\n---\ncd");
  NoteEditorServices services;
  services.blockRangeAt = [](const ParsedNote &, qsizetype offset) -> std::optional<TextRange> {
    // Both ends count as inside the block, so offsets 3 and 6 are reported as well as those
    // between.
    if (offset >= 3 && offset <= 6) return TextRange{3, 6};
    return std::nullopt;
  };
  f.open(std::move(pane), std::move(services));
  f.caret(4);  // inside the rule: to its end
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(6));
  f.view.held.left = true;
  f.caret(5);  // Left from its end: before it
  // Offset 3 belongs to the block, so the stop before it is 2, the end of "ab".
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(2));
  f.view.held.left = false;
  f.caret(3);  // Right from there lands at its end
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(6));

  EditorFixture plain;  // markdown off: no block stops
  NoteEditorPane off;
  off.text = QStringLiteral("ab\n---\ncd");
  off.markdownInNotes = false;
  NoteEditorServices same;
  // This answers with the block for whatever offset is asked, so the caret staying at 4 is owed to
  // markdown being off and not to a missing range.
  same.blockRangeAt = [](const ParsedNote &, qsizetype) { return std::optional<TextRange>(TextRange{3, 6}); };
  plain.open(std::move(off), std::move(same));
  plain.caret(4);
  EXPECT_EQ(plain.editor->value().selection, EditorSelection::caret(4));
}

TEST(KeyRulesTest, TabInACodeBlock) {
  const QString text = QStringLiteral("```\nx\n y\n```\n");
  struct Case {
    const char *name;
    EditorSelection selection;
    bool outdent;
    const char16_t *expected;
    EditorSelection expectedSelection;
  };
  // Offsets in the text: "x" is at 4, the blank before "y" at 6 and "y" at 7. Indenting two lines
  // adds 4 characters, so the range end moves from 8 to 12, while its start stays at 4 because it
  // sits at the line's beginning and takes in the new blanks.
  const Case cases[] = {
      {"caret gets two blanks", EditorSelection::caret(5), false, u"```\nx  \n y\n```\n", EditorSelection::caret(7)},
      {"Shift+Tab removes the one blank", EditorSelection::caret(8), true, u"```\nx\ny\n```\n", EditorSelection::caret(7)},
      {"range indents every line", EditorSelection::range(4, 8), false, u"```\n  x\n   y\n```\n",
       EditorSelection::range(4, 12)},
  };
  for (const Case &c : cases) {
    EditorFixture f;
    f.open(text);
    f.editor->setSelection(c.selection);
    EXPECT_TRUE(f.editor->handleTab(c.outdent)) << c.name;
    EXPECT_EQ(f.editor->value().text, QString::fromUtf16(c.expected)) << c.name;
    EXPECT_EQ(f.editor->value().selection, c.expectedSelection) << c.name;
  }
  EditorFixture f;
  f.open(text);
  f.editor->setSelection(EditorSelection::caret(1));  // on the opening fence
  EXPECT_FALSE(f.editor->handleTab(false));
}

TEST(KeyRulesTest, TabIndentsAndOutdentsLines) {
  struct Case {
    const char *name;
    const char16_t *text;
    bool markdown;
    bool outdent;
    bool handled;
    const char16_t *expected;
  };
  // The handled column is apart from the text because Tab can be consumed with no change: eight
  // blanks are four levels of two, the deepest, and the key must not pass through from there.
  const Case cases[] = {
      {"plain line passes through", u"plain", false, false, false, u"plain"},
      {"indented line gets two blanks", u"  a", false, false, true, u"    a"},
      {"level four is consumed unchanged", u"        a", false, false, true, u"        a"},
      {"outdent removes two", u"    a", false, true, true, u"  a"},
      {"glyph item indents with markdown on", u"• a", true, false, true, u"  • a"},
  };
  for (const Case &c : cases) {
    EditorFixture f;
    f.open(QString::fromUtf16(c.text), c.markdown);
    f.caret(f.editor->value().text.size());
    EXPECT_EQ(f.editor->handleTab(c.outdent), c.handled) << c.name;
    EXPECT_EQ(f.editor->value().text, QString::fromUtf16(c.expected)) << c.name;
  }
  EditorFixture f;
  f.open(QStringLiteral("  a"), false);
  // This line would indent without Control, as the second row above shows; the held key alone
  // makes handleTab decline.
  f.view.held.control = true;
  EXPECT_FALSE(f.editor->handleTab(false));
}

TEST(KeyRulesTest, TabChangesTheMarkdownListLevel) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("- a\n- b");
  NoteEditorServices services;
  services.canChangeListLevel = [](const EditorTextValue &, bool outdent) { return !outdent; };
  services.changeListLevel = [](const EditorTextValue &v, bool) {
    // Offset 4 is the start of "- b". The two blanks go in before the caret at 7, which therefore
    // moves to 9.
    return v.applyEdits({{4, 4, QStringLiteral("  ")}});
  };
  f.open(std::move(pane), std::move(services));
  f.caret(7);
  EXPECT_TRUE(f.editor->handleTab(false));
  EXPECT_EQ(f.editor->value().text, u"- a\n  - b");
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(9));
  EXPECT_TRUE(f.editor->handleTab(true));  // cannot outdent: consumed, unchanged
  EXPECT_EQ(f.editor->value().text, u"- a\n  - b");
}

// The editor's real markdown rules on the headless core, with the core's one history.
TEST(RealRulesTest, ListContinuesAndUndoTakesBackTheRuleThenTheTyping) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("Shopping\n");
  f.open(std::move(pane), noteEditorServices(std::make_shared<markdown::MarkdownInputRules>()));
  f.caret(f.editor->value().text.size());
  // The text goes in one character at a time, as from a keyboard, so the rule sees the final line
  // break as its own edit and answers with the next "- ".
  for (const QChar c : QStringLiteral("- milk\n")) f.type(QString(c));
  EXPECT_EQ(f.editor->value().text, u"Shopping\n- milk\n- ");
  EXPECT_EQ(f.store.content.text, f.editor->value().text);
  // One entry for each undo: first the continued "- " goes, then the line break, then the word
  // "milk", then the typed "- ".
  const QStringList steps = {QStringLiteral("Shopping\n- milk\n"), QStringLiteral("Shopping\n- milk"),
                             QStringLiteral("Shopping\n- "), QStringLiteral("Shopping\n")};
  for (const QString &expected : steps) {
    ASSERT_TRUE(f.editor->undo());
    EXPECT_EQ(f.editor->value().text, expected);
  }
  EXPECT_FALSE(f.editor->undo());
  // One redo brings back one step, the typed "- ", and the store has to receive that text too.
  ASSERT_TRUE(f.editor->redo());
  EXPECT_EQ(f.editor->value().text, u"Shopping\n- ");
  EXPECT_EQ(f.store.content.text, f.editor->value().text);
}

}  // namespace
}  // namespace tuvo
