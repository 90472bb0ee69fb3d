/*
 * Compares whole menus as single strings: describe flattens a list of actions, so one expected
 * text checks which entries exist, their order, labels, destructive marks, enabled state and hints
 * together. Icons are not in that text and are not checked here. Cases with a note start from
 * ownNote and change the fields they are about, so a difference between two rows can be traced to
 * those fields.
 */
#include "ui/home/page_actions.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

// "id label [d] [off] [hint]" per entry, joined by " | ".
QString describe(const QList<MenuAction> &actions) {
  QStringList out;
  for (const MenuAction &a : actions) {
    // An empty id marks a separator. It is built disabled, so the test for "[off]" below leaves it
    // out.
    QString s = a.id.isEmpty() ? QStringLiteral("---") : a.id + QLatin1Char(' ') + a.label;
    if (a.destructive) s += QStringLiteral(" [d]");
    if (!a.enabled && !a.id.isEmpty()) s += QStringLiteral(" [off]");
    if (a.hint) s += QStringLiteral(" [") + *a.hint + QLatin1Char(']');
    out.append(s);
  }
  return out.join(QStringLiteral(" | "));
}

// An editable note with one pane open. canShare stays false, which is why many rows expect "Share
// note [off]".
PageActionsInput ownNote(NotesShow collection = NotesShow::all) {
  PageActionsInput in;
  in.collection = collection;
  in.hasNote = true;
  in.canEdit = true;
  in.activePaneHasNote = true;
  // Keeps the flag in step with the collection: the menu picks "Put back" by trashed, not by the
  // collection, so a trash case needs both.
  in.trashed = collection == NotesShow::trash;
  return in;
}

TEST(PageActions, EntriesFollowTheNoteAndTheCollection) {
  struct Case {
    const char *name;
    PageActionsInput in;
    QString expected;
  };
  // hasNote is false by default, so the menu ends after share, split and keep on top.
  PageActionsInput none;
  none.activePaneHasNote = false;
  PageActionsInput full = ownNote();
  // The active pane does hold a note, so the pane limit alone disables the split.
  full.paneCount = 3;
  PageActionsInput pinnedWithDay = ownNote();
  pinnedWithDay.pinned = true;
  pinnedWithDay.hasDay = true;
  pinnedWithDay.canShare = true;
  PageActionsInput spaceNote = ownNote();
  // Being in a space changes the share label and removes "Move to Hidden Notes".
  spaceNote.inSpace = true;
  spaceNote.canShare = true;
  PageActionsInput drawing = ownNote();
  // A drawing loses just the folder entry compared with a plain note, and so does the tasks note
  // below.
  drawing.drawing = true;
  PageActionsInput tasks = ownNote();
  tasks.tasksNote = true;
  PageActionsInput sharedReadOnly = ownNote();
  // Without edit rights the day, hide and archive entries go; sharedWithPerson then adds "Remove
  // note…" and takes away the folder entry.
  sharedReadOnly.canEdit = false;
  sharedReadOnly.inSpace = true;
  sharedReadOnly.sharedWithPerson = true;
  PageActionsInput viewerOwnSpace = sharedReadOnly;
  // With this one flag turned back, the folder entry returns and no delete entry remains.
  viewerOwnSpace.sharedWithPerson = false;
  PageActionsInput trashed = ownNote(NotesShow::trash);
  PageActionsInput trashedShared = trashed;
  // Among trashed notes this changes the label alone, from "Delete now…" to "Remove note…".
  trashedShared.sharedWithPerson = true;
  trashedShared.inSpace = true;
  PageActionsInput hiddenTrashed = ownNote(NotesShow::hidden);
  // Here the collection is hidden while the note is trashed: the trash entries win, and neither
  // the day entry nor "Move to Notes" appears.
  hiddenTrashed.trashed = true;
  PageActionsInput archivedNoAsk = ownNote(NotesShow::archive);
  // Differs from the plain archive row by the ellipsis alone.
  archivedNoAsk.askBeforeDeleting = false;

  const Case cases[] = {
      {"no active note", none,
       "share Share note [off] | split Choose a note for this pane first [off] | on-top Keep on top"},
      {"three panes", full,
       "share Share note [off] | split Up to three notes side by side [off] | on-top Keep on top | pin Pin note | "
       "folder Move to folder… | day Move to another day | hide Move to Hidden Notes | archive Archive note"},
      {"pinned with a day", pinnedWithDay,
       "share Share note | split Split view | on-top Keep on top | pin Unpin note | folder Move to folder… | "
       "day Move to another day | undate Remove day | hide Move to Hidden Notes | archive Archive note"},
      {"own space note", spaceNote,
       "share Manage sharing | split Split view | on-top Keep on top | pin Pin note | folder Move to folder… | "
       "day Move to another day | archive Archive note"},
      {"drawing", drawing,
       "share Share note [off] | split Split view | on-top Keep on top | pin Pin note | day Move to another day | "
       "hide Move to Hidden Notes | archive Archive note"},
      {"tasks note", tasks,
       "share Share note [off] | split Split view | on-top Keep on top | pin Pin note | day Move to another day | "
       "hide Move to Hidden Notes | archive Archive note"},
      {"shared, read only", sharedReadOnly,
       "share Manage sharing [off] | split Split view | on-top Keep on top | pin Pin note | "
       "delete Remove note… [d]"},
      {"read only in a space of one's own", viewerOwnSpace,
       "share Manage sharing [off] | split Split view | on-top Keep on top | pin Pin note | folder Move to folder…"},
      {"archive", ownNote(NotesShow::archive),
       "split Split view [off] | on-top Keep on top | day Move to another day | restore Restore note | "
       "delete Delete note… [d]"},
      {"archive, not asking", archivedNoAsk,
       "split Split view [off] | on-top Keep on top | day Move to another day | restore Restore note | "
       "delete Delete note [d]"},
      {"trash", trashed, "split Split view [off] | on-top Keep on top | put-back Put back | delete Delete now… [d]"},
      {"trash, shared", trashedShared,
       "split Split view [off] | on-top Keep on top | put-back Put back | delete Remove note… [d]"},
      {"hidden and trashed", hiddenTrashed,
       "split Split view [off] | on-top Keep on top | put-back Put back | delete Delete now… [d]"},
      {"hidden", ownNote(NotesShow::hidden),
       "split Split view [off] | on-top Keep on top | day Move to another day | unhide Move to Notes | "
       "delete Delete note… [d]"},
  };
  // The case name is printed on failure, since all rows share this one line.
  for (const Case &c : cases) EXPECT_EQ(describe(pageActions(c.in)), c.expected) << c.name;
}

// The note is in the all collection, so the delete hint is expected beside "Archive note".
TEST(PageActions, HintsJoinKeysWithPlusAloneAndOnlyWhereTheMenuShowsThem) {
  PageActionsInput in = ownNote();
  in.splitHint = QStringLiteral("Ctrl + \\");
  in.onTopHint = QStringLiteral("Ctrl + Shift + T");
  in.deleteHint = QStringLiteral("Ctrl + Backspace");
  in.onTop = true;
  EXPECT_EQ(describe(pageActions(in)),
            "share Share note [off] | split Split view [Ctrl+\\] | on-top Stop keeping on top [Ctrl+Shift+T] | "
            "pin Pin note | folder Move to folder… | day Move to another day | hide Move to Hidden Notes | "
            "archive Archive note [Ctrl+Backspace]");
  // A disabled split carries no hint.
  in.activePaneHasNote = false;
  // Index 1 is the split entry, because share comes first in the all collection. splitHint is
  // still set, so it is the disabled state that drops the hint.
  EXPECT_FALSE(pageActions(in)[1].hint.has_value());
  EXPECT_EQ(shortcutHint(QString()), std::nullopt);
}

// Without nesting the "New folder inside" entry goes, and an unbound shortcut leaves keep on top
// without a hint. The one separator stands between the folder's two groups.
TEST(PageActions, FolderPageOffersKeepOnTopAndTheFolderActions) {
  EXPECT_EQ(describe(folderPageActions(false, QStringLiteral("Alt + T"), true)),
            "on-top Keep on top [Alt+T] | rename Rename | new New folder inside | move Move to… | --- | "
            "delete Delete folder… [d]");
  EXPECT_EQ(describe(folderPageActions(true, QString(), false)),
            "on-top Stop keeping on top | rename Rename | move Move to… | --- | delete Delete folder… [d]");
}

}  // namespace
}  // namespace tuvo
