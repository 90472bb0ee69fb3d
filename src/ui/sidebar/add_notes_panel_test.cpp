/*
 * Checks the picks against four loose notes, a to d, of which a and d mention apples. The tests
 * change the search or the candidates between toggles and then read the picks back, because order
 * and filtering show only when the picks and the list differ. The button, count and no-match texts
 * are checked on the same data.
 */
#include "ui/sidebar/add_notes_panel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

Note looseNote(const QString &id, const QString &body) {
  NoteData data;
  data.id = id;
  data.body = body;
  return Note(std::move(data));
}

class AddNotesPicksTest : public ::testing::Test {
protected:
  QList<Note> notes{looseNote(u"a"_s, u"Apple pie\n"_s), looseNote(u"b"_s, u"Banana bread\n"_s),
                    looseNote(u"c"_s, u"Cherry tart\n"_s), looseNote(u"d"_s, u"Apple crumble\n"_s)};
  AddNotesPicks picks;
  void SetUp() override { picks.setCandidates(notes); }
  static QStringList ids(const QList<Note> &list) {
    QStringList out;
    for (const Note &n : list) out << n->id;
    return out;
  }
};

TEST_F(AddNotesPicksTest, PicksSurviveSearchesAndAreAddedInCandidateOrder) {
  // The outer spaces and the lower case check that the query is trimmed and that matching ignores
  // case.
  picks.setSearch(u"  cherry "_s);
  EXPECT_EQ(ids(picks.matches()), QStringList{u"c"_s});
  picks.toggle(u"c"_s);
  picks.setSearch(u"apple"_s);
  EXPECT_EQ(ids(picks.matches()), (QStringList{u"a"_s, u"d"_s}));
  picks.toggle(u"d"_s);
  picks.setSearch(u"banana"_s);
  picks.toggle(u"b"_s);
  // Picked c, d, b under three searches: added in the list's order.
  EXPECT_EQ(addNotesButtonText(picks.pickedInOrder().size()), u"Add 3 notes"_s);
  EXPECT_EQ(picks.takePicked(), (QStringList{u"b"_s, u"c"_s, u"d"_s}));
  EXPECT_TRUE(picks.pickedInOrder().isEmpty());
  EXPECT_EQ(addNotesButtonText(0), u"Add notes"_s);
  EXPECT_EQ(addNotesButtonText(1), u"Add 1 note"_s);
}

TEST_F(AddNotesPicksTest, SelectAllAddsTheMatchesAndHidesOnceEveryMatchIsPicked) {
  picks.setSearch(u"apple"_s);
  ASSERT_TRUE(picks.offersSelectAll());
  picks.toggle(u"b"_s);  // picked under no search, kept
  // Only a and d match, so they join b. The offer then ends although c is unpicked, because c is
  // not among the matches.
  picks.selectAll();
  EXPECT_FALSE(picks.offersSelectAll());
  EXPECT_EQ(picks.pickedInOrder(), (QStringList{u"a"_s, u"b"_s, u"d"_s}));
  picks.setSearch({});
  EXPECT_TRUE(picks.offersSelectAll());  // c shows unpicked
  // The count row counts every loose note, not the matches.
  EXPECT_EQ(addNotesCountText(picks.candidates().size()), u"4 not in a folder"_s);
  picks.setSearch(u"zzz"_s);
  EXPECT_TRUE(picks.matches().isEmpty());
  EXPECT_EQ(addNotesNoMatchTitle(picks.query()), u"No notes match \u201Czzz\u201D"_s);
}

TEST_F(AddNotesPicksTest, APickFiledElsewhereIsNeitherCountedNorAdded) {
  picks.toggle(u"a"_s);
  picks.toggle(u"c"_s);
  // a was filed from another screen: no longer loose.
  picks.setCandidates({notes[1], notes[2], notes[3]});
  // The id a is still in the set here; it is left out because the walk over the new candidates
  // does not meet it.
  EXPECT_EQ(picks.pickedInOrder(), QStringList{u"c"_s});
  EXPECT_EQ(picks.takePicked(), QStringList{u"c"_s});
}

TEST_F(AddNotesPicksTest, DragsCarryThePicksOnlyFromAPickedRow) {
  // One row of the table: the picks, the note the gesture starts from, and the ids expected from
  // draggedFrom and filedFrom.
  struct Case {
    QStringList picked;
    QString from;
    QStringList dragged, filed;
  };
  const QList<Case> cases{
      {{u"a"_s, u"c"_s}, u"c"_s, {u"a"_s, u"c"_s}, {u"a"_s, u"c"_s}},
      {{u"a"_s, u"c"_s}, u"b"_s, {u"b"_s}, {u"b"_s}},
      {{u"c"_s}, u"c"_s, {u"c"_s}, {u"c"_s}},
  };
  for (const Case &k : cases) {
    // A new object for each case, since toggling a again on a shared one would unpick it.
    AddNotesPicks p;
    p.setCandidates(notes);
    for (const QString &id : k.picked) p.toggle(id);
    EXPECT_EQ(p.draggedFrom(k.from), k.dragged) << k.from.toStdString();
    EXPECT_EQ(p.filedFrom(k.from), k.filed) << k.from.toStdString();
  }
}

}  // namespace
}  // namespace tuvo
