/*
 * Tests the slash command menu twice: as a model on its own, fed with requests and keys, and as
 * part of the editor, where typing "/" opens it. The model part covers matching, key movement, the
 * table size picker and the placement arithmetic. The editor part checks that choosing a command
 * replaces the typed query, that dismissing treats matching and other queries differently, and
 * that commands which need Markdown ask for it. A request carries the query and the available
 * types in; a choice or a close comes back through its callbacks.
 */
#include "testing/editor/formatting_test_support.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::FakePopupHost;
using testing::FormattingFixture;
using T = SlashCommandType;

// Taken from the command table itself, so a type without an entry there, such as the camera, is
// not in the set.
QSet<SlashCommandType> everySlashType() {
  QSet<SlashCommandType> all;
  for (const SlashCommand &c : slashCommands()) all.insert(c.type);
  return all;
}

// Records what the menu reports: the choices, and for each close whether it was a dismissal. The
// host is declared ahead of the menu, so it is destroyed after it.
struct MenuFixture {
  FakePopupHost host;
  SlashCommandMenu menu;
  QList<SlashCommandChoice> chosen;
  QList<bool> closed;

  void show(const QString &query, QSet<SlashCommandType> available = everySlashType(),
            std::optional<SlashCommandType> lastUsed = std::nullopt) {
    SlashMenuRequest r;
    r.query = query;
    r.available = std::move(available);
    r.lastUsed = lastUsed;
    // Both callbacks hold a pointer to this fixture, so it must stay where it is once show has
    // run.
    r.onSelect = [this](const SlashCommandChoice &c) { chosen.append(c); };
    r.onClose = [this](bool dismissed) { closed.append(dismissed); };
    menu.show(&host, std::move(r));
  }
  [[nodiscard]] QList<SlashCommandType> visibleTypes() const {
    QList<SlashCommandType> out;
    for (const SlashCommand &c : menu.visibleCommands()) out.append(c.type);
    return out;
  }
  // Needs a non-empty list; for a query without matches there is no entry to index.
  [[nodiscard]] SlashCommandType selectedType() const { return menu.visibleCommands()[menu.selectedIndex()].type; }
};

TEST(SlashMenuModelTest, TableHasFifteenEntriesInThreeGroupsWithoutCamera) {
  ASSERT_EQ(slashCommands().size(), 15);
  for (const SlashCommand &c : slashCommands()) EXPECT_NE(c.type, T::camera);
  EXPECT_EQ(slashGroupLabel(SlashCommandGroup::insert), u"Insert");
  EXPECT_EQ(slashCommandNamed(u"codeBlock"), T::codeBlock);
  EXPECT_EQ(slashCommandName(T::voiceNote), u"voiceNote");
}

TEST(SlashMenuModelTest, MatchingAndInitialSelection) {
  struct Case {
    const char *query;
    QList<SlashCommandType> visible;
    SlashCommandType selected;
  };
  // Each word of the query has to match, in any letter case, and the beginning of a word is
  // enough: "he 3" finds the third heading. Extra blanks do not count. "list" leaves out the
  // checklist, so a match in the middle of a word is not taken, while "task" and "img" show that a
  // command also answers to words other than its type name.
  const Case cases[] = {
      {"task", {T::checklist}, T::checklist},
      {"h", {T::heading1, T::heading2, T::heading3, T::divider}, T::heading1},
      {"list", {T::bulletedList, T::numberedList}, T::bulletedList},
      {"num", {T::numberedList}, T::numberedList},
      {"img", {T::image}, T::image},
      {"  Code   B ", {T::codeBlock}, T::codeBlock},
      {"he 3", {T::heading3}, T::heading3},
  };
  for (const Case &c : cases) {
    MenuFixture m;
    m.show(QString::fromUtf8(c.query));
    EXPECT_EQ(m.visibleTypes(), c.visible) << c.query;
    EXPECT_EQ(m.selectedType(), c.selected) << c.query;
  }
  MenuFixture m;
  QSet<SlashCommandType> noImage = everySlashType();
  noImage.remove(T::image);
  m.show(QStringLiteral("img"), noImage);
  EXPECT_TRUE(m.visibleTypes().isEmpty()) << "an unavailable type is never listed";
  EXPECT_FALSE(commandMatchesQuery(QStringLiteral("img"), noImage));
  EXPECT_TRUE(commandMatchesQuery(QString(), noImage)) << "a blank query matches every command";
  EXPECT_FALSE(commandMatchesQuery(QStringLiteral("xyz"), everySlashType()));
}

TEST(SlashMenuModelTest, LastUsedIsSelectedOnAnEmptyQuery) {
  MenuFixture m;
  m.show(QString(), everySlashType(), T::quote);
  EXPECT_EQ(m.selectedType(), T::quote);
  // The last used type counts only for an empty query. "h" does not even list the quote, so the
  // selection goes to the first match.
  m.show(QStringLiteral("h"), everySlashType(), T::quote);
  EXPECT_EQ(m.selectedType(), T::heading1);
}

TEST(SlashMenuModelTest, KeyTable) {
  MenuFixture m;
  m.show(QString());
  // One index runs over the whole list: 0 to 10 are the upper entries and 11 to 14 the tiles. Up
  // and Down move between the two parts, Left and Right work within the tiles only.
  const int upper = int(m.menu.upperEntries().size());
  const int all = int(m.menu.visibleCommands().size());
  ASSERT_EQ(upper, 11);
  ASSERT_EQ(all, 15);
  EXPECT_TRUE(m.menu.handleKey(SlashKey::up));
  EXPECT_EQ(m.menu.selectedIndex(), upper) << "Up on the first entry jumps to the first tile";
  EXPECT_TRUE(m.menu.handleKey(SlashKey::left));
  EXPECT_EQ(m.menu.selectedIndex(), all - 1) << "Left wraps within the tiles";
  EXPECT_TRUE(m.menu.handleKey(SlashKey::right));
  EXPECT_EQ(m.menu.selectedIndex(), upper) << "Right on the last tile wraps to the first tile";
  m.menu.select(all - 1);
  EXPECT_TRUE(m.menu.handleKey(SlashKey::down));
  EXPECT_EQ(m.menu.selectedIndex(), 0) << "Down on the last tile wraps to the first entry";
  EXPECT_FALSE(m.menu.handleKey(SlashKey::left)) << "Left among the upper entries goes to the field";
  m.menu.select(upper - 1);
  EXPECT_TRUE(m.menu.handleKey(SlashKey::down));
  EXPECT_EQ(m.menu.selectedIndex(), upper);
  EXPECT_TRUE(m.menu.handleKey(SlashKey::up));
  EXPECT_EQ(m.menu.selectedIndex(), upper - 1) << "Up from a tile to the last upper entry";
  // A key release is not handled, or each press would move the selection twice.
  EXPECT_FALSE(m.menu.handleKey(SlashKey::down, KeyPhase::up));

  // Without tiles Down on the last entry wraps and Up on the first goes to the last.
  MenuFixture h;
  h.show(QStringLiteral("h"));
  // "h" matches four commands and all are upper entries, so index 3 is the last one and the wrap
  // goes straight to the first.
  h.menu.select(3);
  EXPECT_TRUE(h.menu.handleKey(SlashKey::down));
  EXPECT_EQ(h.menu.selectedIndex(), 0);
  EXPECT_TRUE(h.menu.handleKey(SlashKey::up));
  EXPECT_EQ(h.menu.selectedIndex(), 3);

  MenuFixture none;
  none.show(QStringLiteral("xyz"));
  // False means the key was not used and goes on to the text field, where Enter can do its normal
  // work.
  EXPECT_FALSE(none.menu.handleKey(SlashKey::enter)) << "Enter on an empty list reaches the field";
  EXPECT_TRUE(none.menu.handleKey(SlashKey::escape));
  EXPECT_EQ(none.closed, QList<bool>{true});
  EXPECT_FALSE(none.menu.isShown());
  // Closing must take back both things that showing registered, the overlay entry and the back
  // handler. A handler left over would catch a later back request.
  EXPECT_TRUE(none.host.entries.isEmpty());
  EXPECT_TRUE(none.host.pops.isEmpty());
}

TEST(SlashMenuModelTest, TablePickerClampsAndDelivers) {
  MenuFixture m;
  m.show(QStringLiteral("table"));
  // Enter on the table command delivers nothing yet; it opens the size picker, which starts at two
  // by two.
  EXPECT_TRUE(m.menu.handleKey(SlashKey::enter));
  ASSERT_TRUE(m.menu.tablePickerOpen());
  EXPECT_EQ(std::pair(m.menu.tableRows(), m.menu.tableColumns()), std::pair(2, 2));
  // Five steps from 2 would give 7 columns, but the limit is 6. Keys at the limit still count as
  // handled, so they do not move the caret in the field behind.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(m.menu.handleKey(SlashKey::right));
  EXPECT_EQ(m.menu.tableColumns(), 6);
  EXPECT_TRUE(m.menu.handleKey(SlashKey::right, KeyPhase::repeat));
  EXPECT_EQ(m.menu.tableColumns(), 6);
  // Up lowers the row count; three steps from 2 stop at 1, the smallest table.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(m.menu.handleKey(SlashKey::up));
  EXPECT_EQ(m.menu.tableRows(), 1);
  EXPECT_FALSE(m.menu.handleKey(SlashKey::other));
  // Escape goes back one level only, from the picker to the list with the table still selected.
  // The menu itself stays open.
  EXPECT_TRUE(m.menu.handleKey(SlashKey::escape));
  EXPECT_FALSE(m.menu.tablePickerOpen());
  EXPECT_TRUE(m.menu.isShown());
  EXPECT_EQ(m.selectedType(), T::table);
  m.menu.choose(0);
  // Values from outside go through the same limits on either side: 9 rows become 6 and 0 columns
  // become 1.
  m.menu.setTableSize(9, 0);
  EXPECT_EQ(std::pair(m.menu.tableRows(), m.menu.tableColumns()), std::pair(6, 1));
  EXPECT_TRUE(m.menu.handleKey(SlashKey::enter));
  ASSERT_EQ(m.chosen.size(), 1);
  EXPECT_EQ(m.chosen[0], (SlashCommandChoice{T::table, 6, 1}));
  EXPECT_FALSE(m.menu.isShown());
  // Opened again: the list, and a freshly computed selection.
  m.show(QStringLiteral("list"));
  EXPECT_FALSE(m.menu.tablePickerOpen());
  EXPECT_EQ(m.selectedType(), T::bulletedList);
  m.menu.choose(99);
  EXPECT_EQ(m.chosen.size(), 1) << "an index outside the list does nothing";
  EXPECT_TRUE(m.menu.handleKey(SlashKey::down));
  EXPECT_TRUE(m.menu.handleKey(SlashKey::enter));
  // Sizes are filled in for a table only; other commands leave both empty.
  EXPECT_EQ(m.chosen.last(), (SlashCommandChoice{T::numberedList, std::nullopt, std::nullopt}));
}

TEST(SlashMenuModelTest, WithoutAnOverlayNothingIsStoredAndBackCloses) {
  SlashCommandMenu menu;
  SlashMenuRequest r;
  r.query = QStringLiteral("h");
  menu.show(nullptr, r);
  EXPECT_FALSE(menu.isShown());
  // The request is dropped as a whole and not kept for later, so even the query stays empty.
  EXPECT_TRUE(menu.query().isEmpty());
  MenuFixture m;
  m.show(QString());
  ASSERT_EQ(m.host.pops.size(), 1);
  m.host.pops.first()();
  EXPECT_EQ(m.closed, QList<bool>{true}) << "a back request closes the menu as dismissed";
}

TEST(SlashMenuModelTest, LayoutAtEveryEdge) {
  struct Case {
    const char *name;
    QSizeF available;
    QRectF anchor;
    double topInset, bottomInset, width, height;
    // The expected result. The last two are upper bounds for the menu, not its size: a menu of 300
    // may get a bound of 517.
    double left, top, maxWidth, maxHeight;
  };
  // The menu keeps 8 from the window edges and 7 from the caret. Below the caret, 50 + 18 + 7
  // gives top 75, and 600 - 8 - 75 leaves 517. At the right edge it moves left to 800 - 8 - 348 =
  // 444. Near the bottom only 67 remain below, so it goes above: 500 - 7 - 300 = 193, with 500 - 7
  // - 8 = 485 of room.
  const Case cases[] = {
      {"below the caret", {800, 600}, {100, 50, 1, 18}, 0, 0, 348, 300, 100, 75, 348, 517},
      {"right edge", {800, 600}, {700, 50, 1, 18}, 0, 0, 348, 300, 444, 75, 348, 517},
      {"left edge", {800, 600}, {2, 50, 1, 18}, 0, 0, 348, 300, 8, 75, 348, 517},
      {"narrow window", {300, 600}, {200, 50, 1, 18}, 0, 0, 348, 300, 8, 75, 284, 517},
      {"above near the bottom", {800, 600}, {100, 500, 1, 18}, 0, 0, 348, 300, 100, 193, 348, 485},
      {"too tall for either side: below, shortened", {800, 600}, {100, 200, 1, 18}, 0, 0, 348, 500, 100, 225, 348,
       367},
      {"tall room everywhere", {800, 1200}, {100, 600, 1, 18}, 0, 0, 348, 500, 100, 625, 348, 540},
      {"insets", {800, 600}, {100, 400, 1, 18}, 30, 100, 348, 300, 100, 93, 348, 355},
      {"too short", {800, 100}, {100, 40, 1, 18}, 0, 0, 348, 300, 100, 8, 348, 84},
      {"no room at all", {10, 10}, {5, 5, 1, 1}, 0, 0, 348, 300, 8, 8, 0, 0},
  };
  // When neither side fits, the larger one wins: 367 below against 185 above. The height bound
  // stops at 540 even where 567 are free. Insets shrink the window first, so the top limit becomes
  // 30 + 8 and the room above is 400 - 7 - 38 = 355. In the short window 27 and 25 are both too
  // little, so the menu covers the caret and takes 100 - 16 = 84. Bounds never go below zero.
  for (const Case &c : cases) {
    const SlashMenuPlacement p = slashMenuLayout(c.available, c.anchor, c.topInset, c.bottomInset, c.width, c.height);
    EXPECT_DOUBLE_EQ(p.left, c.left) << c.name;
    EXPECT_DOUBLE_EQ(p.top, c.top) << c.name;
    EXPECT_DOUBLE_EQ(p.maxWidth, c.maxWidth) << c.name;
    EXPECT_DOUBLE_EQ(p.maxHeight, c.maxHeight) << c.name;
  }
}

// --- the editor's side ---

struct SlashEditor : FormattingFixture {
  // Types one character at a time and settles after each, so the palette sees every stage of the
  // query as it would with real typing.
  void typeSlash(const QString &typed) {
    for (const QChar ch : typed) {
      type(QString(ch));
      settle();
    }
  }
  [[nodiscard]] bool paletteShown() { return editor->slashMenu().isShown(); }
};

TEST(SlashEditorTest, EscapeRemovesAMatchingQueryAndKeepsAnotherOne) {
  struct Case {
    const char *typed;
    const char16_t *after;
  };
  // "/hea" could still become a command, so Escape removes it as an unfinished query. "/xyz"
  // matches nothing and is taken as text the user meant to write.
  const Case cases[] = {{"/", u""}, {"/hea", u""}, {"/xyz", u"/xyz"}};
  for (const Case &c : cases) {
    SlashEditor f;
    f.open(QString());
    f.typeSlash(QString::fromUtf8(c.typed));
    // The palette shows even for a query that matches nothing; Escape reaches it.
    ASSERT_TRUE(f.paletteShown()) << c.typed;
    EXPECT_TRUE(f.editor->slashMenu().handleKey(SlashKey::escape));
    EXPECT_EQ(f.text(), QString::fromUtf16(c.after)) << c.typed;
    EXPECT_EQ(f.store.content.text, QString::fromUtf16(c.after)) << c.typed;
    // After "/xyz" the slash is still in the note, so another pass over the text could open the
    // palette again. The editor has to remember that this slash was dismissed.
    f.settle();
    EXPECT_FALSE(f.paletteShown()) << c.typed << ": the palette stays away for that slash";
  }
  SlashEditor f;
  f.open(QString());
  f.typeSlash(QStringLiteral("/xyz"));
  EXPECT_TRUE(f.editor->slashMenu().handleKey(SlashKey::escape));
  f.typeSlash(QStringLiteral("w"));
  EXPECT_FALSE(f.paletteShown()) << "typing on after the dismissal";
}

TEST(SlashEditorTest, TypedCommandsReplaceTheSlash) {
  struct Case {
    const char *name;
    const char16_t *before;
    const char *typed;
    SlashCommandType type;
    bool markdown;
    const char16_t *after;
    qsizetype caret;
  };
  // The typed query, slash included, is gone in each result, and the caret stands where writing
  // goes on. For the code block that is the empty line between the fences: 2 for "x\n", 4 for the
  // fence line, so 6. After a divider it is the line below.
  const Case cases[] = {
      {"checklist, Markdown off", u"", "/", T::checklist, false, u"☐ ", 2},
      {"checklist, Markdown on", u"", "/che", T::checklist, true, u"- [ ] ", 6},
      {"bullets", u"a\n", "/", T::bulletedList, true, u"a\n- ", 4},
      {"code block on the last line", u"x\n", "/co", T::codeBlock, true, u"x\n```\n\n```", 6},
      {"formula", u"", "/", T::formula, true, u"$$\n\n$$", 3},
      {"divider", u"", "/", T::divider, true, u"---\n", 4},
      {"heading 1", u"", "/h", T::heading1, true, u"# ", 2},
  };
  for (const Case &c : cases) {
    SlashEditor f;
    f.open(QString::fromUtf16(c.before), c.markdown);
    f.caret(f.text().size());
    f.typeSlash(QString::fromUtf8(c.typed));
    ASSERT_TRUE(f.paletteShown()) << c.name;
    f.editor->handleSlashChoice({c.type, std::nullopt, std::nullopt});
    EXPECT_EQ(f.text(), QString::fromUtf16(c.after)) << c.name;
    EXPECT_EQ(f.selection(), EditorSelection::caret(c.caret)) << c.name;
    EXPECT_EQ(f.store.content.text, QString::fromUtf16(c.after)) << c.name;
    EXPECT_EQ(f.chosen, QStringList{slashCommandName(c.type)}) << c.name;
  }
}

TEST(SlashEditorTest, MarkdownPromptGuardsQuote) {
  SlashEditor f;
  f.open(QString(), false);
  // Declining stops the command and leaves Markdown off, but the typed slash is still cleaned up,
  // because an empty query matches all commands.
  f.view.promptAnswer = false;
  f.typeSlash(QStringLiteral("/"));
  f.editor->handleSlashChoice({T::quote, std::nullopt, std::nullopt});
  EXPECT_EQ(f.view.prompts, QStringList{QStringLiteral("Quotes")});
  EXPECT_TRUE(f.markdownTurnedOn.isEmpty());
  EXPECT_FALSE(f.editor->pane().markdownInNotes);
  EXPECT_EQ(f.store.content.text, u"") << "Cancel changes nothing in the note";
  EXPECT_EQ(f.text(), u"") << "the still matching slash goes";

  SlashEditor g;
  g.open(QString(), false);
  // After a yes Markdown is switched on and reported, and the choice made before the question is
  // then carried out without being picked again.
  g.view.promptAnswer = true;
  g.typeSlash(QStringLiteral("/"));
  g.editor->handleSlashChoice({T::quote, std::nullopt, std::nullopt});
  EXPECT_EQ(g.markdownTurnedOn, QList<bool>{true});
  EXPECT_TRUE(g.editor->pane().markdownInNotes);
  EXPECT_EQ(g.text(), u"> ");
  EXPECT_EQ(g.store.content.text, u"> ");
}

TEST(SlashEditorTest, HeadingsWithMarkdownOff) {
  struct Case {
    SlashCommandType type;
    std::optional<NoteParagraphStyle> style;
    QStringList prompts;
  };
  // With Markdown off, the first two headings exist as line styles and need no question. The
  // others have no such form, so they ask; the question is declined here, and the line keeps its
  // text style.
  const Case cases[] = {
      {T::heading1, NoteParagraphStyle::heading, {}},
      {T::heading2, NoteParagraphStyle::subtitle, {}},
      {T::heading3, NoteParagraphStyle::text, {QStringLiteral("Third-level headings")}},
      {T::divider, NoteParagraphStyle::text, {QStringLiteral("Dividers")}},
      {T::formula, NoteParagraphStyle::text, {QStringLiteral("Formulas")}},
      {T::numberedList, NoteParagraphStyle::text, {QStringLiteral("Numbered lists")}},
  };
  for (const Case &c : cases) {
    SlashEditor f;
    f.open(QStringLiteral("Title\n"), false);
    f.caret(6);
    f.typeSlash(QStringLiteral("/"));
    f.editor->handleSlashChoice({c.type, std::nullopt, std::nullopt});
    EXPECT_EQ(f.view.prompts, c.prompts) << slashCommandName(c.type).toStdString();
    // Whether the command ran or was declined, the slash is removed, and no Markdown marker ends
    // up in the text.
    EXPECT_EQ(f.text(), u"Title\n") << slashCommandName(c.type).toStdString();
    EXPECT_EQ(f.editor->currentLineStyle(), c.style) << slashCommandName(c.type).toStdString();
  }
}

TEST(SlashEditorTest, TableThreeByTwo) {
  SlashEditor f;
  f.open(QString());
  f.typeSlash(QStringLiteral("/tab"));
  SlashCommandMenu &menu = f.editor->slashMenu();
  EXPECT_TRUE(menu.handleKey(SlashKey::enter));
  ASSERT_TRUE(menu.tablePickerOpen());
  // From two by two, one step right makes three columns. The two rows include the header, so one
  // empty row follows the "---" line.
  EXPECT_TRUE(menu.handleKey(SlashKey::right));
  EXPECT_TRUE(menu.handleKey(SlashKey::enter));
  EXPECT_EQ(f.text(), u"| Column 1 | Column 2 | Column 3 |\n| --- | --- | --- |\n|  |  |  |");
  // The first heading is selected, so the next typed text replaces the placeholder.
  EXPECT_EQ(f.selectedText(), u"Column 1");
  // While the palette is open its query is held back from the store, so a half-typed command is
  // not saved as note text.
  EXPECT_EQ(f.store.reported.filter(QStringLiteral("/")).size(), 0) << "the query never reached the store";
}

TEST(SlashEditorTest, LineButtonMidLine) {
  struct Case {
    const char *name;
    SlashCommandType type;
    const char16_t *after;
    qsizetype caret;
  };
  // A block needs lines of its own, so "abcd" is split at the caret and "cd" goes below. The caret
  // lands where work goes on: after the divider at 8, inside the fences at 7 or 6, on the first
  // column name at 5. A checklist changes the whole line instead, so nothing is split and the
  // caret moves from 2 to 8 with the six added characters.
  const Case cases[] = {
      {"divider", T::divider, u"ab\n---\n\ncd", 8},
      {"code block", T::codeBlock, u"ab\n```\n\n```\ncd", 7},
      {"formula", T::formula, u"ab\n$$\n\n$$\ncd", 6},
      {"table", T::table, u"ab\n| Column 1 | Column 2 |\n| --- | --- |\n|  |  |\ncd", 5},
      {"checklist turns the line", T::checklist, u"- [ ] abcd", 8},
  };
  for (const Case &c : cases) {
    SlashEditor f;
    f.open(QStringLiteral("abcd"));
    f.caret(2);
    // Opened by button, the menu has no slash in the text. The query is typed into the menu's own
    // search field, which is why that field asks for the focus.
    f.editor->openInsertMenuAtCaret();
    f.settle();
    ASSERT_TRUE(f.paletteShown()) << c.name;
    EXPECT_TRUE(f.editor->slashMenu().focusSearchOnShow()) << c.name;
    f.editor->handleSlashChoice({c.type, std::nullopt, std::nullopt});
    EXPECT_EQ(f.text(), QString::fromUtf16(c.after)) << c.name;
    EXPECT_EQ(f.selection().start(), c.caret) << c.name;
  }
}

TEST(SlashEditorTest, MediaAndAvailability) {
  SlashEditor f;
  f.open(QStringLiteral("a\n"));
  f.caret(2);
  f.typeSlash(QStringLiteral("/img"));
  f.editor->handleSlashChoice({T::image, std::nullopt, std::nullopt});
  // Media commands insert nothing by themselves: the query is removed and the picking is handed to
  // the view.
  EXPECT_EQ(f.text(), u"a\n");
  EXPECT_EQ(f.view.mediaPicks, QList<SlashCommandType>{T::image});
  const QSet<SlashCommandType> available = f.editor->availableSlashTypes();
  EXPECT_FALSE(available.contains(T::camera));
  EXPECT_FALSE(available.contains(T::voiceNote)) << "no recorder in this pane";
  // The table has 15 commands, and the voice note is the one this pane cannot offer. The camera
  // does not lower the count, as it has no entry in the table.
  EXPECT_EQ(available.size(), 14);
}

}  // namespace
}  // namespace tuvo
