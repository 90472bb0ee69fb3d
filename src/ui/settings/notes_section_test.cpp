/*
 * Checks the Notes section's labels, zone search, offsets and dialog sizes through tables of
 * inputs and expected results, then the default note's label against a real store from the
 * fixture. The zone cases rely on the zone names and daylight saving rules available where the
 * tests run.
 */
#include "ui/settings/notes_section.h"

#include "model/note_store.h"
#include "testing/model/note_store_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(NotesSectionTest, TimeZoneSearchTable) {
  const struct {
    QString query;
    std::optional<QString> first;  // the first zone listed after the system row, if any
    bool systemRow;
    bool contains;
  } cases[] = {
      {u"kolkata"_s, u"Asia/Kolkata"_s, false, true},
      {u"new york"_s, u"America/New_York"_s, false, true},
      {u"america new"_s, u"America/New_York"_s, false, true},
      {u"  New York "_s, u"America/New_York"_s, false, true},
      {u"device"_s, std::nullopt, true, false},
      {u"qqqq no such place"_s, std::nullopt, false, false},
  };
  for (const auto &c : cases) {
    const QStringList rows = timeZoneOptions(c.query);
    // Names the query in a failure message, since the cases share the same expectations.
    SCOPED_TRACE(c.query.toStdString());
    // The system row is recognised by its empty text, and it counts only in first place.
    EXPECT_EQ(!rows.isEmpty() && rows.first().isEmpty(), c.systemRow);
    if (c.first) {
      // The zone may stand anywhere in the rows, so other zones matching the same query do not
      // fail the case.
      EXPECT_TRUE(rows.contains(*c.first));
    } else {
      // With no zone expected the count is exact, so a stray match fails: one row for "device",
      // none for the nonsense query.
      EXPECT_EQ(rows.size(), c.systemRow ? 1 : 0);
    }
  }
  EXPECT_EQ(timeZoneOptions({}).first(), QString()) << "the empty query lists the system option first";
  // Holds only while "UTC" leads the zone name list, as zones are listed in that list's order.
  EXPECT_EQ(timeZoneOptions({}).at(1), u"UTC"_s);
  EXPECT_EQ(timeZoneLabel(u"America/New_York"_s), u"America/New York"_s);
  EXPECT_EQ(timeZoneLabel(u"Mars/Olympus"_s), u"System time zone"_s);
  EXPECT_EQ(timeZoneLabel(u"  "_s), u"System time zone"_s);
  EXPECT_EQ(timeZoneLabel(u"UTC"_s), u"UTC"_s);
}

TEST(NotesSectionTest, UtcOffsets) {
  // The two dates lie on either side of New York's clock change, so one zone must give -05:00 and
  // -04:00.
  const Instant winter = Instant::fromDateTime(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
  const Instant summer = Instant::fromDateTime(QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC));
  // Stands in as the device's zone. Its winter offset of -03:30 differs from the other rows'
  // results, so a fallback to it cannot be mistaken for a zone's own offset.
  const QTimeZone newfoundland("America/St_Johns");
  const struct {
    std::optional<QString> zone;
    Instant at;
    QString label;
  } cases[] = {
      {u"UTC"_s, winter, u"UTC+00:00"_s},
      {u"Asia/Kolkata"_s, winter, u"UTC+05:30"_s},
      {u"America/New_York"_s, winter, u"UTC-05:00"_s},
      {u"America/New_York"_s, summer, u"UTC-04:00"_s},
      {std::nullopt, winter, u"UTC-03:30"_s},
      {u"Not/AZone"_s, winter, u"UTC-03:30"_s},
  };
  for (const auto &c : cases)
    EXPECT_EQ(utcOffsetLabel(c.zone, c.at, newfoundland), c.label) << c.zone.value_or(u"-"_s).toStdString();
  EXPECT_EQ(utcOffsetText(0), u"UTC+00:00"_s);
  EXPECT_EQ(utcOffsetText(-12600), u"UTC-03:30"_s);
}

// The option dialogs keep inside a narrow window and stop growing in a large one.
TEST(NotesSectionTest, OptionDialogSizes) {
  // 6 and 7 notes straddle the height limit (378, then 432 cut to 380), and a 60 px window would
  // give a width of -20 without the lower bound.
  const struct {
    int windowWidth, notes, width, height;
  } lists[] = {
      {600, 0, 410, 54}, {600, 2, 410, 162}, {600, 6, 410, 378}, {600, 7, 410, 380},
      {400, 100, 320, 380}, {60, 1, 0, 108},
  };
  for (const auto &c : lists) {
    const OptionDialogSize size = defaultNoteListSize(c.windowWidth, c.notes);
    EXPECT_EQ(size.width, c.width) << c.windowWidth << " " << c.notes;
    EXPECT_EQ(size.height, c.height) << c.windowWidth << " " << c.notes;
  }
  const struct {
    // The heights cover the free range (720 - 220 = 500), the upper limit of 520 and the lower one
    // of 240.
    int windowWidth, windowHeight, width, height;
  } bodies[] = {{600, 720, 410, 500}, {600, 1000, 410, 520}, {400, 520, 320, 300}, {400, 400, 320, 240}};
  for (const auto &c : bodies) {
    const OptionDialogSize size = timeZoneBodySize(c.windowWidth, c.windowHeight);
    EXPECT_EQ(size.width, c.width) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(size.height, c.height) << c.windowWidth << "x" << c.windowHeight;
  }
}

class DefaultNoteLabelTest : public testing::NoteStoreFixture {};

TEST_F(DefaultNoteLabelTest, OnlyALiveNoteIsNamed) {
  // Two lines of text, to show that the label takes just the first as the title.
  const Note plan = notes->createNote(u"Plan\nsteps"_s);
  const Note gone = notes->createNote(u"Gone"_s);
  const Note old = notes->createNote(u"Old"_s);
  // The local notes still supply their ids after the store has deleted or archived them, which the
  // label checks below depend on.
  notes->deleteForever(gone->id);
  notes->archiveNote(old->id);
  EXPECT_EQ(defaultNoteLabel(notes.get(), plan->id), u"Plan"_s);
  // Blanks around a stored id must not hide the note.
  EXPECT_EQ(defaultNoteLabel(notes.get(), u"  "_s + plan->id + u" "_s), u"Plan"_s);
  EXPECT_EQ(defaultNoteLabel(notes.get(), gone->id), u"Last opened note"_s);
  // An archived note is treated like a deleted one here.
  EXPECT_EQ(defaultNoteLabel(notes.get(), old->id), u"Last opened note"_s);
  EXPECT_EQ(defaultNoteLabel(notes.get(), std::nullopt), u"Last opened note"_s);
  EXPECT_EQ(numberSystemName(NumberSystem::auto_), u"Match my region"_s);
}

}  // namespace
}  // namespace tuvo
