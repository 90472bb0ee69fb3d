/*
 * Turns the inputs of the sidebar into a flat list of items, and answers questions about rows,
 * picks, drags and keys from the same data. The constructor first splits the notes into pinned,
 * shared and remaining ones, then lays them out as headings, rows, cards or a timeline. While
 * doing so it records the listed notes in m_visible, in display order. Selection, keyboard steps
 * and key actions work from that record, so a note that was not laid out cannot be reached through
 * them. A changed input calls for a new model.
 */
#include "ui/sidebar/sidebar_model.h"

#include "ai/recaps/recap_rows.h"
#include "ui/days/day_labels.h"
#include "ui/days/day_texts.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The callback decides the time zone; without one the instant's own conversion is used. The zone
// matters because it decides on which day a late evening edit falls.
QDateTime sidebarModelZone(const std::function<QDateTime(Instant)> &inTimeZone, Instant at) {
  return inTimeZone ? inTimeZone(at) : at.toDateTime();
}

// U+FEFF is not a space to Qt, so it is named here; otherwise a title that begins with it would be
// filed under "#".
bool isLeadingBlank(char32_t c) { return QChar::isSpace(c) || c == 0x00A0 || c == 0xFEFF; }

}  // namespace

// Gives the upper-case first letter after any blanks: "  élan" gives "É", while "3 apples", an
// empty title and a blank one give nothing.
std::optional<QString> letterKeyOf(const QString &title) {
  // Whole code points are read, since a letter outside the basic plane takes two UTF-16 units and
  // would be split otherwise.
  const QList<uint> units = title.toUcs4();
  for (const uint c : units) {
    if (isLeadingBlank(c)) continue;
    if (!QChar::isLetter(c)) return std::nullopt;
    const char32_t upper = QChar::toUpper(char32_t(c));
    return QString::fromUcs4(&upper, 1);
  }
  return std::nullopt;
}

// Returns the notes in the order of ids and leaves out unknown ids. The first pass handles ids
// that follow the order of the full list in a single walk without a table. For notes a, b, c, d
// the ids b, d succeed there, but d, b run off the end and go to the table.
QList<Note> notesWithIds(const QList<Note> &all, const QStringList &ids) {
  QList<Note> out;
  out.reserve(ids.size());
  qsizetype from = 0;
  for (const QString &id : ids) {
    qsizetype at = from;
    while (at < all.size() && all[at]->id != id) ++at;
    if (at == all.size()) break;  // out of order: the table below
    out.append(all[at]);
    from = at + 1;
  }
  // A full count means that each id was found. An unknown or repeated id also ends up below, where
  // a repeated one yields its note again.
  if (out.size() == ids.size()) return out;
  QHash<QString, qsizetype> byId;
  byId.reserve(all.size());
  for (qsizetype i = 0; i < all.size(); ++i) byId.insert(all[i]->id, i);
  // The partial result of the first pass is dropped, or its notes would be listed twice.
  out.clear();
  for (const QString &id : ids) {
    if (const qsizetype i = byId.value(id, -1); i >= 0) out.append(all[i]);
  }
  return out;
}

// Fits cards of 140 px (scaled with the text) with 12 px gaps inside 32 px of margins. The extra
// 12 is there because n cards have n - 1 gaps: a width of 324 gives 304 / 152 = 2 columns, and 320
// gives 1.
int pinnedColumns(double width, double textScale) {
  const double columns = std::floor((width - 32 + 12) / (140 * textScale + 12));
  // At least 1 even in a very narrow sidebar: buildItems steps by this number, and a step of 0
  // would never end.
  return std::max(1, int(columns));
}

// Splits notes into labelled groups, keeping the incoming order inside a day or a tag. A group
// comes into being with its first note, so none is empty. The callbacks may be unset: dates then
// come from the last update, and the notes count as untagged.
QList<NoteGroup> groupSidebarNotes(const QList<Note> &notes, NotesGrouping grouping,
                                   const std::function<QDateTime(Instant)> &inTimeZone,
                                   const std::function<std::optional<QString>(const QString &)> &tagOf,
                                   const std::function<std::optional<QDate>(const QString &)> &noteDay, QDate today) {
  QList<NoteGroup> groups;
  switch (grouping) {
    case NotesGrouping::byDate: {
      QMap<QDate, NoteGroup> byDay;
      for (const Note &n : notes) {
        // A day assigned to the note wins over the date of its last update.
        std::optional<QDate> day = noteDay ? noteDay(n->id) : std::nullopt;
        if (day && *day > today) continue;  // placed later: listed on its day, not here
        if (!day) day = sidebarModelZone(inTimeZone, n->updatedAt).date();
        NoteGroup &g = byDay[*day];
        if (g.notes.isEmpty()) {
          g.day = day;
          g.label = dayLabel(*day, today).first;
        }
        g.notes.append(n);
      }
      groups.reserve(byDay.size());
      // The map sorts days in ascending order, so walking it backwards puts the newest day first.
      for (auto it = byDay.end(); it != byDay.begin();) groups.append(std::move(*--it));
      break;
    }
    case NotesGrouping::byTag: {
      QMap<QString, NoteGroup> byKey;
      NoteGroup untagged{std::nullopt, u"No tag"_s, {}};
      for (const Note &n : notes) {
        const std::optional<QString> tag = tagOf ? tagOf(n->id) : std::nullopt;
        if (!tag) {
          untagged.notes.append(n);
          continue;
        }
        // Tags that differ only in case share a group, labelled as the first note met spells it:
        // "Work" then "work" both go under "Work".
        NoteGroup &g = byKey[tag->toLower()];
        if (g.notes.isEmpty()) g.label = *tag;
        g.notes.append(n);
      }
      for (NoteGroup &g : byKey) groups.append(std::move(g));
      // The untagged notes come after the sorted tags, whatever their label would sort as.
      if (!untagged.notes.isEmpty()) groups.append(std::move(untagged));
      break;
    }
    case NotesGrouping::aToZ: {
      // Pairs a lower-cased title with its note's index, so the case conversion runs once per note
      // and not in each comparison.
      struct Keyed {
        QString lower;
        qsizetype index;
      };
      QList<Keyed> keyed;
      keyed.reserve(notes.size());
      QStringList titles;
      titles.reserve(notes.size());
      for (qsizetype i = 0; i < notes.size(); ++i) {
        titles.append(notes[i].displayTitle());
        keyed.append({titles.last().toLower(), i});
      }
      // Stable: equal titles keep the list order, so keyboard steps and ranges hold still.
      std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.lower < b.lower; });
      // Equal letters need not be neighbours, because leading blanks count in the sort but not in
      // the letter: " apple", " bread", "avocado" gives A, B, A. The group is therefore looked up,
      // not assumed to be the last one.
      QHash<QString, qsizetype> groupAt;
      NoteGroup other{std::nullopt, u"#"_s, {}};
      for (const Keyed &k : keyed) {
        const std::optional<QString> letter = letterKeyOf(titles[k.index]);
        if (!letter) {
          other.notes.append(notes[k.index]);
          continue;
        }
        qsizetype at = groupAt.value(*letter, -1);
        if (at < 0) {
          at = groups.size();
          groupAt.insert(*letter, at);
          groups.append({std::nullopt, *letter, {}});
        }
        groups[at].notes.append(notes[k.index]);
      }
      if (!other.notes.isEmpty()) groups.append(std::move(other));
      break;
    }
  }
  return groups;
}

// The order matters: buildItems reads the pinned, shared and remaining lists that buildSections
// fills.
SidebarModel::SidebarModel(SidebarModelInputs in) : m_in(std::move(in)) {
  buildSections();
  buildItems();
}

// The qualifier is needed, as the unqualified name would find this member and not the free
// function.
int SidebarModel::pinnedColumns() const { return tuvo::pinnedColumns(m_in.width, m_in.textScale); }

QStringList SidebarModel::visibleNoteIds() const {
  QStringList ids;
  ids.reserve(m_visible.size());
  for (const Note &n : m_visible) ids.append(n->id);
  return ids;
}

std::optional<Note> SidebarModel::note(const QString &id) const {
  // Asked a few times a build; a scan is cheaper than indexing every note.
  if (id.isEmpty()) return std::nullopt;
  for (const Note &n : m_in.notes) {
    if (n->id == id) return n;
  }
  return std::nullopt;
}

// Without a sharing service, a note that belongs to a space cannot be edited; canManage treats it
// the same way.
bool SidebarModel::canEdit(const Note &n) const {
  return m_in.sharing ? m_in.sharing->canEditNote(n) : !n->spaceId;
}

bool SidebarModel::canManage(const Note &n) const {
  return m_in.sharing ? m_in.sharing->canManageNote(n) : !n->spaceId;
}

bool SidebarModel::teamNonOwner(const Note &n) const {
  if (!m_in.sharing) return false;
  const std::optional<sharing::Space> space = m_in.sharing->spaceOfNote(n);
  return space && space->kind == sharing::SpaceKind::team && space->role != sharing::SpaceRole::owner;
}

bool SidebarModel::isShared(const Note &n) const { return m_in.sharing && n->spaceId; }

// Folders take the user's own text notes: not drawings, not notes in a collection and, when
// sharing runs, not notes owned by others.
bool noteFileable(const Note &n, bool foldersPresent, bool collectionShown, const SidebarSharing *sharing) {
  if (!foldersPresent || collectionShown || n->drawing) return false;
  return !sharing || sharing->noteOwnership(n) == NoteOwnership::mine;
}

bool SidebarModel::fileable(const Note &n) const {
  return noteFileable(n, m_in.foldersPresent, collectionShown(), m_in.sharing);
}

// Needs the sharing service. buildSections calls it only with m_splitShared set, which implies
// that the service exists. A note without a share group falls back to its space id, so notes of
// one space still stay together.
QString SidebarModel::groupKeyOf(const Note &n) const {
  if (const std::optional<ShareGroup> group = m_in.sharing->shareGroupOf(n)) return shareGroupKey(*group);
  return u"space:"_s + n->spaceId.value_or(QString());
}

// Places each note in exactly one of the pinned, shared or remaining lists. Pinning is tested
// before sharing, so a pinned shared note is listed under Pinned and not in its group. In a
// collection pins are ignored.
void SidebarModel::buildSections() {
  const bool collection = collectionShown();
  if (!collection) {
    for (const Note &n : m_in.notes) {
      if (m_in.pinnedIds.contains(n->id)) m_pinned.append(n);
    }
  }
  if (collection || !m_in.sharing) {
    // No tab applies: shared notes still form their groups.
    m_splitShared = m_in.sharing && std::any_of(m_in.notes.cbegin(), m_in.notes.cend(),
                                                [](const Note &n) { return bool(n->spaceId); });
  } else {
    m_splitShared = m_in.sharedTab && !m_in.notes.isEmpty();
  }
  // Remembers where a group sits, so groups keep the order in which their first notes appear.
  QHash<QString, qsizetype> groupAt;
  for (const Note &n : m_in.notes) {
    const bool pinned = !collection && m_in.pinnedIds.contains(n->id);
    if (pinned) continue;
    if (m_splitShared && n->spaceId) {
      const QString key = groupKeyOf(n);
      qsizetype at = groupAt.value(key, -1);
      if (at < 0) {
        at = m_sharedGroups.size();
        groupAt.insert(key, at);
        m_sharedGroups.append({key, {}});
        // Stored even when there is no share group; shareHeading then finds an empty value and
        // takes the title from the space.
        m_groupOf.insert(key, m_in.sharing->shareGroupOf(n));
      }
      m_sharedGroups[at].second.append(n);
      continue;
    }
    m_rest.append(n);
  }
}

// Adds one run of notes as card pairs or as rows, and marks its first and last item. Five notes in
// a grid make three pairs, the last holding a single id. showTime has an effect on rows only.
void SidebarModel::addBlock(const QList<Note> &notes, bool showTime, int depth, const QString &keyPrefix) {
  if (notes.isEmpty()) return;
  if (gridMode()) {
    const NoteRowStyle style = m_in.drawingsSpace ? NoteRowStyle::drawingCard : NoteRowStyle::gridCard;
    for (qsizetype i = 0; i < notes.size(); i += 2) {
      SidebarItem item;
      item.kind = SidebarItemKind::cardPair;
      item.style = style;
      item.noteIds.append(notes[i]->id);
      if (i + 1 < notes.size()) item.noteIds.append(notes[i + 1]->id);
      item.key = keyPrefix + u"cards-"_s + notes[i]->id;
      item.depth = depth;
      item.firstInBlock = i == 0;
      item.lastInBlock = i + 2 >= notes.size();
      m_items.append(std::move(item));
    }
  } else {
    for (qsizetype i = 0; i < notes.size(); ++i) {
      SidebarItem item;
      item.kind = SidebarItemKind::row;
      item.noteIds.append(notes[i]->id);
      // Without a prefix the row's key stays empty; the prefix marks rows that belong to a shared
      // group or another keyed section.
      if (!keyPrefix.isEmpty()) item.key = keyPrefix + u"note-"_s + notes[i]->id;
      item.showTime = showTime;
      item.depth = depth;
      item.firstInBlock = i == 0;
      item.lastInBlock = i + 1 == notes.size();
      m_items.append(std::move(item));
    }
  }
  // Keeps m_visible in step with the items. A block left out here would be drawn but missed by
  // selection and keyboard steps.
  m_visible.append(notes);
}

// Lays out the list from top to bottom. A collection or the pinned-only view is a single block and
// returns early. Otherwise pinned notes come first, then the shared groups, then either the
// timeline or the groups of the remaining notes.
void SidebarModel::buildItems() {
  if (m_in.folderMode) return;  // the folder tree lists the notes
  // Items hold several texts: one allocation up front instead of moving them all as the list grows.
  const bool searching = !m_in.query.trimmed().isEmpty();
  // The timeline replaces the date grouping only, and gives way to a search, a collection, the
  // pinned-only view and the drawings space.
  const bool timeline = m_in.timeline && m_in.timeline->schedule && !m_in.drawingsSpace && !searching &&
                        m_in.grouping == NotesGrouping::byDate && !collectionShown() && !m_in.pinnedOnly;
  // Done before the allocation so that the number of groups can count towards it; the timeline
  // groups by its own schedule and needs none.
  if (!collectionShown() && !m_in.pinnedOnly && !timeline)
    m_groups = groupSidebarNotes(m_rest, m_in.grouping, m_in.inTimeZone, m_in.tagOf, m_in.noteDay, m_in.today);
  m_items.reserve(m_in.notes.size() + m_groups.size() + m_sharedGroups.size() + 64);
  m_visible.reserve(m_in.notes.size());
  if (collectionShown()) {
    addBlock(m_in.notes, false, 0);
    if (m_in.showingHidden) {
      SidebarItem hidden;
      hidden.kind = SidebarItemKind::hiddenRow;
      hidden.key = u"sidebar-hidden-locks-again"_s;
      hidden.label = u"Locks again when you leave Hidden"_s;
      m_items.append(std::move(hidden));
    }
    return;
  }
  if (m_in.pinnedOnly) {
    addBlock(m_pinned, false, 0);
    return;
  }
  // A search lists each matching pin, while the normal list stops after as many as fit in one row.
  const QList<Note> shownPinned = searching ? m_pinned : m_pinned.first(std::min<qsizetype>(m_pinned.size(), pinnedColumns()));
  if (!shownPinned.isEmpty()) {
    SidebarItem heading;
    heading.kind = SidebarItemKind::pinnedHeading;
    heading.key = u"sidebar-pinned-heading"_s;
    heading.label = u"Pinned"_s;
    // Carries the full count, not the hidden rest: with 7 pins and 3 columns, 3 are shown and this
    // is 7.
    if (shownPinned.size() < m_pinned.size()) heading.viewAllPinned = int(m_pinned.size());
    m_items.append(std::move(heading));
    if (m_in.drawingsSpace) {
      addBlock(shownPinned, false, 0, u"pinned-"_s);
    } else {
      const int columns = pinnedColumns();
      // More than one row arises during a search. Seven pins in 3 columns start rows at 0, 3 and
      // 6, keyed without a number, then with 1 and 2.
      for (qsizetype i = 0; i < shownPinned.size(); i += columns) {
        SidebarItem row;
        row.kind = SidebarItemKind::pinnedRow;
        row.style = NoteRowStyle::card;
        row.columns = columns;
        row.key = i == 0 ? u"desktop-pinned-row"_s : u"desktop-pinned-row-"_s + QString::number(i / columns);
        for (qsizetype j = i; j < std::min<qsizetype>(i + columns, shownPinned.size()); ++j)
          row.noteIds.append(shownPinned[j]->id);
        m_items.append(std::move(row));
      }
      // The pinned rows bypass addBlock, so their notes are recorded as visible here.
      m_visible.append(shownPinned);
    }
  }
  for (const auto &[key, notes] : m_sharedGroups) {
    SidebarItem heading;
    heading.kind = SidebarItemKind::shareHeading;
    heading.key = u"share-group-"_s + key;
    heading.groupKey = key;
    auto share = std::make_shared<const ShareHeadingInputs>(shareHeading(key));
    // The title is read before the pointer moves into the item, after which share is empty.
    heading.label = share->title;
    heading.share = std::move(share);
    m_items.append(std::move(heading));
    addBlock(notes, false, 0, key + u'/');
  }
  m_timelineShown = timeline;
  if (m_timelineShown) {
    addTimeline();
    return;
  }
  for (const NoteGroup &g : m_groups) {
    SidebarItem heading;
    heading.kind = SidebarItemKind::groupHeading;
    heading.key = u"sidebar-group-"_s + g.label;
    heading.label = g.label;
    m_items.append(std::move(heading));
    // Just the date grouping sets a day, so times appear there and not under tags or letters.
    addBlock(g.notes, g.day.has_value(), 0);
  }
}

// Adds the recap schedule's rows, with the notes under their days. It relies on buildItems having
// checked that the timeline and its schedule exist.
void SidebarModel::addTimeline() {
  const RecapPeriodSchedule &schedule = *m_in.timeline->schedule;
  RecapExpansion *fold = m_in.timeline->fold;
  // A newly active note's periods open while the list is built, so that its day shows.
  if (fold && !m_in.activeNoteId.isEmpty()) fold->unfoldFor(schedule, m_in.activeNoteId);
  const QList<RecapScheduleRow> rows = schedule.rows(fold ? fold->periods() : QSet<RecapPeriod>{});
  // Maps a note id to its place in m_rest. The day rows use it both to filter their notes and to
  // order them.
  QHash<QString, qsizetype> restAt;
  restAt.reserve(m_rest.size());
  for (qsizetype i = 0; i < m_rest.size(); ++i) restAt.insert(m_rest[i]->id, i);
  const auto &iconOf = m_in.timeline->iconOf;
  for (const RecapScheduleRow &row : rows) {
    SidebarItem item;
    item.depth = recapRowDepth(row);
    const std::optional<RecapPeriod> period = recapRowPeriod(row);
    const std::optional<RecapState> state = recapRowState(row);
    SidebarRecapEntry entry{row};
    // A row gets an icon only if it has a period and a state and the caller supplied a lookup.
    if (iconOf && period && state) {
      const RecapRowIcon icon = iconOf(*period, *state);
      entry.icon = true;
      entry.stage = icon.stage;
      entry.fraction = icon.fraction;
      entry.iconLabel = icon.label;
    }
    const QString periodKey = period ? recapPeriodKey(*period) : u"years"_s;
    if (const auto *day = std::get_if<RecapDayRow>(&row)) {
      // Only the rest's notes, in the rest's order.
      QList<qsizetype> at;
      for (const Note &n : day->notes) {
        if (const qsizetype i = restAt.value(n->id, -1); i >= 0) at.append(i);
      }
      // A day whose notes are all pinned, shared or otherwise not in the rest gets no heading.
      if (at.isEmpty()) continue;
      // Sorting the positions brings back the list's order, whatever order the schedule holds the
      // notes in.
      std::sort(at.begin(), at.end());
      QList<Note> notes;
      notes.reserve(at.size());
      for (const qsizetype i : at) notes.append(m_rest[i]);
      // The entry's copy of the row is trimmed to the same notes, so its data matches the block
      // below. The day pointer refers to the original row and stays usable after the entry is
      // moved.
      std::get<RecapDayRow>(entry.row).notes = notes;
      item.entry = std::move(entry);
      item.kind = SidebarItemKind::timelineHeading;
      item.key = u"recap-heading-"_s + periodKey;
      // A top-level day has its full label; one nested under a period uses the short form.
      item.label = item.depth == 0 ? dayLabel(day->period.first, m_in.today).first : shortDayLabel(day->period.first);
      item.today = day->period.first == m_in.today;
      m_items.append(std::move(item));
      // The notes sit one level deeper than their heading.
      addBlock(notes, true, recapRowDepth(row) + 1);
    } else if (const auto *group = std::get_if<RecapPeriodRow>(&row)) {
      item.entry = std::move(entry);
      item.kind = SidebarItemKind::timelineCard;
      item.key = u"recap-card-"_s + periodKey;
      item.label = group->period.label();
      m_items.append(std::move(item));
    } else {
      item.entry = std::move(entry);
      item.kind = SidebarItemKind::timelineHeading;
      item.key = u"recap-heading-"_s + periodKey;
      item.label = recapEarlierHeading(period);
      m_items.append(std::move(item));
    }
  }
}

// Gathers the title, the people present and the warning for one group. An unknown key or a missing
// sharing service gives a plain "Shared" heading, not an error.
ShareHeadingInputs SidebarModel::shareHeading(const QString &groupKey) const {
  ShareHeadingInputs out;
  out.key = u"share-group-"_s + groupKey;
  const auto it = std::find_if(m_sharedGroups.cbegin(), m_sharedGroups.cend(),
                               [&](const auto &g) { return g.first == groupKey; });
  if (it == m_sharedGroups.cend() || !m_in.sharing) {
    out.title = u"Shared"_s;
    return out;
  }
  out.group = m_groupOf.value(groupKey);
  const QList<Note> &notes = it->second;
  if (out.group) {
    out.title = out.group->label();
  } else if (const std::optional<sharing::Space> space = m_in.sharing->spaceOfNote(notes.first())) {
    out.title = m_in.sharing->spaceLabel(*space);
  }
  if (out.title.isEmpty()) out.title = u"Shared"_s;
  // Notes often share a space, so a set keeps the trust question to one per space, and the loop
  // stops asking after the first warning.
  QSet<QString> spaces;
  for (const Note &n : notes) {
    if (m_in.presentUserIds) {
      for (const QString &id : m_in.presentUserIds(n->id)) out.presentIds.insert(id);
    }
    if (n->spaceId) spaces.insert(*n->spaceId);
  }
  for (const QString &space : spaces) out.safetyCodeChanged = out.safetyCodeChanged || m_in.sharing->hasTrustWarnings(space);
  // The heading can be tapped only if sharing settings can be opened, and it leads to the first
  // person of the group.
  if (out.group && !out.group->people.isEmpty() && m_in.hasShowSharingSettings) out.tapEmail = out.group->people.first().email;
  return out;
}

// Decides which actions a single row offers. Changing a note's place needs edit rights, while
// deleting needs the right to manage it. A trashed note can be put back but not restored or
// unhidden, so those choices do not overlap.
SidebarRowActions SidebarModel::rowActions(const Note &n) const {
  SidebarRowActions a;
  const bool collection = collectionShown();
  const bool trashed = n->trashedAt.has_value();
  const bool edit = canEdit(n);
  a.teamNonOwner = teamNonOwner(n);
  a.isShared = isShared(n);
  a.viewOnly = a.isShared && !edit;
  a.fileable = fileable(n);
  a.share = !collection;
  a.archive = !collection && edit;
  a.restore = m_in.showingArchive && !trashed && edit;
  a.putBack = trashed && edit;
  a.hide = !collection && !n->spaceId && edit;
  a.unhide = m_in.showingHidden && !trashed && edit;
  a.deleteNote = canManage(n);
  a.togglePinned = m_in.hasTogglePinned;
  a.openToTheSide = m_in.hasOpenToTheSide;
  a.openInNewTab = m_in.hasOpenInNewTab;
  // Deleting for good always carries the ellipsis, while the other labels get it only if the app
  // asks first. A team member who is not the owner removes the note, even from the trash.
  if (trashed && !a.teamNonOwner) {
    a.deleteLabel = u"Delete now…"_s;
  } else {
    a.deleteLabel = a.teamNonOwner ? u"Remove note"_s : u"Delete note"_s;
    if (m_in.askBeforeDeleting) a.deleteLabel += u'…';
  }
  return a;
}

// Filters the visible notes, so the result is in display order and selected ids that are no longer
// listed drop out. extraId adds one note that is not picked, such as the row a menu was opened on,
// without listing a picked one twice.
QList<Note> SidebarModel::selectedNotes(const QString &extraId) const {
  QList<Note> out;
  for (const Note &n : m_visible) {
    if (m_in.selection.contains(n->id) || (!extraId.isEmpty() && n->id == extraId)) out.append(n);
  }
  return out;
}

// Lists the offered actions with the notes each applies to. An action may come with no ids: it
// belongs to this view but fits none of the picks, and planSelectionBar greys it.
QList<std::pair<PickedAction, QStringList>> SidebarModel::pickedActions(const QString &extraId) const {
  const QList<Note> picked = selectedNotes(extraId);
  const bool collection = collectionShown();
  const auto idsWhere = [&](const auto &keep) {
    QStringList ids;
    for (const Note &n : picked) {
      if (keep(n)) ids.append(n->id);
    }
    return ids;
  };
  QList<std::pair<PickedAction, QStringList>> out;
  if (m_in.hasOpenInNewTab) out.append({PickedAction::openTabs, idsWhere([&](const Note &n) { return !m_in.idsInTabs.contains(n->id); })});
  if (m_in.hasTogglePinned) {
    // Unpin is offered only when each pick is pinned. If a is pinned and b is not, the action is
    // pin, for b alone.
    const QStringList unpinned = idsWhere([&](const Note &n) { return !m_in.pinnedIds.contains(n->id); });
    if (unpinned.isEmpty() && !picked.isEmpty()) out.append({PickedAction::unpin, idsWhere([](const Note &) { return true; })});
    else out.append({PickedAction::pin, unpinned});
  }
  if (!collection) out.append({PickedAction::hide, idsWhere([&](const Note &n) { return !n->spaceId && canEdit(n); })});
  if (m_in.showingArchive) out.append({PickedAction::restore, idsWhere([&](const Note &n) { return canEdit(n); })});
  if (m_in.showingHidden)
    out.append({PickedAction::unhide, idsWhere([&](const Note &n) { return !n->trashedAt && canEdit(n); })});
  // Hidden can list trashed notes as well, so it offers putting back beside unhiding; the
  // trashedAt tests send a note to one or the other.
  if (m_in.showingTrash || m_in.showingHidden)
    out.append({PickedAction::putBack, idsWhere([&](const Note &n) { return n->trashedAt && canEdit(n); })});
  if (!collection) out.append({PickedAction::archive, idsWhere([&](const Note &n) { return canEdit(n); })});
  const bool anyTeamNonOwner = std::any_of(picked.cbegin(), picked.cend(), [&](const Note &n) { return teamNonOwner(n); });
  // In the trash, plain deletion is offered only if a pick belongs to a team the user does not
  // own.
  if (!m_in.showingTrash || anyTeamNonOwner) {
    out.append({PickedAction::deleteNotes, idsWhere([&](const Note &n) {
                  // This condition and the one for deleteNow exclude each other, so no note is
                  // handled by both.
                  return canManage(n) && !(n->trashedAt && !teamNonOwner(n));
                })});
  }
  if (m_in.showingTrash || m_in.showingHidden) {
    out.append({PickedAction::deleteNow,
                idsWhere([&](const Note &n) { return canManage(n) && n->trashedAt && !teamNonOwner(n); })});
  }
  return out;
}

// Dragging a picked note carries the whole selection, while an unpicked one travels alone even in
// selection mode.
std::optional<SidebarDragData> SidebarModel::dragData(const Note &n) const {
  if (selectionMode() && m_in.selection.contains(n->id)) {
    SidebarDragData d{n->id, n.displayTitle(), {}, {}};
    for (const Note &s : selectedNotes()) {
      d.ids.append(s->id);
      if (fileable(s)) d.fileableIds.append(s->id);
    }
    // A selection can only be dropped into a folder, so with nothing fileable there is no drag.
    // With three picks and one of them fileable, ids holds three and fileableIds one.
    if (d.fileableIds.isEmpty()) return std::nullopt;
    return d;
  }
  const bool canFile = fileable(n);
  // A single note may also be dragged just to open it to the side, so either use is enough. Its
  // ids list stays empty.
  if (!canFile && !m_in.hasOpenToTheSide) return std::nullopt;
  SidebarDragData d{n->id, n.displayTitle(), {}, {}};
  if (canFile) d.fileableIds.append(n->id);
  return d;
}

// While selecting, the key acts on the picks that can be archived, otherwise on the active note.
// The last value tells the two apart: false for picks, true for the active note.
std::optional<SidebarKeyAction> SidebarModel::archiveKeyAction() const {
  if (collectionShown()) return std::nullopt;
  if (selectionMode()) {
    for (const auto &[action, ids] : pickedActions()) {
      if (action == PickedAction::archive && !ids.isEmpty()) return SidebarKeyAction{action, ids, false};
    }
    return std::nullopt;
  }
  const std::optional<Note> active = activeNote();
  // An active note that is not in the list is left alone, so the key never archives something the
  // user cannot see here.
  if (!active || !isVisibleId((*active)->id) || !canEdit(*active)) return std::nullopt;
  return SidebarKeyAction{PickedAction::archive, {(*active)->id}, true};
}

// The counterpart of archiveKeyAction: it answers only inside a collection, the other only
// outside, so at most one of them applies.
std::optional<SidebarKeyAction> SidebarModel::deleteKeyAction() const {
  if (!collectionShown()) return std::nullopt;
  if (selectionMode()) {
    // Picks in the trash are deleted for good; in the other collections they take the normal
    // deletion.
    const PickedAction wanted = m_in.showingTrash ? PickedAction::deleteNow : PickedAction::deleteNotes;
    for (const auto &[action, ids] : pickedActions()) {
      if (action == wanted && !ids.isEmpty()) return SidebarKeyAction{action, ids, false};
    }
    return std::nullopt;
  }
  const std::optional<Note> active = activeNote();
  if (!active || !isVisibleId((*active)->id) || !canManage(*active)) return std::nullopt;
  return SidebarKeyAction{PickedAction::deleteNotes, {(*active)->id}, true};
}

bool SidebarModel::isVisibleId(const QString &id) const {
  return std::any_of(m_visible.cbegin(), m_visible.cend(), [&](const Note &n) { return n->id == id; });
}

// Finds the note to open when stepping through the list, wrapping at both ends. It gives nothing
// while selecting, in an empty list, or when the step lands on the active note, as in a list of
// one.
std::optional<QString> SidebarModel::moveTarget(int step) const {
  if (m_visible.isEmpty() || selectionMode()) return std::nullopt;
  const qsizetype count = m_visible.size();
  qsizetype active = -1;
  for (qsizetype i = 0; i < count && active < 0; ++i) {
    if (m_visible[i]->id == m_in.activeNoteId) active = i;
  }
  // The remainder of a negative number is negative in C++, hence the second addition: from index 0
  // of 5, a step of -1 gives (-1 + 5) % 5 = 4. If the active note is not listed, stepping forward
  // starts at the first note and stepping back at the last.
  const qsizetype target = active < 0 ? (step > 0 ? 0 : count - 1) : ((active + step) % count + count) % count;
  if (target == active) return std::nullopt;
  return m_visible[target]->id;
}

}  // namespace tuvo
