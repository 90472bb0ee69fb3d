/*
 * Checks the filter functions on their own first, then the same filters through HomeWorkspace. The
 * plain tests compare whenRange() and filtersActive() with tables of fixed inputs. ListTest swaps
 * the fixture's notes for a small set whose tags, media and days differ; its tests call start(),
 * change filters, space or collection, and read back the listed notes, the tag counts or the
 * number of change signals.
 */
#include "testing/home/home_fixture.h"
#include "ui/home/home_list_filters.h"

#include <QSignalSpy>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

TEST(WhenRange, WeeksStartOnSunday) {
  struct Case {
    QDate today;
    NotesWhen when;
    QDate first;
    QDate end;
  };
  const QDate wed(2024, 3, 6);
  // Qt's day number 7 gives 7 % 7 = 0 days back, so a Sunday opens its own week; for the
  // Wednesday, 3 days back is 3 March.
  const QDate sun(2024, 3, 10);
  const Case cases[] = {
      {wed, NotesWhen::today, wed, QDate(2024, 3, 7)},
      {wed, NotesWhen::thisWeek, QDate(2024, 3, 3), QDate(2024, 3, 10)},
      {wed, NotesWhen::lastWeek, QDate(2024, 2, 25), QDate(2024, 3, 3)},
      {wed, NotesWhen::thisMonth, QDate(2024, 3, 1), QDate(2024, 4, 1)},
      {sun, NotesWhen::thisWeek, sun, QDate(2024, 3, 17)},
      {QDate(2024, 12, 31), NotesWhen::thisMonth, QDate(2024, 12, 1), QDate(2025, 1, 1)},
  };
  for (const Case &c : cases) {
    const auto range = whenRange(c.when, c.today);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, c.first) << c.today.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(range->second, c.end) << c.today.toString(Qt::ISODate).toStdString();
  }
  EXPECT_FALSE(whenRange(NotesWhen::anyTime, wed).has_value());
}

TEST(FiltersActive, EachFilterAndItsNeutralValue) {
  struct Case {
    const char *name;
    NotesShow show;
    ListFilters filters;
    bool active;
  };
  ListFilters twoKinds;
  twoKinds.media = {NoteMedia::image, NoteMedia::voice};
  ListFilters noKinds;
  noKinds.media = {};
  ListFilters tagged;
  tagged.tags.tags = {"t"};
  ListFilters untagged;
  untagged.tags.untagged = true;
  ListFilters matchAllOnly;
  // matchAll only says how chosen tags combine, so without a tag it must not count as a filter.
  matchAllOnly.tags.matchAll = true;
  ListFilters week;
  week.when = NotesWhen::thisWeek;
  const Case cases[] = {
      {"nothing", NotesShow::all, {}, false},
      {"archive", NotesShow::archive, {}, true},
      {"two media kinds", NotesShow::all, twoKinds, true},
      {"an empty media set filters nothing", NotesShow::all, noKinds, false},
      {"a tag", NotesShow::all, tagged, true},
      {"untagged", NotesShow::all, untagged, true},
      {"match-all without tags", NotesShow::all, matchAllOnly, false},
      {"a week", NotesShow::all, week, true},
  };
  for (const Case &c : cases) EXPECT_EQ(filtersActive(c.show, c.filters), c.active) << c.name;
}

class ListTest : public HomeFixture {
protected:
  ListTest() {
    library.notes.clear();
    library.order.clear();
    library.tagList = {{"t1", "one", "none"}, {"t2", "two", "none"}, {"t3", "three", "none"}};
    // Forty days is longer than any month, so n3 is outside today, this week and this month on
    // whatever day the test runs.
    const QDate far = today().addDays(-40);
    add("n1", {.media = {NoteMedia::image}}).tagIds = {"t1"};
    HomeNote &n3 = add("n3", {.day = far, .media = {NoteMedia::voice}});
    n3.tagIds = {"t2", "t1"};
    add("n4");
    add("draw", {.drawing = true});
    add("tasks", {.tasksNote = true});
    add("sketch", {.drawing = true, .drawingText = true});
  }
  QString listed() { return ids(home->listedNotes()); }
};

TEST_F(ListTest, FilterTable) {
  struct Case {
    const char *name;
    std::function<void(ListFilters &)> set;
    const char *expected;
  };
  // TagFilterSelection is filled as tags, untagged, matchAll. Ids missing from tagList drop out
  // before matching: "gone" alone leaves no tag filter, and "gone" with t2 under matchAll asks for
  // t2 only, which n3 has.
  const Case cases[] = {
      {"no filter: no drawing, no tasks note", [](ListFilters &) {}, "n1,n3,n4,sketch"},
      {"today", [](ListFilters &f) { f.when = NotesWhen::today; }, "n1,n4,sketch"},
      {"this month", [](ListFilters &f) { f.when = NotesWhen::thisMonth; }, "n1,n4,sketch"},
      {"voice", [](ListFilters &f) { f.media = {NoteMedia::voice}; }, "n3"},
      {"image or voice", [](ListFilters &f) { f.media = {NoteMedia::voice, NoteMedia::image}; }, "n1,n3"},
      {"all three kinds", [](ListFilters &f) { f.media = kAllNoteMedia; }, "n1,n3,n4,sketch"},
      {"any of t1", [](ListFilters &f) { f.tags.tags = {"t1"}; }, "n1,n3"},
      {"all of t1 and t2", [](ListFilters &f) { f.tags = {{"t1", "t2"}, false, true}; }, "n3"},
      {"any of t1 and t2", [](ListFilters &f) { f.tags = {{"t1", "t2"}, false, false}; }, "n1,n3"},
      {"untagged", [](ListFilters &f) { f.tags.untagged = true; }, "n4,sketch"},
      {"untagged or t2", [](ListFilters &f) { f.tags = {{"t2"}, true, false}; }, "n3,n4,sketch"},
      {"a deleted tag is not chosen", [](ListFilters &f) { f.tags.tags = {"gone"}; }, "n1,n3,n4,sketch"},
      {"a deleted tag beside a live one", [](ListFilters &f) { f.tags = {{"gone", "t2"}, false, true}; }, "n3"},
      {"today and t1", [](ListFilters &f) {
         f.when = NotesWhen::today;
         f.tags.tags = {"t1"};
       }, "n1"},
  };
  start();
  for (const Case &c : cases) {
    // Each case starts from default filters, so nothing carries over from the one before.
    ListFilters filters;
    c.set(filters);
    home->setFilters(filters);
    EXPECT_EQ(listed(), QString::fromLatin1(c.expected)) << c.name;
  }
}

TEST_F(ListTest, DrawingsListOnlyDrawingsAndIgnoreTheMediaFilter) {
  start();
  home->showSpace(LibrarySpace::drawings);
  ListFilters voice;
  voice.media = {NoteMedia::voice};
  home->setFilters(voice);
  // Neither drawing has media, so the list would be empty if the voice filter applied here.
  EXPECT_EQ(listed(), "draw,sketch");
  EXPECT_EQ(home->pageTitleText(), "Drawings");
}

TEST_F(ListTest, PinnedOnlyWhenAnyListedNoteIsPinned) {
  start();
  home->setPinnedOnly(true);
  // With no pinned note among the listed ones the switch has no effect instead of emptying the
  // list.
  EXPECT_EQ(listed(), "n1,n3,n4,sketch");
  library.notes["n3"].pinned = true;
  EXPECT_EQ(listed(), "n3");
}

TEST_F(ListTest, TagCountsKeepHiddenCarriersSecret) {
  library.tagList.append({"t4", "secret", "none"});
  library.tagList.append({"t5", "archived", "none"});
  // h is the only carrier of t4. Outside Hidden Notes that tag must be missing from the counts,
  // since even t4=0 would hint that a hidden note uses it, and h must not raise t1 above 2.
  add("h", {.hidden = true}).tagIds = {"t4", "t1"};
  add("arch", {.archived = true}).tagIds = {"t5"};
  add("draw2", {.drawing = true}).tagIds = {"t3"};
  start();
  auto counts = [&] {
    QStringList out;
    for (const TagCount &c : home->tagCounts()) out.append(QStringLiteral("%1=%2").arg(c.tag.id).arg(c.count));
    return out.join(' ');
  };
  // t3 only on a drawing, out of the notes' scope but live; t4 only on a hidden note.
  EXPECT_EQ(counts(), "t1=2 t2=1 t3=0 t5=0");
  EXPECT_EQ(home->untaggedCount(), 2);  // n4 and the drawing with text

  home->showCollection(NotesShow::hidden);
  // Takes the waiting unlock callback out of the lock before answering it with success, so a
  // request made during the call is not overwritten.
  std::exchange(lock.pending, nullptr)(true);
  EXPECT_EQ(counts(), "t1=3 t2=1 t3=0 t4=1 t5=0");
  home->showCollection(NotesShow::archive);
  EXPECT_EQ(counts(), "t1=0 t2=0 t3=0 t5=1");
}

TEST_F(ListTest, SettersRebuildOnlyOnChange) {
  start();
  // Created after start() so that signals sent while starting are not counted.
  QSignalSpy spy(home.get(), &HomeWorkspace::changed);
  home->setSearchQuery("x");
  home->setSearchQuery("x");
  home->setFilters({});
  home->setSelection({"n1"});
  // The first query and the selection each signal once; the repeated query and the filters equal
  // to the defaults do not.
  EXPECT_EQ(spy.count(), 2);
}

}  // namespace
}  // namespace tuvo
