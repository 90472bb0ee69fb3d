#pragma once

#include "settings/settings_enums.h"
#include "ui/home/home_list_filters.h"
#include "kit/icon_glyph.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace tuvo {

// The order in which menus, chips and glyph lists take the kinds of media.
inline const QList<NoteMedia> kNoteMediaOrder{NoteMedia::voice, NoteMedia::video, NoteMedia::image};
inline const QList<NotesShow> kNotesShowOrder{NotesShow::all, NotesShow::hidden, NotesShow::archive,
                                              NotesShow::trash};
inline const QList<NotesWhen> kNotesWhenOrder{NotesWhen::anyTime, NotesWhen::today, NotesWhen::thisWeek,
                                              NotesWhen::lastWeek, NotesWhen::thisMonth};
inline const QList<NotesGrouping> kNotesGroupingOrder{NotesGrouping::byDate, NotesGrouping::byTag,
                                                      NotesGrouping::aToZ};

// "All notes" on the notes list, "All drawings" among drawings (where no media filter exists).
[[nodiscard]] QString notesAllLabel(bool drawings);
[[nodiscard]] QString notesShowLabel(NotesShow show, const QString &allLabel);
[[nodiscard]] QString notesWhenLabel(NotesWhen when);
[[nodiscard]] QString noteMediaLabel(NoteMedia media);
[[nodiscard]] const IconGlyph &noteMediaGlyph(NoteMedia media);
[[nodiscard]] QString notesGroupingLabel(NotesGrouping grouping);
// Value names, as view keys use them.
[[nodiscard]] QString notesShowName(NotesShow show);
[[nodiscard]] QString notesWhenName(NotesWhen when);
[[nodiscard]] QString noteMediaName(NoteMedia media);
[[nodiscard]] QString notesGroupingName(NotesGrouping grouping);

// Media kinds as the filter checks take them: none on the drawings destination.
using MediaChoice = std::optional<QSet<NoteMedia>>;

// Whether the list is narrowed by anything but time: a collection, fewer than all three
// media kinds, chosen tags, or untagged notes alone.
[[nodiscard]] bool notesFilterNarrowsIgnoringTime(const MediaChoice &media, NotesShow show,
                                                  const TagFilterSelection &tags);
[[nodiscard]] bool notesFilterNarrows(const MediaChoice &media, NotesShow show, const TagFilterSelection &tags,
                                      NotesWhen when);
// The filter with only the tags the view still offers; both flags kept.
[[nodiscard]] TagFilterSelection tagFilterRestrictedTo(const TagFilterSelection &filter, const QSet<QString> &offered);

// A Media choice of the View menu (none: "All media") against the current set: the new set,
// or none when nothing changes. The set never becomes empty.
[[nodiscard]] std::optional<QSet<NoteMedia>> mediaAfterChoice(const QSet<NoteMedia> &current,
                                                              std::optional<NoteMedia> kind);

// The first and last day a "when" choice covers, both inclusive; weeks start on Sunday.
[[nodiscard]] std::optional<std::pair<QDate, QDate>> dateRangeOfWhen(NotesWhen when, QDate today);
// The hint beside a When choice: none for any time, "Mon 5", "January", or the week's days.
[[nodiscard]] std::optional<QString> whenHint(NotesWhen when, QDate today);

// A tag the chip may name, in the order of the view's tag entries.
struct NamedTag {
  QString id;
  QString name;
};

// The chip's text: the collection, the media kinds, the tags and the time, joined with " · ".
[[nodiscard]] QString activeFiltersChipText(NotesShow show, const MediaChoice &media, const TagFilterSelection &tags,
                                            const QList<NamedTag> &entries, NotesWhen when);
// What assistive technology hears: the text and where a press goes back to.
[[nodiscard]] QString activeFiltersChipAccessibleName(const QString &text, bool drawings);

// The Tags row's summary of the tag filter.
struct TagFilterSummaryText {
  QString text;        // the tag's name, "No tag", "All" or a count
  QString colourName;  // the single chosen tag's colour name, else empty
  bool dot = false;    // a colour dot stands before the text
};
[[nodiscard]] TagFilterSummaryText tagFilterSummary(const TagFilterSelection &filter,
                                                    const std::function<std::optional<std::pair<QString, QString>>(
                                                        const QString &tagId)> &nameAndColourOf);

// ---- the list's other inputs

// The Show section is offered outside the shared space and outside folder pages.
[[nodiscard]] bool showSectionOffered(bool sharedDestination, bool folderPage);
// The Hidden entry: always while Hidden is shown, else only with the hidden folder visible
// and hidden notes present.
[[nodiscard]] bool hiddenEntryOffered(NotesShow show, bool hiddenFolderVisible, bool hiddenNotesExist);
// Grouping is offered in the notes list outside a collection and outside the pinned-only view.
[[nodiscard]] bool groupingOffered(NotesShow show, bool pinnedOnly);
// The folder list may replace the notes list in the Notes destination outside a collection.
[[nodiscard]] bool folderListAvailable(bool notesDestination, NotesShow show);
[[nodiscard]] bool folderListShown(bool notesDestination, NotesShow show, bool foldersShownSetting);
// The expanded folders after one folder was opened or closed.
[[nodiscard]] QStringList openFoldersAfter(const QStringList &open, const QString &folderId, bool expanded);

// A folder as a drop target for dragged notes: which of them it would take. `inside` tells
// whether a note already lies in the folder (or, with the subtree option, below it).
[[nodiscard]] QStringList folderDropNotes(const QStringList &dragged, const std::function<bool(const QString &)> &inside);
[[nodiscard]] bool folderDropAccepts(const QStringList &dragged, const std::function<bool(const QString &)> &inside);

}  // namespace tuvo
