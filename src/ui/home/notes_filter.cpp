/*
 * Holds the rules behind the notes list's filter, grouping and folder controls as free functions
 * that keep no state. Enum values turn into labels for people or names for keys, the narrowing
 * checks and the chip text look at the same four choices, and the functions that change a
 * selection return a new value and leave their input alone. The caller stores the results and
 * passes in today's date, which keeps the outcome independent of the clock.
 */
#include "ui/home/notes_filter.h"

#include "core/time/date_names.h"

#include "ui/days/day_texts.h"
#include "kit/icon_set.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {

QString notesAllLabel(bool drawings) {
  return drawings ? u"All drawings"_s : u"All notes"_s;
}

QString notesShowLabel(NotesShow show, const QString &allLabel) {
  // The switches here have no default branch, so a compiler can warn when an enum value is added
  // without a case. The return after the switch covers values outside the enum.
  switch (show) {
    case NotesShow::all: return allLabel;
    case NotesShow::hidden: return u"Hidden"_s;
    case NotesShow::archive: return u"Archive"_s;
    case NotesShow::trash: return u"Recently deleted"_s;
  }
  return allLabel;
}

QString notesWhenLabel(NotesWhen when) {
  switch (when) {
    case NotesWhen::anyTime: return u"Any time"_s;
    case NotesWhen::today: return u"Today"_s;
    case NotesWhen::thisWeek: return u"This week"_s;
    case NotesWhen::lastWeek: return u"Last week"_s;
    case NotesWhen::thisMonth: return u"This month"_s;
  }
  return {};
}

QString noteMediaLabel(NoteMedia media) {
  switch (media) {
    case NoteMedia::voice: return u"Voice notes"_s;
    case NoteMedia::video: return u"Videos"_s;
    case NoteMedia::image: return u"Images"_s;
  }
  return {};
}

const IconGlyph &noteMediaGlyph(NoteMedia media) {
  switch (media) {
    case NoteMedia::voice: return iconMic();
    case NoteMedia::video: return iconVideo();
    case NoteMedia::image: return iconImage();
  }
  return iconImage();
}

QString notesGroupingLabel(NotesGrouping grouping) {
  switch (grouping) {
    case NotesGrouping::byDate: return u"By date"_s;
    case NotesGrouping::byTag: return u"By tag"_s;
    case NotesGrouping::aToZ: return u"A–Z"_s;
  }
  return {};
}

// Kept apart from the labels, so that a label can be reworded without changing any key: trash
// reads "Recently deleted" but is named "trash".
QString notesShowName(NotesShow show) {
  switch (show) {
    case NotesShow::all: return u"all"_s;
    case NotesShow::hidden: return u"hidden"_s;
    case NotesShow::archive: return u"archive"_s;
    case NotesShow::trash: return u"trash"_s;
  }
  return {};
}

QString notesWhenName(NotesWhen when) {
  switch (when) {
    case NotesWhen::anyTime: return u"anyTime"_s;
    case NotesWhen::today: return u"today"_s;
    case NotesWhen::thisWeek: return u"thisWeek"_s;
    case NotesWhen::lastWeek: return u"lastWeek"_s;
    case NotesWhen::thisMonth: return u"thisMonth"_s;
  }
  return {};
}

QString noteMediaName(NoteMedia media) {
  switch (media) {
    case NoteMedia::voice: return u"voice"_s;
    case NoteMedia::video: return u"video"_s;
    case NoteMedia::image: return u"image"_s;
  }
  return {};
}

QString notesGroupingName(NotesGrouping grouping) {
  switch (grouping) {
    case NotesGrouping::byDate: return u"byDate"_s;
    case NotesGrouping::byTag: return u"byTag"_s;
    case NotesGrouping::aToZ: return u"aToZ"_s;
  }
  return {};
}

bool notesFilterNarrowsIgnoringTime(const MediaChoice &media, NotesShow show, const TagFilterSelection &tags) {
  if (show != NotesShow::all) return true;
  // No media set means that media aren't filtered at all, and a full set excludes nothing, so
  // neither narrows. Two of the three kinds do.
  if (media && media->size() < kNoteMediaOrder.size()) return true;
  if (!tags.tags.isEmpty()) return true;
  return tags.untagged;
}

bool notesFilterNarrows(const MediaChoice &media, NotesShow show, const TagFilterSelection &tags, NotesWhen when) {
  return when != NotesWhen::anyTime || notesFilterNarrowsIgnoringTime(media, show, tags);
}

TagFilterSelection tagFilterRestrictedTo(const TagFilterSelection &filter, const QSet<QString> &offered) {
  TagFilterSelection out = filter;
  // If none of the chosen tags is still offered, the set becomes empty, and the tag part then
  // narrows only if untagged is on.
  out.tags &= offered;
  return out;
}

std::optional<QSet<NoteMedia>> mediaAfterChoice(const QSet<NoteMedia> &current, std::optional<NoteMedia> kind) {
  if (!kind) {
    // "All media" fills an incomplete set; on a full one there is nothing to change.
    if (current.size() < kNoteMediaOrder.size()) return kAllNoteMedia;
    return std::nullopt;
  }
  if (!current.contains(*kind)) {
    QSet<NoteMedia> out = current;
    out.insert(*kind);
    return out;
  }
  // The last kind can't be switched off. From {voice}, choosing video gives {voice, video}, while
  // choosing voice gives no change.
  if (current.size() == 1) return std::nullopt;
  QSet<NoteMedia> out = current;
  out.remove(*kind);
  return out;
}

std::optional<std::pair<QDate, QDate>> dateRangeOfWhen(NotesWhen when, QDate today) {
  const auto range = whenRange(when, today);
  if (!range) return std::nullopt;
  // The range from whenRange ends on the day after the last one, so one day is taken off: from the
  // 4th up to the 11th becomes the 4th to the 10th.
  return std::pair{range->first, range->second.addDays(-1)};
}

std::optional<QString> whenHint(NotesWhen when, QDate today) {
  switch (when) {
    case NotesWhen::anyTime: return std::nullopt;
    case NotesWhen::today: return shortDayLabel(today);
    case NotesWhen::thisMonth: return longMonthName(today.month());
    case NotesWhen::thisWeek:
    case NotesWhen::lastWeek: {
      // Only the week choices need the computed range; the others read their hint straight from
      // today.
      const auto range = dateRangeOfWhen(when, today);
      return range ? std::optional<QString>(dayRangeLabel(range->first, range->second)) : std::nullopt;
    }
  }
  return std::nullopt;
}

QString activeFiltersChipText(NotesShow show, const MediaChoice &media, const TagFilterSelection &tags,
                              const QList<NamedTag> &entries, NotesWhen when) {
  QStringList parts;
  // The empty "all" label is never used, because this branch excludes that value.
  if (show != NotesShow::all) parts.append(notesShowLabel(show, {}));
  if (media && media->size() < kNoteMediaOrder.size()) {
    QStringList kinds;
    // A QSet has no dependable order, so the fixed list is walked instead: {image, voice} reads
    // "Voice notes, Images".
    for (NoteMedia kind : kNoteMediaOrder) {
      if (media->contains(kind)) kinds.append(noteMediaLabel(kind));
    }
    parts.append(kinds.join(u", "_s));
  }
  if (!tags.tags.isEmpty() || tags.untagged) {
    QStringList names;
    for (const NamedTag &tag : entries) {
      if (tags.tags.contains(tag.id)) names.append(tag.name);
    }
    if (tags.untagged) names.append(u"No tag"_s);
    // Chosen tags that are missing from the entries add no name. If no name remains, the part is
    // left out, so no empty piece ends up between separators.
    if (!names.isEmpty()) parts.append(names.join(u", "_s));
  }
  if (when != NotesWhen::anyTime) parts.append(notesWhenLabel(when));
  // Archive with voice and image for this week gives "Archive · Voice notes, Images · This week".
  return parts.join(u" · "_s);
}

QString activeFiltersChipAccessibleName(const QString &text, bool drawings) {
  return text + u", back to "_s + notesAllLabel(drawings);
}

TagFilterSummaryText tagFilterSummary(
    const TagFilterSelection &filter,
    const std::function<std::optional<std::pair<QString, QString>>(const QString &tagId)> &nameAndColourOf) {
  const int n = tagFilterChoiceCount(filter);
  if (n == 0) return {u"All"_s, {}, false};
  if (n == 1 && filter.untagged) return {u"No tag"_s, {}, false};
  if (n == 1 && nameAndColourOf) {
    const QStringList ids = filter.tags.values();
    // A single tag whose name can't be looked up falls through to the count and reads "1".
    if (const auto known = nameAndColourOf(ids.value(0))) return {known->first, known->second, true};
  }
  return {QString::number(n), {}, false};
}

bool showSectionOffered(bool sharedDestination, bool folderPage) {
  return !sharedDestination && !folderPage;
}

bool hiddenEntryOffered(NotesShow show, bool hiddenFolderVisible, bool hiddenNotesExist) {
  return show == NotesShow::hidden || (hiddenFolderVisible && hiddenNotesExist);
}

bool groupingOffered(NotesShow show, bool pinnedOnly) {
  return show == NotesShow::all && !pinnedOnly;
}

bool folderListAvailable(bool notesDestination, NotesShow show) {
  return notesDestination && show == NotesShow::all;
}

bool folderListShown(bool notesDestination, NotesShow show, bool foldersShownSetting) {
  // The setting counts only where the list is available, so in the trash the folder list stays
  // away even with the setting on.
  return folderListAvailable(notesDestination, show) && foldersShownSetting;
}

QStringList openFoldersAfter(const QStringList &open, const QString &folderId, bool expanded) {
  QStringList out = open;
  // Opening a folder twice keeps a single entry, and closing one that isn't open changes nothing.
  if (expanded && !out.contains(folderId)) out.append(folderId);
  if (!expanded) out.removeAll(folderId);
  return out;
}

QStringList folderDropNotes(const QStringList &dragged, const std::function<bool(const QString &)> &inside) {
  QStringList out;
  for (const QString &id : dragged) {
    // Without a predicate every note counts as lying outside. Dragging a and b onto a folder that
    // already holds a leaves just b; if it holds both, the result is empty and folderDropAccepts
    // refuses the drop.
    if (!inside || !inside(id)) out.append(id);
  }
  return out;
}

bool folderDropAccepts(const QStringList &dragged, const std::function<bool(const QString &)> &inside) {
  return !folderDropNotes(dragged, inside).isEmpty();
}

}  // namespace tuvo
