/*
 * Checks how a combination is turned into a registration and how SystemHotkeys behaves when the
 * desktop accepts, refuses or releases keys. A fake facility stands in for the desktop: tests
 * simulate key presses on it and mark keys as held by others, then look at the actions that ran
 * and at the state kept per action.
 */
#include "platform/desktop/system_hotkeys.h"

#include "testing/platform/fake_desktop_facilities.h"

#include <gtest/gtest.h>

using namespace tuvo;
using M = HotkeyModifier;

namespace {

KeyCombo comboOf(ShortcutAction action) { return ShortcutSettings::defaultFor(action); }

TEST(HotkeyRegistrationTest, IdentifierPhysicalKeyAndModifierOrder) {
  KeyCombo ctrlShift = comboOf(ShortcutAction::newNote);
  // The default for `newNote` brings Control and the N key; only Shift is added here.
  ctrlShift.shift = true;
  const HotkeyRegistration a = hotkeyRegistrationFor(ShortcutAction::openApp, ctrlShift);
  EXPECT_EQ(a.identifier, QStringLiteral("veverized.openApp"));
  // The upper part, 0x7, is the usage page and 0x11 the key within it.
  EXPECT_EQ(a.physicalKey, 0x70011);  // N by its HID usage
  EXPECT_EQ(a.modifiers, (QList<M>{M::control, M::shift}));

  KeyCombo superAltCtrl = comboOf(ShortcutAction::newNote);
  superAltCtrl.meta = true;
  superAltCtrl.alt = true;
  // Meta was set before Alt, yet the list starts with Alt: the order comes from the conversion,
  // not from the caller.
  EXPECT_EQ(hotkeyRegistrationFor(ShortcutAction::newNoteAnywhere, superAltCtrl).modifiers,
            (QList<M>{M::alt, M::control, M::meta}));
}

class SystemHotkeysTest : public ::testing::Test {
protected:
  // Declared before `hotkeys`, which keeps a reference to it; members are built in this order and
  // destroyed in reverse.
  tuvo::testing::FakeHotkeyFacility facility;
  QList<ShortcutAction> pressed;
  SystemHotkeys hotkeys{facility, [this](ShortcutAction a) { pressed.append(a); }};
  const KeyCombo altShiftL = comboOf(ShortcutAction::openApp);
  const KeyCombo altShiftN = comboOf(ShortcutAction::newNoteAnywhere);
};

TEST_F(SystemHotkeysTest, ARegisteredKeyRunsItsActionFromAnywhere) {
  EXPECT_EQ(hotkeys.registerHotkey(ShortcutAction::openApp, altShiftL), std::nullopt);
  EXPECT_TRUE(facility.press(0x7000F, {M::alt, M::shift}));
  EXPECT_EQ(pressed, QList<ShortcutAction>{ShortcutAction::openApp});
  // Nothing to register only removes the earlier one.
  EXPECT_EQ(hotkeys.registerHotkey(ShortcutAction::openApp, std::nullopt), std::nullopt);
  // The same press that ran the action above now finds no registration.
  EXPECT_FALSE(facility.press(0x7000F, {M::alt, M::shift}));
  EXPECT_FALSE(hotkeys.isTaken(ShortcutAction::openApp));
}

TEST_F(SystemHotkeysTest, ARefusedChangeKeepsTheOldKeyOrMarksTheActionTaken) {
  ASSERT_EQ(hotkeys.registerHotkey(ShortcutAction::openApp, altShiftL), std::nullopt);
  // From here on the fake refuses N with Alt and Shift, while L stays free to be registered again.
  facility.heldElsewhere.insert({0x70011, {M::alt, M::shift}});
  EXPECT_EQ(hotkeys.registerHotkey(ShortcutAction::openApp, altShiftN), kHotkeyTakenText);
  EXPECT_FALSE(hotkeys.isTaken(ShortcutAction::openApp));
  EXPECT_TRUE(facility.press(0x7000F, {M::alt, M::shift}));  // the old one still works
  EXPECT_EQ(pressed.size(), 1);

  // When the old one cannot come back either, the action is taken.
  facility.heldElsewhere.insert({0x7000F, {M::alt, M::shift}});
  // L is released at the start of this call, so with both keys held elsewhere neither the new nor
  // the earlier one can be registered.
  EXPECT_EQ(hotkeys.registerHotkey(ShortcutAction::openApp, altShiftN), kHotkeyTakenText);
  EXPECT_TRUE(hotkeys.isTaken(ShortcutAction::openApp));
  EXPECT_FALSE(hotkeys.isRegistered(ShortcutAction::openApp));
  EXPECT_EQ(QString::fromLatin1("That shortcut is already used by your desktop or another app."), kHotkeyTakenText);
}

TEST_F(SystemHotkeysTest, UnregisterAllReleasesEveryKey) {
  (void)hotkeys.registerHotkey(ShortcutAction::openApp, altShiftL);
  (void)hotkeys.registerHotkey(ShortcutAction::newNoteAnywhere, altShiftN);
  hotkeys.unregisterAll();
  EXPECT_TRUE(facility.registered.empty());
  UnsupportedHotkeys none;
  // The empty callback is allowed, as it is tested before each use.
  SystemHotkeys refused(none, {});
  EXPECT_EQ(refused.registerHotkey(ShortcutAction::openApp, altShiftL), kHotkeyTakenText);
  EXPECT_TRUE(refused.isTaken(ShortcutAction::openApp));
}

}  // namespace
