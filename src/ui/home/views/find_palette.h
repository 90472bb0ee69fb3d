#pragma once

#include "model/records/folder_tree.h"
#include "kit/views/popover.h"
#include "ui/palette/command_palette_entries.h"
#include "ui/palette/views/command_palette_panel.h"
#include "ui/palette/views/palette_row_list.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tuvo {

class HomeWorkspace;

// What the find palette reads beside the workspace; each read once when it opens.
struct FindPaletteSources {
  std::function<std::unique_ptr<PaletteNotes>()> notes;
  std::function<std::optional<FolderTree>()> folderTree;  // none: no folder rows
  std::function<QStringList()> recentNoteIds;             // most recent first
  std::function<QDateTime(Instant)> timeZone;
  std::function<QString(const Note &)> noteLabel;
  NoteTagsFn noteTags;
  // Whether Hidden Notes is offered outside the hidden collection.
  std::function<bool()> hiddenEntryOffered;
  // The label of an action's binding by value name; none: no key hints.
  std::function<std::optional<QString>(const QString &action)> shortcutLabel;
  std::function<bool(const QString &name)> isShortcutAction;
  // Whether a key press is the new-note binding; none: the key types into the field.
  std::function<bool(const QKeyEvent &)> isNewNoteKey;
  // The settings page's search index, read on every search; none: no settings results.
  std::function<QList<PaletteSettingsEntry>()> settingsIndex;
  // The tag mode's picker for a note; none: "Tag note…" does nothing.
  TagPickerFactory tagPicker;
};

// Shows the find palette as a modal panel over the window. Escape dismisses it and
// changes nothing; a pick closes it and is carried out by the workspace.
QPointer<PopoverRoute> showFindPalette(QWidget *context, HomeWorkspace &home, const FindPaletteSources &sources,
                                       bool drawingsFirst = false);

}  // namespace tuvo
