#pragma once

// The tests the notes list applies to a note, as values: two filters that compare equal
// keep the same notes, so a caller may keep what it built from one.
#include "ui/home/home_list_filters.h"
#include "ui/home/home_ports.h"
#include "ui/palette/palette_entry.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace tuvo {

// The kind and side rules: drawings only among drawings; with sharing on, each side its own.
struct NoteVisibility {
  LibrarySpace space = LibrarySpace::notes;
  bool bySide = false;
  bool sharedSide = false;

  [[nodiscard]] bool operator()(const HomeNote &n) const {
    if (space == LibrarySpace::drawings ? !n.drawing : n.isDrawingNote()) return false;
    return !(bySide && (sharedSide ? !n.inSpace : n.shared));
  }
  friend bool operator==(const NoteVisibility &, const NoteVisibility &) = default;
};

// The visibility rules and the list filters.
struct NoteListFilter {
  NoteVisibility visible;
  TagFilterSelection tags;  // only live tags
  bool byTag = false;
  std::optional<QSet<NoteMedia>> media;
  std::optional<std::pair<QDate, QDate>> range;
  QSet<QString> pending;  // notes placed on a day that the store has not written yet

  [[nodiscard]] bool operator()(const HomeNote &n) const {
    if (!visible(n)) return false;
    if (n.tasksNote || pending.contains(n.id)) return false;
    if (range && (!n.day.isValid() || n.day < range->first || n.day >= range->second)) return false;
    if (media && !n.media.intersects(*media)) return false;
    return !byTag || tagFilterPasses(tags, n.tagIds);
  }
  friend bool operator==(const NoteListFilter &, const NoteListFilter &) = default;
};

}  // namespace tuvo
