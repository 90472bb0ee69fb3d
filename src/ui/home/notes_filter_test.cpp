/*
 * Checks the filter rules on plain values, with no workspace: when a filter narrows the list, how
 * a choice changes the media set, which dates a time choice covers, and how the chip and the tag
 * summary word the result. A TagFilterSelection is written here as the tag ids, then the flag for
 * untagged notes, then matchAll. Dates are passed in, so no result depends on the day the tests
 * run.
 */
#include "ui/home/notes_filter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Each row gives the result with time counted and with time ignored. The two differ only for
// "today", where time is the sole filter in force.
TEST(NotesFilterTest, NarrowsWithOrWithoutTime) {
  const TagFilterSelection none;
  const TagFilterSelection untaggedOnly{{}, true, false};
  const TagFilterSelection oneTag{{u"t"_s}, false, false};
  const QSet<NoteMedia> two{NoteMedia::voice, NoteMedia::image};
  struct Case {
    const char *name;
    MediaChoice media;
    NotesShow show;
    TagFilterSelection tags;
    NotesWhen when;
    bool narrows;
    bool ignoringTime;
  };
  const Case cases[] = {
      {"nothing", kAllNoteMedia, NotesShow::all, none, NotesWhen::anyTime, false, false},
      {"untagged only", kAllNoteMedia, NotesShow::all, untaggedOnly, NotesWhen::anyTime, true, true},
      {"two media", two, NotesShow::all, none, NotesWhen::anyTime, true, true},
      {"drawings: no media given", std::nullopt, NotesShow::all, none, NotesWhen::anyTime, false, false},
      {"today", kAllNoteMedia, NotesShow::all, none, NotesWhen::today, true, false},
      {"archive", kAllNoteMedia, NotesShow::archive, none, NotesWhen::anyTime, true, true},
      {"a tag", kAllNoteMedia, NotesShow::all, oneTag, NotesWhen::anyTime, true, true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(notesFilterNarrows(c.media, c.show, c.tags, c.when), c.narrows) << c.name;
    EXPECT_EQ(notesFilterNarrowsIgnoringTime(c.media, c.show, c.tags), c.ignoringTime) << c.name;
  }
  // A deleted tag stops narrowing once the filter is restricted to the offered tags.
  const TagFilterSelection restricted = tagFilterRestrictedTo({{u"gone"_s}, false, true}, {u"kept"_s});
  // Restricting drops the unknown id but keeps matchAll, which narrows nothing once no tag is
  // left.
  EXPECT_TRUE(restricted.tags.isEmpty());
  EXPECT_TRUE(restricted.matchAll);
  EXPECT_FALSE(notesFilterNarrows(kAllNoteMedia, NotesShow::all, restricted, NotesWhen::anyTime));
}

// A choice toggles one kind, and no kind means all of them. The result is empty when the choice
// would remove the last kind, as for voice on {voice}, or change nothing, as for all on the full
// set.
TEST(NotesFilterTest, MediaChoicesNeverEmptyTheSet) {
  const QSet<NoteMedia> voice{NoteMedia::voice};
  EXPECT_FALSE(mediaAfterChoice(voice, NoteMedia::voice));
  EXPECT_FALSE(mediaAfterChoice(kAllNoteMedia, std::nullopt));
  EXPECT_EQ(mediaAfterChoice(voice, std::nullopt), kAllNoteMedia);
  EXPECT_EQ(mediaAfterChoice(voice, NoteMedia::image), (QSet<NoteMedia>{NoteMedia::voice, NoteMedia::image}));
  // Choosing a kind that is already in the set takes it out: the full set less video leaves voice
  // and image.
  EXPECT_EQ(mediaAfterChoice(kAllNoteMedia, NoteMedia::video), (QSet<NoteMedia>{NoteMedia::voice, NoteMedia::image}));
}

TEST(NotesFilterTest, WhenHintsAndRanges) {
  // Thursday 4 March 2027: its week runs from Sunday 28 February.
  const QDate thursday(2027, 3, 4);
  EXPECT_EQ(whenHint(NotesWhen::thisWeek, thursday), u"28 Feb – 6 Mar"_s);
  // Both ends lie in February, so the month is written once; the range above crosses into March
  // and names both months.
  EXPECT_EQ(whenHint(NotesWhen::lastWeek, thursday), u"21–27 Feb"_s);
  EXPECT_EQ(whenHint(NotesWhen::thisMonth, thursday), u"March"_s);
  EXPECT_EQ(whenHint(NotesWhen::today, thursday), u"Thu 4"_s);
  // Any time has no bounds, so there is no hint to show.
  EXPECT_FALSE(whenHint(NotesWhen::anyTime, thursday));
  // On a Sunday the week starts that day; the 31st ends its month.
  const QDate sunday(2026, 5, 31);
  // Ranges include both ends: seven days from Sunday 31 May reach Saturday 6 June, and last week
  // ends on the day before, 30 May.
  EXPECT_EQ(dateRangeOfWhen(NotesWhen::thisWeek, sunday), std::pair(sunday, QDate(2026, 6, 6)));
  EXPECT_EQ(dateRangeOfWhen(NotesWhen::lastWeek, sunday), std::pair(QDate(2026, 5, 24), QDate(2026, 5, 30)));
  EXPECT_EQ(dateRangeOfWhen(NotesWhen::thisMonth, sunday), std::pair(QDate(2026, 5, 1), sunday));
  // Across the year's end.
  EXPECT_EQ(whenHint(NotesWhen::thisWeek, QDate(2026, 12, 31)), u"27 Dec – 2 Jan"_s);
}

// Tag names enter the text exactly as typed, markup included, so a widget that renders rich text
// would alter them.
TEST(NotesFilterTest, ChipNamesTheFiltersInForceLiterally) {
  const QList<NamedTag> entries{{u"b"_s, u"<i>&x</i>"_s}, {u"a"_s, u"Work"_s}};
  // The set is written image first, yet the text puts voice notes first: the order comes from the
  // function, not from the caller.
  const QString text = activeFiltersChipText(NotesShow::archive, QSet<NoteMedia>{NoteMedia::image, NoteMedia::voice},
                                             {{u"b"_s}, false, false}, entries, NotesWhen::anyTime);
  EXPECT_EQ(text, u"Archive · Voice notes, Images · <i>&x</i>"_s);
  // Tag names follow the order of entries, b before a, and "No tag" comes after them. With no
  // media given, the text has no media part.
  EXPECT_EQ(activeFiltersChipText(NotesShow::all, std::nullopt, {{u"a"_s, u"b"_s}, true, false}, entries,
                                  NotesWhen::lastWeek),
            u"<i>&x</i>, Work, No tag · Last week"_s);
  EXPECT_EQ(activeFiltersChipText(NotesShow::all, kAllNoteMedia, {}, entries, NotesWhen::anyTime), QString());
  EXPECT_EQ(activeFiltersChipAccessibleName(u"Archive"_s, false), u"Archive, back to All notes"_s);
}

// A lone choice is named and a larger one is counted. An id the lookup does not know still counts
// but has no name, so "gone" alone gives "1", and Work together with untagged notes gives "2".
TEST(NotesFilterTest, TagSummary) {
  const auto lookup = [](const QString &id) -> std::optional<std::pair<QString, QString>> {
    if (id == u"a") return std::pair(u"Work"_s, u"teal"_s);
    return std::nullopt;
  };
  EXPECT_EQ(tagFilterSummary({}, lookup).text, u"All"_s);
  const TagFilterSummaryText one = tagFilterSummary({{u"a"_s}, false, false}, lookup);
  EXPECT_EQ(one.text, u"Work"_s);
  EXPECT_TRUE(one.dot);
  EXPECT_EQ(one.colourName, u"teal"_s);
  EXPECT_EQ(tagFilterSummary({{}, true, false}, lookup).text, u"No tag"_s);
  EXPECT_EQ(tagFilterSummary({{u"gone"_s}, false, false}, lookup).text, u"1"_s);
  EXPECT_EQ(tagFilterSummary({{u"a"_s}, true, false}, lookup).text, u"2"_s);
}

TEST(NotesFilterTest, ListInputs) {
  // Either the shared space or an open folder page is enough to withdraw the Show section.
  EXPECT_FALSE(showSectionOffered(true, false));
  EXPECT_FALSE(showSectionOffered(false, true));
  EXPECT_TRUE(showSectionOffered(false, false));
  // Hidden stays offered while shown, even with the hidden folder switched off.
  EXPECT_TRUE(hiddenEntryOffered(NotesShow::hidden, false, false));
  // Outside the hidden collection the entry needs both the visible folder and an existing hidden
  // note; this case and the next each lack one.
  EXPECT_FALSE(hiddenEntryOffered(NotesShow::all, false, true));
  EXPECT_FALSE(hiddenEntryOffered(NotesShow::all, true, false));
  EXPECT_TRUE(hiddenEntryOffered(NotesShow::archive, true, true));
  EXPECT_TRUE(groupingOffered(NotesShow::all, false));
  EXPECT_FALSE(groupingOffered(NotesShow::archive, false));
  EXPECT_FALSE(groupingOffered(NotesShow::all, true));
  EXPECT_TRUE(folderListShown(true, NotesShow::all, true));
  EXPECT_FALSE(folderListShown(true, NotesShow::trash, true));
  EXPECT_FALSE(folderListShown(false, NotesShow::all, true));
  // Opening a folder appends it after those already open; closing one keeps the order of the rest.
  EXPECT_EQ(openFoldersAfter({u"a"_s}, u"b"_s, true), (QStringList{u"a"_s, u"b"_s}));
  EXPECT_EQ(openFoldersAfter({u"a"_s, u"b"_s}, u"a"_s, false), QStringList{u"b"_s});
}

// A drop is accepted when at least one dragged note lies outside the folder, and just those notes
// are taken: from filed and loose, only loose.
TEST(NotesFilterTest, FolderDropTakesOnlyTheOutsiders) {
  const auto inWork = [](const QString &id) { return id == u"filed"; };
  EXPECT_FALSE(folderDropAccepts({u"filed"_s}, inWork));
  EXPECT_TRUE(folderDropAccepts({u"filed"_s, u"loose"_s}, inWork));
  EXPECT_EQ(folderDropNotes({u"filed"_s, u"loose"_s}, inWork), QStringList{u"loose"_s});
}

}  // namespace
}  // namespace tuvo
