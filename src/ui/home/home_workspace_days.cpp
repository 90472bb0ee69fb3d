// The day view: a day's notes as tabs, new notes placed on the shown day once they hold
// something, and moving a note to another day.
#include "ui/home/home_workspace.h"

#include "ui/days/day_texts.h"

namespace tuvo {

namespace {

const QString kPlaceLimitText =
    QStringLiteral("This note stays on today. 20,000 notes already have a day, the most Tuvo Notes keeps.");
const QString kMoveLimitText =
    QStringLiteral("Couldn't move this note. 20,000 notes already have a day, the most Tuvo Notes keeps.");
const QString kPinLimitText = QStringLiteral("Couldn't pin this tab. A day keeps 64 pinned at most.");
const QString kDayLimitText =
    QStringLiteral("2,000 days already have an order of their own, the most Tuvo Notes keeps.");
constexpr qsizetype kMaxPinnedTabs = 64;

// The id breaks ties between notes created at the same moment, so their order does not depend on
// how the library lists them.
bool byCreation(const HomeNote &a, const HomeNote &b) {
  return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
}

}  // namespace

// Replaces the tabs with the notes of one day. It works only in the collection of all notes and
// checks that twice, because the person may leave the page or open another collection while
// recordings stop.
void HomeWorkspace::showDayNotes(QDate day, const QStringList &noteIds, const QString &folderId, bool dayStripShown) {
  if (m_collection != NotesShow::all || !day.isValid()) return;
  // The notes of all tabs are passed, not just those of the active one, because every tab is about
  // to be replaced and a tab behind may be recording.
  const QSet<QString> inTabs = m_workspace.noteIdsInTabs();
  const QStringList open(inTabs.cbegin(), inTabs.cend());
  afterRecordingStops(open, [this, day, noteIds, folderId, dayStripShown] {
    if (!m_onScreen || m_collection != NotesShow::all) return;
    // Must be read before showDayInTabs() sets the day. Undo is offered only when the person came
    // from their own tabs: opening Tuesday shows it, stepping on from Tuesday to Wednesday does
    // not.
    const bool hadDay = m_workspace.dayInTabs().has_value();
    // Notes deleted while a recording stopped are left out.
    QStringList present;
    for (const QString &id : noteIds) {
      if (noteExists(id)) present.append(id);
    }
    // Without a day store the notes keep the order the caller gave them.
    const QStringList ordered = m_ports.days ? m_ports.days->orderedTabs(day, present).ids : present;
    // Kept before the tabs change, since syncSelection() needs the note that was active until now.
    const QString previous = m_activeNoteId;
    const int tabs = m_workspace.showDayInTabs(day, ordered);
    if (dayStripShown) suppressAutofocus();
    {
      Rebuild rebuild(*this);
      syncSelection(previous);
    }
    if (m_ports.toasts) {
      HomeToast toast;
      toast.text = dayOpenedMessage(day, m_ports.calendar->todayDate(), present.size(), tabs);
      toast.icon = QStringLiteral("calendar");
      if (!hadDay) {
        toast.actionLabel = QStringLiteral("Undo");
        toast.actionId = QStringLiteral("leave-day");
        const std::shared_ptr<bool> alive = m_alive;
        toast.action = [this, alive] {
          if (*alive) leaveDayTabs();
        };
      }
      m_ports.toasts->show(std::move(toast));
    }
    // A day without notes gets a new one, in the folder the caller came from. That path returns
    // early, so the selection is not stored and the editor focus is not scheduled here.
    if (present.isEmpty()) {
      newNoteOnDay(day, folderId);
      return;
    }
    m_ports.settings->selectNote(m_activeNoteId);
    if (!dayStripShown) scheduleEditorFocus();
  });
}

void HomeWorkspace::leaveDayTabs(bool focusInStrip) {
  if (!m_workspace.dayInTabs()) return;
  // The person is stepping through days with the keyboard: the focus stays in the strip.
  if (focusInStrip) suppressAutofocus();
  // Every tab gives way, the ones behind with their recordings too.
  const QSet<QString> inTabs = m_workspace.noteIdsInTabs();
  // The day is left inside runTabChange(), with every note in the tabs named as affected. The last
  // argument is the reverse of focusInStrip, matching the autofocus held back above.
  runTabChange(QStringList(inTabs.cbegin(), inTabs.cend()), [this] { return m_workspace.leaveDayInTabs(); },
               !focusInStrip);
}

// Handles a click or key on a day in the strip. Picking the day already shown leaves it, so the
// same day works as a switch: the first pick opens its tabs, the second brings the person's own
// tabs back.
void HomeWorkspace::pickDayInTabs(QDate day, const QStringList &noteIds, bool focusInStrip) {
  if (!day.isValid()) return;
  if (m_workspace.dayInTabs() == day) {
    leaveDayTabs(focusInStrip);
    return;
  }
  // Outside day tabs the strip marks today as the current day: coming back to today from
  // another day is leaving that day, and the person's own tabs and panes return as they were
  // (showing today's notes as tabs would reopen closed notes and drop split panes).
  const std::optional<KeptTabs> &kept = m_workspace.kept();
  // All conditions count: with no day in the tabs, or with no kept tabs to return to, picking
  // today falls through and shows today's notes as tabs like any other day.
  if (m_workspace.dayInTabs() && day == m_ports.calendar->todayDate() && kept && !kept->tabs.isEmpty()) {
    leaveDayTabs(focusInStrip);
    return;
  }
  // Read now and carried along, because folderPage() goes by the active tab, and that tab may be
  // another one by the time the recordings have stopped.
  const QString folder = folderPage();
  m_previewReturnNoteId.clear();
  afterRecordingStops(activeTabNotes(), [this, day, noteIds, folder, focusInStrip] {
    showDayNotes(day, noteIds, folder, focusInStrip);
  });
}

// Gathers what the day strip draws. There is no strip outside a folder page unless all notes are
// shown in the notes destination. It is const, yet it refreshes the kept scan and counts up the
// revision.
std::optional<HomeWorkspace::DayStripInputs> HomeWorkspace::dayStripBar(bool compact) const {
  const QString folder = folderPage();
  if (folder.isEmpty() && (m_collection != NotesShow::all || currentSpace() != LibrarySpace::notes)) {
    return std::nullopt;
  }
  DayStripInputs in;
  in.today = m_ports.calendar->todayDate();
  in.shownDay = m_workspace.dayInTabs();
  // The panel floating over a narrower window leaves the strip only its compact room.
  in.compact = compact || (m_assistantPanel.isOpen() && assistantEnabled() && m_windowWidth < kAssistantDockWidth);
  // While the notes are held, the strip gets its days and size but no note ids, and its revision
  // keeps the default value.
  if (m_dayStripNotesHeld) return in;
  if (folder.isEmpty()) {
    // Read in place, and again only when a note's day or the filters changed: typing in one
    // note must not cost every other note.
    const NoteListFilter keep = filteredNote(true);
    // A library that gives no stamp cannot tell whether notes changed, so the kept scan is then
    // never reused and each call reads all notes again.
    const std::optional<quint64> stamp = m_ports.library->notesStamp();
    if (!stamp || !m_dayStripNotes || m_dayStripNotes->notesStamp != *stamp || !(m_dayStripNotes->filter == keep)) {
      // The revision goes up with each scan and stays the same when the scan is reused. Two calls
      // with the same stamp and filter both return, say, revision 7; after a note's day changes
      // the next call returns 8.
      DayStripNotes scan{stamp.value_or(0), keep, {}, {}, ++m_dayStripRevisions};
      const QList<HomeNote> all = m_ports.library->allNotes();
      scan.noteIds.reserve(all.size());
      for (const HomeNote &n : all) {
        if (!n.isLive() || !keep(n)) continue;
        scan.noteIds.append(n.id);
        // Only notes given a day on purpose are listed here. The others are in noteIds alone.
        if (n.dayPlaced) scan.placedDays.insert(n.id, n.day);
      }
      m_dayStripNotes = std::move(scan);
    }
    in.noteIds = m_dayStripNotes->noteIds;
    in.placedDays = m_dayStripNotes->placedDays;
    in.notesRevision = m_dayStripNotes->revision;
    return in;
  }
  // A folder page is read anew on each call and nothing is kept, so it takes a fresh revision
  // every time, even when its notes are the same. The counter is shared with the scan above, which
  // keeps the numbers of both distinct.
  for (const HomeNote &n : ownNotesForDays(true)) {
    if (!m_ports.library->inFolderTree(n.id, folder)) continue;
    in.noteIds.append(n.id);
    if (n.dayPlaced) in.placedDays.insert(n.id, n.day);
  }
  in.notesRevision = ++m_dayStripRevisions;
  return in;
}

// Gives the notes that can belong to a day: live, no drawings, none shared with the person. The
// list's filters then apply, and ignoreDayRange is passed on to them so that a caller can ask for
// notes beyond the chosen range.
QList<HomeNote> HomeWorkspace::ownNotesForDays(bool ignoreDayRange) const {
  const QList<HomeNote> all = m_ports.library->allNotes();
  QList<HomeNote> own;
  own.reserve(all.size());
  for (const HomeNote &n : all) {
    if (n.isLive() && !n.drawing && !n.shared) own.append(n);
  }
  return filteredNotes(own, ignoreDayRange);
}

// Collects the notes of a day: candidates dated to it, those already shown in its tabs even if
// their date differs, and those still waiting to be placed on it. For day 5, a note dated 5 comes
// in, one dated 4 only if it is in dayNotes, and one pending for 5 whatever its stored date.
QList<HomeNote> HomeWorkspace::notesOfDay(QDate day, const QList<HomeNote> &candidates,
                                          const QStringList &dayNotes) const {
  QSet<QString> pending;
  for (const auto &entry : m_pendingNoteDays) pending.insert(entry.first);
  const QSet<QString> shown(dayNotes.cbegin(), dayNotes.cend());
  QList<HomeNote> out;
  QSet<QString> taken;
  for (const HomeNote &n : candidates) {
    // Pending notes are skipped here because their stored day is not yet the one they are meant
    // for. The second loop adds them by their pending day, so a note waiting for day 6 does not
    // show up under day 5.
    if (pending.contains(n.id) || taken.contains(n.id)) continue;
    if (!shown.contains(n.id) && n.day != day) continue;
    out.append(n);
    taken.insert(n.id);
  }
  for (const auto &[id, pendingDay] : m_pendingNoteDays) {
    if (pendingDay != day || taken.contains(id)) continue;
    // A pending note that is gone from the library is left out. The others are looked up there
    // directly, so they appear even when the candidates lack them.
    if (const std::optional<HomeNote> n = m_ports.library->note(id)) {
      out.append(*n);
      taken.insert(id);
    }
  }
  std::stable_sort(out.begin(), out.end(), byCreation);
  return out;
}

QStringList HomeWorkspace::dayNoteIds(QDate day, const QStringList &dayNotes) const {
  QStringList out;
  for (const HomeNote &n : notesOfDay(day, m_ports.library->allNotes(), dayNotes)) out.append(n.id);
  return out;
}

// The ordered ids begin with the pinned ones, so the pins are simply the front of the list. Ids a,
// b, c with a pinned count of 2 give a and b. The count is clamped because first() must not be
// asked for more than the list holds.
QSet<QString> HomeWorkspace::pinnedDayNotes() const {
  const std::optional<QDate> day = m_workspace.dayInTabs();
  if (!day || !m_ports.days) return {};
  const HomeDayTabs tabs = m_ports.days->orderedTabs(*day, m_workspace.dayNotes());
  const QStringList pins = tabs.ids.first(std::clamp<qsizetype>(tabs.pinned, 0, tabs.ids.size()));
  return QSet<QString>(pins.cbegin(), pins.cend());
}

// Pins or unpins the active note of a tab within the shown day. Outside day tabs, without a store,
// or for an unknown or empty tab it does nothing.
void HomeWorkspace::togglePinnedTab(const QString &tabId, bool pin) {
  const std::optional<QDate> day = m_workspace.dayInTabs();
  const int index = tabIndexOf(tabId);
  if (!day || !m_ports.days || index < 0) return;
  const QString noteId = m_workspace.tabs()[index].activeNoteId();
  if (noteId.isEmpty()) return;
  const QStringList own = dayNoteIds(*day, m_workspace.dayNotes());
  // Counted before the attempt, because it decides which message a refusal shows. Pinning with 64
  // already pinned names the pin limit; pinning with fewer, or any refused unpin, names the limit
  // on days with an order of their own.
  const qsizetype pinnedBefore = m_ports.days->orderedTabs(*day, own).pinned;
  const bool done = pin ? m_ports.days->pinTab(*day, own, noteId) : m_ports.days->unpinTab(*day, own, noteId);
  if (done) {
    // The store's listener does this too; the fakes and a store without one rely on it here.
    applyDayOrder();
    return;
  }
  if (!m_ports.toasts) return;
  HomeToast toast;
  toast.text = pin && pinnedBefore >= kMaxPinnedTabs
                   ? kPinLimitText
                   : QStringLiteral("Couldn't ") + (pin ? QStringLiteral("pin") : QStringLiteral("unpin")) +
                         QStringLiteral(" this tab. ") + kDayLimitText;
  toast.error = true;
  m_ports.toasts->show(std::move(toast));
}

// Brings the tabs in line with the store's order and pins. Without a shown day the remembered pins
// are emptied, so that the next day shown is compared with an empty list.
void HomeWorkspace::applyDayOrder() {
  const std::optional<QDate> day = m_workspace.dayInTabs();
  if (!day || !m_ports.days) {
    m_dayPins.clear();
    return;
  }
  const HomeDayTabs tabs = m_ports.days->orderedTabs(*day, m_workspace.dayNotes());
  const bool moved = m_workspace.orderDayTabs(tabs.ids);
  // A pin that leaves the order as it was still changes how its tab looks.
  const QStringList pins = tabs.ids.first(std::clamp<qsizetype>(tabs.pinned, 0, tabs.ids.size()));
  // The exchange stores the new pins and hands back the old ones for the comparison. It has its
  // own statement because inside the condition below it would be skipped whenever the order had
  // moved, and the old pins would stay.
  const bool pinsChanged = pins != std::exchange(m_dayPins, pins);
  if (moved || pinsChanged) markChanged();
}

// Gives waiting notes their day once they hold something. The loop walks a copy, since entries are
// taken out of the member list on the way.
void HomeWorkspace::placePendingNotes() {
  const QList<std::pair<QString, QDate>> pending = m_pendingNoteDays;
  for (const auto &[id, day] : pending) {
    const std::optional<HomeNote> note = m_ports.library->note(id);
    // A placeholder note is placed once it holds something.
    if (note && note->blank && !note->attachments) continue;
    // Taken out before setDay() is called, so a note is tried once only: after a refusal it is not
    // retried, and a nested call no longer finds it. A note that has been deleted leaves the list
    // here too, without a message.
    m_pendingNoteDays.removeIf([&placed = id](const auto &entry) { return entry.first == placed; });
    if (!note || !m_ports.days || m_ports.days->setDay(id, day)) continue;
    if (m_onScreen && m_ports.toasts) {
      HomeToast toast;
      toast.text = kPlaceLimitText;
      toast.error = true;
      m_ports.toasts->show(std::move(toast));
    }
  }
}

// Lets the person pick another day for a note. The answer comes later, so the callback checks
// again that the workspace, the page and the note are still there.
void HomeWorkspace::moveNoteToDay(const QString &noteId) {
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  if (!note || !m_ports.dialogs || !m_ports.days) return;
  const std::shared_ptr<bool> alive = m_alive;
  m_ports.dialogs->pickDay(note->day, m_ports.calendar->todayDate(),
                           [this, alive, noteId](std::optional<QDate> picked) {
                             if (!*alive || !m_onScreen || !picked || !picked->isValid()) return;
                             // The note may have gone while the picker was open.
                             const std::optional<HomeNote> now = m_ports.library->note(noteId);
                             // Picking the day the note already has ends here, without a call to
                             // the store.
                             if (!now || now->day == *picked) return;
                             // On success nothing is announced here. A refusal by the store is
                             // reported as the limit on placed notes.
                             if (m_ports.days->setDay(noteId, *picked)) return;
                             if (!m_ports.toasts) return;
                             HomeToast toast;
                             toast.text = kMoveLimitText;
                             toast.error = true;
                             m_ports.toasts->show(std::move(toast));
                           });
}

// False covers a missing note, no day store and a refusal by the store alike.
bool HomeWorkspace::clearNoteDay(const QString &noteId) {
  return noteExists(noteId) && m_ports.days && m_ports.days->clearDay(noteId);
}

void HomeWorkspace::onDayTabsChanged() { applyDayOrder(); }

}  // namespace tuvo
