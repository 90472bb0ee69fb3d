#pragma once

#include "core/tag_colour.h"
#include "model/note.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace tuvo {

struct IconGlyph;

// The rail destinations the palette offers under "Go to".
enum class LibrarySpace { notes, tasks, drawings, shared };
// The collections of the notes list the palette can show; mirrors the home workspace's
// collections without depending on it.
enum class PaletteCollection { hidden, archive, trash };
enum class PaletteScope { all, drawings };

// An open task as the palette lists it.
struct PaletteTask {
  QString id;
  QString text;
  std::optional<Note> note;  // the note the task belongs to
};

// The targets a chosen entry hands back to the opener: payload only.
struct OpenNoteTarget { Note note; };
struct OpenFolderTarget { QString folderId; };
struct MoveToFolderTarget { Note note; };
struct OpenTaskTarget { PaletteTask task; };
struct NewNoteTarget { QString title; };
struct NewTaskTarget { QString text; };
struct NewDrawingTarget {};
struct GoToSpaceTarget { LibrarySpace space; };
struct ShowCollectionTarget { PaletteCollection show; };
struct TagFilterTarget { QString tagId; };
struct SettingsTarget {};
struct SettingsEntryTarget {
  QString section;
  std::optional<QString> anchor;
};
struct ArchiveSearchTarget { QString query; };
struct AskAssistantTarget { QString question; };

using PaletteTarget =
    std::variant<OpenNoteTarget, OpenFolderTarget, MoveToFolderTarget, OpenTaskTarget, NewNoteTarget, NewTaskTarget,
                 NewDrawingTarget, GoToSpaceTarget, ShowCollectionTarget, TagFilterTarget, SettingsTarget,
                 SettingsEntryTarget, ArchiveSearchTarget, AskAssistantTarget>;

// A tag's colour dot shown instead of a glyph; no colour for an unknown colour name.
struct PaletteDot {
  std::optional<TagColour> colour;
};

// One line of the palette's list. With a header it is a section label and nothing else
// counts.
struct PaletteEntry {
  std::optional<QString> header;
  const IconGlyph *glyph = nullptr;
  std::optional<PaletteDot> leading;
  QString title;
  std::optional<PaletteTarget> target;
  std::function<void()> action;
  std::optional<QString> subtitle;
  std::optional<Note> taskNote;
  std::optional<QString> trailing;
  std::optional<QString> shortcut;
  std::optional<QString> noteId;
  bool muted = false;

  [[nodiscard]] bool isSelectable() const { return !header.has_value(); }
};

// One settings search entry as the settings page registers it.
struct PaletteSettingsEntry {
  QString section;
  QString sectionTitle;
  QString title;
  const IconGlyph *icon = nullptr;
  std::optional<QString> anchor;
  std::optional<QString> group;
  QStringList keywords;
  std::optional<QString> description;
  std::optional<QString> value;
  std::optional<QString> elsewhere;
};

}  // namespace tuvo
