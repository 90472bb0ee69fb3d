/*
 * Turns a shortcut action into the fixed text people read about it. Both public functions use the
 * action's value as an index into one constant table and convert the UTF-16 literal found there to
 * a QString. The title has one exception, chosen by a flag from the caller, that goes past the
 * table; the description has none. Nothing here changes at run time, so calls may come in any
 * order.
 */
#include "platform/desktop/shortcut_titles.h"

namespace tuvo {
namespace {

// Holds bare pointers to string literals, which live as long as the program, so the table can be
// constexpr and a row never owns or frees anything.
struct ShortcutText {
  // Must end in a null character, as literals do: `fromUtf16` is called without a length and reads
  // up to it.
  const char16_t *title;
  const char16_t *description;
};

// In enumeration order.
constexpr ShortcutText kShortcutTexts[kShortcutActionCount] = {
    {u"Open Tuvo Notes", u"Show or hide Tuvo Notes from anywhere"},
    {u"New note from anywhere", u"Open a blank note from anywhere"},
    {u"Menu bar panel", u"Open the menu bar panel from anywhere"},
    {u"New note", u"Create and focus a blank note"},
    {u"Search", u"Find notes, tasks and drawings, or make one, from anywhere"},
    {u"Find in note", u"Find words in the note you are in, and step through each one"},
    {u"New task", u"Add a task from anywhere"},
    {u"New drawing", u"Start a blank drawing from anywhere"},
    {u"Go to Notes", u"Open your notes"},
    {u"Go to Tasks", u"Open Tasks"},
    {u"Go to Drawings", u"Open Drawings"},
    {u"Go to Shared", u"Open the notes shared with you"},
    {u"Go to Archive", u"Open Archived Notes"},
    {u"Go back", u"Show the note you had open before"},
    {u"Go forward", u"Go forward again after going back"},
    {u"New note in a new tab", u"Start a note in a tab of its own at the end of the row"},
    {u"Next tab", u"Move to the open tab on the right, or from the last back to the first"},
    {u"Previous tab", u"Move to the open tab on the left, or from the first round to the last"},
    {u"Close tab", u"Close the tab you are in. Its note stays in the list"},
    {u"Reopen closed tab", u"Bring back closed tabs, the last one first"},
    {u"Split view", u"Open a pane beside this note, for up to three side by side"},
    {u"Focus pane 1", u"Move the keyboard to the leftmost pane"},
    {u"Focus pane 2", u"Move the keyboard to the second pane"},
    {u"Focus pane 3", u"Move the keyboard to the third pane"},
    {u"Toggle notes list", u"Show or hide the notes list on the left"},
    {u"Show Hidden Notes", u"Open Notes with the Hidden filter on, asking for the PIN or system lock first"},
    {u"Toggle results", u"Show or hide the results at the ends of calculating lines"},
    {u"Keep window on top", u"Float the window over other apps, or let it fall behind again"},
    {u"Open or close Tuvo AI", u"Ask about your notes in a panel beside the page, or put it away"},
    {u"Archive current note", u"Move the note you are editing to Archived Notes, or delete it for good if it is already there"},
    {u"Open settings", u"Open Settings"},
    {u"Zoom in", u"Make everything in the window one step larger"},
    {u"Zoom out", u"Make everything in the window one step smaller"},
    {u"Reset zoom", u"Return the window to its usual size"},
    {u"Open the camera", u"Take a photo or record a video for the note"},
    {u"Add an image", u"Choose a picture or take a photo"},
    {u"Add a video", u"Choose a video to play in the note"},
    {u"Attach a file", u"Attach any file to open on your other devices"},
    {u"Cycle text style", u"Switch between Text, Heading, and Subtitle"},
    {u"Bold", u"Toggle bold on the selection or new text"},
    {u"Italic", u"Toggle italic on the selection or new text"},
    {u"Strikethrough", u"Strike through the selection, in Markdown"},
    {u"Inline code", u"Set the selection as inline code, in Markdown"},
    {u"Link", u"Link the selected words to an address. Only while text is selected"},
    {u"Bulleted list", u"Toggle a bulleted list on the current lines"},
    {u"Checklist", u"Toggle a checklist on the current lines"},
    {u"Record a voice note", u"Start recording into this note, or stop the one running"},
    {u"Paste as plain text", u"Paste only the words, without the formatting they came with"},
};

// The enumerator's value is the row number: value 0 gives "Open Tuvo Notes" and value 4 gives
// "Search". An action added in the middle of the enumeration needs its row at the same place, or
// each later action shows its neighbour's text. Surplus rows do not compile, but missing ones do
// and leave null pointers at the end. The index is not checked, so the value must be from 0 to
// kShortcutActionCount - 1.
const ShortcutText &shortcutText(ShortcutAction action) { return kShortcutTexts[static_cast<int>(action)]; }

}  // namespace

QString shortcutActionTitle(ShortcutAction action, bool assistantEnabled) {
  // Tested before the table is read, because a row has room for one title only. With the assistant
  // off, `findNotes` falls through to its own row like the other actions.
  if (action == ShortcutAction::findNotes && assistantEnabled) return QStringLiteral("Search or Ask Tuvo AI");
  return QString::fromUtf16(shortcutText(action).title);
}

// Takes no assistant flag, so the row for `findNotes` has to read correctly with the assistant on
// or off.
QString shortcutActionDescription(ShortcutAction action) { return QString::fromUtf16(shortcutText(action).description); }

}  // namespace tuvo
