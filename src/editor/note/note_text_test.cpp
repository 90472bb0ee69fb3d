/*
 * Feeds a note's text store random and hand-picked edits and checks the one change it reports for
 * each. What a listener hears must agree with what the call returns, and the reported range must
 * be enough to rebuild the new text from the old. Two tests use a fixed random seed and earlier
 * copies of the text as reference. The last follows one document through assign, adopt, a
 * transaction and a removed listener, so its steps depend on their order.
 */
#include "editor/markdown/editing/note_text.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>

namespace tuvo {
namespace {

using markdown::EditorTextValue;
using markdown::NoteText;
using markdown::TextChange;

// The change told for an edit rebuilds the new text from the old one.
QString appliedChange(const QString &before, const QString &after, const TextChange &c) {
  // start and oldEnd count in the old text, inserted counts in the new one. From "abc" to "aXYc",
  // start 1, oldEnd 2 and inserted 2 give "a" + "XY" + "c".
  return before.first(c.start) + after.sliced(c.start, c.inserted) + before.sliced(c.oldEnd);
}

TEST(NoteDocumentTest, TransactionsTellOneChangeCoveringEveryReplacement) {
  QRandomGenerator random(41);
  for (int round = 0; round < 300; ++round) {
    NoteText doc;
    doc.reset(EditorTextValue::withCaret(QStringLiteral("alpha beta\ngamma delta\nepsilon"), 0));
    QList<TextChange> told;
    doc.listen([&](const TextChange &c) { told.append(c); });
    const QString before = doc.text();
    const quint64 revision = doc.revision();
    doc.begin();
    const int steps = 1 + random.bounded(4);
    for (int k = 0; k < steps; ++k) {
      const qsizetype n = doc.text().size();
      const qsizetype a = random.bounded(int(n + 1));
      // bounded() leaves out its upper limit, so the + 1 lets the range reach the end of the text,
      // while a result of 0 makes it empty.
      const qsizetype b = a + random.bounded(int(std::min<qsizetype>(n - a, 6) + 1));
      // Each step inserts its own character, so text from different steps can be told apart; a
      // count of 0 makes it a plain deletion.
      doc.replace(a, b, QString(random.bounded(4), QChar(u'x' + k)));
    }
    const std::optional<TextChange> change = doc.end();
    // Replacements may be empty or cancel out, and then no change is owed; a change that is told
    // gets checked even when the text came out the same.
    if (doc.text() == before && !change) continue;
    ASSERT_TRUE(change) << round;
    ASSERT_EQ(told.size(), 1) << round;
    EXPECT_EQ(told[0], *change);
    EXPECT_EQ(change->revision, revision + 1);
    EXPECT_EQ(appliedChange(before, doc.text(), *change), doc.text()) << round;
    EXPECT_EQ(before.size() + change->shift(), doc.text().size()) << round;
  }
}

// The change since an earlier revision holds every edit made after it: outside it the texts
// then and now agree. Revisions older than the kept changes give none.
TEST(NoteDocumentTest, ChangeSinceHoldsEveryLaterEdit) {
  QRandomGenerator random(9);
  NoteText doc;
  doc.reset(EditorTextValue::withCaret(QStringLiteral("alpha beta\ngamma delta\nepsilon"), 0));
  QHash<quint64, QString> texts{{doc.revision(), doc.text()}};
  for (int step = 0; step < 600; ++step) {
    const qsizetype n = doc.text().size();
    const qsizetype a = random.bounded(int(n + 1));
    const qsizetype b = a + random.bounded(int(std::min<qsizetype>(n - a, 4) + 1));
    if (random.bounded(3) == 0) {
      QString next = doc.text();
      next.replace(a, b - a, QString(random.bounded(3), u'a'));
      (void)doc.assign(EditorTextValue::withCaret(next, a));
    } else {
      doc.replace(a, b, QString(random.bounded(3), u'a'));
    }
    texts.insert(doc.revision(), doc.text());
    // Taking the smaller number keeps the unsigned subtraction from wrapping below 0 in the first
    // steps.
    const quint64 since = doc.revision() - std::min<quint64>(doc.revision(), random.bounded(20));
    const std::optional<ChangedRange> c = doc.changeSince(since);
    // A revision 16 back must still be answered and one 17 back must not.
    ASSERT_EQ(!c, doc.revision() - since > 16) << step;
    if (!c) continue;
    const QString &then = texts.value(since);
    const QString &now = doc.text();
    ASSERT_EQ(then.size() - c->oldEnd, now.size() - c->newEnd) << step;
    ASSERT_EQ(then.first(c->start), now.first(c->start)) << step;
    ASSERT_EQ(then.sliced(c->oldEnd), now.sliced(c->newEnd)) << step;
  }
  const quint64 before = doc.revision();
  doc.reset(EditorTextValue::withCaret(QStringLiteral("new"), 0));
  EXPECT_EQ(doc.changeSince(before), (ChangedRange{0, doc.lastChange().oldEnd, 3}));
  // Nothing changed since the current revision, so the range is empty and lies at the end of the
  // text; a revision still to come gives none.
  EXPECT_EQ(doc.changeSince(doc.revision()), (ChangedRange{3, 3, 3}));
  EXPECT_FALSE(doc.changeSince(doc.revision() + 1));
}

TEST(NoteDocumentTest, ValuesFromOutside) {
  NoteText doc;
  doc.reset(EditorTextValue::withCaret(QStringLiteral("one two three"), 0));
  int told = 0;
  const int token = doc.listen([&](const TextChange &) { ++told; });

  // A selection change is no change of the text.
  EXPECT_FALSE(doc.assign({doc.text(), markdown::EditorSelection::caret(3), {-1, -1}}));
  EXPECT_EQ(doc.selection(), markdown::EditorSelection::caret(3));

  const std::optional<TextChange> diffed = doc.assign(EditorTextValue::withCaret(QStringLiteral("one 2 three"), 5));
  ASSERT_TRUE(diffed);
  // Old and new share "one " (4 characters) and " three", which leaves old 4..7 replaced by new
  // 4..5.
  EXPECT_EQ(diffed->range(), (ChangedRange{4, 7, 5}));

  // A 2 put before or after the existing one gives the same text; the caller's range says which,
  // and it must be kept as given.
  const std::optional<TextChange> known =
      doc.adopt(EditorTextValue::withCaret(QStringLiteral("one 22 three"), 6), ChangedRange{5, 5, 6});
  ASSERT_TRUE(known);
  EXPECT_EQ(known->range(), (ChangedRange{5, 5, 6}));
  EXPECT_EQ(doc.lastChange(), *known);
  EXPECT_EQ(told, 2);

  // An empty transaction, and a removed listener, tell nothing.
  doc.begin();
  EXPECT_FALSE(doc.end());
  doc.unlisten(token);
  doc.replace(0, 3, u"1");
  EXPECT_EQ(told, 2);
  EXPECT_EQ(doc.text(), u"1 22 three");
}

}  // namespace
}  // namespace tuvo
