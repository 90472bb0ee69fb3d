/*
 * Turns the workspace's filter state into the plain values a View menu shows, plus callbacks that
 * write each choice back. The result is a snapshot: its values do not follow later changes in the
 * workspace, while its callbacks act on the live one. Both the chip's visibility and its text
 * first restrict the tag filter to the offered tags, so a tag that is gone neither keeps the chip
 * up nor appears in it.
 */
#include "ui/home/notes_filter_menu_model.h"

#include "ui/home/home_ports.h"
#include "ui/home/home_workspace.h"

#include <QPointer>

namespace tuvo {

namespace {

QSet<QString> offeredTagIds(const QList<TagFilterMenuEntry> &entries) {
  QSet<QString> ids;
  for (const TagFilterMenuEntry &e : entries) ids.insert(e.tagId);
  return ids;
}

}  // namespace

QList<TagFilterMenuEntry> tagFilterMenuEntries(const QList<TagFilterEntry> &entries) {
  QList<TagFilterMenuEntry> out;
  out.reserve(entries.size());
  for (const TagFilterEntry &e : entries) out.append({e.tag.id, e.tag.name.v, e.count, tagColourNamed(e.tag.colour.v)});
  return out;
}

bool ViewMenuInputs::narrows() const {
  return notesFilterNarrows(media, show, tagFilterRestrictedTo(tagFilter, offeredTagIds(tagEntries)), when);
}

QString ViewMenuInputs::chipText() const {
  QList<NamedTag> names;
  for (const TagFilterMenuEntry &e : tagEntries) names.append({e.tagId, e.name});
  return activeFiltersChipText(show, media, tagFilterRestrictedTo(tagFilter, offeredTagIds(tagEntries)), names, when);
}

// Leaves tagStore and undoToast at their defaults; a caller that wants actions on the tag rows
// sets them on the result.
ViewMenuInputs viewMenuInputsOf(HomeWorkspace &home, const HomeLibrary &library, const ViewMenuSettings &settings,
                                QList<TagFilterMenuEntry> tagEntries) {
  ViewMenuInputs in;
  // The callbacks can outlive the workspace. QPointer turns null when it is destroyed, and a late
  // choice then does nothing.
  QPointer<HomeWorkspace> weak(&home);
  const bool drawings = home.currentSpace() == LibrarySpace::drawings;
  const bool sharedTab = home.sidebarTab() == SidebarTab::shared;
  in.show = home.currentCollection();
  in.offerShow = showSectionOffered(home.sharedSpaceShown(), !home.folderPage().isEmpty());
  in.onShow = [weak](NotesShow show) {
    if (HomeWorkspace *h = weak.data()) h->showCollection(show);
  };
  bool hiddenExist = false;
  for (const QList<HomeNote> all = library.allNotes(); const HomeNote &n : all) {
    if (n.tasksNote) continue;
    // Tested before the space and tab check below, so a hidden note anywhere in the library
    // counts, unless it is in the trash.
    if (n.hidden && !n.trashed) hiddenExist = true;
    if ((drawings ? !n.isDrawingNote() : n.isDrawingNote()) || n.shared != sharedTab || n.hidden) continue;
    // A note both trashed and archived counts once, as trashed.
    if (n.trashed) ++in.trashedCount;
    else if (n.archived) ++in.archivedCount;
  }
  in.offerHidden = hiddenEntryOffered(in.show, settings.hiddenFolderVisible, hiddenExist);
  in.hiddenShortcut = settings.hiddenShortcut;
  const ListFilters filters = home.filters();
  // An empty media set in the filters means no restriction and is shown as every kind chosen.
  if (drawings) in.media = std::nullopt;
  else in.media = filters.media.isEmpty() ? kAllNoteMedia : filters.media;
  in.onMedia = [weak](const QSet<NoteMedia> &media) {
    HomeWorkspace *h = weak.data();
    if (!h) return;
    // Reads the filters afresh, not from the snapshot, so a media choice keeps a tag or time
    // choice made through the same inputs.
    ListFilters next = h->filters();
    next.media = media;
    h->setFilters(next);
  };
  in.tagFilter = filters.tags;
  in.onTags = [weak](const TagFilterSelection &tags) {
    HomeWorkspace *h = weak.data();
    if (!h) return;
    ListFilters next = h->filters();
    next.tags = tags;
    h->setFilters(next);
  };
  in.tagEntries = std::move(tagEntries);
  in.untaggedCount = home.untaggedCount();
  in.when = filters.when;
  in.onWhen = [weak](NotesWhen when) {
    HomeWorkspace *h = weak.data();
    if (!h) return;
    ListFilters next = h->filters();
    next.when = when;
    h->setFilters(next);
  };
  in.today = settings.today;
  // Both grouping fields are set together; without a grouping, onGrouping stays empty and must not
  // be called.
  if (groupingOffered(in.show, home.pinnedOnly()) && home.folderPage().isEmpty()) {
    in.grouping = settings.grouping;
    in.onGrouping = settings.setGrouping;
  }
  in.onClear = [weak] {
    if (HomeWorkspace *h = weak.data()) h->resetFilters();
  };
  return in;
}

}  // namespace tuvo
