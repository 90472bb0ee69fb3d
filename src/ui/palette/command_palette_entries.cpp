/*
 * Turns a query into the flat list of rows the palette shows, with header rows between the
 * sections. buildEntries trims the text and takes one of three paths: a blank query gives recent
 * notes, create rows and destinations, a leading # gives tags, and other text is searched for. A
 * search first collects its matches from the inputs, each kind under its own limit, then appends
 * the sections in display order. The inputs and the scope stay fixed after construction. The
 * settings list is the one thing that changes later: the first search fetches it and later
 * searches reuse it.
 */
#include "ui/palette/command_palette_entries.h"

#include "core/text/fuzzy_rank.h"
#include "core/text/search_terms.h"
#include "core/time/clock.h"
#include "model/note_search.h"
#include "model/note_store.h"
#include "model/records/folder_tree.h"
#include "ui/days/day_labels.h"
#include "kit/icon_set.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

PaletteEntry headerEntry(const QString &text) {
  PaletteEntry e;
  e.header = text;
  return e;
}

// The entry stores the address of the glyph, not a copy, so the glyph must outlive every list
// built from it. Pass the reference an icon function returns, never a temporary.
PaletteEntry row(const IconGlyph &glyph, const QString &title, std::optional<PaletteTarget> target,
                 std::optional<QString> shortcut = std::nullopt) {
  PaletteEntry e;
  e.glyph = &glyph;
  e.title = title;
  e.target = std::move(target);
  e.shortcut = std::move(shortcut);
  return e;
}

// The comparison is case-sensitive, so text and terms must already agree in case. Terms may sit
// anywhere, in any order and inside longer words: "milk" is found in "milky way". With no terms at
// all the result is true.
bool containsAll(const QString &lowered, const QStringList &terms) {
  return std::all_of(terms.begin(), terms.end(), [&lowered](const QString &t) { return lowered.contains(t); });
}

// Holds only pointers to literals and to an icon function, so it is cheap to return by value. The
// action is the name that shortcutText looks up.
struct SpaceRow {
  const char16_t *title;
  const IconGlyph &(*glyph)();
  const char16_t *action;
};

SpaceRow spaceRow(LibrarySpace space) {
  // There is no default label, so a compiler can warn when a new space has no case. The notes case
  // leaves the switch to share the final return.
  switch (space) {
    case LibrarySpace::tasks: return {u"Tasks", &iconCheckSquare, u"showTasks"};
    case LibrarySpace::drawings: return {u"Drawings", &iconDrawing, u"showDrawings"};
    case LibrarySpace::shared: return {u"Shared", &iconUsers, u"showShared"};
    case LibrarySpace::notes: break;
  }
  return {u"Notes", &iconNote, u"showNotes"};
}

}  // namespace

std::optional<Note> NoteStorePaletteNotes::find(const QString &id) const {
  return m_store.findNote(id);
}
QList<Note> NoteStorePaletteNotes::search(QStringView query) const {
  return m_store.search(query);
}
// Unlike the other lookups, which pass straight to the store, this one filters the store's hidden
// list note by note.
QList<Note> NoteStorePaletteNotes::searchHidden(QStringView query) const {
  QList<Note> out;
  const bool all = query.trimmed().isEmpty();
  for (const Note &n : m_store.hidden())
    if (!n->trashedAt && (all || noteMatchesQuery(n, query))) out.append(n);
  return out;
}
QList<Note> NoteStorePaletteNotes::searchArchive(QStringView query) const {
  return m_store.searchArchive(query);
}

// The scope is read from m_inputs, not from the parameter, which has been moved from by then. This
// relies on m_inputs being declared before m_scope.
CommandPaletteEntries::CommandPaletteEntries(PaletteInputs inputs)
    : m_inputs(std::move(inputs)), m_scope(m_inputs.drawingsOnly ? PaletteScope::drawings : PaletteScope::all) {}

void CommandPaletteEntries::registerSettingsProvider(std::function<QList<PaletteSettingsEntry>()> provider) {
  m_settingsProvider = std::move(provider);
  // Without the reset, searches would go on using a list cached from the former provider.
  m_settingsEntries.reset();
}

std::optional<QString> CommandPaletteEntries::shortcutText(const QString &action) const {
  if (!m_inputs.shortcutLabel) return std::nullopt;
  auto label = m_inputs.shortcutLabel(action);
  if (!label) return std::nullopt;
  // Closes the gaps around the plus signs, so "Ctrl + N" is shown as "Ctrl+N".
  return label->replace(u" + "_s, u"+"_s);
}

// In the tasks and drawings spaces the New note row is still listed and only loses its key label.
std::optional<QString> CommandPaletteEntries::newNoteShortcut() const {
  if (m_inputs.currentSpace == LibrarySpace::tasks || m_inputs.currentSpace == LibrarySpace::drawings)
    return std::nullopt;
  return shortcutText(QStringLiteral("newNote"));
}

// With no task list there is no tasks note to tell apart, so each note counts as regular.
bool CommandPaletteEntries::isRegular(const Note &note) const {
  return !m_inputs.taskList || m_inputs.taskList->isRegularNote(note);
}

bool CommandPaletteEntries::recentCounts(const Note &note) const {
  if (!isRegular(note) || note->archivedAt || note->trashedAt) return false;
  return !note->hiddenAt || m_inputs.hiddenUnlocked;
}

QString CommandPaletteEntries::noteDateLabel(const Note &note) const {
  const auto zone = [this](Instant at) { return m_inputs.timeZone ? m_inputs.timeZone(at) : at.toDateTime(); };
  const Instant nowAt = m_inputs.clock ? m_inputs.clock->now() : SystemClock::instance().now();
  // Both instants are converted before their dates are taken, so the difference counts calendar
  // days and not spans of 24 hours. An edit at 23:50 seen at 00:10 is one day old.
  const QDate then = zone(note->updatedAt).date();
  const QDate now = zone(nowAt).date();
  const qint64 days = then.daysTo(now);
  // Seen on 17 June, a note from 11 June is 6 days old and gets the short day label, while one
  // from 10 June becomes "10 Jun". The negative bound gives dates slightly ahead of the clock the
  // same short form.
  if (days >= -6 && days <= 6) return shortDayLabel(then);
  QString out = QString::number(then.day()) + u' ' + shortMonthName(then.month());
  if (then.year() != now.year()) out += u' ' + QString::number(then.year());
  return out;
}

PaletteEntry CommandPaletteEntries::noteEntry(const Note &note, const std::optional<QString> &snippet,
                                              bool regular) const {
  PaletteEntry e;
  // The order decides which icon wins: the tasks note comes before hidden, and hidden before
  // drawing, so a hidden drawing shows the lock.
  if (!regular)
    e.glyph = &iconCheckSquare();
  else if (note->hiddenAt)
    e.glyph = &iconLock();
  else if (note->drawing)
    e.glyph = &iconDrawing();
  else
    e.glyph = &iconNote();
  e.title = note.displayTitle();
  // The tasks note leads to the tasks space instead of opening as a note.
  e.target = regular ? PaletteTarget(OpenNoteTarget{note}) : PaletteTarget(GoToSpaceTarget{LibrarySpace::tasks});
  e.subtitle = snippet;
  e.trailing = noteDateLabel(note);
  e.noteId = note->id;
  return e;
}

PaletteEntry CommandPaletteEntries::settingsEntry(const PaletteSettingsEntry &entry) const {
  PaletteEntry e;
  e.glyph = entry.icon;
  e.title = entry.title;
  e.target = SettingsEntryTarget{entry.section, entry.anchor};
  // An entry without an anchor shows its description. Otherwise the subtitle says where the
  // setting is, and a group that only repeats the title is left out: "Shortcuts › Notes" for group
  // "Notes", but plain "Shortcuts" when title and group are both "New note" in any case.
  if (!entry.anchor)
    e.subtitle = entry.description;
  else if (!entry.group || entry.group->toLower() == entry.title.toLower())
    e.subtitle = entry.sectionTitle;
  else
    e.subtitle = entry.sectionTitle + u" › "_s + *entry.group;
  static const QString kShortcutRow = QStringLiteral("shortcut-row-");
  if (entry.anchor && entry.anchor->startsWith(kShortcutRow)) {
    // The rest of the anchor is the action name: "shortcut-row-newNote" gives "newNote".
    const QString action = entry.anchor->mid(kShortcutRow.size());
    if (m_inputs.isShortcutAction && m_inputs.isShortcutAction(action)) {
      e.shortcut = shortcutText(action);
      // Returning here keeps the entry's value off a shortcut row, even when the action is
      // unbound. An unknown action falls through and shows the value.
      return e;
    }
  }
  e.trailing = entry.value;
  return e;
}

QList<PaletteEntry> CommandPaletteEntries::buildEntries(QStringView query) const {
  const QString q = query.trimmed().toString();
  if (q.isEmpty()) return emptyQueryEntries();
  if (q.startsWith(u'#')) return tagEntries(q);
  return searchEntries(q);
}

QList<PaletteEntry> CommandPaletteEntries::emptyQueryEntries() const {
  QList<PaletteEntry> out;
  QList<Note> recent;
  for (const QString &id : m_inputs.recentNoteIds) {
    // The limit counts notes that were kept, so ids that are gone or filtered out do not use up a
    // place.
    if (recent.size() >= kPerSection) break;
    const auto note = m_inputs.notes ? m_inputs.notes->find(id) : std::nullopt;
    if (!note || !recentCounts(*note)) continue;
    if (m_scope == PaletteScope::drawings && !(*note)->drawing) continue;
    recent.append(*note);
  }
  if (!recent.isEmpty()) {
    out.append(headerEntry(QStringLiteral("Recent")));
    // recentCounts has already refused the tasks note, so the default of a regular note holds
    // here.
    for (const Note &n : recent) out.append(noteEntry(n));
  }
  // In the drawings scope a blank query can therefore give an empty list, without even a header.
  if (m_scope == PaletteScope::drawings) return out;

  out.append(headerEntry(QStringLiteral("Create")));
  out.append(row(iconNote(), QStringLiteral("New note"), NewNoteTarget{}, newNoteShortcut()));
  if (m_inputs.taskList)
    out.append(row(iconCheckSquare(), QStringLiteral("New task"), NewTaskTarget{}, shortcutText(u"newTask"_s)));
  out.append(row(iconDrawing(), QStringLiteral("New drawing"), NewDrawingTarget{}, shortcutText(u"newDrawing"_s)));

  out.append(headerEntry(QStringLiteral("Go to")));
  for (LibrarySpace space : m_inputs.destinations) {
    const SpaceRow r = spaceRow(space);
    out.append(row(r.glyph(), QString::fromUtf16(r.title), GoToSpaceTarget{space},
                   shortcutText(QString::fromUtf16(r.action))));
  }
  if (m_inputs.showHiddenEntry)
    out.append(row(iconLock(), QStringLiteral("Hidden"), ShowCollectionTarget{PaletteCollection::hidden}));
  out.append(row(iconArchive(), QStringLiteral("Archive"), ShowCollectionTarget{PaletteCollection::archive},
                 shortcutText(u"showArchive"_s)));
  out.append(row(iconTrash(), QStringLiteral("Recently deleted"), ShowCollectionTarget{PaletteCollection::trash}));
  out.append(row(iconSettings(), QStringLiteral("Settings"), SettingsTarget{}, shortcutText(u"openSettings"_s)));
  return out;
}

QList<PaletteEntry> CommandPaletteEntries::tagEntries(const QString &q) const {
  // Trimmed again because a space may follow the #: "# wO" looks for "wo".
  const QString name = q.mid(1).trimmed();
  const QString lowered = name.toLower();
  QList<TagFilterMenuEntry> kept;
  if (m_inputs.tagFilterEntries) {
    // A bare # leaves an empty name, which every tag name contains, so all tags are kept. Neither
    // a limit nor a sort is applied; the rows follow the order of the input.
    for (const TagFilterMenuEntry &t : m_inputs.tagFilterEntries())
      if (t.name.toLower().contains(lowered)) kept.append(t);
  }
  // The message is itself a header, so the list then holds no row that can be chosen.
  if (kept.isEmpty())
    return {headerEntry(name.isEmpty() ? QStringLiteral("No tags yet") : u"No tag named “"_s + name + u"”"_s)};
  QList<PaletteEntry> out{headerEntry(QStringLiteral("Filter by tag"))};
  for (const TagFilterMenuEntry &t : kept) {
    PaletteEntry e;
    e.leading = PaletteDot{t.colour};
    e.title = t.name;
    e.target = TagFilterTarget{t.tagId};
    e.trailing = QString::number(t.count);
    out.append(e);
  }
  return out;
}

QList<PaletteEntry> CommandPaletteEntries::searchEntries(const QString &q) const {
  const bool all = m_scope == PaletteScope::all;
  QList<Note> found;
  if (m_inputs.notes) {
    found = m_inputs.notes->search(q);
    // Hidden notes come after the others and so only fill places that those leave free.
    if (m_inputs.hiddenUnlocked) found += m_inputs.notes->searchHidden(q);
  }
  // A section shows its first few: every note may match.
  QList<Note> regularNotes, drawings;
  for (const Note &n : found) {
    QList<Note> &kind = n->drawing ? drawings : regularNotes;
    if (kind.size() < kPerSection) kind.append(n);
    // Stopping when just one kind is full would lose matches of the other kind further on.
    if (regularNotes.size() >= kPerSection && drawings.size() >= kPerSection) break;
  }
  const QStringList terms = splitSearchTerms(q);

  QList<PaletteTask> tasks;
  if (m_inputs.taskList) {
    for (const PaletteTask &t : m_inputs.taskList->openItems()) {
      if (tasks.size() >= kPerSection) break;
      if (containsAll(t.text.toLower(), terms)) tasks.append(t);
    }
  }

  QList<std::pair<QString, FolderNode>> folders;
  if (m_inputs.folderTree) {
    for (const FolderNode &node : m_inputs.folderTree->allNodes()) {
      const QString lowered = node.name.toLower();
      if (containsAll(lowered, terms)) folders.append({lowered, node});
    }
    // Ties by id keep the order stable; the tree's node map has none of its own.
    std::sort(folders.begin(), folders.end(), [](const auto &a, const auto &b) {
      return a.first != b.first ? a.first < b.first : a.second.id < b.second.id;
    });
    // The cut must follow the sort, or the rows would depend on the order of the node map. From
    // "milk", "MILK 2", "Milk runs" and "Milky way" the last one is dropped.
    if (folders.size() > kPerSection) folders.resize(kPerSection);
  }

  const qsizetype archiveCount = m_inputs.notes ? m_inputs.notes->searchArchive(q).size() : 0;

  QList<PaletteSettingsEntry> settings;
  if (m_settingsProvider) {
    if (!m_settingsEntries) m_settingsEntries = m_settingsProvider();
    for (const PaletteSettingsEntry &s : rankFuzzy(q, *m_settingsEntries)) {
      // Skipped before the count, so entries found elsewhere take no place from the others.
      if (s.elsewhere) continue;
      settings.append(s);
      if (settings.size() >= kPerSection) break;
    }
  }

  const QString lower = q.toLower();
  QList<PaletteEntry> actions;
  // The query must be the start of the command text: "ta" offers tagging, "tags" does not, and a
  // single letter is too little.
  if (all && lower.size() >= 2) {
    if (m_inputs.noteToTag && u"tag note"_s.startsWith(lower)) {
      PaletteEntry e;
      e.glyph = &iconTag();
      e.title = u"Tag note…"_s;
      e.trailing = m_inputs.noteToTag->displayTitle();
      const Note note = *m_inputs.noteToTag;
      const auto start = m_inputs.startTagging;
      // The lambda holds its own copies of the callback and the note and does not capture this, so
      // the action still works after the palette entries object is gone.
      e.action = [start, note] {
        if (start) start(note);
      };
      actions.append(e);
    }
    if (m_inputs.noteToMove && u"move to folder"_s.startsWith(lower)) {
      PaletteEntry e = row(iconFolderMove(), u"Move to folder…"_s, MoveToFolderTarget{*m_inputs.noteToMove});
      e.trailing = m_inputs.noteToMove->displayTitle();
      actions.append(e);
    }
  }
  // Only the top-ranked setting decides, and the whole query must be in its title. A match by
  // keyword alone leaves Settings below the other matches.
  const bool settingsFirst = !settings.isEmpty() && settings.first().title.toLower().contains(lower);

  QList<PaletteEntry> out;
  const auto appendSettings = [&] {
    out.append(headerEntry(QStringLiteral("Settings")));
    for (const PaletteSettingsEntry &s : settings) out.append(settingsEntry(s));
  };
  if (all && !actions.isEmpty()) {
    out.append(headerEntry(QStringLiteral("Actions")));
    out += actions;
  }
  if (all && settingsFirst) appendSettings();
  if (all && !regularNotes.isEmpty()) {
    out.append(headerEntry(QStringLiteral("Notes")));
    for (qsizetype i = 0; i < std::min(kPerSection, regularNotes.size()); ++i) {
      const Note &n = regularNotes[i];
      // A search does not leave out the tasks note, so each note has to be checked here to get the
      // right icon and target.
      out.append(noteEntry(n, searchSnippet(n, q), isRegular(n)));
    }
  }
  if (all && !folders.isEmpty()) {
    out.append(headerEntry(QStringLiteral("Folders")));
    for (const auto &[lowered, node] : folders) {
      PaletteEntry e = row(iconFolder(), node.name, OpenFolderTarget{node.id});
      QStringList above;
      const QList<FolderNode> chain = m_inputs.folderTree->ancestors(node.id);
      // The loop leaves out the last link of the chain, which is the folder itself. A top-level
      // folder thus gets no trailing path. The tree pointer is set here, since folders can only
      // have been filled from it.
      for (qsizetype i = 0; i + 1 < chain.size(); ++i) above.append(chain[i].name);
      if (!above.isEmpty()) e.trailing = above.join(u" › "_s);
      out.append(e);
    }
  }
  if (all && !tasks.isEmpty()) {
    out.append(headerEntry(QStringLiteral("Tasks")));
    for (const PaletteTask &t : tasks) {
      PaletteEntry e = row(iconCheckSquare(), t.text, OpenTaskTarget{t});
      e.taskNote = t.note;
      out.append(e);
    }
  }
  // The one section of matches that is also shown in the drawings scope.
  if (!drawings.isEmpty()) {
    out.append(headerEntry(QStringLiteral("Drawings")));
    for (qsizetype i = 0; i < std::min(kPerSection, drawings.size()); ++i) out.append(noteEntry(drawings[i]));
  }
  if (all && !settingsFirst && !settings.isEmpty()) appendSettings();
  // These rows do not depend on matches, so a search that finds nothing still offers a new note
  // with the query as typed, less the outer spaces.
  out.append(headerEntry(u"Use “"_s + q + u"”"_s));
  if (m_inputs.taskList)
    out.append(row(iconCheckSquare(), u"New task: "_s + q, NewTaskTarget{q}, shortcutText(u"newTask"_s)));
  out.append(row(iconNote(), u"New note: "_s + q, NewNoteTarget{q}, newNoteShortcut()));
  if (m_inputs.assistantEnabled && all)
    out.append(row(iconSparkles(), u"Ask Tuvo AI: "_s + q, AskAssistantTarget{q}, u"tab"_s));
  if (all && archiveCount >= 1) {
    PaletteEntry e =
        row(iconArchive(), QString::number(archiveCount) + u" more in Archive"_s, ArchiveSearchTarget{q});
    e.muted = true;
    out.append(e);
  }
  return out;
}

}  // namespace tuvo
