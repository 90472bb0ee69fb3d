/*
 * Checks the sidebar's derived state without drawing anything: each test fills plain inputs by
 * hand, builds a model from them and compares ids, keys, labels or action names with literals. The
 * helpers at the top make notes at fixed distances from one fixed noon, and a fake sharing object
 * answers ownership and rights from the space id alone. A model keeps its own copy of the inputs,
 * so a test that changes them builds a new model before looking again. What does carry over
 * between builds is reached by pointer, namely the sharing object and the timeline's fold state,
 * and both must outlive the models that use them. Later tests cover the free functions for
 * grouping, letters, share headings, palette colours and period keys.
 */
#include "ui/sidebar/sidebar_model.h"

#include "kit/colours.h"
#include "ui/sidebar/member_avatars.h"
#include "ui/sidebar/share_group_heading.h"


#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr qint64 kDayMs = 86'400'000;
// Noon, Friday 7 March 2025, UTC.
const Instant kModelNow = Instant::fromDateTime(QDateTime(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC));
// Must stay the calendar day of kModelNow: notes are dated back from that instant while the
// "Today" and "Yesterday" labels are reckoned from this date. Moving one without the other shifts
// every day group.
const QDate kToday(2025, 3, 7);

// An empty body falls back to the id, so by default a note's text is its id and failures read
// easily. The age counts whole days back from noon, which keeps each note in the middle of its UTC
// day: 3 days ago is noon on Tuesday 4 March.
Note modelNote(const QString &id, const QString &body = {}, qint64 daysAgo = 0, std::optional<QString> space = {},
          bool trashed = false) {
  NoteData d;
  d.id = id;
  d.body = body.isEmpty() ? id : body;
  d.updatedAt = Instant::fromMillis(kModelNow.toMillis() - daysAgo * kDayMs);
  // Both times are equal, so no expectation here depends on which of the two the sidebar reads.
  d.createdAt = d.updatedAt;
  d.spaceId = std::move(space);
  if (trashed) d.trashedAt = d.updatedAt;
  return Note(std::move(d));
}

// Reduces notes to ids in list order, so that one comparison checks both membership and order.
QStringList idsOf(const QList<Note> &notes) {
  QStringList out;
  for (const Note &n : notes) out.append(n->id);
  return out;
}

// Spaces: "team-mine" the account owns; "team-ann" Ann owns, the account is a member;
// "team-view" the account may only read.
class FakeSharing final : public SidebarSharing {
public:
  // A space without an entry here has no share group even though spaceOfNote still finds the
  // space. SharedTabGroupsByPeople uses that to reach the headings keyed by space.
  QHash<QString, ShareGroup> groups;  // by space id
  QSet<QString> warnings;

  std::optional<sharing::Space> spaceOfNote(const Note &n) const override {
    if (!n->spaceId) return std::nullopt;
    sharing::Space s;
    s.id = *n->spaceId;
    s.kind = sharing::SpaceKind::team;
    // Any id other than the two named ones gives a plain member, so a new space id in a test
    // behaves like "team-ann".
    s.role = s.id == u"team-mine"_s ? sharing::SpaceRole::owner
             : s.id == u"team-view"_s ? sharing::SpaceRole::viewer
                                      : sharing::SpaceRole::member;
    s.name = u"Space "_s + s.id;
    return s;
  }
  bool canEditNote(const Note &n) const override {
    const auto s = spaceOfNote(n);
    // A note outside every space is the account's own and can be edited; otherwise the role
    // decides.
    return !s || s->canEdit();
  }
  bool canManageNote(const Note &n) const override {
    const auto s = spaceOfNote(n);
    // Managing is wider than editing here: a viewer may not edit a note in "team-view" but may
    // still take it away. An owner goes on to the edit check below.
    if (s && s->role != sharing::SpaceRole::owner) return true;  // "Remove note" from a space of another
    return canEditNote(n);
  }
  NoteOwnership noteOwnership(const Note &n) const override {
    // Ownership follows the space and not the role, so every space but "team-mine" counts as
    // someone else's.
    return !n->spaceId || *n->spaceId == u"team-mine"_s ? NoteOwnership::mine : NoteOwnership::theirs;
  }
  std::optional<ShareGroup> shareGroupOf(const Note &n) const override {
    if (!n->spaceId || !groups.contains(*n->spaceId)) return std::nullopt;
    return groups.value(*n->spaceId);
  }
  bool hasTrustWarnings(const QString &spaceId) const override { return warnings.contains(spaceId); }
  QString spaceLabel(const sharing::Space &space) const override { return space.name.value_or(QString()); }
};

// The common starting point: sharing stays null, folders are absent and the sharing settings
// callback is off. Tests that need one of these turn it on themselves. Opening and pinning are on,
// so a test about other actions has to expect them or switch them off.
SidebarModelInputs baseInputs(QList<Note> notes) {
  SidebarModelInputs in;
  in.notes = std::move(notes);
  in.today = kToday;
  in.inTimeZone = [](Instant at) { return at.toDateTime().toUTC(); };
  in.hasOpenInNewTab = true;
  in.hasOpenToTheSide = true;
  in.hasTogglePinned = true;
  return in;
}

QStringList actionNames(const SidebarRowActions &a) {
  QStringList out;
  if (a.archive) out << u"archive"_s;
  if (a.restore) out << u"restore"_s;
  if (a.putBack) out << u"putBack"_s;
  if (a.hide) out << u"hide"_s;
  if (a.unhide) out << u"unhide"_s;
  // Adds the label instead of a fixed name, so the comparisons also check the wording, such as
  // "Delete note" against "Remove note". Pinning and opening are not listed at all and pass
  // unnoticed here.
  if (a.deleteNote) out << a.deleteLabel;
  return out;
}

TEST(SidebarModel, RowActionsFollowSharingAndCollection) {
  FakeSharing sharing;
  struct Case {
    const char *name;
    Note n;
    bool withSharing;
    char collection;  // 'a' archive, 't' trash, 'h' hidden, 0 none
    QStringList expected;
  };
  // The collection is a plain 0 for the ordinary list, which matches none of the three letters
  // compared in the loop and leaves every collection flag false. A space note without a sharing
  // object is expected to offer nothing, since nobody can say what the account may do with it.
  const Case cases[] = {
      {"own note", modelNote(u"own"_s), false, 0, {u"archive"_s, u"hide"_s, u"Delete note"_s}},
      {"space note without sharing", modelNote(u"sp"_s, {}, 0, u"team-ann"_s), false, 0, {}},
      {"space note without sharing, archive", modelNote(u"sp"_s, {}, 0, u"team-ann"_s), false, 'a', {}},
      {"member's team note", modelNote(u"tm"_s, {}, 0, u"team-ann"_s), true, 0, {u"archive"_s, u"Remove note"_s}},
      {"viewer's team note", modelNote(u"tv"_s, {}, 0, u"team-view"_s), true, 0, {u"Remove note"_s}},
      {"own note in archive", modelNote(u"own"_s), false, 'a', {u"restore"_s, u"Delete note"_s}},
      {"own note deleted", modelNote(u"own"_s, {}, 0, {}, true), false, 't', {u"putBack"_s, u"Delete now…"_s}},
      {"team note of another deleted", modelNote(u"tm"_s, {}, 0, u"team-ann"_s, true), true, 't',
       {u"putBack"_s, u"Remove note"_s}},
      {"own note in hidden", modelNote(u"own"_s), false, 'h', {u"unhide"_s, u"Delete note"_s}},
  };
  for (const Case &c : cases) {
    SidebarModelInputs in = baseInputs({c.n});
    // Only a raw pointer is handed over; the fake is declared ahead of the loop and so outlives
    // each model.
    if (c.withSharing) in.sharing = &sharing;
    in.showingArchive = c.collection == 'a';
    in.showingTrash = c.collection == 't';
    in.showingHidden = c.collection == 'h';
    const SidebarModel model(in);
    EXPECT_EQ(actionNames(model.rowActions(c.n)), c.expected) << c.name;
  }
}

TEST(SidebarModel, DeleteLabelAsksWhenTheSettingIsOn) {
  SidebarModelInputs in = baseInputs({modelNote(u"a"_s)});
  in.askBeforeDeleting = true;
  const SidebarModel model(in);
  EXPECT_EQ(model.rowActions(in.notes[0]).deleteLabel, u"Delete note…"_s);
}

// Each action carries only the notes it applies to, not the whole selection. Here the note already
// in a tab drops out of opening, the pinned one out of pinning and the team note out of hiding,
// while archiving and deleting take all three.
TEST(SidebarModel, PickedActionsInTheirOrder) {
  FakeSharing sharing;
  const Note own = modelNote(u"own"_s);
  const Note pinned = modelNote(u"pin"_s);
  const Note team = modelNote(u"team"_s, {}, 0, u"team-ann"_s);
  SidebarModelInputs in = baseInputs({own, pinned, team});
  in.sharing = &sharing;
  in.pinnedIds = {u"pin"_s};
  in.idsInTabs = {u"own"_s};
  in.selection = {u"own"_s, u"pin"_s, u"team"_s};
  const SidebarModel model(in);
  const auto picked = model.pickedActions();
  QStringList seen;
  // Writes the enumerator's number before the ids: 0 is openTabs, 1 pin, 3 hide, 5 archive and 8
  // deleteNotes. Adding or moving an enumerator in PickedAction changes these numbers and so the
  // expected strings.
  for (const auto &[action, ids] : picked) seen << QString::number(int(action)) + u':' + ids.join(u',');
  EXPECT_EQ(seen, (QStringList{u"0:pin,team"_s, u"1:own,team"_s, u"3:pin,own"_s, u"5:pin,own,team"_s,
                               u"8:pin,own,team"_s}))
      << "the pinned row leads the visible order";

  // Recently deleted: own notes go for good, a team note of another is removed.
  const Note gone = modelNote(u"gone"_s, {}, 0, {}, true);
  const Note theirs = modelNote(u"theirs"_s, {}, 0, u"team-ann"_s, true);
  SidebarModelInputs trash = baseInputs({gone, theirs});
  trash.sharing = &sharing;
  trash.showingTrash = true;
  // Without these two callbacks opening and pinning vanish, which leaves just the trash actions to
  // count.
  trash.hasOpenInNewTab = trash.hasTogglePinned = false;
  trash.selection = {u"gone"_s};
  auto only = SidebarModel(trash).pickedActions();
  ASSERT_EQ(only.size(), 2);
  EXPECT_EQ(only[0].first, PickedAction::putBack);
  EXPECT_EQ(only[1].first, PickedAction::deleteNow);
  EXPECT_EQ(only[1].second, QStringList{u"gone"_s});
  // A mixed selection splits the deletion in two, each with its own ids: one entry for the note of
  // another person's space and one for the account's own, after the shared putBack entry.
  trash.selection = {u"gone"_s, u"theirs"_s};
  only = SidebarModel(trash).pickedActions();
  ASSERT_EQ(only.size(), 3);
  EXPECT_EQ(only[1].first, PickedAction::deleteNotes);
  EXPECT_EQ(only[1].second, QStringList{u"theirs"_s});
  EXPECT_EQ(only[2].second, QStringList{u"gone"_s});
}

// All three notes fall on today, so the visible order is a, b, c. With c active, one step down
// goes past the end to a, and one step up gives b.
TEST(SidebarModel, KeysAndMoves) {
  SidebarModelInputs in = baseInputs({modelNote(u"a"_s), modelNote(u"b"_s), modelNote(u"c"_s, {}, 0, u"team-ann"_s)});
  in.activeNoteId = u"c"_s;
  SidebarModel model(in);
  EXPECT_EQ(model.moveTarget(+1), u"a"_s) << "Down wraps";
  EXPECT_EQ(model.moveTarget(-1), u"b"_s);
  EXPECT_FALSE(model.archiveKeyAction()) << "without sharing a space note cannot be archived";
  // The model built above still holds c as active, which is why the checks from here on build
  // fresh ones.
  in.activeNoteId = u"b"_s;
  const auto archive = SidebarModel(in).archiveKeyAction();
  ASSERT_TRUE(archive);
  // Nothing is selected, so the key acts on the active note as its row action would and carries
  // just that id.
  EXPECT_TRUE(archive->single);
  EXPECT_EQ(archive->ids, QStringList{u"b"_s});
  EXPECT_FALSE(SidebarModel(in).deleteKeyAction()) << "delete keys act only in collections";

  SidebarModelInputs one = baseInputs({modelNote(u"a"_s)});
  one.activeNoteId = u"a"_s;
  EXPECT_FALSE(SidebarModel(one).moveTarget(+1)) << "one active note: nothing moves";
  // With no active note a step still has somewhere to go, so even a list of one note gives a
  // target.
  one.activeNoteId.clear();
  EXPECT_EQ(SidebarModel(one).moveTarget(-1), u"a"_s);
  one.selection = {u"a"_s};
  EXPECT_FALSE(SidebarModel(one).moveTarget(+1)) << "no moves in selection mode";
}

TEST(SidebarModel, DragData) {
  SidebarModelInputs in = baseInputs({modelNote(u"a"_s), modelNote(u"b"_s), modelNote(u"c"_s)});
  in.foldersPresent = true;
  // A set has no order of its own; the ids in the drag data get theirs from the visible list,
  // giving a before c.
  in.selection = {u"c"_s, u"a"_s};
  const SidebarModel model(in);
  const auto picked = model.dragData(in.notes[2]);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->ids, (QStringList{u"a"_s, u"c"_s})) << "in visible order";
  const auto alone = model.dragData(in.notes[1]);
  ASSERT_TRUE(alone);
  EXPECT_TRUE(alone->ids.isEmpty()) << "an unselected note drags alone";
  EXPECT_EQ(alone->fileableIds, QStringList{u"b"_s});
  // With folders, opening to the side and the selection all gone, a drag would have nowhere to
  // land, so no drag data is expected.
  in.foldersPresent = false;
  in.hasOpenToTheSide = false;
  in.selection.clear();
  EXPECT_FALSE(SidebarModel(in).dragData(in.notes[0]));
}

TEST(SidebarGroups, ByDateFilesPlacedNotesUnderTheirDay) {
  const QList<Note> notes{modelNote(u"today"_s), modelNote(u"tomorrow"_s), modelNote(u"placedEarlier"_s), modelNote(u"old"_s, {}, 3)};
  // A day given here wins over the note's own time. All the notes but "old" were updated today,
  // yet "placedEarlier" files under yesterday; where none is given the update day counts.
  const auto noteDay = [](const QString &id) -> std::optional<QDate> {
    if (id == u"tomorrow"_s) return kToday.addDays(1);
    if (id == u"placedEarlier"_s) return kToday.addDays(-1);
    return std::nullopt;
  };
  // The time zone and tag functions are left empty: without a zone function days are taken in UTC,
  // and tags play no part in grouping by date.
  const QList<NoteGroup> groups = groupSidebarNotes(notes, NotesGrouping::byDate, {}, {}, noteDay, kToday);
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0].label, u"Today"_s);
  EXPECT_EQ(idsOf(groups[0].notes), QStringList{u"today"_s}) << "a note placed tomorrow is left out";
  EXPECT_EQ(groups[1].label, u"Yesterday"_s);
  EXPECT_EQ(idsOf(groups[1].notes), QStringList{u"placedEarlier"_s});
  EXPECT_EQ(groups[2].label, u"Tue 4"_s);
  EXPECT_EQ(groups[2].day, kToday.addDays(-3));
}

// Titles that differ only in case count as equal, so "Apple" and "apple" tie and 4, 5, 7 keep
// their places. The accented letter gets a group of its own after Z, and a title starting with a
// digit goes to "#" at the end.
TEST(SidebarGroups, AToZLettersAndStableTies) {
  const QList<Note> notes{modelNote(u"1"_s, u"zebra"_s), modelNote(u"2"_s, u" \u00e9clair"_s), modelNote(u"3"_s, u"3 things"_s),
                          modelNote(u"4"_s, u"Apple"_s), modelNote(u"5"_s, u"apple"_s), modelNote(u"7"_s, u"Apple"_s)};
  const QList<NoteGroup> groups = groupSidebarNotes(notes, NotesGrouping::aToZ, {}, {}, {}, kToday);
  QStringList seen;
  for (const NoteGroup &g : groups) seen << g.label + u':' + idsOf(g.notes).join(u',');
  EXPECT_EQ(seen, (QStringList{u"A:4,5,7"_s, u"Z:1"_s, u"\u00c9:2"_s, u"#:3"_s})) << "equal titles keep list order";
  // Turning the list round must turn the tied notes round too, to 7, 5, 4. That rules out a
  // tie-break by id or by exact case, which would give the same order both times.
  QList<Note> reversed(notes.crbegin(), notes.crend());
  EXPECT_EQ(idsOf(groupSidebarNotes(reversed, NotesGrouping::aToZ, {}, {}, {}, kToday)[0].notes),
            (QStringList{u"7"_s, u"5"_s, u"4"_s}))
      << "ties follow the list, whatever it is";

  EXPECT_EQ(letterKeyOf(u" \u00e9clair"_s), u"\u00c9"_s);
  // A no-break space, a byte order mark and a tab are all skipped before the first letter is
  // taken.
  EXPECT_EQ(letterKeyOf(u"\u00a0\ufeff\tapple"_s), u"A"_s);
  EXPECT_EQ(letterKeyOf(u"3 things"_s), std::nullopt);
  EXPECT_EQ(letterKeyOf(u"  "_s), std::nullopt);
  // This letter takes two UTF-16 units in a QString, so cutting the title after one unit would
  // give half a character as the group's key.
  EXPECT_EQ(letterKeyOf(u"\U0001D49Cx"_s), u"\U0001D49C"_s) << "a letter beyond the first plane stays whole";
}

// "Work" and "work" meet in one group, labelled with the spelling met first in the list. The
// groups are also ordered without regard to case: by raw character codes "Work" would come before
// "home".
TEST(SidebarGroups, ByTagMergesCaseVariants) {
  const QList<Note> notes{modelNote(u"a"_s), modelNote(u"b"_s), modelNote(u"c"_s), modelNote(u"d"_s)};
  const auto tagOf = [](const QString &id) -> std::optional<QString> {
    if (id == u"a"_s) return u"Work"_s;
    if (id == u"b"_s) return u"home"_s;
    if (id == u"c"_s) return u"work"_s;
    return std::nullopt;
  };
  const QList<NoteGroup> groups = groupSidebarNotes(notes, NotesGrouping::byTag, {}, tagOf, {}, kToday);
  QStringList seen;
  for (const NoteGroup &g : groups) seen << g.label + u':' + idsOf(g.notes).join(u',');
  EXPECT_EQ(seen, (QStringList{u"home:b"_s, u"Work:a,c"_s, u"No tag:d"_s}));
}

TEST(SidebarModel, PinnedColumnsAndVisibleOrder) {
  EXPECT_EQ(pinnedColumns(400, 1), 2);
  EXPECT_EQ(pinnedColumns(100, 1.4), 1);
  EXPECT_EQ(pinnedColumns(600, 1), 3);

  // "old" stands before "new" in the input to show that day groups run newest first whatever the
  // list order.
  SidebarModelInputs in = baseInputs({modelNote(u"old"_s, {}, 2), modelNote(u"p1"_s), modelNote(u"p2"_s), modelNote(u"p3"_s),
                                      modelNote(u"new"_s)});
  in.pinnedIds = {u"p1"_s, u"p2"_s, u"p3"_s};
  // Wide enough for two cards in a line by the first check above. With three pinned notes the row
  // therefore draws p1 and p2, and p3 is neither drawn nor part of the visible order.
  in.width = 400;
  const SidebarModel model(in);
  QStringList drawn;
  QStringList keys;
  // Collects ids item by item as a view would draw them, so that visibleNoteIds() is held to the
  // same order. Keyboard moves and selections that follow it then match what is on screen.
  for (const SidebarItem &item : model.items()) {
    for (const QString &id : item.noteIds) drawn << id;
    keys << item.viewKey();
  }
  EXPECT_EQ(model.visibleNoteIds(), drawn) << "visible order is the drawn order";
  EXPECT_EQ(drawn, (QStringList{u"p1"_s, u"p2"_s, u"new"_s, u"old"_s}));
  EXPECT_EQ(keys, (QStringList{u"sidebar-pinned-heading"_s, u"desktop-pinned-row"_s, u"sidebar-group-Today"_s,
                               u"note-new"_s, u"sidebar-group-Wed 5"_s, u"note-old"_s}));
  // The count covers all the pinned notes, not just the one that found no place in the line.
  EXPECT_EQ(model.items()[0].viewAllPinned, 3);
  EXPECT_TRUE(model.items()[3].showTime);

  // The model does not filter by the query, since the notes arrive already filtered. The unpinned
  // notes are thus still in the list, and only the first three ids are compared.
  in.query = u"p"_s;
  EXPECT_EQ(SidebarModel(in).visibleNoteIds().mid(0, 3), (QStringList{u"p1"_s, u"p2"_s, u"p3"_s}))
      << "searching shows every pinned note";
  in.query.clear();
  in.pinnedOnly = true;
  EXPECT_EQ(SidebarModel(in).visibleNoteIds(), (QStringList{u"p1"_s, u"p2"_s, u"p3"_s}));
  // Put back before entering Hidden Notes, so that the collection is tested by itself. The pinned
  // ids stay set on purpose: a collection must ignore them.
  in.pinnedOnly = false;
  in.showingHidden = true;
  const SidebarModel hidden(in);
  EXPECT_EQ(hidden.items().last().kind, SidebarItemKind::hiddenRow) << "Hidden Notes ends with its row";
  EXPECT_EQ(hidden.items().last().label, u"Locks again when you leave Hidden"_s);
  EXPECT_EQ(hidden.visibleNoteIds(), idsOf(in.notes)) << "collections list notes in list order, pins aside";
}

TEST(SidebarModel, SharedTabGroupsByPeople) {
  FakeSharing sharing;
  ShareGroup fromAnn{ShareGroupKind::from, {{u"ann@x.org"_s, u"Annabel Lee"_s, u"u-ann"_s, {}}}};
  sharing.groups.insert(u"team-ann"_s, fromAnn);
  sharing.warnings.insert(u"team-ann"_s);
  // The note of the other space stands between t1 and t2, so the test shows that a group gathers
  // its notes from anywhere in the list and not just from neighbours.
  SidebarModelInputs in = baseInputs({modelNote(u"t1"_s, {}, 0, u"team-ann"_s), modelNote(u"x"_s, {}, 0, u"team-mine"_s),
                                      modelNote(u"t2"_s, {}, 0, u"team-ann"_s)});
  in.sharing = &sharing;
  in.sharedTab = true;
  // The heading's tapEmail leads to the sharing settings, and an absent callback takes its actions
  // with it.
  in.hasShowSharingSettings = true;
  // Ann is in t2 only, yet the heading is expected to show her, so presence is gathered over all
  // the notes of the group.
  in.presentUserIds = [](const QString &id) { return id == u"t2"_s ? QStringList{u"u-ann"_s} : QStringList{}; };
  const SidebarModel model(in);
  EXPECT_TRUE(model.gridMode());
  ASSERT_EQ(model.sharedGroups().size(), 2);
  EXPECT_EQ(model.sharedGroups()[0].first, u"from:ann@x.org"_s);
  EXPECT_EQ(model.sharedGroups()[1].first, u"space:team-mine"_s);
  const ShareHeadingInputs ann = model.shareHeading(u"from:ann@x.org"_s);
  EXPECT_TRUE(ann.title.startsWith(u"From "_s));
  EXPECT_EQ(ann.title, u"From Annabel"_s);
  EXPECT_EQ(ann.presentIds, QSet<QString>{u"u-ann"_s});
  EXPECT_TRUE(ann.safetyCodeChanged);
  EXPECT_EQ(ann.tapEmail, u"ann@x.org"_s);
  // With no share group to name people from, the title falls back to the space's label and the key
  // to the space id.
  EXPECT_EQ(model.shareHeading(u"space:team-mine"_s).title, u"Space team-mine"_s);
  EXPECT_EQ(model.items()[0].viewKey(), u"share-group-from:ann@x.org"_s);
  EXPECT_EQ(model.items()[1].kind, SidebarItemKind::cardPair);
  EXPECT_EQ(model.items()[1].noteIds, (QVarLengthArray<QString, 2>{u"t1"_s, u"t2"_s}));
  EXPECT_EQ(model.items()[1].style, NoteRowStyle::gridCard);

  in.sharedTab = false;
  EXPECT_TRUE(SidebarModel(in).sharedGroups().isEmpty()) << "the mine tab does not split";
}

// A member without a user id has not joined yet and is named as being waited for. Names are cut to
// the first word, as in "Carlotta", but one starting with a title stays whole, as "Dr." alone
// would name nobody. The key joins the email addresses in the order the people are given, so
// another order makes another key.
TEST(ShareGroups, LabelsAndKeys) {
  const ShareGroupMember ann{u"ann@x.org"_s, u"Dr. Annabel Lee"_s, u"u1"_s, {}};
  const ShareGroupMember bo{u"bo@x.org"_s, u"Bo"_s, std::nullopt, {}};
  const ShareGroupMember carl{u"carl@x.org"_s, u"Carlotta Rossi"_s, u"u3"_s, {}};
  EXPECT_EQ((ShareGroup{ShareGroupKind::sharedWith, {carl, bo}}).label(), u"With Carlotta, waiting for Bo"_s);
  EXPECT_EQ((ShareGroup{ShareGroupKind::sharedWith, {carl, ann}}).label(), u"With Carlotta, Dr. Annabel Lee"_s);
  EXPECT_EQ((ShareGroup{ShareGroupKind::waiting, {bo}}).label(), u"Waiting for Bo"_s);
  EXPECT_EQ(shareGroupKey(ShareGroup{ShareGroupKind::sharedWith, {carl, bo}}), u"sharedWith:carl@x.org+bo@x.org"_s);
}

TEST(ShareHeading, PaletteFacesAndPresence) {
  // Golden values: the same user id takes the same colour on every device.
  const std::pair<QString, int> golden[] = {{u"u-ann"_s, 6}, {u"u-bo"_s, 0}, {u"user_1"_s, 2}, {u"user_2"_s, 7},
                                            {u"8f14e45f-ceea-467f-a0e6-1e3b5a1c2d4e"_s, 7}, {u"zo\u00eb"_s, 7},
                                            {u"\u674e\u96f7"_s, 2}, {u"a"_s, 4}};
  // Ids beyond ASCII are in the table as well, so a change in how the text is turned into bytes or
  // units shows up here.
  for (const auto &[id, index] : golden) EXPECT_EQ(personPaletteIndex(id), index) << id.toStdString();
  EXPECT_EQ(personPaletteColour(0, false), QColor(0x19, 0x71, 0xC2));
  EXPECT_EQ(personPaletteColour(7, false), QColor(0x67, 0x41, 0xD9));

  ShareHeadingInputs in;
  in.title = u"With Ann"_s;
  // The group has to exist before the loop below adds people through it.
  in.group = ShareGroup{ShareGroupKind::sharedWith, {}};
  for (int i = 0; i < 5; ++i) {
    in.group->people.append({u"p%1@x.org"_s.arg(i), u"Person %1"_s.arg(i), u"u%1"_s.arg(i), {}});
  }
  in.group->people[0].name = u"Dr. Annabel Lee"_s;
  in.group->people[1].name = u"Maximiliane Ro"_s;
  // Only the first two of the five are present. The third face is still shown but gets no palette
  // index, which is how absence appears in the look.
  in.presentIds = {u"u0"_s, u"u1"_s};
  in.safetyCodeChanged = true;
  ShareHeadingLook look = shareHeadingLook(in);
  EXPECT_EQ(look.shownFaces, 3);
  EXPECT_EQ(look.overflow, 2) << "five people: three faces and \"+2\"";
  EXPECT_TRUE(look.warning);
  EXPECT_FALSE(look.peopleGlyph);
  EXPECT_EQ(look.faces[0].paletteIndex, personPaletteIndex(u"u0"));
  EXPECT_FALSE(look.faces[2].paletteIndex);
  EXPECT_EQ(look.presence, u"Dr. Annabel Lee and Maximiliane are here"_s);
  // The spoken label joins the title, the presence and the warning into one text, so the warning
  // reaches people who cannot see its icon.
  EXPECT_EQ(look.spokenLabel,
            u"With Ann. Dr. Annabel Lee and Maximiliane are here. A member's safety code changed"_s);
  EXPECT_FALSE(look.chevron);

  ShareHeadingInputs invited;
  invited.title = u"Waiting for bo"_s;
  invited.group = ShareGroup{ShareGroupKind::waiting, {{u"bo@x.org"_s, u"Bo"_s, std::nullopt, {}}}};
  // Uses the email address on purpose: someone who is only invited has no user id, and a match on
  // the address must not make them count as present.
  invited.presentIds = {u"bo@x.org"_s};
  invited.tapEmail = u"bo@x.org"_s;
  look = shareHeadingLook(invited);
  ASSERT_EQ(look.faces.size(), 1);
  EXPECT_TRUE(look.faces[0].invited);
  EXPECT_EQ(look.faces[0].tooltip, u"Bo\nInvited"_s);
  EXPECT_FALSE(look.faces[0].paletteIndex) << "an invited person has no colour of their own";
  EXPECT_FALSE(look.presence);
  EXPECT_TRUE(look.chevron);
  EXPECT_EQ(look.spokenLabel, u"Waiting for bo"_s);

  ShareHeadingInputs nobody;
  nobody.title = u"Shared"_s;
  EXPECT_TRUE(shareHeadingLook(nobody).peopleGlyph);
}

// The heading and the note header reach a person's colour by separate paths, through a palette
// index and through a ring colour. Both are compared with personColour() in the light and the dark
// theme.
TEST(ShareHeading, APersonTakesTheSameColourInTheHeadingAndTheNoteHeader) {
  const QStringList ids{u"u-ann"_s, u"u-bo"_s, u"user_1"_s, u"user_2"_s, u"zo\u00eb"_s, u"a"_s};
  ShareHeadingInputs in;
  in.group = ShareGroup{ShareGroupKind::sharedWith, {}};
  QList<sharing::SpaceMember> members;
  QList<CoEditor> present;
  for (const QString &id : ids) {
    in.group->people.append({id + u"@x.org"_s, id, id, {}});
    in.presentIds.insert(id);
    sharing::SpaceMember m;
    m.userId = id;
    m.name = id;
    m.email = id + u"@x.org"_s;
    members.append(m);
    present.append({id, false});
  }
  const ShareHeadingLook look = shareHeadingLook(in);
  for (const bool dark : {false, true}) {
    // The account's own id, "me", matches none of the members, so each of them appears and the two
    // lists can be compared index by index.
    const MemberAvatarsModel avatars = memberAvatarsOf(members, u"me"_s, present, dark);
    // The faces list holds everybody, even those beyond the few that are shown; the limit lies in
    // shownFaces alone.
    ASSERT_EQ(look.faces.size(), ids.size());
    ASSERT_EQ(avatars.people.size(), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
      // Both optionals are checked before they are read below, since reading an empty one is
      // undefined behaviour.
      ASSERT_TRUE(look.faces[i].paletteIndex && avatars.people[i].ring) << ids[i].toStdString();
      EXPECT_EQ(personPaletteColour(*look.faces[i].paletteIndex, dark), personColour(ids[i], dark));
      EXPECT_EQ(*avatars.people[i].ring, personColour(ids[i], dark)) << ids[i].toStdString();
    }
  }
}

// The recap schedule on Friday 7 March 2025 over the notes given.
std::shared_ptr<const RecapPeriodSchedule> scheduleOf(const QList<Note> &notes) {
  RecapScheduleInputs in;
  in.inTimeZone = [](Instant at) { return at.toDateTime(QTimeZone::utc()); };
  // The first day of the week fixes the week keys: the note from 10 days ago, Tuesday 25 February,
  // falls in the week from Sunday 23 February. That week ends on Saturday 1 March, which is why
  // its card stands under the heading for March.
  in.weekStart = Qt::Sunday;
  in.notes = notes;
  in.now = kModelNow;
  return std::make_shared<const RecapPeriodSchedule>(std::move(in));
}

TEST(SidebarTimeline, TheSchedulesRowsKeepTheRestAndFoldsRebuild) {
  // Today's notes, a pinned note alone yesterday, one of last week and one of last year.
  const QList<Note> notes{modelNote(u"b"_s), modelNote(u"a"_s), modelNote(u"pinned"_s), modelNote(u"p2"_s, {}, 1),
                          modelNote(u"c"_s, {}, 10), modelNote(u"d"_s, {}, 400)};
  // Stands in for the state that lives longer than any one build. The inputs hold a pointer to it,
  // so what is unfolded here shows in the next model built.
  RecapExpansion expansion;
  SidebarModelInputs in = baseInputs(notes);
  // "p2" is the only note of yesterday, so pinning it empties that day in the list although the
  // schedule still has a row for it.
  in.pinnedIds = {u"pinned"_s, u"p2"_s};
  in.timeline = SidebarTimelineInput{scheduleOf(notes), &expansion};
  SidebarModel model(in);
  ASSERT_TRUE(model.timelineShown());
  QStringList keys;
  for (const SidebarItem &item : model.items()) keys << item.viewKey();
  EXPECT_EQ(keys, (QStringList{u"sidebar-pinned-heading"_s, u"desktop-pinned-row"_s, u"recap-heading-day-2025-3-7"_s,
                               u"note-b"_s, u"note-a"_s, u"recap-heading-month-2025-3-1"_s,
                               u"recap-card-week-2025-2-23"_s, u"recap-heading-year-2025-1-1"_s,
                               u"recap-card-month-2025-2-1"_s, u"recap-heading-years"_s,
                               u"recap-card-year-2024-1-1"_s}))
      << "pinned notes stay out of the days, in the rest's order; an emptied day is dropped\n"
      << keys.join(u' ').toStdString();
  ASSERT_EQ(model.items().size(), 11);
  EXPECT_EQ(model.items()[2].label, u"Today"_s);
  EXPECT_TRUE(model.items()[2].today);
  ASSERT_TRUE(model.items()[2].entry);
  const auto *today = std::get_if<RecapDayRow>(&model.items()[2].entry->row);
  ASSERT_NE(today, nullptr) << "the schedule's own row";
  EXPECT_EQ(today->notes.size(), 2) << "with the notes the list shows";
  EXPECT_FALSE(model.items()[2].entry->icon) << "no icons without a source for them";
  EXPECT_EQ(model.items()[5].label, u"Earlier in March"_s);
  ASSERT_NE(model.items()[6].recapGroup(), nullptr);
  // The card counts what lies folded inside it: the one note from 25 February.
  EXPECT_EQ(model.items()[6].recapGroup()->counts.notes, 1);
  EXPECT_EQ(model.items()[9].label, u"Earlier years"_s);
  EXPECT_EQ(model.items()[9].recapPeriod(), std::nullopt);
  // Notes inside folded periods are not visible, so c and d are missing here and moves pass them
  // by.
  EXPECT_EQ(model.visibleNoteIds(), (QStringList{u"pinned"_s, u"p2"_s, u"b"_s, u"a"_s}));

  int notices = 0;
  QObject::connect(&expansion, &Observable::changed, [&] { ++notices; });
  // A period is found by its kind and first day, so the date has to be the Sunday the week starts
  // on.
  const RecapPeriod week{RecapKind::week, QDate(2025, 2, 23)};
  expansion.toggle(week);
  EXPECT_EQ(notices, 1);
  model = SidebarModel(in);
  // Opening the week puts its days right after its card at index 6: the day heading comes at 7 and
  // the note at 8, two levels deep.
  EXPECT_EQ(model.items()[7].viewKey(), u"recap-heading-day-2025-2-25"_s) << model.items()[7].viewKey().toStdString();
  EXPECT_EQ(model.items()[7].label, u"Tue 25"_s) << "days inside a period say their weekday";
  EXPECT_EQ(model.items()[8].depth, 2);
  EXPECT_TRUE(model.items()[6].recapOpen());

  // A newly active note's periods open while the list is built, and fold again by hand.
  expansion.toggle(week);
  // Building a model is not free of side effects: when the active note is new, the periods around
  // it are opened in the shared fold state, which the check on periods() below sees.
  in.activeNoteId = u"c"_s;
  EXPECT_TRUE(SidebarModel(in).visibleNoteIds().contains(u"c"_s));
  EXPECT_TRUE(expansion.periods().contains(week));
  // Each check builds a new model, so the knowledge that this note was already revealed has to
  // last outside the model. Without it every rebuild would undo the user's folding.
  expansion.toggle(week);
  EXPECT_FALSE(SidebarModel(in).visibleNoteIds().contains(u"c"_s)) << "the same note does not open it again";

  // Icons come from the source given, for every row with a period.
  in.timeline->iconOf = [](const RecapPeriod &period, const RecapState &state) {
    return RecapRowIcon{state.stage, state.fraction, period.label()};
  };
  // The week is folded again by now, so the indexes are those of the first list: 2 is today's
  // heading and 9 is "Earlier years".
  model = SidebarModel(in);
  EXPECT_TRUE(model.items()[2].entry->icon);
  EXPECT_EQ(recapStageName(model.items()[2].entry->stage), u"going"_s);
  EXPECT_FALSE(model.items()[9].entry->icon) << "Earlier years has no period";

  in.query = u"x"_s;
  EXPECT_FALSE(SidebarModel(in).timelineShown()) << "a search lists groups";
  // Cleared first, so that the grouping alone is what turns the timeline off in the last check.
  in.query.clear();
  in.grouping = NotesGrouping::aToZ;
  EXPECT_FALSE(SidebarModel(in).timelineShown());
}

TEST(SidebarModel, NotesWithIds) {
  const QList<Note> all{modelNote(u"a"_s), modelNote(u"b"_s), modelNote(u"c"_s), modelNote(u"d"_s)};
  EXPECT_EQ(idsOf(notesWithIds(all, {u"a"_s, u"c"_s, u"d"_s})), (QStringList{u"a"_s, u"c"_s, u"d"_s}));
  EXPECT_EQ(idsOf(notesWithIds(all, {u"d"_s, u"a"_s})), (QStringList{u"d"_s, u"a"_s})) << "any order";
  // An id without a note in the middle must not end the search: c comes after it and is still
  // found.
  EXPECT_EQ(idsOf(notesWithIds(all, {u"b"_s, u"gone"_s, u"c"_s})), (QStringList{u"b"_s, u"c"_s}));
  EXPECT_TRUE(notesWithIds(all, {}).isEmpty());
}

// Keys are the kind and the first day with no leading zeros, 2025-3-7 and not 2025-03-07. The item
// keys of the timeline contain the same text after their own prefix.
TEST(SidebarTimeline, PeriodKeys) {
  EXPECT_EQ(recapPeriodKey({RecapKind::day, QDate(2025, 3, 7)}), u"day-2025-3-7"_s);
  EXPECT_EQ(recapPeriodKey({RecapKind::year, QDate(2024, 1, 1)}), u"year-2024-1-1"_s);
}

}  // namespace
}  // namespace tuvo
