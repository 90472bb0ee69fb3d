// What the notes list shows: the kind and side rules, the collections, the list filters
// and the tag counts. All queries; none of them changes state.
#include "ui/home/home_workspace.h"

namespace tuvo {

// Asked afresh on each call, since the port may exist while sharing is not available.
bool HomeWorkspace::sharingAvailable() const { return m_ports.sharing && m_ports.sharing->available(); }

// The order decides when several flags are set: tasks win over drawings, and drawings over the
// shared side. If sharing goes away while m_sidebarTab still says shared, the answer falls back to
// notes.
LibrarySpace HomeWorkspace::currentSpace() const {
  if (m_tasksShown) return LibrarySpace::tasks;
  if (m_drawingsShown) return LibrarySpace::drawings;
  if (sharingAvailable() && m_sidebarTab == SidebarTab::shared) return LibrarySpace::shared;
  return LibrarySpace::notes;
}

// A collection's name wins over the space, so the archive is titled "Archive" even if the drawings
// flag is set.
QString HomeWorkspace::pageTitleText() const {
  switch (m_collection) {
    case NotesShow::hidden: return QStringLiteral("Hidden");
    case NotesShow::archive: return QStringLiteral("Archive");
    case NotesShow::trash: return QStringLiteral("Recently deleted");
    case NotesShow::all: break;
  }
  switch (currentSpace()) {
    case LibrarySpace::notes: return QStringLiteral("My notes");
    case LibrarySpace::tasks: return QStringLiteral("Tasks");
    case LibrarySpace::drawings: return QStringLiteral("Drawings");
    case LibrarySpace::shared: return QStringLiteral("Shared");
  }
  return {};
}

// An empty id or a missing note is not editable, and a note outside a space is. Trash is not
// looked at here; isEditable adds that test.
bool HomeWorkspace::canEdit(const QString &noteId) const {
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  if (!note) return false;
  if (!note->inSpace) return true;
  // A note in a space is editable only with sharing's say-so.
  return sharingAvailable() && !note->readOnly;
}

bool HomeWorkspace::isEditable(const QString &noteId) const {
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  return note && !note->trashed && canEdit(noteId);
}

// Puts each note in exactly one collection: hidden beats trashed and trashed beats archived, so an
// archived note that is then deleted counts as trash, and a hidden one stays under hidden whatever
// else is set.
bool HomeWorkspace::inCollection(const HomeNote &note) const {
  // The order of the tests settles notes with several of these times set.
  if (note.hidden) return m_collection == NotesShow::hidden;
  if (note.trashed) return m_collection == NotesShow::trash;
  if (note.archived) return m_collection == NotesShow::archive;
  return m_collection == NotesShow::all;
}

bool HomeWorkspace::passesView(const HomeNote &note) const {
  if (!inCollection(note)) return false;
  // The kind and side rules apply to the plain list alone; while tasks or another collection are
  // shown, belonging to the collection is enough.
  if (m_tasksShown || m_collection != NotesShow::all) return true;
  return !visibleNotes({note}).isEmpty();
}

std::optional<HomeNote> HomeWorkspace::visibleNote(const QString &noteId) const {
  std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  if (!note || !passesView(*note)) return std::nullopt;
  return note;
}

// A hidden note gives no title, the same answer as a missing one, so a caller can't show its name
// by mistake.
std::optional<QString> HomeWorkspace::noteTitle(const QString &noteId) const {
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  if (!note || note->hidden) return std::nullopt;
  return note->title;
}

// Despite the shared name, this overload returns no note but the test that visibleNotes and
// filteredNote run on each one.
NoteVisibility HomeWorkspace::visibleNote() const {
  // The side only exists while sharing does; the shared destination is the notes list on its
  // shared side, so the rule holds for both.
  const LibrarySpace space = currentSpace();
  const bool bySide = (space == LibrarySpace::notes || space == LibrarySpace::shared) &&
                      m_collection == NotesShow::all && sharingAvailable();
  return {space, bySide, m_sidebarTab == SidebarTab::shared};
}

QList<HomeNote> HomeWorkspace::visibleNotes(const QList<HomeNote> &notes) const {
  const NoteVisibility visible = visibleNote();
  QList<HomeNote> out;
  // Every filter runs over all notes on each change: no regrowth per note.
  out.reserve(notes.size());
  for (const HomeNote &n : notes) {
    if (visible(n)) out.append(n);
  }
  return out;
}

// Gathers all the list's conditions into one test, so the tags and today's date are read once per
// pass and not once per note.
NoteListFilter HomeWorkspace::filteredNote(bool ignoreDayRange) const {
  NoteListFilter f;
  f.visible = visibleNote();
  // Tags deleted since they were chosen no longer filter.
  f.tags = m_filters.tags;
  if (!f.tags.tags.isEmpty()) {
    QSet<QString> live;
    for (const HomeTag &tag : m_ports.library->tags()) live.insert(tag.id);
    // Keeps the chosen tags that still exist: {a, b} with b deleted becomes {a}. It must come
    // before tagFilterActive, which would otherwise count b. m_filters itself is left as it is.
    f.tags.tags &= live;
  }
  f.byTag = tagFilterActive(f.tags);
  // The media choice is ignored while drawings are shown but stays in m_filters, so it applies
  // again afterwards.
  if (!m_drawingsShown && mediaFilterActive(m_filters.media)) f.media = m_filters.media;
  if (!ignoreDayRange) f.range = whenRange(m_filters.when, m_ports.calendar->todayDate());
  // Notes still waiting to be placed on a day are handed over by id, since the note itself does
  // not carry that day yet.
  for (const auto &[id, day] : m_pendingNoteDays) f.pending.insert(id);
  return f;
}

QList<HomeNote> HomeWorkspace::filteredNotes(const QList<HomeNote> &notes, bool ignoreDayRange) const {
  const NoteListFilter keep = filteredNote(ignoreDayRange);
  QList<HomeNote> out;
  out.reserve(notes.size());
  for (const HomeNote &n : notes) {
    if (keep(n)) out.append(n);
  }
  return out;
}

// Returns two id lists in library order: `all` before the list filters and `shown` after them.
// `shown` is a subset of `all`, so a caller can tell an empty folder from one whose notes are
// filtered out.
HomeWorkspace::FolderPageNotes HomeWorkspace::folderPageNotes() const {
  // Folders hold the notes of the Notes destination, whichever side the list shows.
  const NoteVisibility visible{LibrarySpace::notes, false, false};
  NoteListFilter keep = filteredNote(false);
  keep.visible = visible;
  FolderPageNotes out;
  for (const HomeNote &n : m_ports.library->allNotes()) {
    // Another person's note in a shared space is not the person's to file.
    if (!n.isLive() || n.drawing || n.tasksNote || (n.inSpace && n.shared) || !visible(n)) continue;
    out.all.append(n.id);
    if (keep(n)) out.shown.append(n.id);
  }
  return out;
}

// Applies the collection rule alone, without side, tag or date filters, so emptyCollection acts on
// the whole collection and not just on the rows in view.
QList<HomeNote> HomeWorkspace::collectionNotes() const {
  const QList<HomeNote> all = m_ports.library->allNotes();
  QList<HomeNote> out;
  out.reserve(all.size());
  QList<HomeNote> hiddenTrashed;
  for (const HomeNote &n : all) {
    switch (m_collection) {
      case NotesShow::all:
        if (n.isLive()) out.append(n);
        break;
      case NotesShow::archive:
        if (n.archived && !n.hidden && !n.trashed) out.append(n);
        break;
      case NotesShow::trash:
        if (n.trashed && !n.hidden) out.append(n);
        break;
      case NotesShow::hidden:
        // Hidden notes that are also trashed are set aside and appended last: h1 (trashed), h2, h3
        // comes out as h2, h3, h1.
        if (n.hidden) (n.trashed ? hiddenTrashed : out).append(n);
        break;
    }
  }
  out.append(hiddenTrashed);
  return out;
}

QList<HomeNote> HomeWorkspace::listedNotes() const {
  QList<HomeNote> notes;
  if (m_collection == NotesShow::archive) {
    // The archive comes from the search and keeps the order of its results; an id whose note can't
    // be found is skipped.
    for (const QString &id : m_ports.library->searchArchive(m_searchQuery)) {
      if (std::optional<HomeNote> n = m_ports.library->note(id)) notes.append(*n);
    }
  } else {
    notes = collectionNotes();
  }
  QList<HomeNote> out = filteredNotes(notes);
  // The pinned-only switch takes effect while at least one filtered note is pinned. With 5 notes
  // and 2 pinned the list has 2; once both are unpinned it has all 5 again, not none. listCount
  // repeats this condition and must change with it.
  if (m_pinnedOnly && m_collection == NotesShow::all &&
      std::any_of(out.cbegin(), out.cend(), [](const HomeNote &n) { return n.pinned; })) {
    out.removeIf([](const HomeNote &n) { return !n.pinned; });
  }
  return out;
}

// Answers for the plain list alone, and looks at neither the pinned-only switch nor the search.
bool HomeWorkspace::listShowsNote(const HomeNote &note) const {
  if (m_collection != NotesShow::all || !passesView(note)) return false;
  return !filteredNotes({note}).isEmpty();
}

// The notes that the tag counts are taken over. The chosen filters play no part, so picking a tag
// does not change the numbers beside the others.
QSet<QString> HomeWorkspace::scopeNoteIds() const {
  QList<HomeNote> notes;
  if (m_collection == NotesShow::archive || m_collection == NotesShow::trash) {
    notes = collectionNotes();
  } else {
    for (const QList<HomeNote> all = m_ports.library->allNotes(); const HomeNote &n : all) {
      // In the hidden collection the live notes count as well as the hidden ones.
      if (n.isLive() || (m_collection == NotesShow::hidden && n.hidden)) notes.append(n);
    }
  }
  const bool drawings = currentSpace() == LibrarySpace::drawings;
  QSet<QString> out;
  for (const HomeNote &n : notes) {
    // Drawings count drawings, the other spaces leave drawing notes out, and the tasks note is
    // left out of both.
    if ((drawings ? !n.drawing : n.isDrawingNote()) || n.tasksNote) continue;
    out.insert(n.id);
  }
  return out;
}

QList<TagCount> HomeWorkspace::tagCounts() const {
  const QSet<QString> scope = scopeNoteIds();
  struct Carriers {
    int inScope = 0;
    bool any = false;
    bool shownElsewhere = false;  // a live or archived carrier outside the scope
  };
  QHash<QString, Carriers> carriers;
  // The list is held as a const local in the loop header, so iterating it does not detach Qt's
  // shared data.
  for (const QList<HomeNote> all = m_ports.library->allNotes(); const HomeNote &n : all) {
    const bool inScope = scope.contains(n.id);
    const bool shown = n.isLive() || (n.archived && !n.hidden && !n.trashed);
    for (const QString &tagId : n.tagIds) {
      Carriers &c = carriers[tagId];
      c.any = true;
      if (inScope) ++c.inScope;
      else if (shown) c.shownElsewhere = true;
    }
  }
  QList<TagCount> out;
  for (const HomeTag &tag : m_ports.library->tags()) {
    // A tag that no note carries gets a default entry with `any` false, so it passes the next test
    // and is listed with count 0.
    const Carriers c = carriers.value(tag.id);
    // A tag only hidden or deleted notes carry would give them away.
    if (c.any && c.inScope == 0 && !c.shownElsewhere) continue;
    out.append({c.inScope, tag});
  }
  return out;
}

int HomeWorkspace::untaggedCount() const {
  const QSet<QString> scope = scopeNoteIds();
  int count = 0;
  for (const QList<HomeNote> all = m_ports.library->allNotes(); const HomeNote &n : all) {
    if (scope.contains(n.id) && n.tagIds.isEmpty()) ++count;
  }
  return count;
}

}  // namespace tuvo
