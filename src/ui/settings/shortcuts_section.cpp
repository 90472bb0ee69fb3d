/*
 * Holds the logic of the shortcuts section: the grouped list, its filter, the recorder and the
 * storing of changes. A Qt key event becomes a ShortcutKey in shortcutKeyOf(), and
 * ShortcutSectionState then uses it either for the filter, in captureKey(), or for a new binding,
 * in recordKey(). Recording does not write settings itself but returns ShortcutChanges, the form
 * that applyShortcutChanges() takes. That function deals with system hotkeys before it stores
 * anything, because a registration can be refused.
 */
#include "ui/settings/shortcuts_section.h"

#include "platform/desktop/shortcut_titles.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace tuvo {
namespace {

bool hasModifier(const KeyCombo &c) { return c.control || c.alt || c.shift || c.meta; }

}  // namespace

const QList<ShortcutSectionGroup> &shortcutSectionGroups() {
  using SA = ShortcutAction;
  static const QList<ShortcutSectionGroup> groups = {
      {ShortcutGroup::fromAnywhere, QStringLiteral("From anywhere"),
       QStringLiteral("Work even when another app is in front"), {SA::openApp, SA::newNoteAnywhere, SA::openMenuBarPanel}},
      {ShortcutGroup::notesAndSearch, QStringLiteral("Notes and search"), std::nullopt,
       {SA::newNote, SA::findNotes, SA::findInNote, SA::newTask, SA::newDrawing, SA::toggleTuvoAi, SA::deleteNote}},
      {ShortcutGroup::tabsAndPanes, QStringLiteral("Tabs and panes"), std::nullopt,
       {SA::goBack, SA::goForward, SA::newNoteInNewTab, SA::nextTab, SA::previousTab, SA::closeTab, SA::reopenTab,
        SA::splitEditor, SA::focusFirstPane, SA::focusSecondPane, SA::focusThirdPane}},
      {ShortcutGroup::window, QStringLiteral("Window"), std::nullopt,
       {SA::showNotes, SA::showTasks, SA::showDrawings, SA::showShared, SA::showArchive, SA::toggleSidebar,
        SA::toggleHiddenFolder, SA::toggleResults, SA::toggleAlwaysOnTop, SA::openSettings, SA::zoomIn, SA::zoomOut,
        SA::resetZoom}},
      {ShortcutGroup::writing, QStringLiteral("Writing"), std::nullopt,
       {SA::insertImage, SA::insertVideo, SA::insertFile, SA::recordVoiceNote, SA::pasteAsPlainText}},
      {ShortcutGroup::formatting, QStringLiteral("Formatting"), std::nullopt,
       {SA::cycleTextStyle, SA::formatBold, SA::formatItalic, SA::formatStrikethrough, SA::formatCode, SA::formatLink,
        SA::formatBullets, SA::formatChecklist}},
  };
  return groups;
}

// Titles match on any part, but a binding has to match its whole label, so typing a single letter
// does not list every shortcut that uses it. captureKey() fills the filter with the same
// compactLabel() text, which is why a pressed combination finds its row.
bool shortcutMatchesQuery(const QString &title, const std::optional<KeyCombo> &binding, const QString &query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty() || title.toLower().contains(q)) return true;
  return binding && binding->compactLabel().toLower() == q;
}

QString noShortcutMatchText(const QString &typed) {
  return QStringLiteral("No shortcut is called or set to “") + typed + QStringLiteral("”.");
}

QString systemShortcutCommand(bool flatpak, const QString &launchCommand) {
  // Inside Flatpak the launch command is ignored, so this test comes first.
  if (flatpak) return QStringLiteral("flatpak run com.corvanta.veverized");
  if (launchCommand == QLatin1String("/usr/bin/veverized")) return QStringLiteral("veverized");
  // ASCII word characters only: what a shell reads as one plain word.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+@%:,=-]+$"));
  if (plain.match(launchCommand).hasMatch()) return launchCommand;
  QString quoted = launchCommand;
  // A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

ShortcutKey shortcutKeyOf(const QKeyEvent &event) {
  ShortcutKey key;
  // Release is tested first because a held key also sends releases marked as auto-repeat, and
  // those must count as releases. A first press leaves kind at its default.
  if (event.type() == QEvent::KeyRelease)
    key.kind = ShortcutKey::Kind::release;
  else if (event.isAutoRepeat())
    key.kind = ShortcutKey::Kind::repeat;
  key.escape = event.key() == Qt::Key_Escape;
  key.enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  key.erase = event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
  if (event.type() == QEvent::KeyPress) key.combo = comboForEvent(event);
  return key;
}

bool changesSystemHotkeys(const ShortcutChanges &changes) {
  for (const auto &[action, combo] : changes) {
    // The combination does not matter: taking a hotkey away changes the system registration as
    // well.
    if (shortcutGroupOf(action) == ShortcutGroup::fromAnywhere) return true;
  }
  return false;
}

// Returns the refusal text, or nullopt once everything is stored. Without hotkeys the registration
// step is skipped and the changes are just stored.
std::optional<QString> applyShortcutChanges(const ShortcutChanges &changes, ShortcutSettings &settings,
                                            ShortcutHotkeys *hotkeys) {
  if (hotkeys) {
    QList<ShortcutAction> done;
    for (const auto &[action, combo] : changes) {
      if (shortcutGroupOf(action) != ShortcutGroup::fromAnywhere) continue;
      if (std::optional<QString> refusal = hotkeys->reregisterHotkey(action, combo)) {
        // The earlier hotkeys keep working: nothing is stored.
        for (ShortcutAction earlier : done) (void)hotkeys->reregisterHotkey(earlier, settings.bindingFor(earlier));
        return refusal;
      }
      done.append(action);
    }
  }
  for (const auto &[action, combo] : changes) {
    // No combination means the action is explicitly unbound, not that it returns to its default.
    if (combo)
      settings.setBinding(action, *combo);
    else
      settings.unbind(action);
  }
  return std::nullopt;
}

ShortcutChanges defaultShortcutChanges(const ShortcutSettings &settings) {
  ShortcutChanges out;
  for (ShortcutAction action : allShortcutActions()) {
    const KeyCombo def = ShortcutSettings::defaultFor(action);
    // An action the user has unbound differs from its default too, so it is included. An empty
    // result means that everything is at its default.
    if (settings.bindingFor(action) != std::optional<KeyCombo>(def)) out.append({action, def});
  }
  return out;
}

void ShortcutSectionState::tapRecorder(ShortcutAction action) {
  // A second tap on the same action closes the recorder. A tap on another one moves it there and
  // drops the pending swap and hint, which belonged to the previous action.
  if (recordingAction == action) {
    closeRecorder();
    return;
  }
  recordingAction = action;
  pendingShortcut.reset();
  recorderHint.reset();
}

void ShortcutSectionState::closeRecorder() {
  recordingAction.reset();
  pendingShortcut.reset();
  recorderHint.reset();
}

// Returns whether the key was used up. While the filter waits for a key, releases and repeats are
// swallowed too, so they do not act elsewhere; only a first press can end the wait.
bool ShortcutSectionState::captureKey(const ShortcutKey &key) {
  if (!filterShown) return false;
  if (key.kind != ShortcutKey::Kind::press) return true;
  // Tested before the combination, so that Escape cancels and does not become the filter text.
  if (key.escape) {
    filterShown = false;
    return true;
  }
  if (!key.combo) return true;  // a modifier alone waits for its key
  filterShown = false;
  filterText = key.combo->compactLabel();
  return true;
}

// A result of nullopt means there is nothing to apply, which covers cancelling, an ignored key, a
// hint and a conflict waiting for an answer. The recorder is closed before any changes are
// returned.
std::optional<ShortcutChanges> ShortcutSectionState::recordKey(const ShortcutKey &key,
                                                               const ShortcutSettings &settings) {
  if (!recordingAction || key.kind != ShortcutKey::Kind::press) return std::nullopt;
  // Copied because closeRecorder() resets recordingAction while the action is still needed for the
  // result.
  const ShortcutAction action = *recordingAction;
  if (key.escape) {
    closeRecorder();
    return std::nullopt;
  }
  // While a swap is pending, Enter confirms it and is not recorded as a key, so this has to
  // precede the handling of combinations.
  if (key.enter && pendingShortcut) {
    const PendingSwap swap = *pendingShortcut;
    closeRecorder();
    // If the action has Ctrl+K and the candidate Ctrl+L belongs to the other one, the other gets
    // Ctrl+K and the action Ctrl+L. If the action had no binding, the other ends up unbound.
    return ShortcutChanges{{swap.other, settings.bindingFor(action)}, {action, swap.candidate}};
  }
  if (!key.combo) {
    if (!key.erase) return std::nullopt;
  } else if (hasModifier(*key.combo)) {
    const KeyCombo c = *key.combo;
    // Pressing the current combination again closes the recorder without producing a change.
    if (settings.bindingFor(action) == std::optional<KeyCombo>(c)) {
      closeRecorder();
      return std::nullopt;
    }
    if (const std::optional<ShortcutAction> other = settings.conflictWith(action, c)) {
      // Nothing changes yet and the recorder stays open: Enter accepts the swap, Escape drops it,
      // and another free combination replaces it.
      pendingShortcut = PendingSwap{action, c, *other};
      recorderHint.reset();
      return std::nullopt;
    }
    closeRecorder();
    return ShortcutChanges{{action, c}};
  }
  // Combinations with a modifier have returned above, so Ctrl+Backspace is recorded as a shortcut,
  // while Backspace alone removes the binding.
  if (key.erase) {
    closeRecorder();
    return ShortcutChanges{{action, std::nullopt}};
  }
  recorderHint = QStringLiteral("Include Ctrl, Alt, Shift or Super.");
  // recorderNote() prefers a pending swap to the hint, so the swap must go for the hint to be
  // seen.
  pendingShortcut.reset();
  return std::nullopt;
}

// The candidate of a pending swap comes first, then the stored binding. An action being recorded
// therefore keeps showing its old keys, and "Press keys" appears just when it has none.
QString ShortcutSectionState::capLabel(ShortcutAction action, const ShortcutSettings &settings) const {
  if (pendingShortcut && pendingShortcut->action == action) return pendingShortcut->candidate.compactLabel();
  if (const std::optional<KeyCombo> bound = settings.bindingFor(action)) return bound->compactLabel();
  return recordingAction == action ? QStringLiteral("Press keys") : QStringLiteral("None");
}

QString ShortcutSectionState::recorderNote(const ShortcutSettings &settings, bool assistantEnabled) const {
  if (pendingShortcut) {
    const QString other = shortcutActionTitle(pendingShortcut->other, assistantEnabled);
    const QString start = pendingShortcut->candidate.compactLabel() + QStringLiteral(" is already ") + other +
                          QStringLiteral(". ↵ swaps them, so ") + other;
    // The other action receives what this one has now, the same outcome recordKey() produces on
    // Enter; with no current binding the note says it will have no keys.
    const std::optional<KeyCombo> current = settings.bindingFor(pendingShortcut->action);
    const QString middle = current ? QStringLiteral(" gets ") + current->compactLabel() : QStringLiteral(" has no keys");
    return start + middle + QStringLiteral(". esc keeps both as they were.");
  }
  if (recorderHint) return *recorderHint;
  return QStringLiteral("Press the new keys. ⌫ takes it away, esc keeps it as it was.");
}

}  // namespace tuvo
