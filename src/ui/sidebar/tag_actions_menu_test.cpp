/*
 * Checks the tag menus, the confirmation wording and delete with undo against a real tag store.
 * Each test starts from a freshly built store that has finished loading. The undo tests catch the
 * action handed to the toast and run it themselves, which lets them change the store between the
 * delete and the undo.
 */
#include "ui/sidebar/tag_actions_menu.h"

#include "model/records/tag_store.h"

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class TagActionsTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;

  // The base set-up runs first because the store is built on the fixture's file and clock.
  void SetUp() override {
    RecordStoreFixture::SetUp();
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());
  }
  // Reads the first tag's colour back from the store and returns a list, so that two ticks, or
  // none, would fail a comparison with one name.
  [[nodiscard]] QStringList ticked() const {
    QStringList out;
    for (const TagColourChoice &c : tagColourChoices(store->tags().value(0).colour.v))
      if (c.ticked) out.append(c.name);
    return out;
  }
};

TEST_F(TagActionsTest, ColourTickFollowsTheStoredColourIncludingNone) {
  const auto tag = store->createTag(u"Work"_s);
  ASSERT_TRUE(tag);
  const QList<TagColourChoice> choices = tagColourChoices(tag->colour.v);
  ASSERT_EQ(choices.size(), 9);
  EXPECT_EQ(choices.first().label, u"Mustard"_s);
  EXPECT_EQ(choices.last().label, u"No colour"_s);
  // A new tag already has a colour that is among the choices.
  EXPECT_EQ(ticked(), QStringList{tag->colour.v});
  EXPECT_TRUE(store->setTagColour(tag->id, u"plum"_s));
  EXPECT_EQ(ticked(), QStringList{u"plum"_s});
  EXPECT_FALSE(store->setTagColour(tag->id, u"plum"_s));  // the same colour changes nothing
  // An unknown colour name and an unknown tag id are both refused with false, the same answer as
  // for no change.
  EXPECT_FALSE(store->setTagColour(tag->id, u"beige"_s));
  EXPECT_FALSE(store->setTagColour(u"missing"_s, u"teal"_s));
  EXPECT_TRUE(store->setTagColour(tag->id, u"none"_s));
  EXPECT_EQ(store->tags().value(0).colour.v, u"none"_s);
  EXPECT_EQ(ticked(), QStringList{u"none"_s});
  EXPECT_EQ(tagColourEntries(u"none"_s).last().key, u"tag-colour-none"_s);
}

TEST_F(TagActionsTest, ConfirmationCountsTheNotes) {
  // The name goes into the title exactly as given, with no escaping.
  EXPECT_EQ(tagDeletionTitle(u"<i>&x</i>"_s), u"Delete “<i>&x</i>”?"_s);
  EXPECT_TRUE(tagDeletionBody(0).startsWith(u"It's on 0 notes."_s));
  // The full stop in the expected text pins the singular: "1 notes." would fail.
  EXPECT_TRUE(tagDeletionBody(1).startsWith(u"It's on 1 note."_s));
  EXPECT_TRUE(tagDeletionBody(2).startsWith(u"It's on 2 notes."_s));
}

TEST_F(TagActionsTest, DeleteThenUndoBringsTheTagBackOntoItsNotes) {
  const auto tag = store->createTag(u"Work"_s);
  ASSERT_TRUE(tag);
  ASSERT_TRUE(store->setNoteTags(u"n"_s, {tag->id}));
  QString toastText;
  std::function<void()> undo;
  ASSERT_TRUE(deleteTagWithUndo(*store, tag->id, [&](const QString &text, std::function<void()> action) {
    toastText = text;
    undo = std::move(action);
  }));
  EXPECT_EQ(toastText, u"Deleted “Work”"_s);
  EXPECT_TRUE(store->tags().isEmpty());
  // The deleted tag has to vanish from the note as well as from the tag list.
  EXPECT_TRUE(store->tagsOf(u"n"_s).isEmpty());
  ASSERT_TRUE(undo);
  undo();
  ASSERT_EQ(store->tags().size(), 1);
  EXPECT_EQ(store->tags().first().name.v, u"Work"_s);
  ASSERT_EQ(store->tagsOf(u"n"_s).size(), 1);
  // The missing id returns false before the empty toast function matters.
  EXPECT_FALSE(deleteTagWithUndo(*store, u"missing"_s, {}));
}


TEST_F(TagActionsTest, UndoAfterTheNameWasTakenLeavesOneTagHoldingBothNotes) {
  const auto tag = store->createTag(u"Work"_s);
  ASSERT_TRUE(tag);
  ASSERT_TRUE(store->setNoteTags(u"old"_s, {tag->id}));
  std::function<void()> undo;
  ASSERT_TRUE(deleteTagWithUndo(*store, tag->id, [&](const QString &, std::function<void()> action) {
    undo = std::move(action);
  }));
  // Puts the second tag one second later than the deletion on the store's clock.
  clock.advance(std::chrono::seconds(1));
  // Differs from the deleted "Work" only in case, yet after the undo the two must end up as one
  // tag.
  const auto again = store->createTag(u"work"_s);
  ASSERT_TRUE(again);
  ASSERT_TRUE(store->setNoteTags(u"new"_s, {again->id}));
  undo();
  ASSERT_EQ(store->tags().size(), 1);
  // Which of the two ids survives is left open; the test only asks that both notes carry the same
  // one.
  const QString kept = store->tags().first().id;
  ASSERT_EQ(store->tagsOf(u"old"_s).size(), 1);
  ASSERT_EQ(store->tagsOf(u"new"_s).size(), 1);
  EXPECT_EQ(store->tagsOf(u"old"_s).first().id, kept);
  EXPECT_EQ(store->tagsOf(u"new"_s).first().id, kept);
}

}  // namespace
}  // namespace tuvo
