/*
 * Declares the shortcut actions with their names and groups, and the settings object that keeps
 * the person's bindings. Actions are numbered from 0 and serve as positions in the table of
 * defaults, so the enumeration, its count and that table must change together. Settings start on
 * the defaults, load() brings in the stored bindings, and a later change is saved and announced to
 * listeners at once.
 */
#pragma once

#include "core/observable.h"
#include "platform/desktop/key_combo.h"

#include <QList>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace tuvo {

class JsonFileStore;

// Every keyboard shortcut of the application, in the order of every list and saved map.
enum class ShortcutAction {
  openApp, newNoteAnywhere, openMenuBarPanel, newNote, findNotes, findInNote, newTask, newDrawing,
  showNotes, showTasks, showDrawings, showShared, showArchive, goBack, goForward, newNoteInNewTab,
  nextTab, previousTab, closeTab, reopenTab, splitEditor, focusFirstPane, focusSecondPane,
  focusThirdPane, toggleSidebar, toggleHiddenFolder, toggleResults, toggleAlwaysOnTop, toggleTuvoAi,
  deleteNote, openSettings, zoomIn, zoomOut, resetZoom, openCamera, insertImage, insertVideo,
  insertFile, cycleTextStyle, formatBold, formatItalic, formatStrikethrough, formatCode, formatLink,
  formatBullets, formatChecklist, recordVoiceNote, pasteAsPlainText,
};
// Must equal the number of enumerators: it sizes the table of defaults and bounds the loops over
// the actions.
inline constexpr int kShortcutActionCount = 48;

enum class ShortcutGroup { fromAnywhere, notesAndSearch, window, tabsAndPanes, writing, formatting };

[[nodiscard]] QString shortcutActionName(ShortcutAction action);
[[nodiscard]] std::optional<ShortcutAction> shortcutActionNamed(QStringView name);
[[nodiscard]] ShortcutGroup shortcutGroupOf(ShortcutAction action);
[[nodiscard]] const std::array<ShortcutAction, kShortcutActionCount> &allShortcutActions();

// The person's key bindings over the built-in defaults, stored under "shortcuts.v1".
class ShortcutSettings : public Observable {
  Q_OBJECT

public:
  explicit ShortcutSettings(JsonFileStore &store, QObject *parent = nullptr);

  [[nodiscard]] static KeyCombo defaultFor(ShortcutAction action);
  [[nodiscard]] static QList<KeyCombo> legacyDefaults(ShortcutAction action);

  // Empty when the action is unbound.
  [[nodiscard]] std::optional<KeyCombo> bindingFor(ShortcutAction action) const;
  [[nodiscard]] std::optional<ShortcutAction> conflictWith(ShortcutAction action, const KeyCombo &combo) const;
  void setBinding(ShortcutAction action, const KeyCombo &combo);
  void unbind(ShortcutAction action);
  [[nodiscard]] int customisedCount() const;
  // True once a legacy default was chosen through setBinding(), which tells load() to leave it
  // alone.
  [[nodiscard]] bool isRepicked(ShortcutAction action) const { return m_repicked.contains(action); }

  void load();
  void save();

  // The binding's label for an action value name; empty when unbound or unknown.
  [[nodiscard]] QString labelFor(QStringView actionName) const;

private:
  // Held by reference, so the store must outlive the settings.
  JsonFileStore &m_store;
  // No entry means unbound. The order by action decides which one conflictWith() reports first.
  std::map<ShortcutAction, KeyCombo> m_bindings;
  QList<ShortcutAction> m_repicked;  // insertion order
};

}  // namespace tuvo
