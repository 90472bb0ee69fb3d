// Note actions with their toasts: pin, archive, restore, hide and unhide, the page's menu
// and where the selection goes when the selected note leaves the list.
#include "ui/home/home_action_settings.h"
#include "ui/home/home_workspace.h"
#include "ui/home/page_actions.h"

namespace tuvo {

namespace {

// Stands in when the actions port is not set, so pageActionsInput and hideNotes can read settings
// without testing for null each time.
const HomeActionSettings kDefaultActions;

// `many` must hold %1 for the number. Zero takes the plural form too.
QString countText(qsizetype count, const QString &one, const QString &many) {
  return count == 1 ? one : many.arg(count);
}

}  // namespace

bool HomeWorkspace::sharedWithPerson(const QString &noteId) const {
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  return note && note->inSpace && note->shared;
}

// Two panes, or four tabs, count as spread out; three tabs with a single pane do not. Callers ask
// before they change the library, because the panes follow the store and the answer could differ
// afterwards.
bool HomeWorkspace::isSpreadOut() const {
  return m_workspace.activePanes().size() >= 2 || m_workspace.tabs().size() >= 4;
}

// The place among all live notes, -1 when the note is not live. It is meant for neighbourNote and
// is not interchangeable with listedIndexOf, which counts filtered rows.
qsizetype HomeWorkspace::liveIndexOf(const QString &noteId) const {
  return noteId.isEmpty() ? -1 : m_ports.library->liveIds().indexOf(noteId);
}

// The place among the rows now shown, after collection and filters; selectByFormerIndex takes it.
// Read it before the note leaves the list, as it gives -1 from then on.
qsizetype HomeWorkspace::listedIndexOf(const QString &noteId) const {
  const QList<HomeNote> listed = listedNotes();
  for (qsizetype i = 0; i < listed.size(); ++i) {
    if (listed[i].id == noteId) return i;
  }
  return -1;
}

// Keeps the given order and drops repeated, empty and unknown ids: a, a, an empty id, a deleted
// one and b come out as a, b. The actions below therefore count and name just the notes they
// really take.
QStringList HomeWorkspace::notesWhere(const QStringList &ids, const std::function<bool(const HomeNote &)> &test) const {
  QStringList out;
  for (const QString &id : ids) {
    if (out.contains(id)) continue;
    const std::optional<HomeNote> note = id.isEmpty() ? std::nullopt : m_ports.library->note(id);
    if (note && test(*note)) out.append(id);
  }
  return out;
}

void HomeWorkspace::showActionToast(const QString &text, const QString &icon) {
  if (!m_ports.toasts) return;
  HomeToast toast;
  toast.text = text;
  toast.icon = icon;
  m_ports.toasts->show(std::move(toast));
}

// ---- the page's menu

PageActionsInput HomeWorkspace::pageActionsInput() const {
  // The pane and window entries are filled in first, since they apply without a note; the rest
  // follows if the active note is visible in the current view.
  const HomeActionSettings &actions = m_ports.actions ? *m_ports.actions : kDefaultActions;
  PageActionsInput in;
  in.collection = m_collection;
  in.paneCount = int(m_workspace.activePanes().size());
  in.activePaneHasNote = !m_workspace.activeNoteId().isEmpty();
  in.onTop = actions.alwaysOnTop();
  in.askBeforeDeleting = actions.askBeforeDeleting();
  in.splitHint = actions.shortcutText(QStringLiteral("splitEditor"));
  in.onTopHint = actions.shortcutText(QStringLiteral("toggleAlwaysOnTop"));
  in.deleteHint = actions.shortcutText(QStringLiteral("deleteNote"));
  const std::optional<HomeNote> note = visibleNote(m_activeNoteId);
  if (!note) return in;
  in.hasNote = true;
  in.canEdit = canEdit(note->id);
  in.trashed = note->trashed;
  in.inSpace = note->inSpace;
  in.drawing = note->drawing;
  in.sharedWithPerson = note->inSpace && note->shared;
  in.tasksNote = note->tasksNote;
  in.pinned = note->pinned;
  in.hasDay = note->dayPlaced;
  // The share dialogs belong to sharing; without it no share action can be built.
  in.canShare = sharingAvailable();
  return in;
}

// Acts on the note id passed in, which need not be the active note; splitting and the on-top
// switch ignore it. An unknown action id does nothing.
void HomeWorkspace::runPageAction(const QString &id, const QString &noteId) {
  if (id == QLatin1String("split")) {
    splitPane();
  } else if (id == QLatin1String("on-top")) {
    if (m_ports.actions) m_ports.actions->toggleAlwaysOnTop();
    markChanged();  // the entry's label follows the flag
  } else if (id == QLatin1String("day")) {
    moveNoteToDay(noteId);
  } else if (id == QLatin1String("undate")) {
    if (clearNoteDay(noteId)) markChanged();
  } else if (id == QLatin1String("pin")) {
    const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
    if (note) setPinned({noteId}, !note->pinned);
  } else if (id == QLatin1String("hide")) {
    hideNotes({noteId});
  } else if (id == QLatin1String("restore")) {
    restoreNotes({noteId});
  } else if (id == QLatin1String("put-back")) {
    putBack({noteId});
  } else if (id == QLatin1String("unhide")) {
    unhideNotes({noteId});
  } else if (id == QLatin1String("archive")) {
    archiveNotes({noteId});
  } else if (id == QLatin1String("delete")) {
    deleteOne(noteId);
  }
}

// ---- where the selection goes

QString HomeWorkspace::neighbourNote(qsizetype index) const {
  // Looks for the nearest live note that the list also shows, forward from the old place and then
  // backward. With a, b, c, d live and c archived, index 2 now holds d; if the filters leave d
  // out, b is tried next and then a.
  const QStringList live = m_ports.library->liveIds();
  if (live.isEmpty()) return {};
  // Without a former place the first live note is taken, whether or not the list shows it.
  if (index < 0) return live.first();
  QSet<QString> listed;
  for (const HomeNote &n : listedNotes()) listed.insert(n.id);
  // The list has become shorter, so the old index may lie past its end: index 3 with 3 notes left
  // starts at 2.
  const qsizetype start = std::min(index, live.size() - 1);
  for (qsizetype i = start; i < live.size(); ++i) {
    if (listed.contains(live[i])) return live[i];
  }
  for (qsizetype i = start - 1; i >= 0; --i) {
    if (listed.contains(live[i])) return live[i];
  }
  return {};
}

// Both arguments must be taken before the library changes: `index` from liveIndexOf and `spread`
// from isSpreadOut.
void HomeWorkspace::chooseNextNote(qsizetype index, bool spread) {
  // Panes side by side or many tabs: the panes already followed the store.
  if (spread) {
    m_ports.settings->selectNote(m_activeNoteId);
    scheduleEditorFocus();
    return;
  }
  const QString next = neighbourNote(index);
  {
    // The block closes the Rebuild before the settings are told of the new note. `next` may be
    // empty, when no live note is listed, and then nothing is selected.
    Rebuild rebuild(*this);
    selectNote(next);
  }
  m_ports.settings->selectNote(next);
  scheduleEditorFocus();
}

// Selects the row that moved up into the freed place. With rows a, b, c and b restored, index 1 is
// now c; with c restored, index 2 is clamped to 1 and gives b. An index of -1 gives the first row,
// and an empty list clears the selection.
void HomeWorkspace::selectByFormerIndex(qsizetype index) {
  const QList<HomeNote> after = listedNotes();
  {
    Rebuild rebuild(*this);
    selectNote(after.isEmpty() ? QString() : after[std::clamp<qsizetype>(index, 0, after.size() - 1)].id);
  }
  m_ports.settings->selectNote(m_activeNoteId);
}

// ---- the actions

void HomeWorkspace::setPinned(const QStringList &ids, bool pinned) {
  const int changed = m_ports.library->setPinned(ids, pinned);
  // When no note really changed its pin, the selection stays and no toast appears.
  if (changed == 0) return;
  setSelection({});
  // Reads "Note pinned" for one and "3 notes unpinned" for three; the number is that of the notes
  // changed, not of the ids passed.
  showActionToast(countText(changed, QStringLiteral("Note"), QStringLiteral("%1 notes")) +
                      (pinned ? QStringLiteral(" pinned") : QStringLiteral(" unpinned")),
                  QStringLiteral("pin"));
  markChanged();
}

void HomeWorkspace::archiveNotes(const QStringList &ids) {
  const QStringList taking = notesWhere(ids, [this](const HomeNote &n) { return n.isLive() && canEdit(n.id); });
  if (taking.isEmpty()) return;
  if (taking.contains(m_launchNoteId)) m_launchNoteId.clear();
  const bool affected = taking.contains(m_activeNoteId);
  // Measured before the library call: once archived, the note is not among the live ones, its
  // index would be -1, and the choice would jump to the first live note.
  const qsizetype index = affected ? liveIndexOf(m_activeNoteId) : -1;
  const bool spread = isSpreadOut();
  m_ports.library->archiveNotes(taking);
  setSelection({});
  if (m_ports.toasts) {
    HomeToast toast;
    toast.text =
        countText(taking.size(), QStringLiteral("Moved to Archive"), QStringLiteral("Moved %1 notes to Archive"));
    toast.icon = QStringLiteral("archive");
    toast.actionLabel = QStringLiteral("View");
    const std::shared_ptr<bool> alive = m_alive;
    // With several notes archived, the toast's View opens the first one taken.
    const QString first = taking.first();
    toast.action = [this, alive, first] {
      if (*alive) viewArchivedNote(first);
    };
    m_ports.toasts->show(std::move(toast));
  }
  if (affected) chooseNextNote(index, spread);
}

void HomeWorkspace::viewArchivedNote(const QString &noteId) {
  // The toast may be pressed long after the archiving, so the note is looked up again; if it has
  // been restored or is gone, nothing opens.
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  if (!m_onScreen || !note || !note->archived) return;
  {
    Rebuild rebuild(*this);
    showSpace(LibrarySpace::notes);
    // toggleCollection also leaves a collection that is already shown, so it must not run when the
    // archive is open.
    if (m_collection != NotesShow::archive) toggleCollection(NotesShow::archive);
    selectNote(noteId);
  }
  m_ports.settings->selectNote(noteId);
}

void HomeWorkspace::restoreNotes(const QStringList &ids) {
  // The same conditions under which collectionNotes lists a note in the archive, plus the right to
  // edit it.
  const QStringList taking =
      notesWhere(ids, [this](const HomeNote &n) { return n.archived && !n.hidden && !n.trashed && canEdit(n.id); });
  if (taking.isEmpty()) return;
  const bool affected = taking.contains(m_activeNoteId);
  // The notes taken here are archived and not live, so the place comes from the listed rows and
  // selectByFormerIndex picks the next one.
  const qsizetype index = affected ? listedIndexOf(m_activeNoteId) : -1;
  m_ports.library->unarchiveNotes(taking);
  setSelection({});
  showActionToast(countText(taking.size(), QStringLiteral("Note restored"), QStringLiteral("%1 notes restored")),
                  QStringLiteral("restore"));
  if (affected) selectByFormerIndex(index);
}

void HomeWorkspace::unhideNotes(const QStringList &ids) {
  // A hidden note that is also in the trash is left alone; the hidden collection lists such notes
  // last.
  const QStringList taking = notesWhere(ids, [](const HomeNote &n) { return n.hidden && !n.trashed; });
  if (taking.isEmpty()) return;
  const bool affected = taking.contains(m_activeNoteId);
  const qsizetype index = affected ? listedIndexOf(m_activeNoteId) : -1;
  m_ports.library->unhideNotes(taking);
  setSelection({});
  showActionToast(countText(taking.size(), QStringLiteral("Moved to Notes"), QStringLiteral("Moved %1 notes to Notes")),
                  QStringLiteral("eye"));
  if (affected) selectByFormerIndex(index);
}

// Runs in two steps: a check that there is something to hide, then the hiding itself in afterLock
// once the lock reports that it is ready. m_hideWaiting turns away a second request in between.
void HomeWorkspace::hideNotes(const QStringList &ids) {
  const auto hideable = [](const HomeNote &n) { return !n.inSpace && n.isLive(); };
  if (m_hideWaiting || notesWhere(ids, hideable).isEmpty()) return;
  m_hideWaiting = true;
  markChanged();
  const std::shared_ptr<bool> alive = m_alive;
  const auto afterLock = [this, alive, ids, hideable](bool ready) {
    // The callback may come after the workspace is gone, so the shared flag is read before any
    // member.
    if (!*alive || !m_onScreen) return;
    m_hideWaiting = false;
    markChanged();
    if (!ready) return;
    // Tested again because notes may have been deleted, archived or hidden while the lock was
    // being set up.
    const QStringList taking = notesWhere(ids, hideable);
    if (taking.isEmpty()) return;
    if (taking.contains(m_launchNoteId)) m_launchNoteId.clear();
    const bool affected = taking.contains(m_activeNoteId);
    // Index and spread are taken before hideNotes for the same reason as in archiveNotes.
    const qsizetype index = affected ? liveIndexOf(m_activeNoteId) : -1;
    const bool spread = isSpreadOut();
    m_ports.library->hideNotes(taking);
    setSelection({});
    const HomeActionSettings &actions = m_ports.actions ? *m_ports.actions : kDefaultActions;
    const QString pronoun = taking.size() == 1 ? QStringLiteral("it") : QStringLiteral("them");
    const QString binding = actions.shortcutText(QStringLiteral("toggleHiddenFolder"));
    QString hint;
    // Names the quickest way that exists: the shortcut if one is set, else the notes filter if it
    // offers the hidden folder, else Settings.
    if (!binding.isEmpty()) {
      hint = QStringLiteral("Press %1 to find %2.").arg(binding, pronoun);
    } else if (actions.hiddenFolderVisible()) {
      hint = QStringLiteral("Choose Hidden in the notes filter to find %1.").arg(pronoun);
    } else {
      hint = QStringLiteral("Show it from Settings to find %1.").arg(pronoun);
    }
    showActionToast(countText(taking.size(), QStringLiteral("Moved to Hidden Notes. "),
                              QStringLiteral("Moved %1 notes to Hidden Notes. ")) +
                        hint,
                    QStringLiteral("lock"));
    if (affected) chooseNextNote(index, spread);
  };
  // Without a lock nobody could open Hidden Notes again: nothing is hidden.
  if (!m_ports.lock) {
    // Going through the callback with false clears m_hideWaiting, so a later request is not turned
    // away.
    afterLock(false);
    return;
  }
  m_ports.lock->setUp(afterLock);
}

}  // namespace tuvo
