#include "ui/settings/shortcuts_section.h"

#include "platform/desktop/shortcut_titles.h"
#include "store/json_file_store.h"

#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace tuvo;

namespace {

using SA = ShortcutAction;

// Goes through the real event translation, so the tests cover that step too. `text` is what Qt
// delivers with the key: Ctrl+N arrives with the control character 0x0e, not with the letter n.
ShortcutKey sectionPress(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {}) {
  const QKeyEvent event(QEvent::KeyPress, key, mods, text);
  return shortcutKeyOf(event);
}

// Hands out refusals for chosen actions and records every call.
class ScriptedHotkeys final : public ShortcutHotkeys {
public:
  // Refusal goes by action alone, whatever the combination, and clearing the list makes the same
  // changes succeed on a second try.
  QList<SA> refuse;
  QList<std::pair<SA, std::optional<KeyCombo>>> calls;
  std::optional<QString> reregisterHotkey(SA action, const std::optional<KeyCombo> &combo) override {
    // Recorded before the refusal is decided, so refused calls are in the list and a rollback
    // shows up as one more entry.
    calls.append({action, combo});
    if (refuse.contains(action)) return QStringLiteral("That shortcut is already used by your desktop or another app.");
    return std::nullopt;
  }
  bool isHotkeyTaken(SA) const override { return false; }
  std::optional<QString> hotkeyError() const override { return std::nullopt; }
  bool isWayland() const override { return false; }
};

class ShortcutsSectionTest : public ::testing::Test {
protected:
  // Members are destroyed in reverse order: the settings go before the store they were built on,
  // and the store before its folder is removed.
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> store;
  std::unique_ptr<ShortcutSettings> shortcuts;
  ShortcutSectionState state;

  void SetUp() override {
    JsonFileStoreOptions options;
    options.folder = dir.path();
    store = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), options);
    auto loading = store->load();
    // Loading finishes asynchronously. The settings read from the store right after this, so they
    // must not start earlier.
    waitUntil([&] { return loading.isFinished(); });
    shortcuts = std::make_unique<ShortcutSettings>(*store);
    shortcuts->load();
  }
  // Records one key for `action` and applies what it asks for.
  void record(SA action, const ShortcutKey &key) {
    // Taps only when this action's recorder is not open yet. A second tap would close it, and a
    // pending swap could not receive its Enter.
    if (state.recordingAction != action) state.tapRecorder(action);
    // Nothing comes back while the recorder waits, shows a hint or offers a swap, so in those
    // cases the stored bindings stay as they are.
    if (auto changes = state.recordKey(key, *shortcuts)) {
      EXPECT_EQ(applyShortcutChanges(*changes, *shortcuts, nullptr), std::nullopt);
    }
  }
};

TEST_F(ShortcutsSectionTest, ConflictOffersASwapThatEnterMakesAndEscapeDrops) {
  const std::optional<KeyCombo> newNote = shortcuts->bindingFor(SA::newNote);
  const std::optional<KeyCombo> newTask = shortcuts->bindingFor(SA::newTask);
  ASSERT_TRUE(newNote && newTask);

  record(SA::newTask, sectionPress(Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e")));
  ASSERT_TRUE(state.pendingShortcut);
  // The cap already shows the wanted keys while the swap is pending, although the stored binding
  // is still the old one.
  EXPECT_EQ(state.capLabel(SA::newTask, *shortcuts), newNote->compactLabel());
  EXPECT_EQ(state.recorderNote(*shortcuts), newNote->compactLabel() + QStringLiteral(" is already New note. ↵ swaps them, so New note gets ") +
                                                newTask->compactLabel() + QStringLiteral(". esc keeps both as they were."));

  // Escape closes the recorder and drops the offer. Both bindings are unchanged, which shows that
  // the first key press stored nothing.
  record(SA::newTask, sectionPress(Qt::Key_Escape));
  EXPECT_FALSE(state.recordingAction);
  EXPECT_EQ(shortcuts->bindingFor(SA::newNote), newNote);
  EXPECT_EQ(shortcuts->bindingFor(SA::newTask), newTask);

  // The recorder was closed by Escape, so this call opens it again. The Return that follows finds
  // it open with a swap pending and is taken as the confirmation, not as a new shortcut.
  record(SA::newTask, sectionPress(Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e")));
  record(SA::newTask, sectionPress(Qt::Key_Return));
  EXPECT_FALSE(state.recordingAction);
  EXPECT_EQ(shortcuts->bindingFor(SA::newNote), newTask);
  EXPECT_EQ(shortcuts->bindingFor(SA::newTask), newNote);
}

TEST_F(ShortcutsSectionTest, KeysWithoutAModifierHintOrUnbind) {
  // A plain letter is turned down with a hint and the recorder stays open, so the next key can
  // still be recorded.
  record(SA::zoomIn, sectionPress(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
  EXPECT_TRUE(state.recordingAction);
  EXPECT_EQ(state.recorderNote(*shortcuts), QStringLiteral("Include Ctrl, Alt, Shift or Super."));

  // A lone modifier waits; Shift is a modifier of its own.
  record(SA::zoomIn, sectionPress(Qt::Key_Shift, Qt::ShiftModifier));
  EXPECT_TRUE(state.recordingAction);
  record(SA::zoomIn, sectionPress(Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")));
  EXPECT_FALSE(state.recordingAction);
  ASSERT_TRUE(shortcuts->bindingFor(SA::zoomIn));
  EXPECT_TRUE(shortcuts->bindingFor(SA::zoomIn)->shift);

  // The Shift+A above closed the recorder, so this opens it again. Backspace without a modifier
  // stores an empty binding.
  record(SA::zoomIn, sectionPress(Qt::Key_Backspace));
  EXPECT_EQ(shortcuts->bindingFor(SA::zoomIn), std::nullopt);
  EXPECT_EQ(state.capLabel(SA::zoomIn, *shortcuts), QStringLiteral("None"));
  // The open recorder's prompt takes the place of the label "None", though the action is still
  // unbound.
  state.tapRecorder(SA::zoomIn);
  EXPECT_EQ(state.capLabel(SA::zoomIn, *shortcuts), QStringLiteral("Press keys"));
  // An unbound action counts as customised because its default has keys. Being changed twice,
  // first to Shift+A and then to nothing, still makes it one entry.
  EXPECT_EQ(shortcuts->customisedCount(), 1);
  EXPECT_EQ(defaultShortcutChanges(*shortcuts).size(), 1);
}

TEST_F(ShortcutsSectionTest, SwapIntoAnUnboundActionLeavesTheOtherWithoutKeys) {
  // Unbinds New task first, so the swap below has no keys to hand to New note.
  record(SA::newTask, sectionPress(Qt::Key_Delete));
  const std::optional<KeyCombo> newNote = shortcuts->bindingFor(SA::newNote);
  record(SA::newTask, sectionPress(Qt::Key_N, Qt::ControlModifier, QStringLiteral("\x0e")));
  EXPECT_TRUE(state.recorderNote(*shortcuts).endsWith(QStringLiteral("so New note has no keys. esc keeps both as they were.")));
  // The keypad's Enter is a different key code and carries a modifier, yet it has to confirm the
  // swap just as Return does.
  record(SA::newTask, sectionPress(Qt::Key_Enter, Qt::KeypadModifier));
  EXPECT_EQ(shortcuts->bindingFor(SA::newNote), std::nullopt);
  EXPECT_EQ(shortcuts->bindingFor(SA::newTask), newNote);
}

TEST_F(ShortcutsSectionTest, ARefusedSystemHotkeyStoresNothingAndPutsBackTheOnesDone) {
  ScriptedHotkeys hotkeys;
  hotkeys.refuse = {SA::newNoteAnywhere};
  const KeyCombo ctrlAltO = *comboForEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier));
  const KeyCombo ctrlAltP = *comboForEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier));
  const std::optional<KeyCombo> before = shortcuts->bindingFor(SA::openApp);
  // Zoom in belongs to the app alone, while the other two are system-wide. The refused one comes
  // last, so one hotkey is already registered when the refusal arrives.
  const ShortcutChanges changes{{SA::zoomIn, std::nullopt}, {SA::openApp, ctrlAltO}, {SA::newNoteAnywhere, ctrlAltP}};
  EXPECT_TRUE(changesSystemHotkeys(changes));
  EXPECT_EQ(applyShortcutChanges(changes, *shortcuts, &hotkeys),
            QStringLiteral("That shortcut is already used by your desktop or another app."));
  // Zoom in leads the list and was not refused, yet it is not stored either: storing waits until
  // the hotkeys have all been accepted.
  EXPECT_EQ(shortcuts->customisedCount(), 0);
  // The three calls are openApp registered, newNoteAnywhere refused, then openApp registered again
  // with its earlier binding.
  ASSERT_EQ(hotkeys.calls.size(), 3);
  EXPECT_EQ(hotkeys.calls[2], std::make_pair(SA::openApp, before));

  hotkeys.refuse.clear();
  hotkeys.calls.clear();
  EXPECT_EQ(applyShortcutChanges(changes, *shortcuts, &hotkeys), std::nullopt);
  EXPECT_EQ(hotkeys.calls.size(), 2);  // only the system-wide ones
  EXPECT_EQ(shortcuts->bindingFor(SA::openApp), ctrlAltO);
  EXPECT_EQ(shortcuts->bindingFor(SA::zoomIn), std::nullopt);
}

TEST_F(ShortcutsSectionTest, SearchMatchesTitlesAndPressedKeys) {
  QStringList zoom;
  for (const ShortcutSectionGroup &g : shortcutSectionGroups())
    for (SA a : g.actions)
      if (shortcutMatchesQuery(shortcutActionTitle(a), shortcuts->bindingFor(a), QStringLiteral(" ZOOM ")))
        zoom.append(shortcutActionName(a));
  EXPECT_EQ(zoom, (QStringList{QStringLiteral("zoomIn"), QStringLiteral("zoomOut"), QStringLiteral("resetZoom")}));

  // Key capture: a modifier alone waits, the combination fills the field and ends capture.
  state.filterShown = true;
  // The lone Ctrl is reported as taken, so the field does not handle it, but capture goes on until
  // a full combination arrives.
  EXPECT_TRUE(state.captureKey(sectionPress(Qt::Key_Control, Qt::ControlModifier)));
  EXPECT_TRUE(state.filterShown);
  EXPECT_TRUE(state.captureKey(sectionPress(Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("="))));
  EXPECT_FALSE(state.filterShown);
  const std::optional<KeyCombo> zoomIn = shortcuts->bindingFor(SA::zoomIn);
  ASSERT_TRUE(zoomIn);
  // The field receives the same label text that the search compares with, which is why the next
  // check finds the action by its keys.
  EXPECT_EQ(state.filterText, zoomIn->compactLabel());
  EXPECT_TRUE(shortcutMatchesQuery(shortcutActionTitle(SA::zoomIn), zoomIn, state.filterText));
  EXPECT_FALSE(state.captureKey(sectionPress(Qt::Key_A)));  // capture is off: the field types

  // The spaces are kept in the message, although matching trims the query.
  EXPECT_EQ(noShortcutMatchText(QStringLiteral(" qq ")), QStringLiteral("No shortcut is called or set to “ qq ”."));
  // Every listed action once; the camera never. The panel's key is one of those from anywhere.
  QList<SA> listed;
  for (const ShortcutSectionGroup &g : shortcutSectionGroups()) listed.append(g.actions);
  EXPECT_EQ(listed.size(), kShortcutActionCount - 1);
  EXPECT_EQ(shortcutSectionGroups().first().actions, (QList<SA>{SA::openApp, SA::newNoteAnywhere, SA::openMenuBarPanel}));
  EXPECT_FALSE(listed.contains(SA::openCamera));
}

// Covers the three outcomes: the Flatpak launch, the bare installed name, and the launch path
// itself. A space, a quote or a non-ASCII letter puts the path in single quotes. A quote inside
// closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
TEST(ShortcutsSystemCommand, QuotesWhatTheShellWouldSplit) {
  struct Case {
    bool flatpak;
    QString launch;
    QString command;
  } cases[] = {
      {true, QStringLiteral("/usr/bin/veverized"), QStringLiteral("flatpak run com.corvanta.veverized")},
      {false, QStringLiteral("/usr/bin/veverized"), QStringLiteral("veverized")},
      {false, QStringLiteral("/opt/tuvo-1.2/bin/veverized"), QStringLiteral("/opt/tuvo-1.2/bin/veverized")},
      {false, QStringLiteral("/opt/my app/veverized"), QStringLiteral("'/opt/my app/veverized'")},
      {false, QStringLiteral("/opt/it's/v"), QStringLiteral("'/opt/it'\\''s/v'")},
      {false, QStringLiteral("/opt/é/v"), QStringLiteral("'/opt/é/v'")},
  };
  for (const Case &c : cases) EXPECT_EQ(systemShortcutCommand(c.flatpak, c.launch), c.command) << c.launch.toStdString();
}

}  // namespace
