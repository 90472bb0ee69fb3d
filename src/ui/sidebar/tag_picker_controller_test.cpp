/*
 * Runs the controller against a real TagStore on the record store fixture, with a scope whose
 * callbacks read the test's own members. Tests set the notes, fill some of them to the limit,
 * drive the controller as a view would, and then check both its answers and the store. The
 * callbacks read live data, so tags made after the controller exists still show up in its entries.
 */
#include "ui/sidebar/tag_picker_controller.h"

#include "model/records/tag_store.h"

#include <QSignalSpy>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class TagPickerTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  QStringList allNotes;
  QSet<QString> shared;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    // Needs the file that the base SetUp prepares, so it comes after that call.
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());  // an empty file holds no tags yet
  }

  TagPickerScope scope() {
    TagPickerScope s;
    s.store = store.get();
    // Captures the fixture, not a snapshot: each call lists the store's current tags and counts
    // them over the current `allNotes`.
    s.tagEntries = [this] {
      QList<TagFilterEntry> out;
      for (const Tag &t : store->tags()) {
        int n = 0;
        for (const QString &note : allNotes) n += tagIdsOf(note).contains(t.id) ? 1 : 0;
        out.append({n, t});
      }
      return out;
    };
    s.isSharedNote = [this](const QString &id) { return shared.contains(id); };
    return s;
  }

  QString make(const QString &name) {
    const auto t = store->createTag(name);
    EXPECT_TRUE(t);
    return t ? t->id : QString();
  }

  QStringList tagIdsOf(const QString &note) const {
    QStringList ids;
    for (const Tag &t : store->tagsOf(note)) ids.append(t.id);
    return ids;
  }

  // Gives a note 20 tags of its own.
  void fill(const QString &note) {
    QStringList ids;
    // The note id is part of each name, so filling n2 and n4 in one test asks for forty different
    // names.
    for (int i = 0; i < 20; ++i) ids.append(make(note + u"-full-"_s + QString::number(i)));
    ASSERT_TRUE(store->setNoteTags(note, ids));
  }
};

TEST_F(TagPickerTest, PartialAddWordsTheFullNotesAndShowsTheDash) {
  const QString tag = make(u"Work"_s);
  allNotes = {u"n1"_s, u"n2"_s, u"n3"_s, u"n4"_s, u"n5"_s};
  fill(u"n2"_s);
  fill(u"n4"_s);
  TagPickerController c(scope(), allNotes);
  // Counts notifications: five notes are tried, but the views should be told once.
  QSignalSpy told(&c, &Observable::changed);
  // No note carries the tag, so all five are tried. n2 and n4 refuse, which leaves 3 carrying and
  // 2 failed.
  c.toggle(tag);
  EXPECT_EQ(c.problem(), u"Added to 3 of 5 notes. 2 already have 20 tags."_s);
  EXPECT_EQ(c.stateOf(tag), TagPickState::some);
  EXPECT_EQ(told.count(), 1);
  // Every note that lacks it is full: the tag comes off all of them.
  c.toggle(tag);
  EXPECT_EQ(c.stateOf(tag), TagPickState::none);
  EXPECT_FALSE(c.problem());
}

TEST_F(TagPickerTest, OneFullNoteIsNamedAsOne) {
  const QString tag = make(u"Work"_s);
  allNotes = {u"n1"_s, u"n2"_s, u"n3"_s, u"n4"_s, u"n5"_s};
  fill(u"n3"_s);
  TagPickerController c(scope(), allNotes);
  c.toggle(tag);
  EXPECT_EQ(c.problem(), u"Added to 4 of 5 notes. One already has 20 tags."_s);
}

TEST_F(TagPickerTest, SingleFullNoteRefusesAndStillTakesTagsOff) {
  const QString other = make(u"Other"_s);
  allNotes = {u"n1"_s};
  fill(u"n1"_s);
  TagPickerController c(scope(), allNotes);
  // The only note lacks the tag, so the add is attempted although there is no room. Nothing
  // carries it afterwards, which selects the plain limit text over the "Added to" wording.
  c.toggle(other);
  EXPECT_EQ(c.problem(), QString::fromUtf16(kTagLimitProblem));
  EXPECT_EQ(tagIdsOf(u"n1"_s).size(), 20);
  const QString carried = tagIdsOf(u"n1"_s).first();
  // Here no note lacks the tag, so toggle takes the removing branch, which a full note does not
  // hinder.
  c.toggle(carried);
  EXPECT_FALSE(tagIdsOf(u"n1"_s).contains(carried));
  EXPECT_FALSE(c.problem());
}

TEST_F(TagPickerTest, TagOnAllTogglesOffAndOn) {
  const QString tag = make(u"Work"_s);
  allNotes = {u"a"_s, u"b"_s};
  for (const QString &n : allNotes) ASSERT_TRUE(store->setNoteTags(n, {tag}));
  TagPickerController c(scope(), allNotes);
  EXPECT_EQ(c.stateOf(tag), TagPickState::all);
  c.toggle(tag);
  EXPECT_EQ(c.stateOf(tag), TagPickState::none);
  // The tag itself outlives its removal from the notes, so the same id can be put back.
  c.toggle(tag);
  EXPECT_EQ(c.stateOf(tag), TagPickState::all);
}

TEST_F(TagPickerTest, EnterOnANewNameCreatesItLastTicksEveryNoteAndEmptiesTheSearch) {
  make(u"Alpha"_s);
  make(u"Beta"_s);
  allNotes = {u"a"_s, u"b"_s};
  TagPickerController c(scope(), allNotes);
  // Moves off row 0 first; otherwise the check that a search resets the highlight would pass
  // without any reset.
  c.moveHighlight(1);
  c.searchChanged(u"  Zebra "_s);
  EXPECT_EQ(c.highlightIndex(), 0);
  EXPECT_TRUE(c.matchingEntries().isEmpty());
  EXPECT_TRUE(c.offersCreate());
  EXPECT_EQ(c.createLabel(), u"Create “Zebra”"_s);
  c.pressEnter();
  EXPECT_EQ(c.searchText(), QString());
  EXPECT_FALSE(c.problem());
  // The emptied search filters nothing, so all three tags are listed again, the new one at the
  // end.
  const QList<TagFilterEntry> entries = c.matchingEntries();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries.last().tag.name.v, u"Zebra"_s);
  EXPECT_EQ(c.stateOf(entries.last().tag.id), TagPickState::all);
  EXPECT_EQ(c.highlightIndex(), 0);
}

TEST_F(TagPickerTest, RefusedNamesBecomeTheProblemAndBlanksCreateNothing) {
  allNotes = {u"a"_s};
  TagPickerController c(scope(), allNotes);
  c.searchChanged(u"   "_s);
  EXPECT_FALSE(c.offersCreate());
  // No tags exist and the search is blank, so Enter has neither a row to toggle nor a name to
  // create.
  c.pressEnter();
  EXPECT_TRUE(store->tags().isEmpty());
  EXPECT_FALSE(c.problem());

  // One character over the limit of 32; the next search sits exactly on it and is accepted.
  c.searchChanged(QString(33, u'x'));
  c.createFromSearch();
  EXPECT_EQ(c.problem(), QString::fromUtf16(kTagNameLengthProblem));
  EXPECT_TRUE(store->tags().isEmpty());
  c.searchChanged(QString(32, u'x'));
  EXPECT_FALSE(c.problem());  // a new search clears it
  c.createFromSearch();
  EXPECT_EQ(store->tags().size(), 1);

  // A tag of that name that the view does not offer is not reused.
  const QString hidden = make(u"Secret"_s);
  // The same store seen through a narrower list: "Secret" exists but is left out of the entries.
  TagPickerScope s = scope();
  s.tagEntries = [this, hidden] {
    QList<TagFilterEntry> out;
    for (const Tag &t : store->tags())
      if (t.id != hidden) out.append({0, t});
    return out;
  };
  TagPickerController narrowed(s, allNotes);
  narrowed.searchChanged(u"secret"_s);
  // Nothing offered matches, so Enter goes on to create. The store then finds "Secret" despite the
  // different case, and the controller refuses instead of ticking it.
  narrowed.pressEnter();
  EXPECT_EQ(narrowed.problem(), QString::fromUtf16(kTagNameTakenProblem));
  EXPECT_FALSE(tagIdsOf(u"a"_s).contains(hidden));
}

TEST_F(TagPickerTest, HighlightStopsAtTheEndsAndSearchFilters) {
  for (const QString &n : {u"Red"_s, u"Green"_s, u"Blue"_s}) make(n);
  allNotes = {u"a"_s};
  TagPickerController c(scope(), allNotes);
  c.moveHighlight(-1);
  EXPECT_EQ(c.highlightIndex(), 0);
  // Five steps over three rows: the index reaches 2 and stays there.
  for (int i = 0; i < 5; ++i) c.moveHighlight(1);
  EXPECT_EQ(c.highlightIndex(), 2);
  c.searchChanged(u" RE "_s);
  ASSERT_EQ(c.matchingEntries().size(), 2);
  EXPECT_EQ(c.matchingEntries()[0].tag.name.v, u"Red"_s);
  EXPECT_EQ(c.matchingEntries()[1].tag.name.v, u"Green"_s);
  // From row 0 of the filtered list to "Green", so Enter must use the index among the matches, not
  // among all tags.
  c.moveHighlight(1);
  c.pressEnter();
  EXPECT_EQ(c.stateOf(c.matchingEntries()[1].tag.id), TagPickState::all);
}

TEST_F(TagPickerTest, SharedNotesAreExplained) {
  allNotes = {u"a"_s, u"b"_s};
  EXPECT_FALSE(TagPickerController(scope(), {u"a"_s}).sharedInfo());
  shared.insert(u"b"_s);
  EXPECT_EQ(TagPickerController(scope(), {u"b"_s}).sharedInfo(),
            u"Shared note: your tags and their colours show only to you."_s);
  // Only b is shared, yet the text for several notes appears: one shared note among them is
  // enough.
  EXPECT_EQ(TagPickerController(scope(), allNotes).sharedInfo(),
            u"Your tags and their colours show only to you, on shared notes too."_s);
}

}  // namespace
}  // namespace tuvo
