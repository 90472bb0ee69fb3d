/*
 * Builds ViewMenuInputs from the fixture's workspace and library, fires the callbacks and checks
 * what the workspace then holds. Values are read from a new inputs() call after a change, since an
 * earlier result keeps its old values, though its callbacks still work.
 */
#include "ui/home/notes_filter_menu_model.h"

#include "testing/home/home_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Offers a single tag, t1 named Work, so any other id in a tag filter stands for one the view does
// not offer.
class ViewMenuInputsTest : public testing::HomeFixture {
protected:
  QList<NotesGrouping> stored;

  ViewMenuInputs inputs(bool hiddenFolderVisible = true) {
    ViewMenuSettings s;
    s.hiddenFolderVisible = hiddenFolderVisible;
    s.grouping = NotesGrouping::byDate;
    s.setGrouping = [this](NotesGrouping g) { stored.append(g); };
    s.today = today();
    return viewMenuInputsOf(*home, library, s, {{u"t1"_s, u"Work"_s, 1, std::nullopt}});
  }
};

TEST_F(ViewMenuInputsTest, ShowSectionHiddenEntryAndCounts) {
  add(u"old"_s, {.archived = true});
  add(u"gone"_s, {.trashed = true});
  add(u"secret"_s, {.hidden = true});
  withSharing = true;
  start();
  ViewMenuInputs in = inputs(false);
  EXPECT_TRUE(in.offerShow);
  // A hidden note exists, so it is the switched-off folder that withholds the entry; inputs(true)
  // below offers it.
  EXPECT_FALSE(in.offerHidden);
  EXPECT_EQ(in.archivedCount, 1);
  EXPECT_EQ(in.trashedCount, 1);
  EXPECT_EQ(in.allLabel(), u"All notes"_s);
  EXPECT_TRUE(in.grouping.has_value());
  EXPECT_FALSE(in.narrows());
  EXPECT_TRUE(inputs(true).offerHidden);

  // Hidden stays offered while it is shown, with the hidden folder switched off.
  in.onShow(NotesShow::hidden);
  // Showing hidden notes first leaves a request pending in the lock; the collection is checked
  // after it is answered with true and a frame has run.
  ASSERT_TRUE(lock.pending);
  lock.pending(true);
  frame();
  EXPECT_EQ(home->currentCollection(), NotesShow::hidden);
  in = inputs(false);
  EXPECT_TRUE(in.offerHidden);
  EXPECT_FALSE(in.grouping.has_value());
  EXPECT_TRUE(in.narrows());
  EXPECT_EQ(in.chipText(), u"Hidden"_s);
  // Clearing resets the shown collection too, not just media, tags and time.
  in.onClear();
  EXPECT_EQ(home->currentCollection(), NotesShow::all);

  home->showSpace(LibrarySpace::shared);
  EXPECT_FALSE(inputs().offerShow);
}

TEST_F(ViewMenuInputsTest, ChoicesReachTheWorkspaceAndDrawingsHaveNoMedia) {
  start();
  ViewMenuInputs in = inputs();
  in.onMedia({NoteMedia::voice});
  in.onTags({{u"t1"_s, u"deleted"_s}, false, false});
  in = inputs();
  EXPECT_EQ(in.media, (QSet<NoteMedia>{NoteMedia::voice}));
  EXPECT_EQ(in.chipText(), u"Voice notes · Work"_s);  // the deleted tag is not named
  in.onWhen(NotesWhen::today);
  EXPECT_EQ(home->filters().when, NotesWhen::today);
  in.onMedia(kAllNoteMedia);
  in.onTags({});
  in.onWhen(NotesWhen::anyTime);
  EXPECT_FALSE(inputs().narrows());
  // Media and time were reset above, so the unoffered tag is all that is left in the filter.
  in.onTags({{u"deleted"_s}, false, false});
  EXPECT_FALSE(inputs().narrows()) << "a tag the view no longer offers narrows nothing";

  home->showSpace(LibrarySpace::drawings);
  in = inputs();
  EXPECT_FALSE(in.media.has_value());
  EXPECT_EQ(in.allLabel(), u"All drawings"_s);
}

}  // namespace
}  // namespace tuvo
