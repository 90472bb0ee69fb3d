/*
 * Builds palettes over in-memory notes, tasks and settings with a fixed clock, then compares the
 * whole list of titles and a few fields by index. A test fills the shared inputs first and calls
 * make() afterwards, because each palette keeps its own copy of them. Contents of the fakes are
 * reached through pointers, so they can still change later. The last two tests put the keyboard
 * state on top of the same entries and record which targets it picks.
 */
#include "ui/palette/command_palette_entries.h"

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "model/records/folder_tree.h"
#include "kit/icon_set.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A fixed Wednesday, so expected date labels can be written out. Noon keeps whole-day offsets well
// away from a change of date.
const QDateTime kNow(QDate(2026, 6, 17), QTime(12, 0), Qt::UTC);

// Both timestamps move back by daysAgo, and it is the update time that the date label reads.
Note makeNote(const QString &id, const QString &body, int daysAgo = 0) {
  NoteData d;
  d.id = id;
  d.body = body;
  d.createdAt = Instant::fromDateTime(kNow.addDays(-daysAgo));
  d.updatedAt = d.createdAt;
  return Note(std::move(d));
}

Note changed(const Note &n, const NoteChanges &c) {
  return n.copyWith(c);
}

// Matches a plain piece of the body, ignoring case, and keeps the order of the list. Tests can
// therefore tell from that order which notes the limit cuts.
class FakeNotes final : public PaletteNotes {
public:
  QList<Note> notes;
  std::optional<Note> find(const QString &id) const override {
    for (const Note &n : notes)
      if (n->id == id) return n;
    return std::nullopt;
  }
  QList<Note> matching(QStringView q, const std::function<bool(const Note &)> &keep) const {
    QList<Note> out;
    for (const Note &n : notes)
      if (keep(n) && n->body.contains(q, Qt::CaseInsensitive)) out.append(n);
    return out;
  }
  QList<Note> search(QStringView q) const override {
    return matching(q, [](const Note &n) { return n.isLive(); });
  }
  QList<Note> searchHidden(QStringView q) const override {
    return matching(q, [](const Note &n) { return n->hiddenAt && !n->trashedAt; });
  }
  QList<Note> searchArchive(QStringView q) const override {
    return matching(q, [](const Note &n) { return n->archivedAt && !n->trashedAt; });
  }
};

class FakeTasks final : public PaletteTasks {
public:
  QList<PaletteTask> items;
  QString tasksNoteId;
  QList<PaletteTask> openItems() const override { return items; }
  bool isRegularNote(const Note &note) const override { return note->id != tasksNoteId; }
};

// The "# " mark tells a header from a row with the same words, such as the Tasks section and the
// note titled "Tasks".
QStringList titles(const QList<PaletteEntry> &entries) {
  QStringList out;
  for (const PaletteEntry &e : entries) out << (e.header ? u"# "_s + *e.header : e.title);
  return out;
}

class PaletteEntriesTest : public ::testing::Test {
protected:
  FakeNotes notes;
  FakeTasks tasks;
  testing::FakeClock clock{Instant::fromDateTime(kNow)};
  PaletteInputs in;
  QList<PaletteSettingsEntry> settings;

  void SetUp() override {
    in.notes = &notes;
    in.clock = &clock;
    // Pinned to UTC, so that date labels do not vary with the time zone of the machine.
    in.timeZone = [](Instant at) { return at.toDateTime(QTimeZone::utc()); };
    in.destinations = {LibrarySpace::notes, LibrarySpace::tasks};
    // The labels have spaces around the plus on purpose: an expected "Ctrl+N" shows that
    // shortcutText has removed them.
    in.shortcutLabel = [](const QString &action) -> std::optional<QString> {
      if (action == u"newNote") return u"Ctrl + N"_s;
      if (action == u"toggleSidebar") return u"Ctrl + \\"_s;
      return std::nullopt;
    };
    in.isShortcutAction = [](const QString &name) { return name == u"newNote" || name == u"toggleSidebar"; };
  }
  // The provider reads the fixture's settings at the first search, not here. Later changes to them
  // are seen only by a new palette, or after registering a provider again. The palette points into
  // the fixture and must not outlive it.
  CommandPaletteEntries make() {
    CommandPaletteEntries p(in);
    p.registerSettingsProvider([this] { return settings; });
    return p;
  }
};

TEST_F(PaletteEntriesTest, EmptyQueryListsRecentCountingNotesThenCreateAndGoTo) {
  const Note a = makeNote(u"a"_s, u"Alpha"_s);
  const Note b = changed(makeNote(u"b"_s, u"Beta"_s), {.archivedAt = Instant::fromDateTime(kNow)});
  const Note c = makeNote(u"c"_s, u"Gamma"_s);
  const Note d = makeNote(u"d"_s, u"Delta"_s);
  const Note e = makeNote(u"e"_s, u"Epsilon"_s);
  notes.notes = {a, b, c, d, e};
  // Here "b" is archived and "gone" has no note, so both are passed over. That makes "d" the third
  // one kept, and "e" falls to the limit.
  in.recentNoteIds = {u"a"_s, u"b"_s, u"gone"_s, u"c"_s, u"d"_s, u"e"_s};
  in.showHiddenEntry = true;
  const auto list = make().buildEntries(u"  "_s);
  // There is no New task row because no task list was given, though Tasks is still listed as a
  // destination.
  EXPECT_EQ(titles(list), (QStringList{u"# Recent"_s, u"Alpha"_s, u"Gamma"_s, u"Delta"_s, u"# Create"_s,
                                       u"New note"_s, u"New drawing"_s, u"# Go to"_s, u"Notes"_s, u"Tasks"_s,
                                       u"Hidden"_s, u"Archive"_s, u"Recently deleted"_s, u"Settings"_s}));
  EXPECT_EQ(list[5].shortcut, u"Ctrl+N"_s);
  ASSERT_TRUE(std::holds_alternative<OpenNoteTarget>(*list[1].target));
}

TEST_F(PaletteEntriesTest, RecentSkipsHiddenUnlessUnlockedAndTheTasksNote) {
  notes.notes = {changed(makeNote(u"h"_s, u"Secret"_s), {.hiddenAt = Instant::fromDateTime(kNow)}),
                 makeNote(u"t"_s, u"Tasks"_s)};
  in.recentNoteIds = {u"h"_s, u"t"_s};
  tasks.tasksNoteId = u"t"_s;
  in.taskList = &tasks;
  // The hidden note and the tasks note are both refused, so there is no Recent section and Create
  // comes first.
  EXPECT_EQ(titles(make().buildEntries(u""_s)).first(), u"# Create"_s);
  in.hiddenUnlocked = true;
  // Built anew, since the earlier palette holds a copy of the inputs with hiddenUnlocked off. The
  // tasks note stays out of Recent even now, which puts New task at index 4.
  const auto list = make().buildEntries(u""_s);
  EXPECT_EQ(list[1].title, u"Secret"_s);
  EXPECT_EQ(list[1].glyph, &iconLock());
  EXPECT_EQ(titles(list)[4], u"New task"_s);
}

TEST_F(PaletteEntriesTest, TagQueries) {
  in.tagFilterEntries = [] {
    return QList<TagFilterMenuEntry>{{u"t1"_s, u"Work"_s, 4, TagColour::teal}, {u"t2"_s, u"Home"_s, 0, {}}};
  };
  auto list = make().buildEntries(u"#"_s);
  // A tag with a count of 0 is listed too; the count has no part in the filter.
  EXPECT_EQ(titles(list), (QStringList{u"# Filter by tag"_s, u"Work"_s, u"Home"_s}));
  EXPECT_EQ(list[1].trailing, u"4"_s);
  EXPECT_EQ(list[1].leading->colour, TagColour::teal);
  // A tag without a colour still gets its leading dot, only with no colour set.
  EXPECT_FALSE(list[2].leading->colour.has_value());
  EXPECT_EQ(std::get<TagFilterTarget>(*list[1].target).tagId, u"t1"_s);
  // Covers both trims and the case rule: the outer space goes in buildEntries, the one after the #
  // in tagEntries, and "wO" is compared as "wo".
  EXPECT_EQ(titles(make().buildEntries(u"# wO "_s)), (QStringList{u"# Filter by tag"_s, u"Work"_s}));
  EXPECT_EQ(titles(make().buildEntries(u"#zzz"_s)), QStringList{u"# No tag named “zzz”"_s});
  in.tagFilterEntries = [] { return QList<TagFilterMenuEntry>{}; };
  EXPECT_EQ(titles(make().buildEntries(u"#"_s)), QStringList{u"# No tags yet"_s});
}

TEST_F(PaletteEntriesTest, ActionsNeedTwoCharactersThatStartTheCommand) {
  const Note n = makeNote(u"n"_s, u"Shopping"_s);
  in.noteToTag = n;
  in.noteToMove = n;
  std::optional<QString> tagged;
  in.startTagging = [&tagged](const Note &note) { tagged = note->id; };
  // "t" does start "tag note", so only the minimum length keeps the row away.
  EXPECT_FALSE(titles(make().buildEntries(u"t"_s)).contains(u"Tag note…"_s));
  const auto list = make().buildEntries(u"TA"_s);
  ASSERT_EQ(titles(list).mid(0, 2), (QStringList{u"# Actions"_s, u"Tag note…"_s}));
  // The tagging row works through its action and has no target, unlike the move row.
  EXPECT_FALSE(list[1].target.has_value());
  EXPECT_EQ(list[1].trailing, u"Shopping"_s);
  // The palette that built this list was a temporary and no longer exists. The call relies on the
  // action owning copies of the callback and the note.
  list[1].action();
  EXPECT_EQ(tagged, u"n"_s);
  EXPECT_FALSE(titles(make().buildEntries(u"tags"_s)).contains(u"# Actions"_s));
  // The space is part of the prefix, so a query may run on into the second word.
  EXPECT_TRUE(titles(make().buildEntries(u"move t"_s)).contains(u"Move to folder…"_s));
}

TEST_F(PaletteEntriesTest, SearchOrderArchiveRowAndSettingsFirstRule) {
  notes.notes = {makeNote(u"1"_s, u"dark one"_s), makeNote(u"2"_s, u"dark two"_s),
                 makeNote(u"3"_s, u"dark three"_s), makeNote(u"4"_s, u"dark four"_s),
                 changed(makeNote(u"5"_s, u"dark old"_s), {.archivedAt = Instant::fromDateTime(kNow)})};
  PaletteSettingsEntry theme{u"appearance"_s, u"Appearance"_s, u"Dark theme"_s, &iconMoon(), u"dark"_s, {}, {},
                             {}, u"On"_s, {}};
  // A copy that also has "dark" in its title, so the elsewhere field is what keeps it out of the
  // list.
  PaletteSettingsEntry away = theme;
  away.title = u"Dark elsewhere"_s;
  away.elsewhere = u"In the system"_s;
  settings = {away, theme};
  in.assistantEnabled = true;
  auto list = make().buildEntries(u" dark "_s);
  // "Dark theme" contains the query, so Settings comes before Notes. "dark four" is over the limit
  // of three, and the archived note appears only as the count in the last row.
  EXPECT_EQ(titles(list),
            (QStringList{u"# Settings"_s, u"Dark theme"_s, u"# Notes"_s, u"dark one"_s, u"dark two"_s,
                         u"dark three"_s, u"# Use “dark”"_s, u"New note: dark"_s, u"Ask Tuvo AI: dark"_s,
                         u"1 more in Archive"_s}));
  EXPECT_EQ(list[1].subtitle, u"Appearance"_s);
  EXPECT_EQ(list[1].trailing, u"On"_s);
  EXPECT_TRUE(list.last().muted);
  EXPECT_EQ(std::get<ArchiveSearchTarget>(*list.last().target).query, u"dark"_s);
  EXPECT_EQ(list[8].shortcut, u"tab"_s);

  settings.first().keywords = {u"one"_s};  // still dropped: elsewhere
  settings.last().keywords = {u"one"_s};   // matches "one" by keyword, not by title
  // A new palette is needed because the settings list is cached by the first search. "one" is not
  // in the title "Dark theme", so Settings moves below Notes, and the Archive row goes because
  // "dark old" does not match.
  list = make().buildEntries(u"one"_s);
  EXPECT_EQ(titles(list), (QStringList{u"# Notes"_s, u"dark one"_s, u"# Settings"_s, u"Dark theme"_s,
                                       u"# Use “one”"_s, u"New note: one"_s, u"Ask Tuvo AI: one"_s}));
}

TEST_F(PaletteEntriesTest, FoldersAndTasksAndTheTasksNote) {
  const auto folder = [](const QString &id, const QString &name, std::optional<QString> parent) {
    return Folder{id, {name, 1}, {parent, 1}, {false, 1}, 1, {}};
  };
  const FolderTree tree =
      FolderTree::build({folder(u"w"_s, u"Work"_s, {}), folder(u"m"_s, u"Milk runs"_s, u"w"_s),
                         folder(u"z"_s, u"milk"_s, u"m"_s), folder(u"q"_s, u"Milky way"_s, {}),
                         folder(u"r"_s, u"MILK 2"_s, {})},
                        {});
  in.folderTree = &tree;
  const Note tasksNote = makeNote(u"t"_s, u"Tasks\n- [ ] milk"_s);
  notes.notes = {tasksNote};
  tasks.tasksNoteId = u"t"_s;
  tasks.items = {{u"1"_s, u"Buy Milk"_s, tasksNote}, {u"2"_s, u"milk again"_s, {}}, {u"3"_s, u"bread"_s, {}}};
  in.taskList = &tasks;
  const auto list = make().buildEntries(u"milk"_s);
  // Sorting ignores case, giving "milk", "milk 2", "milk runs" and then "milky way", which is cut.
  // Open tasks are not sorted and keep the order of the task list.
  EXPECT_EQ(titles(list), (QStringList{u"# Notes"_s, u"Tasks"_s, u"# Folders"_s, u"milk"_s, u"MILK 2"_s,
                                       u"Milk runs"_s, u"# Tasks"_s, u"Buy Milk"_s, u"milk again"_s,
                                       u"# Use “milk”"_s, u"New task: milk"_s, u"New note: milk"_s}));
  // The path starts at the outermost folder and stops before the folder itself.
  EXPECT_EQ(list[3].trailing, u"Work › Milk runs"_s);
  EXPECT_FALSE(list[4].trailing.has_value());
  EXPECT_EQ(std::get<OpenFolderTarget>(*list[3].target).folderId, u"z"_s);
  // The tasks note is found through its body like other notes, but it must show the check icon and
  // lead to the tasks space.
  EXPECT_EQ(list[1].glyph, &iconCheckSquare());
  EXPECT_EQ(std::get<GoToSpaceTarget>(*list[1].target).space, LibrarySpace::tasks);
  EXPECT_EQ(list[7].taskNote->data().id, u"t"_s);
}

TEST_F(PaletteEntriesTest, DrawingsScopeListsOnlyDrawingsAndTheUseRows) {
  NoteData d;
  d.id = u"dr"_s;
  d.body = u"sketch"_s;
  d.drawing = Drawing{};
  d.createdAt = d.updatedAt = Instant::fromDateTime(kNow);
  notes.notes = {Note(d), makeNote(u"n"_s, u"sketch notes"_s)};
  in.drawingsOnly = true;
  in.assistantEnabled = true;
  in.taskList = &tasks;
  // The only recent note is no drawing, which is why the blank query below gives an empty list.
  in.recentNoteIds = {u"n"_s};
  settings = {{u"s"_s, u"S"_s, u"sketch setting"_s, &iconMoon(), {}, {}, {}, {}, {}, {}}};
  const CommandPaletteEntries p = make();
  EXPECT_EQ(p.scope(), PaletteScope::drawings);
  EXPECT_TRUE(p.buildEntries(u""_s).isEmpty());
  const auto list = p.buildEntries(u"sketch"_s);
  // The second note and the setting match as well but do not belong to this scope. The assistant
  // row is missing too, although the assistant is enabled.
  EXPECT_EQ(titles(list), (QStringList{u"# Drawings"_s, u"sketch"_s, u"# Use “sketch”"_s, u"New task: sketch"_s,
                                       u"New note: sketch"_s}));
  EXPECT_EQ(list[1].glyph, &iconDrawing());
}

TEST_F(PaletteEntriesTest, NoteDateLabelAndSettingsRows) {
  const CommandPaletteEntries p = make();
  // Six days is the last age with the short day label, and seven already gives day and month. 200
  // days back lies in the year before, so the year is added.
  EXPECT_EQ(p.noteDateLabel(makeNote(u"a"_s, u"x"_s, 6)), u"Thu 11"_s);
  EXPECT_EQ(p.noteDateLabel(makeNote(u"a"_s, u"x"_s, 7)), u"10 Jun"_s);
  EXPECT_EQ(p.noteDateLabel(makeNote(u"a"_s, u"x"_s, 200)), u"29 Nov 2025"_s);

  PaletteSettingsEntry s{u"keys"_s, u"Shortcuts"_s, u"New note"_s, &iconKeyboard(), u"shortcut-row-newNote"_s,
                         u"Notes"_s, {}, {}, u"ignored"_s, {}};
  auto e = p.settingsEntry(s);
  EXPECT_EQ(e.subtitle, u"Shortcuts › Notes"_s);
  EXPECT_EQ(e.shortcut, u"Ctrl+N"_s);
  // A known shortcut action shows its keys in place of the value.
  EXPECT_FALSE(e.trailing.has_value());
  // This action name is unknown to isShortcutAction, so the row falls back to its value. The group
  // now equals the title except for case and is dropped from the subtitle.
  s.anchor = u"shortcut-row-nothing"_s;
  s.group = u"new NOTE"_s;
  e = p.settingsEntry(s);
  EXPECT_EQ(e.subtitle, u"Shortcuts"_s);
  EXPECT_EQ(e.trailing, u"ignored"_s);
  s.anchor.reset();
  s.description = u"About it"_s;
  EXPECT_EQ(p.settingsEntry(s).subtitle, u"About it"_s);
}

}  // namespace
}  // namespace tuvo

#include "ui/palette/command_palette_state.h"

namespace tuvo {
namespace {

TEST_F(PaletteEntriesTest, KeyboardMovesClampsChoosesOnceAndTabsOnlyToTheAssistant) {
  notes.notes = {makeNote(u"a"_s, u"Alpha"_s)};
  in.recentNoteIds = {u"a"_s};
  const CommandPaletteEntries source = make();
  QList<PaletteTarget> picked;
  CommandPaletteState s(source, [&picked](const PaletteTarget &t) { picked.append(t); });
  // Index 0 is the Recent header, which cannot be selected.
  EXPECT_EQ(s.selected(), 1);  // the first Recent row
  // The key counts as handled although the selection is already at the top; it neither wraps round
  // nor lands on the header.
  EXPECT_TRUE(s.handleKey(PaletteKey::up, PaletteKeyPhase::press));
  EXPECT_EQ(s.selected(), 1);
  s.pointAt(5);  // "Go to" label: not selectable
  EXPECT_EQ(s.selected(), 1);
  s.pointAt(3);
  // A held arrow key goes on moving: from New note at index 3 to New drawing at 4.
  EXPECT_TRUE(s.handleKey(PaletteKey::down, PaletteKeyPhase::repeat));
  EXPECT_EQ(s.entries()[s.selected()].title, u"New drawing"_s);
  // Twenty steps are more than the 11 entries, so this checks that the selection stops at the last
  // row.
  for (int i = 0; i < 20; ++i) s.moveSelection(1);
  EXPECT_EQ(s.entries()[s.selected()].title, u"Settings"_s);
  // Only the press of Enter chooses, so holding the key down cannot pick a target twice.
  EXPECT_FALSE(s.handleKey(PaletteKey::enter, PaletteKeyPhase::repeat));
  EXPECT_FALSE(s.handleKey(PaletteKey::enter, PaletteKeyPhase::release));
  EXPECT_TRUE(picked.isEmpty());
  EXPECT_TRUE(s.handleKey(PaletteKey::enter, PaletteKeyPhase::press));
  ASSERT_EQ(picked.size(), 1);
  EXPECT_TRUE(std::holds_alternative<SettingsTarget>(picked[0]));

  EXPECT_FALSE(s.handleKey(PaletteKey::tab, PaletteKeyPhase::press));  // assistant disabled
  EXPECT_FALSE(s.handleKey(PaletteKey::other, PaletteKeyPhase::press));
}

TEST_F(PaletteEntriesTest, TabAsksTheAssistantAndHeadersOnlyListsDoNothing) {
  in.assistantEnabled = true;
  const CommandPaletteEntries source = make();
  QList<PaletteTarget> picked;
  CommandPaletteState s(source, [&picked](const PaletteTarget &t) { picked.append(t); });
  // Enabling the assistant is not enough for Tab: there must also be a question to ask.
  EXPECT_FALSE(s.handleKey(PaletteKey::tab, PaletteKeyPhase::press));  // empty query
  s.onQueryChanged(u"#"_s);
  EXPECT_EQ(s.entries().size(), 1);  // "No tags yet"
  EXPECT_FALSE(s.handleKey(PaletteKey::tab, PaletteKeyPhase::press));
  // With nothing but a header, Down and Enter are still taken as handled, yet no target is picked.
  EXPECT_TRUE(s.handleKey(PaletteKey::down, PaletteKeyPhase::press));
  EXPECT_TRUE(s.handleKey(PaletteKey::enter, PaletteKeyPhase::press));
  EXPECT_TRUE(picked.isEmpty());
  EXPECT_EQ(s.enterHint(), u"Open"_s);
  s.onQueryChanged(u" plan trip "_s);
  EXPECT_TRUE(s.handleKey(PaletteKey::tab, PaletteKeyPhase::press));
  ASSERT_EQ(picked.size(), 1);
  // The question arrives without the outer spaces, as buildEntries trims the query before it makes
  // the row.
  EXPECT_EQ(std::get<AskAssistantTarget>(picked[0]).question, u"plan trip"_s);
}

}  // namespace
}  // namespace tuvo
