// The note editor's table layouts follow edits: tables an edit did not reach keep their
// layouts and only move, and what comes out equals laying out the edited text afresh.
#include "core/text/changed_range.h"
#include "editor/markdown/editing/note_text.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/views/note_table_layouts.h"
#include "testing/editor/styling_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using markdown::TableLayoutCache;
using markdown::TableRowHeights;
using markdown::TableSpan;

constexpr double kColumn = 420;
constexpr double kMinRow = 24;

struct Laid {
  std::unique_ptr<markdown::NoteTextController> controller;
  std::unique_ptr<NoteTableLayouts> layouts;
  bool changed = false;
};

Laid layOutAfresh(const QString &text, qsizetype caret, double column = kColumn) {
  Laid out;
  out.controller = markdown::testsupport::makeController(text, caret);
  out.layouts = std::make_unique<NoteTableLayouts>(*out.controller, std::make_shared<markdown::FixedWidthMeasurer>(8));
  out.changed = out.layouts->layOut(markdown::testsupport::bodyStyle(out.controller->theme()), column, kMinRow, 1);
  return out;
}

// A long note of tables among other blocks: equal tables, wide ones, one with a cell past
// its head, one in a quote, and tables right after one another.
QString tableNote() {
  const QStringList blocks = {
      u"| a | b |\n| - | :-: |\n| 1 | $x^2$ |"_s,
      u"Some **prose** between the tables."_s,
      u"| Item | Qty | Note |\n|---|---:|:--|\n| Apples | 3 | a long note that wraps in its cell for sure |\n| Pears | 12 | |"_s,
      u"| a | b |\n| - | :-: |\n| 1 | $x^2$ |"_s,
      u"| head |\n| ---------- |\n| stored width |\n| x | past the head |"_s,
      u"> | q | r |\n> | - | - |\n> | 1 | 2 |"_s,
      u"- item\n- another"_s,
      u"| x | y |\n|---|---|\n| `code` | [link](https://example.org) |\n| 7 | 8 |"_s,
  };
  QString text = u"Title\n\n"_s;
  for (int i = 0; i < 40; ++i) text += blocks[i % blocks.size()] + (i % 5 == 4 ? u"\n"_s : u"\n\n"_s);
  return text;
}

void expectSameLayouts(NoteTableLayouts &kept, NoteTableLayouts &fresh, const markdown::ParsedNote &parsed) {
  for (const TableSpan &table : parsed.spans().tables) {
    const std::shared_ptr<const TableLayoutCache> a = kept.layoutOf(table);
    const std::shared_ptr<const TableLayoutCache> b = fresh.layoutOf(table);
    ASSERT_EQ(bool(a), bool(b)) << "table at " << table.start;
    if (!a) continue;
    EXPECT_EQ(a->table, table);
    EXPECT_EQ(a->columnWidths, b->columnWidths) << "table at " << table.start;
    EXPECT_EQ(a->minimumWidths, b->minimumWidths);
    EXPECT_EQ(a->rowHeights, b->rowHeights) << "table at " << table.start;
    EXPECT_EQ(a->rowTexts, b->rowTexts);
    for (int row = 0; row < table.rows.size(); ++row)
      for (int column = 0; column < a->columnCount(); ++column) {
        const markdown::CellTextLayout *x = a->cell(row, column);
        const markdown::CellTextLayout *y = b->cell(row, column);
        ASSERT_EQ(bool(x), bool(y));
        if (x) {
          EXPECT_EQ(x->height(), y->height());
        }
      }
  }
}

// The old heights with every row the edit did not reach moved by it; none when a row
// started inside the replaced text.
std::optional<std::vector<TableRowHeights::Row>> movedBy(const TableRowHeights &heights, const ChangedRange &edit) {
  std::vector<TableRowHeights::Row> out;
  for (auto it = heights.constBegin(); it != heights.constEnd(); ++it) {
    if (it.key() >= edit.start && it.key() < edit.oldEnd) return std::nullopt;
    out.emplace_back(it.key() < edit.start ? it.key() : it.key() + edit.shift(), *it);
  }
  return out;
}

std::vector<TableRowHeights::Row> rowsOf(const TableRowHeights &heights) {
  return {heights.data(), heights.data() + heights.size()};
}

// The kept layouts after `before` became `text` with the caret at `caret`: the same as
// layouts made afresh, and told to style again exactly when a height changed other than by
// moving with the text.
void expectEditLaidOutAsAfresh(Laid &kept, const QString &before, const QString &text, qsizetype caret) {
  const TableRowHeights was = kept.controller->tableRowHeights();
  kept.controller->setValue({text, {caret, caret}, {-1, -1}});
  const bool changed =
      kept.layouts->layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn, kMinRow, 1);
  const TableRowHeights now = kept.controller->tableRowHeights();
  // Laid out afresh from the same controller: the line being typed parses as it does there.
  NoteTableLayouts fresh(*kept.controller, std::make_shared<markdown::FixedWidthMeasurer>(8));
  (void)fresh.layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn, kMinRow, 1);
  ASSERT_EQ(rowsOf(now), rowsOf(kept.controller->tableRowHeights()));
  kept.controller->setTableRowHeights(now);
  const auto moved = movedBy(was, changedRange(before, text));
  EXPECT_EQ(changed, !moved || *moved != rowsOf(now));
  expectSameLayouts(*kept.layouts, fresh, *kept.controller->parsedNote(text));
}

TEST(NoteTableLayouts, RandomEditsLayOutAsAFreshLayoutWould) {
  static const QString kTyped = u"|||-- :ab1\n\n>*`$"_s;
  for (const unsigned seed : {7u, 41u, 2026u}) {
    std::mt19937 random(seed);
    const auto below = [&random](qsizetype n) { return qsizetype(random() % quint64(std::max<qsizetype>(n, 1))); };
    QString text = tableNote();
    Laid kept = layOutAfresh(text, 0);
    ASSERT_FALSE(kept.controller->tableRowHeights().isEmpty());
    QStringList history;
    for (int step = 0; step < 150; ++step) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " step " << step);
      const QString before = text;
      const qsizetype at = below(text.size() + 1);
      switch (below(history.isEmpty() ? 4 : 5)) {
        case 0:
        case 1: text.insert(at, kTyped[below(kTyped.size())]); break;
        case 2: text.remove(at, 1 + below(3)); break;
        case 3: {
          // A whole table (or any other block) pasted elsewhere.
          const qsizetype from = below(text.size());
          text.insert(at, text.mid(from, 10 + below(80)));
          break;
        }
        default: text = history.takeLast(); break;  // undo
      }
      if (text != before && history.size() < 8 && below(2) == 0) history.append(before);
      expectEditLaidOutAsAfresh(kept, before, text, std::min(at, text.size()));
      if (HasFatalFailure()) return;
    }
  }
}

// Following the document, lay-outs take the union of the edits told since the last one
// (several transactions, several replacements each) and compare no text; what comes out
// equals laying out afresh. Text that is not the document's is still compared.
TEST(NoteTableLayouts, FollowingTheDocumentTakesItsEditsAndComparesNoText) {
  static const QString kTyped = u"|||-- :ab1\n\n>*`$"_s;
  for (const unsigned seed : {3u, 88u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto below = [&random](qsizetype n) { return qsizetype(random() % quint64(std::max<qsizetype>(n, 1))); };
    markdown::NoteText document;
    document.reset(markdown::EditorTextValue::withCaret(tableNote(), 0));
    Laid kept = layOutAfresh(document.text(), 0);
    kept.layouts->follow(&document);
    const auto layOut = [&] {
      kept.controller->setValue({document.text(), {0, 0}, {-1, -1}});
      return kept.layouts->layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn, kMinRow, 1);
    };
    (void)layOut();
    const int compared = kept.layouts->textComparisons();
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(step);
      for (qsizetype t = below(3); t >= 0; --t) {
        document.begin();
        for (qsizetype r = below(3); r >= 0; --r) {
          const qsizetype at = below(document.text().size() + 1);
          if (below(3) == 0)
            document.replace(at, at + 1 + below(4), {});
          else
            document.replace(at, at, QString(kTyped[below(kTyped.size())]));
        }
        (void)document.end();
      }
      (void)layOut();
      NoteTableLayouts fresh(*kept.controller, std::make_shared<markdown::FixedWidthMeasurer>(8));
      const TableRowHeights now = kept.controller->tableRowHeights();
      (void)fresh.layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn, kMinRow, 1);
      ASSERT_EQ(rowsOf(now), rowsOf(kept.controller->tableRowHeights()));
      kept.controller->setTableRowHeights(now);
      expectSameLayouts(*kept.layouts, fresh, *kept.controller->parsedNote(document.text()));
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(kept.layouts->textComparisons(), compared);

    // A copy of the text, not the document's own: compared, and laid out alike.
    QString copy = document.text();
    copy.detach();
    copy.insert(copy.size() / 2, u'|');
    kept.controller->setValue({copy, {0, 0}, {-1, -1}});
    (void)kept.layouts->layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn, kMinRow, 1);
    EXPECT_EQ(kept.layouts->textComparisons(), compared + 1);
    const TableRowHeights now = kept.controller->tableRowHeights();
    NoteTableLayouts fresh(*kept.controller, std::make_shared<markdown::FixedWidthMeasurer>(8));
    (void)fresh.layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn, kMinRow, 1);
    EXPECT_EQ(rowsOf(now), rowsOf(kept.controller->tableRowHeights()));
  }
}

// Whole blocks edited one after another, each laid out from the last: tables edited,
// removed, added, moved, turned into code by a fence opened above them and back, quoted,
// joined. Each lay-out equals a fresh one and says a height changed when one did.
TEST(NoteTableLayouts, BlockEditsLayOutAsAFreshLayoutWould) {
  const auto nth = [](const QString &text, const QString &what, int n) {
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i) at = text.indexOf(what, at + 1);
    EXPECT_GE(at, 0) << what.toStdString() << " #" << n;
    return std::max<qsizetype>(at, 0);
  };
  const auto tableAt = [](const QString &text, qsizetype from) {
    const qsizetype start = text.lastIndexOf(u"\n\n"_s, from) + 2;
    const qsizetype end = text.indexOf(u"\n\n"_s, from);
    return std::pair{start, end < 0 ? text.size() : end + 2};
  };
  using Step = std::function<void(QString &)>;
  const QList<std::pair<const char *, Step>> steps = {
      {"a cell of a middle table edited", [&](QString &t) { t.insert(nth(t, u"Apples"_s, 2) + 3, u" and more"_s); }},
      {"a middle table removed",
       [&](QString &t) {
         const auto [a, b] = tableAt(t, nth(t, u"| Item"_s, 3));
         t.remove(a, b - a);
       }},
      {"a table pasted after another",
       [&](QString &t) {
         const auto [a, b] = tableAt(t, nth(t, u"| x | y"_s, 1));
         t.insert(nth(t, u"Some **prose**"_s, 3), t.mid(a, b - a));
       }},
      {"a table moved to the top",
       [&](QString &t) {
         const auto [a, b] = tableAt(t, nth(t, u"| head"_s, 2));
         const QString block = t.mid(a, b - a);
         t.remove(a, b - a);
         t.insert(7, block);
       }},
      {"a fence opened above half the tables",
       [&](QString &t) { t.insert(nth(t, u"Some **prose**"_s, 2), u"```\n"_s); }},
      {"a cell typed in inside the code", [&](QString &t) { t.insert(nth(t, u"| 1 | $x^2$"_s, 12) + 3, u"7"_s); }},
      {"the fence closed again further down", [&](QString &t) { t.insert(nth(t, u"- item"_s, 3), u"```\n\n"_s); }},
      {"the fence removed", [&](QString &t) { t.remove(t.indexOf(u"```\n"_s), 4); }},
      {"a table quoted", [&](QString &t) { t.insert(nth(t, u"| Item"_s, 1), u"> "_s); }},
      {"two tables joined",
       [&](QString &t) {
         const qsizetype at = nth(t, u"| 1 | $x^2$ |\n\n| head"_s, 0);
         t.remove(t.indexOf(u"\n\n"_s, at), 1);
       }},
      {"every table's last row removed at once",
       [&](QString &t) {
         const QString row = u"\n| Pears | 12 | |"_s;
         for (qsizetype at = t.indexOf(row); at >= 0; at = t.indexOf(row)) t.remove(at, row.size());
       }},
  };
  QString text = tableNote();
  Laid kept = layOutAfresh(text, 0);
  for (const auto &[name, step] : steps) {
    SCOPED_TRACE(name);
    const QString before = text;
    step(text);
    ASSERT_NE(text, before);
    expectEditLaidOutAsAfresh(kept, before, text, 0);
    if (HasFatalFailure()) return;
  }
}

TEST(NoteTableLayouts, TypingOutsideTablesKeepsTheirLayoutsAndOnlyMovesTheirRows) {
  QString text = tableNote();
  Laid kept = layOutAfresh(text, 0);
  const markdown::ParsedNotePtr parsed = kept.controller->parsedNote(text);
  const TableSpan last = parsed->spans().tables.last();
  const std::shared_ptr<const TableLayoutCache> before = kept.layouts->layoutOf(last);
  ASSERT_TRUE(before);
  const qsizetype rows = kept.controller->tableRowHeights().size();

  text.insert(2, u"xyz"_s);  // in the title, before every table
  kept.controller->setValue({text, {5, 5}, {-1, -1}});
  EXPECT_FALSE(kept.layouts->layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn, kMinRow, 1));
  const TableSpan moved = kept.controller->parsedNote(text)->spans().tables.last();
  ASSERT_EQ(moved.start, last.start + 3);
  const std::shared_ptr<const TableLayoutCache> after = kept.layouts->layoutOf(moved);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->table, moved);
  // Not measured again: the moved layout shares its rows with the one before.
  EXPECT_EQ(after->rows.first(), before->rows.first());
  const TableRowHeights &heights = kept.controller->tableRowHeights();
  EXPECT_EQ(heights.size(), rows);
  EXPECT_TRUE(heights.contains(moved.rows.last().start));
  EXPECT_FALSE(heights.contains(last.rows.last().start));
}

TEST(NoteTableLayouts, ATableGrowingARowStylesAgainAndAWiderColumnReMeasures) {
  QString text = u"Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nAfter\n\n| c | d |\n|---|---|\n| 3 | 4 |\n"_s;
  Laid kept = layOutAfresh(text, 0);
  const QList<TableSpan> tables = kept.controller->parsedNote(text)->spans().tables.toList();
  ASSERT_EQ(tables.size(), 2);
  const double rowHeight = kept.controller->tableRowHeights().value(tables[0].rows[1].start);
  // Long enough to wrap at the column's width: the row grows.
  const qsizetype at = text.indexOf(u"1 |"_s) + 1;
  text.insert(at, QString(u" word"_s).repeated(30));
  kept.controller->setValue({text, {at, at}, {-1, -1}});
  EXPECT_TRUE(kept.layouts->layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn, kMinRow, 1));
  const QList<TableSpan> now = kept.controller->parsedNote(text)->spans().tables.toList();
  EXPECT_GT(kept.controller->tableRowHeights().value(now[0].rows[1].start), rowHeight);
  // The table after it only moved.
  EXPECT_EQ(kept.controller->tableRowHeights().value(now[1].rows[1].start), rowHeight);
  // A narrower column lays every table out again.
  EXPECT_TRUE(kept.layouts->layOut(markdown::testsupport::bodyStyle(kept.controller->theme()), kColumn / 2, kMinRow, 1));
  const Laid fresh = layOutAfresh(text, at, kColumn / 2);
  EXPECT_EQ(rowsOf(kept.controller->tableRowHeights()), rowsOf(fresh.controller->tableRowHeights()));
  EXPECT_GT(kept.controller->tableRowHeights().value(now[0].rows[1].start),
            kept.controller->tableRowHeights().value(now[1].rows[1].start));
}

}  // namespace
}  // namespace tuvo
