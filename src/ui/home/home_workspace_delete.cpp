// Deleting notes: the questions asked first, the move to Recently deleted or the deletion
// for good, and its undo.
#include "ui/home/home_action_settings.h"
#include "ui/home/home_workspace.h"

namespace tuvo {

namespace {

// A title of blanks only counts as empty and gives the unquoted words, so the sentence around it
// still reads well.
QString quotedName(const HomeNote &note) {
  const QString name = note.title.trimmed();
  return name.isEmpty() ? QStringLiteral("this note") : QLatin1Char('"') + name + QLatin1Char('"');
}

// Picks the text by how many of the notes are shared: all, some or none. The first test compares
// the two counts, so count must be above zero, or an empty list would read as all shared. Both
// callers' texts promise different things, since shared notes cannot be put back from Recently
// deleted.
QString deleteExplanation(qsizetype count, qsizetype shared) {
  if (shared == count) {
    return QStringLiteral(
        "Notes shared with you are removed from your notes, and from your other devices once they are up to "
        "date. Their owners keep them.");
  }
  if (shared > 0) {
    return QStringLiteral(
        "Moves your own notes to Recently deleted, where you can put them back for 30 days. Notes shared with "
        "you are removed from your notes, and from your other devices once they are up to date. Their owners "
        "keep them.");
  }
  const QString phrase = count == 1 ? QStringLiteral("this note") : QStringLiteral("these %1 notes").arg(count);
  return QStringLiteral("Moves %1 to Recently deleted. You can put %2 back for 30 days.")
      .arg(phrase, count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

QString removedText(qsizetype shared) {
  return QStringLiteral(", and %1 removed from your notes").arg(shared);
}

// The shared notes are part of forGood, so they are subtracted to find the person's own. With
// forGood 3 and shared 1 the text is "2 notes deleted, and 1 removed from your notes". With
// forGood 1, shared 1 and trashed 2 it is "Moved 2 notes to Recently deleted, and 1 removed from
// your notes".
QString deletedToastText(qsizetype forGood, qsizetype trashed, qsizetype shared) {
  const qsizetype own = forGood - shared;
  if (own > 0) {
    QString text = own == 1 ? QStringLiteral("Note deleted") : QStringLiteral("%1 notes deleted").arg(own);
    if (shared > 0) text += removedText(shared);
    return text;
  }
  // Reached with none of the person's own notes deleted for good, so if nothing was trashed
  // either, all that happened was removing shared notes.
  if (trashed == 0) return QStringLiteral("Removed from your notes");
  QString text = trashed == 1 ? QStringLiteral("Moved to Recently deleted")
                              : QStringLiteral("Moved %1 notes to Recently deleted").arg(trashed);
  if (shared > 0) text += removedText(shared);
  return text;
}

}  // namespace

bool HomeWorkspace::canDelete(const QString &noteId) const {
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  if (!note) return false;
  // Removing another owner's note from one's own notes needs no edit right.
  return !note->inSpace || note->shared || canEdit(noteId);
}

// Asks a question and calls done with the answer, but only while the workspace lives and its page
// is on screen. Without dialogs done is never called, so nothing gets deleted unasked.
void HomeWorkspace::askToConfirm(const HomeConfirm &question, std::function<void(bool)> done) {
  if (!m_ports.dialogs) return;
  const std::shared_ptr<bool> alive = m_alive;
  const bool offered = question.offerStopAsking;
  m_ports.dialogs->confirm(question, [this, alive, offered, done](bool confirmed, bool stopAsking) {
    if (!*alive || !m_onScreen) return;
    // The choice to stop asking counts only together with a confirmation and only where it was
    // offered. Ticking it and then cancelling leaves the setting as it was.
    if (confirmed && stopAsking && offered && m_ports.actions) m_ports.actions->setAskBeforeDeleting(false);
    done(confirmed);
  });
}

// Asks once for a whole set of notes. A single id goes to deleteOne(), which names the note and
// can offer to stop asking.
void HomeWorkspace::confirmDelete(const QStringList &ids) {
  if (ids.size() == 1) {
    deleteOne(ids.first());
    return;
  }
  // Notes that may not be deleted drop out before the question, so its count matches what will
  // happen: five ids with two not allowed ask about 3 notes.
  const QStringList kept = notesWhere(ids, [this](const HomeNote &n) { return canDelete(n.id); });
  if (kept.isEmpty()) return;
  qsizetype shared = 0;
  for (const QString &id : kept) shared += sharedWithPerson(id) ? 1 : 0;
  const bool allShared = shared == kept.size();
  HomeConfirm question;
  if (allShared)
    question.title = QStringLiteral("Remove from your notes?");
  else if (kept.size() == 1)
    question.title = QStringLiteral("Delete note?");
  else
    question.title = QStringLiteral("Delete %1 notes?").arg(kept.size());
  question.body = deleteExplanation(kept.size(), shared);
  question.actionLabel = allShared ? QStringLiteral("Remove") : QStringLiteral("Delete");
  // The filtered ids are captured, so the answer applies to the notes the question was about, even
  // if the selection has changed since.
  askToConfirm(question, [this, kept](bool confirmed) {
    if (!confirmed) return;
    deleteNotes(kept);
    setSelection({});
  });
}

// Deletes one note along one of three ways: an own note already in Recently deleted asks about
// deletion for good, a note goes without a question if the person turned that off, and any other
// is asked about first.
void HomeWorkspace::deleteOne(const QString &noteId) {
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  if (!note || !canDelete(noteId)) return;
  const bool shared = sharedWithPerson(noteId);
  // Checked before the setting is read, so deletion for good asks even when the person has turned
  // the usual question off.
  if (note->trashed && !shared) {
    confirmDeleteForGood({noteId});
    return;
  }
  // Without the settings to look at, the question is asked.
  const bool ask = m_ports.actions ? m_ports.actions->askBeforeDeleting() : true;
  if (!ask) {
    deleteNotes({noteId});
    return;
  }
  HomeConfirm question;
  question.offerStopAsking = true;
  if (shared) {
    question.title = QStringLiteral("Remove from your notes?");
    question.actionLabel = QStringLiteral("Remove");
    question.body = QStringLiteral(
                        "Removes %1 from your notes, and from your other devices once they are up to date. %2 and "
                        "everyone it's shared with keep it.")
                        .arg(quotedName(*note), m_ports.library->noteOwnerName(noteId));
  } else {
    question.title = QStringLiteral("Delete note?");
    question.actionLabel = QStringLiteral("Delete");
    question.body =
        QStringLiteral("Moves %1 to Recently deleted. You can put it back for 30 days.").arg(quotedName(*note));
  }
  askToConfirm(question, [this, noteId](bool confirmed) {
    if (confirmed) deleteNotes({noteId});
  });
}

// Asks before deleting notes that are already in Recently deleted; others are ignored. Shared
// notes take part only if the caller says so, and the person's notes in a space need the right to
// edit.
void HomeWorkspace::confirmDeleteForGood(const QStringList &ids, bool includeShared) {
  const QStringList taking = notesWhere(ids, [this, includeShared](const HomeNote &n) {
    if (!n.trashed) return false;
    if (n.inSpace && n.shared) return includeShared;
    return !n.inSpace || canEdit(n.id);
  });
  if (taking.isEmpty()) return;
  QStringList own;
  for (const QString &id : taking) {
    if (!sharedWithPerson(id)) own.append(id);
  }
  // The title and count speak of own notes only. Two own notes and one shared give "Delete 2 notes
  // for good?" with the sentence about shared notes added, while the deletion still takes all
  // three.
  const bool someShared = own.size() < taking.size();
  const QString sharedSentence =
      QStringLiteral("Notes shared with you are only removed from your notes. Their owners keep them.");
  HomeConfirm question;
  question.actionLabel = QStringLiteral("Delete");
  if (own.isEmpty()) {
    question.title = QStringLiteral("Remove from your notes?");
    question.body = sharedSentence;
  } else {
    if (own.size() == 1) {
      question.title = QStringLiteral("Delete note for good?");
      question.body = QStringLiteral("Deletes %1 from every synced device, with its pictures and recordings.")
                          .arg(quotedName(*m_ports.library->note(own.first())));
    } else {
      question.title = QStringLiteral("Delete %1 notes for good?").arg(own.size());
      question.body = QStringLiteral("Deletes them from every synced device, with their pictures and recordings.");
    }
    if (someShared) question.body += QLatin1Char(' ') + sharedSentence;
  }
  askToConfirm(question, [this, taking](bool confirmed) {
    if (!confirmed) return;
    deleteNotes(taking);
    setSelection({});
  });
}

// Carries out a deletion without asking. Notes bound for Recently deleted move at once, those to
// be deleted for good are only held back, and another note is selected if the active one went. The
// toast then decides: Undo brings everything back, closing it completes the deletion.
void HomeWorkspace::deleteNotes(const QStringList &ids) {
  QStringList forGood;
  QStringList trashList;
  qsizetype shared = 0;
  // Sorts the notes by what happens to them. An own live note, an own trashed note and a shared
  // note give one id in trashList, two in forGood and a shared count of 1.
  for (const QString &id : notesWhere(ids, [](const HomeNote &) { return true; })) {
    const HomeNote note = *m_ports.library->note(id);
    const bool sharedNote = note.inSpace && note.shared;
    shared += sharedNote ? 1 : 0;
    // Notes shared with the person never go to Recently deleted: they are removed.
    (note.trashed || sharedNote ? forGood : trashList).append(id);
  }
  if (forGood.isEmpty() && trashList.isEmpty()) return;
  const QStringList all = forGood + trashList;
  if (all.contains(m_launchNoteId)) m_launchNoteId.clear();
  const bool affected = all.contains(m_activeNoteId);
  // The position must be read before the notes leave the library's lists, as chooseNextNote()
  // works from the place the deleted note had.
  const qsizetype index = affected ? liveIndexOf(m_activeNoteId) : -1;
  const bool spread = isSpreadOut();
  const bool special = m_collection != NotesShow::all;
  // The note Undo selects again. It stays empty if the active note was not among the deleted ones,
  // or if all notes are shown spread out; Undo then restores the notes and leaves the selection
  // alone.
  const QString returnNote = affected && (special || !spread) ? m_activeNoteId : QString();

  HomeLibrary *library = m_ports.library;
  // Both calls come before the next note is chosen, so that the lists no longer offer a note that
  // is on its way out.
  library->holdBack(forGood);
  std::function<void()> undoTrash = trashList.isEmpty() ? std::function<void()>() : library->trashNotes(trashList);
  m_selection.remove(all);
  if (affected && special) {
    Rebuild rebuild(*this);
    // In a collection such as the archive, the first note still listed takes over. An empty list
    // clears the selection.
    const QList<HomeNote> listed = listedNotes();
    selectNote(listed.isEmpty() ? QString() : listed.first().id);
  }
  if (affected) {
    if (special)
      m_ports.settings->selectNote(m_activeNoteId);
    else
      chooseNextNote(index, spread);
  }
  // Remembered for Undo: if another note is active by then, the person has moved on and is not
  // pulled back.
  const QString after = m_activeNoteId;

  // The deletion for good waits for the toast to close without its Undo.
  const auto finish = [library, forGood] {
    if (forGood.isEmpty()) return;
    library->deleteForGood(forGood);
    library->sweepUnusedFiles();
  };
  // Without toasts there is no Undo to wait for, so the deletion is completed right away.
  if (!m_ports.toasts) {
    finish();
    return;
  }
  HomeToast toast;
  toast.text = deletedToastText(forGood.size(), trashList.size(), shared);
  toast.icon = trashList.isEmpty() ? QStringLiteral("trashCross") : QStringLiteral("trash");
  toast.actionLabel = QStringLiteral("Undo");
  const std::shared_ptr<bool> alive = m_alive;
  // The notes come back even when the workspace has gone; only the reselection needs it.
  toast.action = [this, alive, library, forGood, undoTrash, returnNote, after] {
    library->releaseHeld(forGood);
    if (undoTrash) undoTrash();
    if (!*alive || !m_onScreen || returnNote.isEmpty() || m_activeNoteId != after) return;
    {
      Rebuild rebuild(*this);
      selectNote(returnNote);
    }
    m_ports.settings->selectNote(returnNote);
  };
  toast.onDismissed = finish;
  m_ports.toasts->show(std::move(toast));
}

}  // namespace tuvo
