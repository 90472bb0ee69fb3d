// The day view: a day's notes as tabs, new notes placed on the shown day once they hold
// something, and moving a note to another day.
#include "ui/home/home_workspace.h"

#include "ui/home/home_day_text.h"

namespace tuvo {

namespace {

const QString kPlaceLimitText =
    QStringLiteral("This note stays on today. 20,000 notes already have a day, the most Tuvo Notes keeps.");
const QString kMoveLimitText =
    QStringLiteral("Couldn't move this note. 20,000 notes already have a day, the most Tuvo Notes keeps.");

// The day's saved order first (only ids still among the day's notes), then the rest.
QStringList orderedDayNotes(const QStringList &saved, const QStringList &notes) {
  QStringList out;
  for (const QString &id : saved) {
    if (notes.contains(id) && !out.contains(id)) out.append(id);
  }
  for (const QString &id : notes) {
    if (!out.contains(id)) out.append(id);
  }
  return out;
}

}  // namespace

void HomeWorkspace::showDayNotes(QDate day, const QStringList &noteIds, const QString &folderId, bool dayStripShown) {
  if (m_collection != NotesShow::all || !day.isValid()) return;
  const QSet<QString> inTabs = m_workspace.noteIdsInTabs();
  const QStringList open(inTabs.cbegin(), inTabs.cend());
  afterRecordingStops(open, [this, day, noteIds, folderId, dayStripShown] {
    if (!m_onScreen || m_collection != NotesShow::all) return;
    const bool hadDay = m_workspace.dayInTabs().has_value();
    // Notes deleted while a recording stopped are left out.
    QStringList present;
    for (const QString &id : noteIds) {
      if (noteExists(id)) present.append(id);
    }
    const QStringList ordered =
        m_ports.days ? orderedDayNotes(m_ports.days->dayTabOrder(day), present) : present;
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
          if (*alive) leaveDayView();
        };
      }
      m_ports.toasts->show(std::move(toast));
    }
    if (present.isEmpty()) {
      newNoteOnDay(day, folderId);
      return;
    }
    m_ports.settings->selectNote(m_activeNoteId);
    if (!dayStripShown) scheduleEditorFocus();
  });
}

void HomeWorkspace::leaveDayView() {
  if (!m_workspace.dayInTabs()) return;
  runTabChange(activeTabNotes(), [this] { return m_workspace.leaveDayInTabs(); });
}

QString HomeWorkspace::newNoteOnDay(QDate day, const QString &folderId) {
  const QString id = createNote();
  // createNote already entered a note it made while the day is shown.
  if (day.isValid() && !std::any_of(m_pendingNoteDays.cbegin(), m_pendingNoteDays.cend(),
                                    [&](const auto &entry) { return entry.first == id; })) {
    m_pendingNoteDays.append({id, day});
  }
  if (!folderId.isEmpty() && m_ports.library->folderExists(folderId)) m_ports.library->fileIntoFolder(id, folderId);
  return id;
}

void HomeWorkspace::placePendingNotes() {
  const QList<std::pair<QString, QDate>> pending = m_pendingNoteDays;
  for (const auto &[id, day] : pending) {
    const std::optional<HomeNote> note = m_ports.library->note(id);
    // A placeholder note is placed once it holds something.
    if (note && note->blank && !note->attachments) continue;
    m_pendingNoteDays.removeIf([&id](const auto &entry) { return entry.first == id; });
    if (!note || !m_ports.days || m_ports.days->setDay(id, day)) continue;
    if (m_onScreen && m_ports.toasts) {
      HomeToast toast;
      toast.text = kPlaceLimitText;
      toast.error = true;
      m_ports.toasts->show(std::move(toast));
    }
  }
}

void HomeWorkspace::moveNoteToDay(const QString &noteId) {
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  if (!note || !m_ports.dialogs || !m_ports.days) return;
  const std::shared_ptr<bool> alive = m_alive;
  m_ports.dialogs->pickDay(note->day, m_ports.calendar->todayDate(),
                           [this, alive, noteId](std::optional<QDate> picked) {
                             if (!*alive || !m_onScreen || !picked || !picked->isValid()) return;
                             // The note may have gone while the picker was open.
                             const std::optional<HomeNote> now = m_ports.library->note(noteId);
                             if (!now || now->day == *picked) return;
                             if (m_ports.days->setDay(noteId, *picked)) return;
                             if (!m_ports.toasts) return;
                             HomeToast toast;
                             toast.text = kMoveLimitText;
                             toast.error = true;
                             m_ports.toasts->show(std::move(toast));
                           });
}

bool HomeWorkspace::clearNoteDay(const QString &noteId) {
  return noteExists(noteId) && m_ports.days && m_ports.days->clearDay(noteId);
}

void HomeWorkspace::onDayTabsChanged() {
  const std::optional<QDate> day = m_workspace.dayInTabs();
  if (!day || !m_ports.days) return;
  const QStringList order = orderedDayNotes(m_ports.days->dayTabOrder(*day), m_workspace.dayNotes());
  if (m_workspace.orderDayTabs(order)) markChanged();
}

}  // namespace tuvo
