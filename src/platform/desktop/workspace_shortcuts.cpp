/*
 * Turns the workspace's callbacks and the person's bindings into one ordered list of key entries.
 * A fixed table gives the order, and a row yields an entry only when it has a callback, a binding
 * and an existing destination. Ctrl+Return and the brace keys have no row and are added by the
 * code that walks the table. The entries hold copies of the callbacks, so the list must be built
 * again whenever callbacks or bindings change.
 */
#include "platform/desktop/workspace_shortcuts.h"

#include "platform/desktop/shortcut_settings.h"

namespace tuvo {

namespace {

using Member = WorkspaceShortcutActions::Action WorkspaceShortcutActions::*;

// The member is null for the pane rows, because their callbacks are elements of an array and a
// member pointer cannot name one of those.
struct BoundAction {
  ShortcutAction action;
  Member member;
};

// Ctrl+Return sits between the first two rows; the destinations that may be missing are
// checked on the way.
constexpr std::array<BoundAction, 34> kBoundActions{{
    {ShortcutAction::newNote, &WorkspaceShortcutActions::newNote},
    {ShortcutAction::findNotes, &WorkspaceShortcutActions::findNotes},
    {ShortcutAction::findInNote, &WorkspaceShortcutActions::findInNote},
    {ShortcutAction::newTask, &WorkspaceShortcutActions::newTask},
    {ShortcutAction::newDrawing, &WorkspaceShortcutActions::newDrawing},
    {ShortcutAction::showNotes, &WorkspaceShortcutActions::showNotes},
    {ShortcutAction::showTasks, &WorkspaceShortcutActions::showTasks},
    {ShortcutAction::showDrawings, &WorkspaceShortcutActions::showDrawings},
    {ShortcutAction::showShared, &WorkspaceShortcutActions::showShared},
    {ShortcutAction::showArchive, &WorkspaceShortcutActions::showArchive},
    {ShortcutAction::newNoteInNewTab, &WorkspaceShortcutActions::newNoteInNewTab},
    {ShortcutAction::nextTab, &WorkspaceShortcutActions::nextTab},
    {ShortcutAction::previousTab, &WorkspaceShortcutActions::previousTab},
    {ShortcutAction::splitEditor, &WorkspaceShortcutActions::splitEditor},
    {ShortcutAction::closeTab, &WorkspaceShortcutActions::closeTab},
    {ShortcutAction::reopenTab, &WorkspaceShortcutActions::reopenTab},
    {ShortcutAction::goBack, &WorkspaceShortcutActions::goBack},
    {ShortcutAction::goForward, &WorkspaceShortcutActions::goForward},
    {ShortcutAction::focusFirstPane, nullptr},
    {ShortcutAction::focusSecondPane, nullptr},
    {ShortcutAction::focusThirdPane, nullptr},
    {ShortcutAction::openSettings, &WorkspaceShortcutActions::openSettings},
    {ShortcutAction::zoomIn, &WorkspaceShortcutActions::zoomIn},
    {ShortcutAction::zoomOut, &WorkspaceShortcutActions::zoomOut},
    {ShortcutAction::resetZoom, &WorkspaceShortcutActions::resetZoom},
    {ShortcutAction::insertImage, &WorkspaceShortcutActions::insertImage},
    {ShortcutAction::recordVoiceNote, &WorkspaceShortcutActions::recordVoiceNote},
    {ShortcutAction::toggleSidebar, &WorkspaceShortcutActions::toggleSidebar},
    {ShortcutAction::toggleHiddenFolder, &WorkspaceShortcutActions::toggleHiddenFolder},
    {ShortcutAction::toggleResults, &WorkspaceShortcutActions::toggleResults},
    {ShortcutAction::toggleAlwaysOnTop, &WorkspaceShortcutActions::toggleAlwaysOnTop},
    {ShortcutAction::deleteNote, &WorkspaceShortcutActions::deleteNote},
    {ShortcutAction::toggleTuvoAi, &WorkspaceShortcutActions::toggleTuvoAi},
    {ShortcutAction::openMenuBarPanel, &WorkspaceShortcutActions::openMenuBarPanel},
}};

// A row with a null member must have its own case here, since the default branch reads through the
// member pointer. The result refers into actions and is valid only as long as that object.
const WorkspaceShortcutActions::Action &callbackFor(const WorkspaceShortcutActions &actions, const BoundAction &row) {
  switch (row.action) {
  case ShortcutAction::focusFirstPane: return actions.focusPane[0];
  case ShortcutAction::focusSecondPane: return actions.focusPane[1];
  case ShortcutAction::focusThirdPane: return actions.focusPane[2];
  default: return actions.*row.member;
  }
}

// A callback may be set while its destination is missing, so these two flags are checked apart
// from the callback. Every other action counts as having its destination.
bool destinationExists(const WorkspaceShortcutActions &actions, ShortcutAction action) {
  if (action == ShortcutAction::showTasks) return actions.hasTasks;
  if (action == ShortcutAction::showShared) return actions.hasShared;
  return true;
}

KeyCombo ctrlReturnCombo() {
  constexpr qint64 kReturn = 0x100000000LL + 0x0D;
  const KeyInfo *key = keyByLogicalId(kReturn);
  KeyCombo combo;
  combo.logicalKey = kReturn;
  // A key missing from the table leaves the physical key at 0, and the combination then rests on
  // its logical key.
  combo.physicalKey = key ? key->physicalId : 0;
  combo.control = true;
  return combo;
}

// Ctrl with a brace: the bracket key with Shift held, wherever the layout puts the brace.
KeyCombo braceCombo(char16_t bracket) {
  const KeyInfo *key = keyByLogicalId(bracket);
  KeyCombo combo;
  combo.logicalKey = bracket;
  combo.physicalKey = key ? key->physicalId : 0;
  combo.control = true;
  combo.shift = true;
  return combo;
}

}  // namespace

// The place in the list is the precedence, as the layer stops at the first entry that matches.
// With Show archive and Open settings on the same keys, Show archive is met first and the other
// one is never reached.
QList<WorkspaceShortcut> workspaceShortcuts(const WorkspaceShortcutActions &actions, const ShortcutSettings &settings) {
  QList<WorkspaceShortcut> entries;
  for (const BoundAction &row : kBoundActions) {
    // This comes before the checks on Find notes itself, so Ctrl+Return gets its entry even when
    // Find notes is unbound or has no callback. Its callback goes in unwrapped, so its own answer,
    // true or false, reaches the layer.
    if (row.action == ShortcutAction::findNotes && actions.ctrlReturn) {
      entries.append({ctrlReturnCombo(), actions.ctrlReturn});
    }
    const WorkspaceShortcutActions::Action &callback = callbackFor(actions, row);
    const std::optional<KeyCombo> binding = settings.bindingFor(row.action);
    // This also skips empty callbacks, which would throw when called.
    if (!callback || !binding || !destinationExists(actions, row.action)) continue;
    // The capture copies the function even though callback is a reference, so the entry does not
    // depend on actions staying alive. A plain action has no answer to give, so the wrapper
    // returns true and the key counts as handled.
    entries.append({*binding, [callback] {
                      callback();
                      return true;
                    }});
  }
  // Besides their bindings, the tabs step with the brace keys: right brace on, left back.
  const auto step = [](const WorkspaceShortcutActions::Action &callback) {
    // The parameter is a reference here too, and the capture by value gives the entry its own
    // copy.
    return [callback] {
      callback();
      return true;
    };
  };
  // The brace keys come last, so a binding of the person's on the same keys wins. They need only
  // the callback: they go on stepping through the tabs when Next tab or Previous tab is unbound.
  if (actions.nextTab) entries.append({braceCombo(u']'), step(actions.nextTab)});
  if (actions.previousTab) entries.append({braceCombo(u'['), step(actions.previousTab)});
  return entries;
}

QString shortcutMenuLabel(const QString &thing, const std::optional<KeyCombo> &binding) {
  QString label = QStringLiteral("New ") + thing;
  // The blanks are added together with the binding, so a label without one has nothing trailing
  // after the name.
  if (binding) label += QStringLiteral("  ") + binding->label();
  return label;
}

}  // namespace tuvo
