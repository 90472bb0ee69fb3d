#pragma once

#include "platform/desktop/shortcut_settings.h"

#include <QList>
#include <QString>

class QKeyEvent;

#include <optional>
#include <utility>

namespace tuvo {

// One group of the Shortcuts section, as the section lists it.
struct ShortcutSectionGroup {
  ShortcutGroup group;
  QString title;
  std::optional<QString> subtitle;
  QList<ShortcutAction> actions;  // the listed ones; the panel and the camera never are
};
[[nodiscard]] const QList<ShortcutSectionGroup> &shortcutSectionGroups();

// Whether an action's row answers a search: an empty query, a title containing it, or a
// key label equal to it (pressing keys finds what they do). Trims and lower-cases `query`.
[[nodiscard]] bool shortcutMatchesQuery(const QString &title, const std::optional<KeyCombo> &binding,
                                        const QString &query);
// The line shown when no row matches, with the search text as typed.
[[nodiscard]] QString noShortcutMatchText(const QString &typed);

// The command a system shortcut can run: the Flatpak launch, the installed name, the launch
// command as it is when the shell reads it as one word, else in single quotes.
[[nodiscard]] QString systemShortcutCommand(bool flatpak, const QString &launchCommand);

// What the section asks of the desktop shell's system-wide hotkeys.
class ShortcutHotkeys {
public:
  virtual ~ShortcutHotkeys() = default;
  // Nothing, or the refusal text; the shell keeps it as its hotkey error.
  virtual std::optional<QString> reregisterHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo) = 0;
  [[nodiscard]] virtual bool isHotkeyTaken(ShortcutAction action) const = 0;
  [[nodiscard]] virtual std::optional<QString> hotkeyError() const = 0;
  [[nodiscard]] virtual bool isWayland() const = 0;
};

// New bindings in the order they are applied; none unbinds.
using ShortcutChanges = QList<std::pair<ShortcutAction, std::optional<KeyCombo>>>;

// Re-registers the changed system-wide hotkeys first and stores nothing when one is
// refused (the ones done are put back); then stores every entry. Nothing on success, else
// the refusal text.
[[nodiscard]] std::optional<QString> applyShortcutChanges(const ShortcutChanges &changes, ShortcutSettings &settings,
                                                          ShortcutHotkeys *hotkeys);
// Whether the changes touch a system-wide hotkey (the section then shows its progress).
[[nodiscard]] bool changesSystemHotkeys(const ShortcutChanges &changes);
// Every action whose binding differs from its default, back to it.
[[nodiscard]] ShortcutChanges defaultShortcutChanges(const ShortcutSettings &settings);

// A key event as the recorder and the search capture see it.
struct ShortcutKey {
  enum class Kind { press, release, repeat };
  Kind kind = Kind::press;
  bool escape = false;
  bool enter = false;  // Return or the keypad's Enter
  bool erase = false;  // Backspace or Delete without a modifier
  std::optional<KeyCombo> combo;  // nothing for a lone modifier
};
[[nodiscard]] ShortcutKey shortcutKeyOf(const QKeyEvent &event);

// The Shortcuts section's state, kept by the settings page while it is open.
class ShortcutSectionState {
public:
  struct PendingSwap {
    ShortcutAction action;
    KeyCombo candidate;
    ShortcutAction other;
    friend bool operator==(const PendingSwap &, const PendingSwap &) = default;
  };

  QString filterText;
  bool filterShown = false;  // the search field takes the next key combination
  bool filterFocused = false;
  std::optional<ShortcutAction> recordingAction;
  std::optional<PendingSwap> pendingShortcut;
  std::optional<QString> recorderHint;
  std::optional<QString> sectionError;

  // A tap on a recorder: opens it, or closes it when it is the open one.
  void tapRecorder(ShortcutAction action);
  void closeRecorder();
  // The search field's keys while capturing: true when the key was taken.
  bool captureKey(const ShortcutKey &key);
  // A key while a recorder is open: the changes to apply, or nothing while it waits or
  // when it closed without a change.
  [[nodiscard]] std::optional<ShortcutChanges> recordKey(const ShortcutKey &key, const ShortcutSettings &settings);
  // While either takes keys the page's own search keys are off.
  [[nodiscard]] bool takesKeys() const { return filterShown || recordingAction.has_value(); }

  // The key cap of an action's recorder.
  [[nodiscard]] QString capLabel(ShortcutAction action, const ShortcutSettings &settings) const;
  // The line under the open recorder: the swap sentence, the hint, or how to record.
  [[nodiscard]] QString recorderNote(const ShortcutSettings &settings, bool assistantEnabled = false) const;
};

}  // namespace tuvo
