/*
 * Checks shortcut bindings through a JsonFileStore in a temporary folder, and key combinations
 * against hand-built Qt key events. The fixture's tests pass the file's text to start() or
 * startWith(), which load the store and then the settings, and compare the bindings with what the
 * store holds afterwards. Calling start() again with saved text plays the part of a restart. The
 * KeyComboTest cases need no store.
 */
#include "platform/desktop/shortcut_settings.h"

#include "core/json/json.h"
#include "store/json_file_store.h"

#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace tuvo;
using SA = ShortcutAction;

namespace {

// The flags are in label order with meta last and optional, while KeyCombo has meta first, so they
// are reordered here.
KeyCombo keysOf(qint64 logical, bool control, bool alt, bool shift, bool meta = false) {
  const KeyInfo *key = keyByLogicalId(logical);
  return KeyCombo{logical, key ? key->physicalId : 0, meta, control, alt, shift};
}

// Goes through toJson(), so the file texts built in the tests follow the saved format.
QByteArray comboJson(const KeyCombo &c) { return json::encode(json::Value(c.toJson())).toUtf8(); }

// Members are destroyed in reverse order: the settings before the store they refer to, and the
// store before its folder is removed.
class ShortcutSettingsTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> store;
  std::unique_ptr<ShortcutSettings> shortcuts;

  void start(const QByteArray &fileText) {
    // The settings refer to the store, so they go first. Both are gone before the file is
    // rewritten, which lets a test call start() more than once.
    shortcuts.reset();
    store.reset();
    QFile file(dir.filePath(QStringLiteral("tuvo-notes.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileText);
    file.close();
    JsonFileStoreOptions options;
    options.folder = dir.path();
    store = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), options);
    auto loading = store->load();
    // The store's load finishes later, so the settings must not read from it until this wait is
    // over.
    waitUntil([&] { return loading.isFinished(); });
    shortcuts = std::make_unique<ShortcutSettings>(*store);
    shortcuts->load();
  }
  void startWith(const QByteArray &shortcutsObject) { start("{\"shortcuts.v1\": " + shortcutsObject + "}"); }
  [[nodiscard]] json::Object stored() const { return store->get(u"shortcuts.v1").toObject(); }
};

TEST_F(ShortcutSettingsTest, EmptyFileGivesTheDefaultsAndWritesNothing) {
  start("{}");
  EXPECT_EQ(shortcuts->customisedCount(), 0);
  for (SA action : allShortcutActions()) EXPECT_EQ(shortcuts->bindingFor(action), ShortcutSettings::defaultFor(action));
  // load() had nothing to change, so it only notified and did not save.
  EXPECT_TRUE(store->get(u"shortcuts.v1").isNull());
  // No two defaults are equal, and each names known keys.
  for (SA action : allShortcutActions()) {
    // A shared default would matter in load(), which unbinds an action absent from the file when
    // its combination is taken.
    EXPECT_FALSE(shortcuts->conflictWith(action, ShortcutSettings::defaultFor(action)))
        << shortcutActionName(action).toStdString();
    // fromJson() refuses ids outside the key table, so a default on an unknown key, with physical
    // id 0, would fail here.
    EXPECT_TRUE(KeyCombo::fromJson(json::Value(ShortcutSettings::defaultFor(action).toJson())));
  }
  // Page 0x70000 plus usage 0x50 for Arrow Left; the backslash below is usage 0x31.
  EXPECT_EQ(ShortcutSettings::defaultFor(SA::goBack).physicalKey, 0x70050);
  EXPECT_EQ(ShortcutSettings::defaultFor(SA::splitEditor).physicalKey, 0x70031);
}

// Each row loads one stored object and looks at one action. The others start from their defaults,
// so a row can cause a write through an action it does not name.
TEST_F(ShortcutSettingsTest, LoadTable) {
  const KeyCombo ctrlShiftX = keysOf('x', true, false, true);
  const KeyCombo altLeft = ShortcutSettings::defaultFor(SA::goBack);
  const KeyCombo ctrlQ = keysOf('q', true, false, false);
  struct Case {
    const char *what;
    QByteArray object;
    SA action;
    // Empty when the action must end up unbound.
    std::optional<KeyCombo> expected;
    bool writes;
  };
  const Case cases[] = {
      {"legacy default moves", "{\"openApp\": " + comboJson(ctrlShiftX) + "}", SA::openApp,
       ShortcutSettings::defaultFor(SA::openApp), true},
      {"repicked legacy stays", "{\"openApp\": " + comboJson(ctrlShiftX) + ", \"repicked\": [\"openApp\"]}",
       SA::openApp, ctrlShiftX, true},
      // formatStrikethrough was not in that file and its default is taken: it gives way.
      {"repicked legacy keeps its key", "{\"openApp\": " + comboJson(ctrlShiftX) + ", \"repicked\": [\"openApp\"]}",
       SA::formatStrikethrough, std::nullopt, true},
      {"new action colliding stays unbound", "{\"closeTab\": " + comboJson(altLeft) + "}", SA::goBack,
       std::nullopt, true},
      {"older key read", "{\"closePane\": " + comboJson(ctrlQ) + "}", SA::closeTab, ctrlQ, false},
      {"unbound survives", "{\"newNote\": \"unbound\"}", SA::newNote, std::nullopt, false},
      {"unreadable value falls back", "{\"newNote\": {\"logicalKey\": 12345, \"physicalKey\": 1}}", SA::newNote,
       ShortcutSettings::defaultFor(SA::newNote), false},
      {"not an object", "[1, 2]", SA::newNote, ShortcutSettings::defaultFor(SA::newNote), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    startWith(c.object);
    EXPECT_EQ(shortcuts->bindingFor(c.action), c.expected);
    // save() always writes the repicked list, so for an object that came without one its presence
    // shows that load() saved.
    EXPECT_EQ(!store->get(u"shortcuts.v1").toObject().value(u"repicked").isNull(), c.writes);
  }
}

TEST_F(ShortcutSettingsTest, SavedFormRoundTripsAndRenamesOlderKeys) {
  const KeyCombo ctrlQ = keysOf('q', true, false, false);
  startWith("{\"closePane\": " + comboJson(ctrlQ) + "}");
  // This change triggers the save; reading a binding under its older name does not write by
  // itself.
  shortcuts->unbind(SA::newNote);
  const json::Object saved = stored();
  EXPECT_FALSE(saved.contains(u"closePane"));
  EXPECT_EQ(KeyCombo::fromJson(saved.value(u"closeTab")), ctrlQ);
  EXPECT_EQ(saved.value(u"newNote").toString(), u"unbound");
  const QStringList keys = saved.keys();
  // All 48 actions are written, bound or not, plus the repicked list at the end.
  ASSERT_EQ(keys.size(), kShortcutActionCount + 1);
  EXPECT_EQ(keys.first(), u"openApp");
  EXPECT_EQ(keys.last(), u"repicked");
  // Restart: the unbound action stays unbound, the renamed one keeps its binding.
  start(json::encode(json::Value(json::Object{{QStringLiteral("shortcuts.v1"), saved}})).toUtf8());
  EXPECT_EQ(shortcuts->bindingFor(SA::newNote), std::nullopt);
  EXPECT_EQ(shortcuts->bindingFor(SA::closeTab), ctrlQ);
}

TEST_F(ShortcutSettingsTest, SetBindingTracksRepickedLegacyDefaults) {
  start("{}");
  // Attached after start(), so the notification from load() is not counted.
  QSignalSpy spy(shortcuts.get(), &Observable::changed);
  // Ctrl+Shift+X is a legacy default of openApp and also the current default of
  // formatStrikethrough; setBinding() accepts it all the same.
  const KeyCombo legacy = keysOf('x', true, false, true);
  shortcuts->setBinding(SA::openApp, legacy);
  EXPECT_TRUE(shortcuts->isRepicked(SA::openApp));
  EXPECT_EQ(stored().value(u"repicked").toArray().size(), 1);
  shortcuts->setBinding(SA::openApp, legacy);  // same: nothing
  // The first call saved and notified once; the second returned before doing either.
  EXPECT_EQ(spy.count(), 1);
  shortcuts->setBinding(SA::openApp, keysOf('q', true, true, false));
  // Ctrl+Alt+Q is not a legacy default, so choosing it clears the mark.
  EXPECT_FALSE(shortcuts->isRepicked(SA::openApp));
  EXPECT_EQ(shortcuts->customisedCount(), 1);
  // Ctrl+N belongs to newNote, so newTask cannot have it without a clash.
  EXPECT_EQ(shortcuts->conflictWith(SA::newTask, ShortcutSettings::defaultFor(SA::newNote)), SA::newNote);
}

TEST(KeyComboTest, Labels) {
  struct Case {
    KeyCombo combo;
    const char16_t *label;
    const char16_t *compact;
  };
  // Covers both sides of the casing rule: Delete, Space and Tab stay as written, while Arrow Left
  // and the letters are upper-cased. The compact form keeps the space inside ARROW LEFT.
  const Case cases[] = {
      {ShortcutSettings::defaultFor(SA::deleteNote), u"Shift + Delete", u"Shift+Delete"},
      {keysOf(' ', true, false, true), u"Ctrl + Shift + Space", u"Ctrl+Shift+Space"},
      {keysOf('k', false, true, false, true), u"Alt + Super + K", u"Alt+Super+K"},
      {ShortcutSettings::defaultFor(SA::goBack), u"Alt + ARROW LEFT", u"Alt+ARROW LEFT"},
      {ShortcutSettings::defaultFor(SA::splitEditor), u"Ctrl + \\", u"Ctrl+\\"},
      {ShortcutSettings::defaultFor(SA::previousTab), u"Ctrl + Shift + Tab", u"Ctrl+Shift+Tab"},
      {keysOf('z', false, false, false), u"Z", u"Z"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.combo.label(), QString::fromUtf16(c.label));
    EXPECT_EQ(c.combo.compactLabel(), QString::fromUtf16(c.compact));
  }
}

TEST(KeyComboTest, MatchingKeyEvents) {
  const KeyCombo ctrlShiftN = ShortcutSettings::defaultFor(SA::newTask);
  const KeyCombo altOne = ShortcutSettings::defaultFor(SA::showNotes);
  const KeyCombo previousTab = ShortcutSettings::defaultFor(SA::previousTab);
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  struct Case {
    const char *what;
    KeyCombo combo;
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scan;
    bool repeat;
    bool matches;
  };
  // Scan code 0 means there is none, so only the Qt key can identify the key. 2 + 8 is evdev code
  // 2, Digit 1, in the form the event carries; the last two rows differ only in having it or not.
  const Case cases[] = {
      {"exact", ctrlShiftN, Qt::Key_N, ctrlShift, 0, false, true},
      {"repeat", ctrlShiftN, Qt::Key_N, ctrlShift, 0, true, true},
      {"keypad (Num Lock) ignored", altOne, Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier, 0, false, true},
      {"extra modifier", ctrlShiftN, Qt::Key_N, ctrlShift | Qt::AltModifier, 0, false, false},
      {"missing modifier", ctrlShiftN, Qt::Key_N, Qt::ControlModifier, 0, false, false},
      {"other key", ctrlShiftN, Qt::Key_M, ctrlShift, 0, false, false},
      {"Backtab is Tab", previousTab, Qt::Key_Backtab, ctrlShift, 0, false, true},
      {"shifted symbol by scan code", keysOf('1', false, true, true), Qt::Key_Exclam,
       Qt::AltModifier | Qt::ShiftModifier, 2 + 8, false, true},
      {"shifted symbol without scan code", keysOf('1', false, true, true), Qt::Key_Exclam,
       Qt::AltModifier | Qt::ShiftModifier, 0, false, false},
  };
  for (const Case &c : cases) {
    // The two zeros are the native virtual key and native modifiers, which matches() does not
    // read.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.scan, 0, 0, QString(), c.repeat);
    EXPECT_EQ(c.combo.matches(event), c.matches) << c.what;
  }
}

TEST(KeyComboTest, ComboForEvent) {
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  // A lone modifier makes no combination, although the event also reports Shift among its
  // modifiers.
  EXPECT_EQ(comboForEvent(shift), std::nullopt);
  // Shift+1 on a US layout reaches Qt as "!": the stored key is Digit 1 with its HID usage.
  QKeyEvent bang(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, 2 + 8, 0, 0);
  EXPECT_EQ(comboForEvent(bang), keysOf('1', true, false, true));
  // Scan code 10 leads to the row for Digit 1, whose id is 0x70000 + 0x1D + 1.
  EXPECT_EQ(comboForEvent(bang)->physicalKey, 0x7001E);
  QKeyEvent unknown(QEvent::KeyPress, Qt::Key_MediaPlay, Qt::NoModifier);
  // The key has no row and the event no scan code, so both lookups miss.
  EXPECT_EQ(comboForEvent(unknown), std::nullopt);
  EXPECT_EQ(ShortcutSettings::defaultFor(SA::deleteNote).toKeySequence(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
}

}  // namespace
