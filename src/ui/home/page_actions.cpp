/*
 * Builds the More menu's entries from plain input values; it runs no action and keeps no state.
 * Entries appear in the order they are appended, so moving a block in pageActions moves its
 * entries in the menu. The archive and delete entries come last, through appendDeleteEntries,
 * while a folder page joins the shared keep-on-top entry with the folder's own groups.
 */
#include "ui/home/page_actions.h"

namespace tuvo {

namespace {

// The id is read as Latin-1, so it must stay within that set; labels are QString and may hold
// characters such as "…".
MenuAction entry(const char *id, const QString &label, const IconGlyph &icon, std::optional<QString> hint = {},
                 bool destructive = false, bool enabled = true) {
  MenuAction a;
  a.id = QString::fromLatin1(id);
  a.label = label;
  a.icon = icon;
  a.hint = std::move(hint);
  a.destructive = destructive;
  a.enabled = enabled;
  return a;
}

// Gives an entry in every case, disabled when a split is impossible. In the all collection the
// label then tells why, and the pane limit wins: three panes with an empty active one read "Up to
// three notes side by side".
MenuAction splitAction(const PageActionsInput &in) {
  const bool special = in.collection != NotesShow::all;
  const bool enabled = !special && in.paneCount < 3 && in.activePaneHasNote;
  QString label = QStringLiteral("Split view");
  if (!enabled && !special) {
    label = in.paneCount >= 3 ? QStringLiteral("Up to three notes side by side")
                              : QStringLiteral("Choose a note for this pane first");
  }
  return entry("split", label, iconSplitView(), enabled ? shortcutHint(in.splitHint) : std::nullopt, false, enabled);
}

void appendDeleteEntries(const PageActionsInput &in, QList<MenuAction> &out) {
  const QString ellipsis = in.askBeforeDeleting ? QStringLiteral("…") : QString();
  // The three cases exclude each other: what the person may not edit, what lies in the
  // trash, and every other note.
  if (!in.canEdit) {
    // Edit rights are tested before the trash, so a trashed note the person may not edit gets no
    // "Put back".
    if (in.sharedWithPerson) {
      out.append(entry("delete", QStringLiteral("Remove note") + ellipsis, iconTrashCross(), {}, true));
    }
    return;
  }
  if (in.trashed) {
    out.append(entry("put-back", QStringLiteral("Put back"), iconRestore()));
    // The ellipsis is fixed here; askBeforeDeleting has no effect in this branch.
    out.append(entry("delete", in.sharedWithPerson ? QStringLiteral("Remove note…") : QStringLiteral("Delete now…"),
                     iconTrashCross(), shortcutHint(in.deleteHint), true));
    return;
  }
  if (in.collection != NotesShow::all) {
    out.append(
        entry("delete", QStringLiteral("Delete note") + ellipsis, iconTrash(), shortcutHint(in.deleteHint), true));
  } else {
    // In the all collection the delete shortcut's hint stands beside archiving, and no delete
    // entry is offered to someone who can edit.
    out.append(entry("archive", QStringLiteral("Archive note"), iconArchive(), shortcutHint(in.deleteHint)));
  }
}

}  // namespace

std::optional<QString> shortcutHint(const QString &displayText) {
  if (displayText.isEmpty()) return std::nullopt;
  QString out = displayText;
  // "Ctrl + Shift + T" becomes "Ctrl+Shift+T". The spaces are part of the match, so a plus that is
  // itself the key survives: "Ctrl + +" gives "Ctrl++".
  out.replace(QStringLiteral(" + "), QStringLiteral("+"));
  return out;
}

MenuAction keepOnTopAction(bool onTop, const QString &hint) {
  return entry("on-top", onTop ? QStringLiteral("Stop keeping on top") : QStringLiteral("Keep on top"), iconLayers(),
               shortcutHint(hint));
}

QList<MenuAction> pageActions(const PageActionsInput &in) {
  QList<MenuAction> out;
  const bool all = in.collection == NotesShow::all;
  const bool note = in.hasNote;
  if (all) {
    out.append(entry("share", note && in.inSpace ? QStringLiteral("Manage sharing") : QStringLiteral("Share note"),
                     iconShare(), {}, false, note && in.canShare));
  }
  out.append(splitAction(in));
  out.append(keepOnTopAction(in.onTop, in.onTopHint));
  // Everything below reads the note's facts, which hold no meaning without a note.
  if (!note) return out;
  if (all) {
    out.append(entry("pin", in.pinned ? QStringLiteral("Unpin note") : QStringLiteral("Pin note"), iconPin()));
    if (!in.drawing && !in.sharedWithPerson && !in.tasksNote) {
      out.append(entry("folder", QStringLiteral("Move to folder…"), iconFolder()));
    }
  }
  if (in.canEdit && !in.trashed) {
    out.append(entry("day", QStringLiteral("Move to another day"), iconCalendar()));
    if (in.hasDay) out.append(entry("undate", QStringLiteral("Remove day"), iconCalendarRemove()));
  }
  if (in.canEdit) {
    if (all && !in.inSpace) out.append(entry("hide", QStringLiteral("Move to Hidden Notes"), iconLock()));
    if (in.collection == NotesShow::archive)
      out.append(entry("restore", QStringLiteral("Restore note"), iconRestore()));
    // A hidden note in the trash leaves through "Put back" instead.
    if (in.collection == NotesShow::hidden && !in.trashed) {
      out.append(entry("unhide", QStringLiteral("Move to Notes"), iconLockOpen()));
    }
  }
  appendDeleteEntries(in, out);
  return out;
}

QList<MenuAction> folderPageActions(bool onTop, const QString &onTopHint, bool allowNesting) {
  QList<MenuAction> out{keepOnTopAction(onTop, onTopHint)};
  bool first = true;
  for (const QList<MenuAction> &group : folderMenuActions(allowNesting)) {
    // Separators go between folder groups only, so keep on top stands directly above the first
    // group.
    if (!first) {
      MenuAction separator;
      separator.enabled = false;
      out.append(separator);
    }
    first = false;
    out.append(group);
  }
  return out;
}

}  // namespace tuvo
