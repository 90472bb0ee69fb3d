#pragma once

#include "ui/home/notes_filter.h"
#include "model/records/tag_filter_entries.h"
#include "kit/tag_filter_menu_model.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class HomeLibrary;
class HomeWorkspace;
class TagStore;

// Everything the View menu, its submenus and the active-filter chip are built from; the
// workspace owns every value and each choice comes back through a callback.
struct ViewMenuInputs {
  NotesShow show = NotesShow::all;
  bool offerShow = true;
  std::function<void(NotesShow)> onShow;
  bool offerHidden = false;
  std::optional<QString> hiddenShortcut;
  int archivedCount = 0;
  int trashedCount = 0;
  MediaChoice media = kAllNoteMedia;  // none in the drawings space
  std::function<void(const QSet<NoteMedia> &)> onMedia;
  TagFilterSelection tagFilter;
  std::function<void(const TagFilterSelection &)> onTags;
  QList<TagFilterMenuEntry> tagEntries;  // the tags the open view offers, in the store's order
  int untaggedCount = 0;
  NotesWhen when = NotesWhen::anyTime;
  std::function<void(NotesWhen)> onWhen;
  QDate today;
  std::optional<NotesGrouping> grouping;  // none where the list offers no grouping
  std::function<void(NotesGrouping)> onGrouping;
  std::function<void()> onClear;
  // The tag rows' actions (rename, colour, delete with Undo); none: rows offer none.
  TagStore *tagStore = nullptr;
  std::function<void(const QString &text, std::function<void()> undo)> undoToast;

  [[nodiscard]] QString allLabel() const { return notesAllLabel(!media.has_value()); }
  // Whether the chip is shown, for the tag filter restricted to the offered tags.
  [[nodiscard]] bool narrows() const;
  [[nodiscard]] QString chipText() const;
};

// What the workspace's settings add to its own state for the View menu.
struct ViewMenuSettings {
  bool hiddenFolderVisible = true;
  std::optional<QString> hiddenShortcut;
  NotesGrouping grouping = NotesGrouping::byDate;
  // Stores the grouping under "notesGrouping.v1"; called only with a new value.
  std::function<void(NotesGrouping)> setGrouping;
  QDate today;
};

// The tag entries as the tag filter menu lists them.
[[nodiscard]] QList<TagFilterMenuEntry> tagFilterMenuEntries(const QList<TagFilterEntry> &entries);

// The View menu's inputs from the workspace's filter state, with the callbacks wired to it.
// `library` gives the counts of archived and deleted notes and whether hidden notes exist.
[[nodiscard]] ViewMenuInputs viewMenuInputsOf(HomeWorkspace &home, const HomeLibrary &library,
                                              const ViewMenuSettings &settings, QList<TagFilterMenuEntry> tagEntries);

}  // namespace tuvo
