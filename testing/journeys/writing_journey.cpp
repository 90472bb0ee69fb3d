// Writing: a person writes each kind of block key by key in a new note (headings, emphasis,
// lists, a checklist, a quote, a code fence with its language, a divider, a link, tables
// typed and from the slash menu with typing in their cells), formats words with the
// formatting keys, undoes and redoes word by word and finds text in the note. Each case
// checks the stored body byte for byte.
#include "core/json/json.h"
#include "testing/journeys/journey.h"

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace writing_journey {

struct WritingCase {
  const char *id;
  const char *script;    // after the title line; see script_keys.h
  const char *expected;  // the whole stored body
};

// Each case in a note of its own, so one fault does not spoil the cases after it.
// A new note starts as "New Note\n" with its title selected, so every body keeps that last
// line feed; "---" under a line gets a blank line above it so that it stays a divider.
const WritingCase kCases[] = {
    {"writing.headings", "# Big{Return}## Smaller{Return}### Third{Return}plain",
     "Headings\n# Big\n## Smaller\n### Third\nplain\n"},
    {"writing.emphasis", "Some **bold**, *italic*, ~~gone~~ and `code`.",
     "Emphasis\nSome **bold**, *italic*, ~~gone~~ and `code`.\n"},
    {"writing.bullets", "- onions{Return}carrots{Return}{Return}after", "Bullets\n- onions\n- carrots\nafter\n"},
    {"writing.numbers", "1. chop{Return}fry{Return}{Return}after", "Numbers\n1. chop\n2. fry\nafter\n"},
    {"writing.checklist", "- [ ] buy stock{Return}boil{Return}{Return}after",
     "Checklist\n- [ ] buy stock\n- [ ] boil\nafter\n"},
    {"writing.quote", "> A soup is a stew{Return}{Return}after", "Quote\n> A soup is a stew\nafter\n"},
    {"writing.code", "```js{Return}let pot = 3{Down}{End}{Return}after", "Code\n```js\nlet pot = 3\n```\nafter\n"},
    {"writing.divider", "above{Return}---{Return}below", "Divider\nabove\n\n---\nbelow\n"},
    {"writing.link", "See https://example.com today", "Link\nSee https://example.com today\n"},
    // Text typed against a table's edge leaves the table: a blank line keeps it out.
    {"writing.table-typed", "| A | B |{Return}|---|---|{Return}| 1 | 2 |{Return}after",
     "Table typed\n| A | B |\n|---|---|\n| 1 | 2 |\n\nafter\n"},
    // The formatting keys on the word before the caret.
    {"writing.format-keys",
     "make it bold{ctrl+shift+Left}{ctrl+b}{End} or slanted{ctrl+shift+Left}{ctrl+i}{End} or "
     "struck{ctrl+shift+Left}{ctrl+shift+x}{End} or mono{ctrl+shift+Left}{ctrl+e}{End}",
     "Format keys\nmake it **bold** or *slanted* or ~~struck~~ or `mono`\n"},
};

// The first line of a table's header row as it shows, below the title: the header's tinted
// box, found by its colour at the left of the text column.
QRect tableHeaderBox(const QImage &window) {
  const int x = 140;
  const QRgb page = window.pixel(x, window.height() - 20);
  int top = -1;
  for (int y = 230; y < window.height() - 40; ++y) {
    const bool tinted = window.pixel(x, y) != page;
    if (top < 0 && tinted && window.pixel(x, y + 3) == window.pixel(x, y + 12)) top = y;
    if (top >= 0 && !tinted) return QRect(105, top, 468, y - top);
  }
  return {};
}

// New notes made with Ctrl+N, each titled as it is made; a note counts once the store selects it.
class NewNotes {
public:
  explicit NewNotes(Journey &j) : m_j(j) {
    if (m_j.waitStored([](const Stored &s) { return s.selected().has_value(); }, 15000))
      m_previous = (*m_j.stored().selected())->id;
  }
  [[nodiscard]] bool ready() const { return !m_previous.isEmpty(); }
  bool make(const QString &title) {
    m_j.key(QStringLiteral("ctrl+n"));
    const bool made = m_j.waitStored([&](const Stored &s) { return s.selected() && (*s.selected())->id != m_previous; }, 5000);
    if (made) m_previous = (*m_j.stored().selected())->id;
    m_j.write(title + QStringLiteral("{Return}"));
    return made;
  }

private:
  Journey &m_j;
  QString m_previous;
};


TEST(Writing, EveryBlockKindKeyByKey) {
  Journey j(QStringLiteral("writing"), {}, 110);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  NewNotes notes(j);
  ASSERT_TRUE(notes.ready());
  auto newNote = [&](const QString &title) { return notes.make(title); };
  for (const WritingCase &c : kCases) {
    const QString id = QString::fromUtf8(c.id);
    QString title = id.section(QLatin1Char('.'), 1).replace(QLatin1Char('-'), QLatin1Char(' '));
    title[0] = title[0].toUpper();
    if (!j.step(id + QStringLiteral(".new-note"), newNote(title), QStringLiteral("Ctrl+N made no new note"))) continue;
    j.write(QString::fromUtf8(c.script));
    const QString expected = QString::fromUtf8(c.expected);
    const bool kept = j.waitStored([&](const Stored &s) { return s.selectedBody() == expected; }, 3000);
    j.step(id, kept, QStringLiteral("stored %1").arg(QString::fromUtf8(json::encodeUtf8(j.stored().selectedBody()))));
    j.shot(id);
  }
}

TEST(Writing, TablesUndoAndFind) {
  Journey j(QStringLiteral("writing_tables"), {}, 90);
  ASSERT_TRUE(j.start());
  ASSERT_TRUE(j.startApp());
  NewNotes notes(j);
  ASSERT_TRUE(notes.ready());
  auto newNote = [&](const QString &title) { return notes.make(title); };
  auto body = [&] { return QString::fromUtf8(json::encodeUtf8(j.stored().selectedBody())); };

  // Typing in a cell of a typed table: every key reaches the cell.
  if (j.step(QStringLiteral("writing.table-cells.new-note"), newNote(QStringLiteral("Cells")))) {
    j.write(QStringLiteral("| A | B |{Return}|---|---|{Return}| 1 | 2 |{Return}after"));
    j.waitStored([](const Stored &s) { return s.selectedBody().endsWith(QStringLiteral("after\n")); }, 3000);
    j.waitPixelsSettle();
    const QRect header = tableHeaderBox(j.grab());
    j.step(QStringLiteral("writing.table-cells.shown"), !header.isEmpty(), QStringLiteral("no table header drawn"));
    if (!header.isEmpty()) {
      // The body row's last cell (the last column ends at the grid's right edge), one header
      // height below the header.
      j.click(QPoint(header.right() - 12, header.bottom() + header.height() / 2 + 2));
      j.type(QStringLiteral("xyz"), 100);
      const QString expected = QStringLiteral("Cells\n| A | B |\n|---|---|\n| 1 | 2xyz |\n\nafter\n");
      j.step(QStringLiteral("writing.table-cells"),
             j.waitStored([&](const Stored &s) { return s.selectedBody() == expected; }, 3000),
             QStringLiteral("stored %1").arg(body()));
      j.key(QStringLiteral("Escape"));
    }
  }

  // Typing in a header cell: the grid keeps its rows while the cell is open, and a click on the
  // body row below it lands in that row.
  if (j.step(QStringLiteral("writing.table-header-cell.new-note"), newNote(QStringLiteral("Header")))) {
    j.write(QStringLiteral("| A | B |{Return}|---|---|{Return}| 1 | 2 |{Return}after"));
    j.waitStored([](const Stored &s) { return s.selectedBody().endsWith(QStringLiteral("after\n")); }, 3000);
    j.waitPixelsSettle();
    const QRect header = tableHeaderBox(j.grab());
    if (j.step(QStringLiteral("writing.table-header-cell.shown"), !header.isEmpty(),
               QStringLiteral("no table header drawn"))) {
      // The body row, inside its grid lines and away from the row grips.
      const QRect bodyRow(header.left() + 20, header.bottom() + 3, header.width() - 40, header.height() - 6);
      const QImage bodyBefore = j.grab(bodyRow);
      j.click(QPoint(header.left() + 60, header.center().y()));
      j.type(QStringLiteral("Names"), 100);
      j.waitPixelsSettle();
      const QImage bodyTyped = j.grab(bodyRow);
      j.shot(QStringLiteral("table-header-cell-typed"));
      int differing = 0;
      for (int y = 0; y < bodyBefore.height() && bodyTyped.size() == bodyBefore.size(); ++y)
        for (int x = 0; x < bodyBefore.width(); ++x) differing += bodyBefore.pixel(x, y) != bodyTyped.pixel(x, y);
      j.step(QStringLiteral("writing.table-header-cell.grid-kept"),
             // A grid line's worth may change where the open cell meets the row; the row drawn
             // again as markdown text, or moved down, changes far more.
             bodyTyped.size() == bodyBefore.size() && differing <= bodyRow.width(),
             QStringLiteral("the body row changed in %1 pixels while the header cell was typed in").arg(differing));
      // The body row's upper part, which a header row grown while typed in would cover.
      j.click(QPoint(header.left() + 60, header.bottom() + header.height() / 4 + 2));
      j.type(QStringLiteral("Bob"), 100);
      const QString expected = QStringLiteral("Header\n| ANames | B |\n|---|---|\n| 1Bob | 2 |\n\nafter\n");
      j.step(QStringLiteral("writing.table-header-cell"),
             j.waitStored([&](const Stored &s) { return s.selectedBody() == expected; }, 3000),
             QStringLiteral("stored %1").arg(body()));
      j.key(QStringLiteral("Escape"));
    }
  }

  // A table from the slash menu: its first cell is selected, Tab goes to the next one.
  if (j.step(QStringLiteral("writing.table-slash.new-note"), newNote(QStringLiteral("Slash")))) {
    j.write(QStringLiteral("/table"));
    j.waitPixelsSettle();
    j.shot(QStringLiteral("slash-menu"));
    // Table opens its size grid at 2 x 2; Enter takes it.
    j.write(QStringLiteral("{Return}"));
    j.waitPixelsSettle();
    j.write(QStringLiteral("{Return}"));
    j.waitStored([](const Stored &s) { return s.selectedBody().contains(QStringLiteral("Column 1")); }, 3000);
    j.waitPixelsSettle();
    j.shot(QStringLiteral("slash-table"));
    j.write(QStringLiteral("Name{Tab}Age"));
    j.step(QStringLiteral("writing.table-slash"), j.waitStored([](const Stored &s) {
      const QString b = s.selectedBody();
      // Tab opens the next cell with the caret at its end, so "Age" follows the placeholder.
      return b.startsWith(QStringLiteral("Slash\n| Name | Column 2Age |\n")) && b.count(QLatin1Char('\n')) >= 4 &&
             !b.contains(QStringLiteral("Column 1"));
    }, 3000), QStringLiteral("stored %1").arg(body()));
    j.key(QStringLiteral("Escape"));
  }

  // Undo takes back the last word, redo brings it again.
  if (j.step(QStringLiteral("writing.undo.new-note"), newNote(QStringLiteral("Undo")))) {
    j.type(QStringLiteral("one two three"));
    j.waitStored([](const Stored &s) { return s.selectedBody() == QStringLiteral("Undo\none two three\n"); }, 3000);
    j.key(QStringLiteral("ctrl+z"));
    const bool undone = j.waitStored([](const Stored &s) {
      const QString b = s.selectedBody();
      return b == QStringLiteral("Undo\none two \n") || b == QStringLiteral("Undo\none two\n");
    }, 3000);
    j.step(QStringLiteral("writing.undo-word"), undone, QStringLiteral("stored %1").arg(body()));
    j.key(QStringLiteral("ctrl+shift+z"));
    j.step(QStringLiteral("writing.redo-word"),
           j.waitStored([](const Stored &s) { return s.selectedBody() == QStringLiteral("Undo\none two three\n"); }, 3000),
           QStringLiteral("stored %1").arg(body()));
  }

  // Find in note: the bar opens over the note, Escape closes it and the caret writes on.
  if (j.step(QStringLiteral("writing.find.new-note"), newNote(QStringLiteral("Find")))) {
    j.type(QStringLiteral("needle in a haystack"));
    j.waitStored([](const Stored &s) { return s.selectedBody().contains(QStringLiteral("haystack")); }, 3000);
    j.waitPixelsSettle();
    const QImage before = j.grab();
    j.key(QStringLiteral("ctrl+f"));
    const bool opened = j.waitPixelsChange(before);
    j.type(QStringLiteral("needle"));
    j.waitPixelsSettle();
    j.shot(QStringLiteral("find-bar"));
    j.step(QStringLiteral("writing.find-opens"), opened, QStringLiteral("Ctrl+F changed nothing on screen"));
    j.step(QStringLiteral("writing.find-types-in-bar"),
           j.stored().selectedBody() == QStringLiteral("Find\nneedle in a haystack\n"),
           QStringLiteral("the search text went into the note: %1").arg(body()));
    j.key(QStringLiteral("Escape"));
    j.waitPixelsSettle();
    j.key(QStringLiteral("ctrl+End"));
    j.type(QStringLiteral(" ok"));
    j.step(QStringLiteral("writing.find-escape-back-to-note"), j.waitStored([](const Stored &s) {
      return s.selectedBody().contains(QStringLiteral(" ok"));
    }, 3000), QStringLiteral("stored %1").arg(body()));
  }
  EXPECT_EQ(j.endApp(), 0);
}

}  // namespace writing_journey
