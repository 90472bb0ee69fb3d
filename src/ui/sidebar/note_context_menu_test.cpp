/*
 * Builds small sidebar models from made-up notes and checks the note menus and the selection bar
 * planned from them, by entry id, label, hint and icon. A typical test takes inputs(), changes the
 * fields its case is about, constructs a SidebarModel and passes that to a menu or bar function.
 * MenuSharing answers the sharing questions, but only for models whose inputs point at it. Time
 * comes from the fixed kNow and text widths from fakeMeasure, so expectations do not depend on the
 * day or on installed fonts.
 */
#include "ui/sidebar/note_actions_menu.h"
#include "ui/sidebar/note_context_menu.h"
#include "ui/sidebar/selection_bar.h"

#include "kit/icon_glyph.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Noon UTC: a conversion to local time changes the date only in zones twelve hours or more ahead
// of UTC.
const Instant kNow = Instant::fromDateTime(QDateTime(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC));

// The body is never blank, and all notes share the same times, so time cannot tell them apart.
// Without a space the note is the account's own; with trashed set, it went to the trash at the
// moment of its last change.
Note note(const QString &id, std::optional<QString> space = {}, bool trashed = false) {
  NoteData d;
  d.id = id;
  d.body = u"Note "_s + id;
  d.updatedAt = kNow;
  d.createdAt = kNow;
  d.spaceId = std::move(space);
  if (trashed) d.trashedAt = kNow;
  return Note(std::move(d));
}

// "team-ann": a space Ann owns, the account may edit; "team-view": the account may only read.
class MenuSharing final : public SidebarSharing {
public:
  // The role hangs on the id alone: "team-view" gives a viewer, and any other space id, such as
  // "team-ann", gives a member. A note without a space has no answer here.
  std::optional<sharing::Space> spaceOfNote(const Note &n) const override {
    if (!n->spaceId) return std::nullopt;
    sharing::Space s;
    s.id = *n->spaceId;
    s.kind = sharing::SpaceKind::team;
    s.role = s.id == u"team-view"_s ? sharing::SpaceRole::viewer : sharing::SpaceRole::member;
    return s;
  }
  bool canEditNote(const Note &n) const override { return !n->spaceId || *n->spaceId != u"team-view"_s; }
  // True even for the view-only note, so entries missing from its menu cannot be put down to this
  // answer.
  bool canManageNote(const Note &) const override { return true; }
  // A note in any space counts as another owner's, even one the account may edit. The delete entry
  // then reads "Remove" instead of "Delete".
  NoteOwnership noteOwnership(const Note &n) const override {
    return n->spaceId ? NoteOwnership::theirs : NoteOwnership::mine;
  }
  std::optional<ShareGroup> shareGroupOf(const Note &) const override { return std::nullopt; }
  bool hasTrustWarnings(const QString &) const override { return false; }
  QString spaceLabel(const sharing::Space &) const override { return u"Team"_s; }
};

// Inputs for the normal view with opening in a tab, opening to the side and pinning available.
// Tests for the archive and the trash switch those three off again, and a test that needs sharing
// or a selection adds it before building the model.
SidebarModelInputs inputs(QList<Note> notes) {
  SidebarModelInputs in;
  in.notes = std::move(notes);
  in.today = kNow.toDateTime().date();
  in.inTimeZone = [](Instant at) { return at.toDateTime().toUTC(); };
  in.hasOpenInNewTab = true;
  in.hasOpenToTheSide = true;
  in.hasTogglePinned = true;
  return in;
}

// The last two flags are off, and the entry lists expected with these callbacks hold neither tags
// nor folder.
constexpr NoteMenuCallbacks kAllCallbacks{true, true, true, true, false, false};

// Flattens the groups in order, so a comparison checks which entries there are and their sequence,
// but not where one group ends and the next begins.
QStringList idsOf(const MenuGroups &groups) {
  QStringList out;
  for (const QList<MenuAction> &g : groups) {
    for (const MenuAction &a : g) out << a.id;
  }
  return out;
}

// Returns a pointer into groups, so the caller has to keep the groups in a variable for as long as
// it uses the result. Null when no entry has the id.
const MenuAction *find(const MenuGroups &groups, const QString &id) {
  for (const QList<MenuAction> &g : groups) {
    for (const MenuAction &a : g) {
      if (a.id == id) return &a;
    }
  }
  return nullptr;
}

TEST(NoteContextMenu, OneNoteEntriesFollowTheRow) {
  MenuSharing sharing;
  // One row of the table: setUp adjusts fresh inputs, shown holds the ids of notes open in panes,
  // and ids is the expected menu in order.
  struct Case {
    const char *what;
    std::function<void(SidebarModelInputs &)> setUp;
    QString noteId;
    QSet<QString> shown;
    QStringList ids;
  };
  const QList<Note> notes = {note(u"a"_s), note(u"b"_s), note(u"view"_s, u"team-view"_s)};
  const QList<Case> cases = {
      {"a plain note", [](SidebarModelInputs &) {}, u"b"_s, {},
       {u"open-tab"_s, u"open-side"_s, u"pin"_s, u"share"_s, u"hide"_s, u"archive"_s, u"delete"_s}},
      {"the active note cannot open beside itself", [](SidebarModelInputs &in) { in.activeNoteId = u"b"_s; }, u"b"_s,
       {}, {u"open-tab"_s, u"pin"_s, u"share"_s, u"hide"_s, u"archive"_s, u"delete"_s}},
      {"a note in a pane", [](SidebarModelInputs &) {}, u"b"_s, {u"b"_s},
       {u"open-tab"_s, u"pin"_s, u"share"_s, u"hide"_s, u"archive"_s, u"delete"_s}},
      {"a note in a tab", [](SidebarModelInputs &in) { in.idsInTabs = {u"b"_s}; }, u"b"_s, {},
       {u"open-side"_s, u"pin"_s, u"share"_s, u"hide"_s, u"archive"_s, u"delete"_s}},
      {"a view-only team note", [&](SidebarModelInputs &in) { in.sharing = &sharing; }, u"view"_s, {},
       {u"open-tab"_s, u"open-side"_s, u"pin"_s, u"share"_s, u"delete"_s}},
  };
  for (const Case &c : cases) {
    // Fresh inputs for each case, so that an active note or an open tab set by one case does not
    // carry over to the next. setUp has to run before the model is built from them.
    SidebarModelInputs in = inputs(notes);
    c.setUp(in);
    const SidebarModel model(in);
    const NoteMenuInputs row = noteMenuInputs(model, *model.note(c.noteId), c.shown, kAllCallbacks, u"Delete"_s);
    EXPECT_EQ(idsOf(oneNoteMenuGroups(row)), c.ids) << c.what;
    EXPECT_TRUE(hasNoteMenu(row)) << c.what;
  }

  SidebarModelInputs in = inputs(notes);
  // One model serves both rows: "a" is pinned and in no space, "view" is unpinned and in a team
  // space. The labels therefore differ by note, not by model.
  in.pinnedIds = {u"a"_s};
  in.sharing = &sharing;
  in.askBeforeDeleting = true;
  const SidebarModel model(in);
  const MenuGroups pinned = oneNoteMenuGroups(noteMenuInputs(model, *model.note(u"a"_s), {}, kAllCallbacks, {}));
  EXPECT_EQ(find(pinned, u"pin"_s)->label, u"Unpin note"_s);
  EXPECT_EQ(find(pinned, u"share"_s)->label, u"Share note"_s);
  const MenuGroups view = oneNoteMenuGroups(noteMenuInputs(model, *model.note(u"view"_s), {}, kAllCallbacks, {}));
  // The note already belongs to a space, so the entry speaks of managing; "a" in the same model
  // still offers to share.
  EXPECT_EQ(find(view, u"share"_s)->label, u"Manage sharing"_s);
  // "Remove" follows from the note being another owner's, and the ellipsis from askBeforeDeleting.
  // The trash case in the next test has no such setting and expects the same label without the
  // ellipsis.
  EXPECT_EQ(find(view, u"delete"_s)->label, u"Remove note…"_s);
  EXPECT_EQ(find(view, u"delete"_s)->icon, iconTrashCross());
  EXPECT_EQ(find(view, u"open-tab"_s)->hint, u"Ctrl+Enter"_s);
  EXPECT_EQ(find(view, u"open-side"_s)->hint, u"Alt+Click"_s);
}

TEST(NoteContextMenu, CollectionsAndTheDeleteEntry) {
  MenuSharing sharing;
  // Archive: no archive entry, so the delete entry carries the binding.
  SidebarModelInputs archive = inputs({note(u"a"_s)});
  archive.showingArchive = true;
  // With these off, nothing but the way back and the delete entry is left to expect.
  archive.hasOpenInNewTab = archive.hasOpenToTheSide = archive.hasTogglePinned = false;
  const SidebarModel archived(archive);
  const MenuGroups a =
      oneNoteMenuGroups(noteMenuInputs(archived, *archived.note(u"a"_s), {}, kAllCallbacks, u"Ctrl+Shift+D"_s));
  EXPECT_EQ(idsOf(a), (QStringList{u"restore"_s, u"delete"_s}));
  // The binding text passed in comes back unchanged as the hint. It differs from the one used for
  // the normal view, so a fixed text could not satisfy both.
  EXPECT_EQ(find(a, u"delete"_s)->hint, u"Ctrl+Shift+D"_s);
  EXPECT_EQ(find(a, u"delete"_s)->icon, iconTrash());
  EXPECT_TRUE(find(a, u"delete"_s)->destructive);

  // The normal view: the binding goes to archive, delete has none.
  const SidebarModel normal(inputs({note(u"a"_s)}));
  // The same argument as for the archive, but here an archive entry exists and takes the hint,
  // which leaves delete with no hint at all rather than an empty one.
  const MenuGroups n = oneNoteMenuGroups(noteMenuInputs(normal, *normal.note(u"a"_s), {}, kAllCallbacks, u"Delete"_s));
  EXPECT_EQ(find(n, u"archive"_s)->hint, u"Delete"_s);
  EXPECT_EQ(find(n, u"delete"_s)->hint, std::nullopt);

  // Recently deleted: the account's own note goes for good, another owner's is removed.
  SidebarModelInputs trash = inputs({note(u"own"_s, {}, true), note(u"theirs"_s, u"team-ann"_s, true)});
  trash.showingTrash = true;
  // Needed to tell the two notes apart: "own" has no space and "theirs" does, which is what
  // noteOwnership() looks at.
  trash.sharing = &sharing;
  trash.hasOpenInNewTab = trash.hasOpenToTheSide = trash.hasTogglePinned = false;
  const SidebarModel trashed(trash);
  const MenuGroups own = oneNoteMenuGroups(noteMenuInputs(trashed, *trashed.note(u"own"_s), {}, kAllCallbacks, {}));
  EXPECT_EQ(idsOf(own), (QStringList{u"put-back"_s, u"delete"_s}));
  // Both notes come from one model, and only this label ends in an ellipsis, so here it belongs to
  // deleting for good and not to a setting of the model.
  EXPECT_EQ(find(own, u"delete"_s)->label, u"Delete now…"_s);
  EXPECT_EQ(find(own, u"delete"_s)->icon, iconTrashCross());
  const MenuGroups theirs =
      oneNoteMenuGroups(noteMenuInputs(trashed, *trashed.note(u"theirs"_s), {}, kAllCallbacks, {}));
  EXPECT_EQ(find(theirs, u"delete"_s)->label, u"Remove note"_s);
  EXPECT_EQ(find(theirs, u"delete"_s)->icon, iconTrashCross());
}

TEST(NoteContextMenu, WhichRowsHaveAMenu) {
  // Filled in by hand instead of through noteMenuInputs(), so that single flags can be switched
  // without a model that would produce them.
  NoteMenuInputs row;
  row.openInNewTab = row.tagsScope = row.folderStore = true;
  EXPECT_FALSE(hasNoteMenu(row)) << "new tab, tags and folder alone make no menu";
  // The entries exist even though hasNoteMenu() says no: the groups list what could be shown,
  // while hasNoteMenu() decides whether the row has a menu at all.
  EXPECT_EQ(idsOf(oneNoteMenuGroups(row)), (QStringList{u"open-tab"_s, u"tags"_s, u"folder"_s}));
  row.openToTheSide = true;
  row.isOpen = true;
  EXPECT_FALSE(hasNoteMenu(row)) << "open to the side is no entry for an open note";
  // Only isOpen changes between the two checks, so it alone turns the open-to-the-side flag into a
  // reason for a menu.
  row.isOpen = false;
  EXPECT_TRUE(hasNoteMenu(row));
  // Starts again from defaults, so selection mode is the only reason for this menu.
  NoteMenuInputs picking;
  picking.selectionMode = true;
  EXPECT_TRUE(hasNoteMenu(picking));
  // The entry id comes before the note id, so the keys differ per entry as well as per note.
  EXPECT_EQ(noteMenuEntryKey(u"pin"_s, u"n1"_s), u"pin-note-n1"_s);
  EXPECT_EQ(noteActionsButtonKey(u"n1"_s), u"note-actions-n1"_s);
}

TEST(NoteActionsMenu, LabelsCountOnlyWhatAppliesToSome) {
  const QList<Note> five = {note(u"1"_s), note(u"2"_s), note(u"3"_s), note(u"4"_s), note(u"5"_s)};
  SidebarModelInputs in = inputs(five);
  in.selection = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
  // Three of the five picked notes are pinned already, which leaves two that pinning would change.
  in.pinnedIds = {u"1"_s, u"2"_s, u"3"_s};
  in.width = 2000;  // every pinned card in one line, none behind "View all"
  in.askBeforeDeleting = true;
  NoteMenu menu = pickedActionMenu(SidebarModel(in), {}, {});
  EXPECT_EQ(menu.header, u"5 notes"_s);
  EXPECT_EQ(idsOf(menu.groups),
            (QStringList{u"picked-openTabs"_s, u"picked-pin"_s, u"picked-hide"_s, u"picked-archive"_s,
                         u"picked-delete"_s}));
  // 5 picked less 3 pinned makes 2. The number is shown because it differs from the number picked;
  // an action that fits all five, such as archive below, goes without one.
  EXPECT_EQ(menu.groups[1][0].label, u"Pin 2 notes"_s);
  EXPECT_EQ(menu.groups[2][0].label, u"Archive"_s) << "all five can be archived";
  // Delete names its count even though it applies to all five.
  EXPECT_EQ(menu.groups[2][1].label, u"Delete 5 notes…"_s);
  EXPECT_TRUE(menu.groups[2][1].destructive);
  // With nothing left to pin, the entry in the same place turns into unpin, and it has no count
  // because it applies to all.
  in.pinnedIds = in.selection;
  menu = pickedActionMenu(SidebarModel(in), {}, {});
  EXPECT_EQ(menu.groups[1][0].id, u"picked-unpin"_s);
  EXPECT_EQ(menu.groups[1][0].label, u"Unpin"_s);

  // One note picked through its own row: the header counts it.
  in.selection.clear();
  // The selection is now empty but selecting is still on, so the note id passed as the second
  // argument is the only one the menu can act on.
  in.selectionActive = true;
  in.pinnedIds.clear();
  // Both optional entries are asked for here, but only tags can appear.
  menu = pickedActionMenu(SidebarModel(in), u"2"_s, {true, true});
  EXPECT_EQ(menu.header, u"1 note"_s);
  EXPECT_EQ(menu.groups[2][1].label, u"Delete note…"_s);
  EXPECT_TRUE(find(menu.groups, u"picked-tags"_s));
  EXPECT_TRUE(find(menu.groups, u"picked-folder"_s) == nullptr) << "folders are not kept in this model";

  // Recently deleted, three of the account's own notes.
  SidebarModelInputs trash = inputs({note(u"x"_s, {}, true), note(u"y"_s, {}, true), note(u"z"_s, {}, true)});
  trash.showingTrash = true;
  trash.hasOpenInNewTab = trash.hasOpenToTheSide = trash.hasTogglePinned = false;
  // All three notes are picked, so putting back goes without a number while deleting for good
  // states it.
  trash.selection = {u"x"_s, u"y"_s, u"z"_s};
  menu = pickedActionMenu(SidebarModel(trash), {}, {});
  EXPECT_EQ(idsOf(menu.groups), (QStringList{u"picked-putBack"_s, u"picked-deleteNow"_s}));
  EXPECT_EQ(find(menu.groups, u"picked-putBack"_s)->label, u"Put back"_s);
  EXPECT_EQ(find(menu.groups, u"picked-deleteNow"_s)->label, u"Delete 3 notes now…"_s);
}

TEST(NoteActionsMenu, AChoiceIsTakenOverTheSelectionAsItStands) {
  SidebarModelInputs in = inputs({note(u"a"_s), note(u"b"_s), note(u"c"_s)});
  in.selection = {u"a"_s, u"c"_s};
  const SidebarModel model(in);
  // The caller passes just the entry's id; the action and the notes are worked out from the model.
  // "b" is not selected and so stays out of the ids.
  const std::optional<PickedChoice> archive = pickedChoice(model, u"picked-archive"_s, {});
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->action, PickedAction::archive);
  EXPECT_EQ(archive->ids, (QStringList{u"a"_s, u"c"_s}));
  EXPECT_FALSE(pickedChoice(model, u"picked-restore"_s, {})) << "not offered in this view";
  EXPECT_FALSE(pickedChoice(model, u"picked-tags"_s, {})) << "no tag picker";
  // The same id as just before, now with the first flag on. The answer is told apart by its kind,
  // as opening a tag picker is not an action done at once.
  const std::optional<PickedChoice> tags = pickedChoice(model, u"picked-tags"_s, {true, false});
  ASSERT_TRUE(tags);
  EXPECT_EQ(tags->kind, PickedChoice::Kind::tags);
}

// Every text is 7 px a character: easy sums.
double fakeMeasure(const QString &text, double, int) { return 7.0 * double(text.size()); }

// Keys in the order of the buttons, so comparisons also fix their places in the bar.
QStringList keysOf(const SelectionBarPlan &plan) {
  QStringList out;
  for (const SelectionBarButton &b : plan.buttons) out << b.key;
  return out;
}

TEST(SelectionBar, FullOrCompactByWidth) {
  // "3 selected" (70) + margins 20 + 4 buttons with their gaps 144 + gap 12 + "Done" (28 + 24) = 298.
  SidebarModelInputs in = inputs({note(u"a"_s), note(u"b"_s), note(u"c"_s)});
  in.selection = {u"a"_s, u"b"_s, u"c"_s};
  const SidebarModel normal(in);
  // The width is exactly the sum above. "3 selected" has 10 characters at 7 px, "Done" has 4, and
  // the 144 px for pin, hide, archive and delete come to 36 px each.
  SelectionBarInputs bar{{}, false, 298, 1, fakeMeasure};
  SelectionBarPlan plan = planSelectionBar(normal, bar);
  EXPECT_EQ(plan.title, u"3 selected"_s);
  EXPECT_FALSE(plan.compact);
  EXPECT_EQ(keysOf(plan), (QStringList{u"picked-pin"_s, u"picked-hide"_s, u"picked-archive"_s, u"picked-delete"_s,
                                       u"pick-done"_s}));
  // One pixel less than the sum: 298 still fits in full, 297 does not, so the limit itself counts
  // as fitting.
  bar.availableWidth = 297;
  plan = planSelectionBar(normal, bar);
  EXPECT_TRUE(plan.compact);
  // Pin and hide give way first; archive, delete and done stay.
  EXPECT_EQ(keysOf(plan), (QStringList{u"picked-archive"_s, u"picked-delete"_s, u"pick-done"_s}));
  EXPECT_EQ(plan.buttons[0].label, u"Archive"_s);
  // A button carries the ids it acts on, here all three picked notes.
  EXPECT_EQ(plan.buttons[0].ids, (QStringList{u"a"_s, u"b"_s, u"c"_s}));

  struct Case {
    const char *view;
    std::function<void(SidebarModelInputs &)> setUp;
    QStringList compact;
  };
  // In each of these views the compact bar keeps two actions, the way back out of the view and
  // delete, where the normal view keeps archive and delete.
  const QList<Case> views = {
      {"Archive", [](SidebarModelInputs &i) { i.showingArchive = true; }, {u"picked-restore"_s, u"picked-delete"_s}},
      {"Hidden Notes", [](SidebarModelInputs &i) { i.showingHidden = true; }, {u"picked-unhide"_s, u"picked-delete"_s}},
      {"Recently deleted",
       [](SidebarModelInputs &i) {
         i.showingTrash = true;
         QList<Note> gone;
         // The trash view needs notes with a trash time, so they are made anew. They keep their
         // ids, and the selection copied from the outer inputs still finds them.
         for (const Note &n : i.notes) gone << note(n->id, {}, true);
         i.notes = gone;
       },
       {u"picked-putBack"_s, u"picked-deleteNow"_s}},
  };
  for (const Case &c : views) {
    // A copy, selection included, so one view's flag never reaches the next.
    SidebarModelInputs v = in;
    v.hasOpenInNewTab = v.hasOpenToTheSide = v.hasTogglePinned = false;
    c.setUp(v);
    // At 100 px even the title (70) and "Done" (52) are too wide together, so the plan has to be
    // compact.
    SelectionBarInputs narrow{{}, false, 100, 1, fakeMeasure};
    EXPECT_EQ(keysOf(planSelectionBar(SidebarModel(v), narrow)), c.compact + QStringList{u"pick-done"_s}) << c.view;
  }
}

TEST(SelectionBar, ButtonsForNothingPickedAndForNoneThatFit) {
  MenuSharing sharing;
  SidebarModelInputs in = inputs({note(u"a"_s), note(u"v"_s, u"team-view"_s)});
  in.sharing = &sharing;
  // Selecting is on with nothing picked, which gives the bar its prompt and only "Select all" and
  // "Done".
  in.selectionActive = true;
  // At 1000 px no button is left out for want of room. Tags are asked for, so when that button is
  // missing below, the note is the reason.
  SelectionBarInputs bar{{true, false}, true, 1000, 1, fakeMeasure};
  SelectionBarPlan plan = planSelectionBar(SidebarModel(in), bar);
  EXPECT_EQ(plan.title, u"Select notes"_s);
  EXPECT_EQ(keysOf(plan), (QStringList{u"pick-all"_s, u"pick-done"_s}));
  EXPECT_EQ(plan.buttons[0].label, u"Select all"_s);

  // A view-only note picked alone: archive and hide apply to none, shown greyed without a count.
  in.selection = {u"v"_s};
  plan = planSelectionBar(SidebarModel(in), bar);
  EXPECT_EQ(plan.title, u"1 selected"_s);
  const auto archive = std::find_if(plan.buttons.cbegin(), plan.buttons.cend(),
                                    [](const SelectionBarButton &b) { return b.key == u"picked-archive"_s; });
  // An assertion rather than an expectation, because the lines below dereference the iterator and
  // the end must not be dereferenced.
  ASSERT_NE(archive, plan.buttons.cend());
  EXPECT_FALSE(archive->enabled);
  EXPECT_EQ(archive->label, u"Archive"_s);
  EXPECT_TRUE(std::none_of(plan.buttons.cbegin(), plan.buttons.cend(),
                           [](const SelectionBarButton &b) { return b.key == u"picked-tags"_s; }))
      << "a note that cannot be edited takes no tags";

  // At rest: Archive and Recently deleted offer to start selecting and to empty.
  SidebarModelInputs archive2 = inputs({note(u"a"_s)});
  archive2.showingArchive = true;
  const SidebarModel archived(archive2);
  EXPECT_TRUE(selectionBarShown(archived));
  // The bar inputs are the same as in the selecting cases; only the model differs, so the model is
  // what puts the bar at rest.
  plan = planSelectionBar(archived, bar);
  EXPECT_TRUE(plan.resting);
  EXPECT_EQ(keysOf(plan), (QStringList{u"archive-start-selecting"_s, u"archive-delete-all"_s}));
  EXPECT_EQ(plan.buttons[0].label, u"Select notes"_s);
  EXPECT_EQ(plan.buttons[1].label, u"Delete all"_s);
  SidebarModelInputs trash = inputs({note(u"a"_s, {}, true)});
  trash.showingTrash = true;
  plan = planSelectionBar(SidebarModel(trash), bar);
  EXPECT_EQ(keysOf(plan), (QStringList{u"trash-start-selecting"_s, u"trash-empty"_s}));
  EXPECT_EQ(plan.buttons[1].label, u"Empty"_s);
  // The trash view itself stays on; having no notes is enough to take the bar away.
  trash.notes.clear();
  EXPECT_FALSE(selectionBarShown(SidebarModel(trash))) << "an empty collection has no bar";
  EXPECT_FALSE(selectionBarShown(SidebarModel(inputs({note(u"a"_s)})))) << "the normal view outside selection";
}

}  // namespace
}  // namespace tuvo
