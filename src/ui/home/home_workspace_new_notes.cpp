// New notes of the main window (made or a blank one reused, filed, shown) and moving notes
// into folders.
#include "ui/home/home_workspace.h"

namespace tuvo {

namespace {
const QString kNewNotePlaceholder = QStringLiteral("New Note\n");
}

void HomeWorkspace::showErrorToast(const QString &text) {
  if (!m_ports.toasts) return;
  HomeToast toast;
  toast.text = text;
  toast.error = true;
  m_ports.toasts->show(std::move(toast));
}

void HomeWorkspace::fileNewNote(const QString &noteId, const QString &folderId) {
  if (folderId.isEmpty()) return;
  // A refusal never takes the note back: it stays, unfiled, and the toast tells why.
  if (const std::optional<FolderRefusal> refusal = m_ports.library->fileIntoFolder(noteId, folderId)) {
    showErrorToast(folderRefusalMessage(*refusal));
  }
}

QString HomeWorkspace::newNoteFolder(bool drawing) const {
  if (drawing || m_collection != NotesShow::all) return {};
  // The tab's folder is taken even when it has just been deleted, so that the person hears of it.
  if (const QString page = folderPage(); !page.isEmpty()) return page;
  return openFolder();
}

bool HomeWorkspace::newNote(NewNote options) {
  const QString recording = m_ports.recorder ? m_ports.recorder->recordingNoteId() : QString();
  if (recording.isEmpty()) {
    const qsizetype before = m_blankCandidates.size();
    const QString id = createNote(options);
    return !id.isEmpty() && m_blankCandidates.size() > before;
  }
  const std::shared_ptr<bool> alive = m_alive;
  m_ports.recorder->stopAndFinish([this, alive, options = std::move(options)] {
    if (*alive && m_onScreen) createNote(options);
  });
  return true;
}

QString HomeWorkspace::createNote(const NewNote &options) {
  Rebuild rebuild(*this);
  const bool hidden = m_collection == NotesShow::hidden;
  const QString folder = newNoteFolder(options.drawing);
  QString id;
  if (!options.drawing && !options.body && reusableBlank(m_activeNoteId)) id = m_activeNoteId;
  if (!id.isEmpty()) {
    if (options.placeholder) {
      m_ports.library->restorePlaceholder(id);
    } else {
      m_ports.library->clearPlaceholder(id);
    }
    // A reused note keeps its editor, which focuses itself only when it opens: without this
    // the focus stays where the person clicked and what they type next goes nowhere.
    afterFrame([this, id] {
      if (m_activeNoteId == id) m_ports.editors->readyToType(id);
    });
  } else {
    QString text;
    if (options.body) {
      text = *options.body;
    } else if (!options.drawing && options.placeholder) {
      text = kNewNotePlaceholder;
    }
    id = m_ports.library->createNote(text, hidden, options.drawing, options.body.has_value());
    m_blankCandidates.insert(id);
    // Made while a day is shown: it goes on that day once it holds something.
    if (const std::optional<QDate> day = m_workspace.dayInTabs(); day && !options.drawing) {
      m_pendingNoteDays.append({id, *day});
    }
  }
  if (options.onCreated) options.onCreated(id);
  fileNewNote(id, folder);

  // Shown where it can be seen: out of the archive, the trash and Tasks, the search cleared.
  m_searchQuery.clear();
  if (m_collection == NotesShow::archive || m_collection == NotesShow::trash) toggleCollection(m_collection);
  m_tasksShown = false;
  m_drawingsShown = options.drawing;
  m_sidebarTab = SidebarTab::mine;
  m_phoneTab = options.drawing ? PhoneTab::folders : PhoneTab::notes;
  if (!isWide() && m_sidebarOverlayOpen) setNotesListOpen(false);
  const QString previous = m_activeNoteId;
  if (m_collection == NotesShow::all) {
    if (m_workspace.tabIndexOfNote(id) < 0) {
      m_workspace.openInNewTab(id, true);
    } else {
      m_workspace.openInActivePane(id);
    }
    syncSelection(previous);
  } else {
    selectNote(id);
  }
  showNoteView();
  m_ports.settings->selectNote(id);
  // A drawing is drawn with the pointer: its pane does not take the keys.
  if (options.drawing) suppressAutofocus();
  return id;
}

QString HomeWorkspace::createNoteWithText(const QString &text) {
  return createNote({.body = text});
}

void HomeWorkspace::showNoteView() {
  m_ports.settings->setPhoneNoteOpen(true);
  m_ports.editors->showNoteView();
}

void HomeWorkspace::newNoteInTab() {
  if (m_collection != NotesShow::all) return;
  const QString folder = folderPage();
  runTabChange(
      m_workspace.noteIdsInTabs().values(),
      [this, folder] {
        suppressAutofocus();
        const QString id = m_ports.library->createNote(kNewNotePlaceholder, m_collection == NotesShow::hidden);
        m_blankCandidates.insert(id);
        if (const std::optional<QDate> day = m_workspace.dayInTabs()) m_pendingNoteDays.append({id, *day});
        fileNewNote(id, folder);
        m_workspace.openInNewTab(id, true);
        return true;
      },
      false);
}

void HomeWorkspace::fileNewNoteOnDay(const QString &noteId, QDate day, const QString &folderId) {
  if (noteId.isEmpty()) return;
  const bool pending = std::any_of(m_pendingNoteDays.cbegin(), m_pendingNoteDays.cend(),
                                   [&](const auto &entry) { return entry.first == noteId; });
  if (day.isValid() && !pending) m_pendingNoteDays.append({noteId, day});
  fileNewNote(noteId, folderId);
}

QString HomeWorkspace::newNoteOnDay(QDate day, const QString &folderId) {
  // Empty while a recording is delivered first; the note is placed and filed once made.
  auto made = std::make_shared<QString>();
  newNote({.placeholder = false, .onCreated = [this, made, day, folderId](const QString &id) {
             *made = id;
             fileNewNoteOnDay(id, day, folderId);
           }});
  return *made;
}

void HomeWorkspace::moveNotesToFolder(const QStringList &ids, QRectF anchor, bool atPalette) {
  const QStringList notes = notesWhere(ids, [](const HomeNote &) { return true; });
  if (notes.isEmpty() || !m_ports.dialogs) return;
  HomeLibrary *library = m_ports.library;
  HomeFolderPick pick;
  pick.noteIds = notes;
  pick.folders = library->allFolders();
  for (const QString &id : notes) {
    if (const std::optional<QString> folder = library->folderOfNote(id)) pick.current.insert(*folder);
    else pick.inMyNotes = true;
  }
  pick.check = [library, notes](const std::optional<QString> &folderId) {
    return library->checkFiling(notes, folderId);
  };
  pick.anchor = anchor;
  pick.atPalette = atPalette;
  const std::shared_ptr<bool> alive = m_alive;
  m_ports.dialogs->pickFolder(pick, [this, alive, library, notes](std::optional<HomeFolderChoice> choice) {
    if (!choice) return;
    if (!*alive || !m_onScreen) {
      (void)library->fileNotes(notes, choice->folderId);
      return;
    }
    fileNotesWithToast(notes, choice->folderId);
  });
}

void HomeWorkspace::fileNotesWithToast(const QStringList &ids, const std::optional<QString> &folderId, bool added) {
  if (ids.isEmpty()) return;
  const std::shared_ptr<bool> alive = m_alive;
  // The toast is shown before the undo exists; its action finds the undo here.
  auto undo = std::make_shared<std::function<void()>>();
  *undo = m_ports.library->fileNotesWithUndo(
      ids, folderId,
      [this, alive, undo](const QString &text, bool error) {
        if (!*alive || !m_ports.toasts) return;
        if (error) {
          showErrorToast(text);
          return;
        }
        HomeToast toast;
        toast.text = text;
        toast.icon = QStringLiteral("folder");
        toast.actionLabel = QStringLiteral("Undo");
        toast.action = [this, alive, undo] {
          if (*undo) (*undo)();
          if (*alive) markChanged();
        };
        m_ports.toasts->show(std::move(toast));
      },
      added);
  markChanged();  // the page title shows the note's folder path
}

}  // namespace tuvo
