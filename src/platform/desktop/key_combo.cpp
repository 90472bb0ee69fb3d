/*
 * Keeps one table of the keys a shortcut can use and translates between their stored ids, Qt key
 * codes and scan codes. The table is built on first use; the lookups return pointers into it, or
 * null for a key it lacks. A KeyCombo holds only ids and modifier flags, so label(), matches() and
 * toKeySequence() go back to the table for the rest. Key events go through keyOfEvent() both when
 * a combination is recorded and when it is matched, so both resolve a key press to the same
 * logical key.
 */
#include "platform/desktop/key_combo.h"

#include <QHash>
#include <QKeyEvent>

#include <vector>

namespace tuvo {
namespace {

// Named keys start above 32 bits, so they cannot collide with character codes: Tab is 0x100000009,
// far from any character.
constexpr qint64 kNamedPlane = 0x100000000LL;
constexpr qint64 kHidPage = 0x70000;

// The hashes hold positions in keys, so keys must keep its order once they are filled.
struct KeyTables {
  std::vector<KeyInfo> keys;
  QHash<qint64, int> byLogical;
  QHash<qint64, int> byPhysical;
  QHash<int, int> byEvdev;
  QHash<int, int> byQtKey;
};

// The first caller builds the static, which C++ makes thread-safe, and later callers share it.
// Pointers into keys stay good because nothing changes the tables afterwards.
const KeyTables &keyTables() {
  static const KeyTables tables = [] {
    KeyTables t;
    // hid is the usage number alone; the page is added here, so 0x50 for Arrow Left is stored as
    // 0x70050.
    auto add = [&t](qint64 logical, int hid, int evdev, int qtKey, QString name) {
      t.keys.push_back(KeyInfo{logical, kHidPage + hid, evdev, qtKey, std::move(name)});
    };
    // Letters in alphabetical order with their evdev codes (QWERTY positions).
    static constexpr int kLetterEvdev[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // All but the evdev code run in step with the alphabet: for n, i is 13, giving usage 0x11,
    // Key_N and evdev 49 from the array.
    for (int i = 0; i < 26; ++i) {
      add('a' + i, 0x04 + i, kLetterEvdev[i], Qt::Key_A + i, QString(QChar(u'a' + i)));
    }
    // Both code sets put 0 after 9, hence the remainder: d = 1 gives usage 0x1E and evdev 2, while
    // d = 10 gives digit 0, usage 0x27 and evdev 11.
    for (int d = 1; d <= 10; ++d) {
      const int digit = d % 10;
      add('0' + digit, 0x1D + d, 1 + d, Qt::Key_0 + digit, QString::number(digit));
    }
    add(' ', 0x2C, 57, Qt::Key_Space, QStringLiteral("Space"));
    add('-', 0x2D, 12, Qt::Key_Minus, QStringLiteral("-"));
    add('=', 0x2E, 13, Qt::Key_Equal, QStringLiteral("="));
    add('[', 0x2F, 26, Qt::Key_BracketLeft, QStringLiteral("["));
    add(']', 0x30, 27, Qt::Key_BracketRight, QStringLiteral("]"));
    add('\\', 0x31, 43, Qt::Key_Backslash, QStringLiteral("\\"));
    add(';', 0x33, 39, Qt::Key_Semicolon, QStringLiteral(";"));
    add('\'', 0x34, 40, Qt::Key_Apostrophe, QStringLiteral("'"));
    add('`', 0x35, 41, Qt::Key_QuoteLeft, QStringLiteral("`"));
    add(',', 0x36, 51, Qt::Key_Comma, QStringLiteral(","));
    add('.', 0x37, 52, Qt::Key_Period, QStringLiteral("."));
    add('/', 0x38, 53, Qt::Key_Slash, QStringLiteral("/"));
    add(kNamedPlane + 0x08, 0x2A, 14, Qt::Key_Backspace, QStringLiteral("Backspace"));
    add(kNamedPlane + 0x09, 0x2B, 15, Qt::Key_Tab, QStringLiteral("Tab"));
    add(kNamedPlane + 0x0D, 0x28, 28, Qt::Key_Return, QStringLiteral("Enter"));
    add(kNamedPlane + 0x1B, 0x29, 1, Qt::Key_Escape, QStringLiteral("Escape"));
    add(kNamedPlane + 0x7F, 0x4C, 111, Qt::Key_Delete, QStringLiteral("Delete"));
    add(kNamedPlane + 0x301, 0x51, 108, Qt::Key_Down, QStringLiteral("Arrow Down"));
    add(kNamedPlane + 0x302, 0x50, 105, Qt::Key_Left, QStringLiteral("Arrow Left"));
    add(kNamedPlane + 0x303, 0x4F, 106, Qt::Key_Right, QStringLiteral("Arrow Right"));
    add(kNamedPlane + 0x304, 0x52, 103, Qt::Key_Up, QStringLiteral("Arrow Up"));
    add(kNamedPlane + 0x305, 0x4D, 107, Qt::Key_End, QStringLiteral("End"));
    add(kNamedPlane + 0x306, 0x4A, 102, Qt::Key_Home, QStringLiteral("Home"));
    add(kNamedPlane + 0x307, 0x4E, 109, Qt::Key_PageDown, QStringLiteral("Page Down"));
    add(kNamedPlane + 0x308, 0x4B, 104, Qt::Key_PageUp, QStringLiteral("Page Up"));
    add(kNamedPlane + 0x407, 0x49, 110, Qt::Key_Insert, QStringLiteral("Insert"));
    for (int i = 0; i < 12; ++i) {
      // The evdev codes jump after F10: i = 9 gives 68, i = 10 gives 87.
      add(kNamedPlane + 0x801 + i, 0x3A + i, i < 10 ? 59 + i : 77 + i, Qt::Key_F1 + i,
          QStringLiteral("F%1").arg(i + 1));
    }
    // insert() replaces an entry with the same key, so a value repeated in a column would hide the
    // earlier row.
    for (int i = 0; i < static_cast<int>(t.keys.size()); ++i) {
      t.byLogical.insert(t.keys[i].logicalId, i);
      t.byPhysical.insert(t.keys[i].physicalId, i);
      t.byEvdev.insert(t.keys[i].evdevCode, i);
      t.byQtKey.insert(t.keys[i].qtKey, i);
    }
    return t;
  }();
  return tables;
}

template <typename K>
const KeyInfo *lookUpKey(const QHash<K, int> &index, K key) {
  // The index must be one from keyTables(), because the position found is applied to its keys.
  const auto it = index.constFind(key);
  return it == index.cend() ? nullptr : &keyTables().keys[*it];
}

bool isModifierKey(int key) {
  switch (key) {
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Alt:
  case Qt::Key_AltGr:
  case Qt::Key_Meta:
  case Qt::Key_Super_L:
  case Qt::Key_Super_R:
    return true;
  default:
    return false;
  }
}

}  // namespace

const KeyInfo *keyByLogicalId(qint64 id) { return lookUpKey(keyTables().byLogical, id); }
const KeyInfo *keyByPhysicalId(qint64 id) { return lookUpKey(keyTables().byPhysical, id); }

const KeyInfo *keyOfEvent(const QKeyEvent &event) {
  // Shift+Tab arrives as Backtab; Shift+1 as "!" which only the scan code maps back.
  const int key = event.key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : event.key();
  if (const KeyInfo *info = lookUpKey(keyTables().byQtKey, key)) return info;
  // The scan code is the evdev code plus 8, so Shift+1 with scan code 10 gives 2, Digit 1. Qt
  // reports 0 when it has no scan code; that and other values up to 8 leave no usable evdev code.
  const int scan = static_cast<int>(event.nativeScanCode());
  return scan > 8 ? lookUpKey(keyTables().byEvdev, scan - 8) : nullptr;
}

std::optional<KeyCombo> KeyCombo::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value logical = o.value(u"logicalKey");
  const json::Value physical = o.value(u"physicalKey");
  if (!logical.isInt() || !physical.isInt()) return std::nullopt;
  // Both ids must be in the table, so a combination that was read always has a name and a Qt key.
  // They are checked separately and may belong to different keys, as comboForEvent() can produce.
  if (!keyByLogicalId(logical.toInt()) || !keyByPhysicalId(physical.toInt())) return std::nullopt;
  const auto flag = [&o](QStringView name) { return o.value(name).toBool(false); };
  return KeyCombo{logical.toInt(), physical.toInt(), flag(u"meta"), flag(u"control"), flag(u"alt"),
                  flag(u"shift")};
}

json::Object KeyCombo::toJson() const {
  return json::Object{{QStringLiteral("logicalKey"), logicalKey},
                      {QStringLiteral("physicalKey"), physicalKey},
                      {QStringLiteral("meta"), meta},
                      {QStringLiteral("control"), control},
                      {QStringLiteral("alt"), alt},
                      {QStringLiteral("shift"), shift}};
}

QString KeyCombo::label() const {
  QStringList parts;
  if (control) parts << QStringLiteral("Ctrl");
  if (alt) parts << QStringLiteral("Alt");
  if (shift) parts << QStringLiteral("Shift");
  if (meta) parts << QStringLiteral("Super");
  const KeyInfo *key = keyByLogicalId(logicalKey);
  QString name = key ? key->name.trimmed() : QString();
  // These four names stay as written and others are upper-cased: k becomes K, Arrow Left becomes
  // ARROW LEFT.
  const bool keepsCase = name == u"Space" || name == u"Tab" || name == u"Backspace" || name == u"Delete";
  if (!keepsCase) name = name.toUpper();
  // A logical id outside the table has no name and shows as "Key".
  parts << (name.isEmpty() ? QStringLiteral("Key") : name);
  return parts.join(QStringLiteral(" + "));
}

// Only the separators lose their spaces: "Alt + ARROW LEFT" becomes "Alt+ARROW LEFT".
QString KeyCombo::compactLabel() const { return label().replace(QStringLiteral(" + "), QStringLiteral("+")); }

bool KeyCombo::matches(const QKeyEvent &event) const {
  const KeyInfo *key = keyOfEvent(event);
  if (!key || key->logicalId != logicalKey) return false;
  const Qt::KeyboardModifiers mods = event.modifiers();
  // Each flag must agree both ways, so an extra modifier fails just as a missing one does.
  return mods.testFlag(Qt::MetaModifier) == meta && mods.testFlag(Qt::ControlModifier) == control &&
         mods.testFlag(Qt::AltModifier) == alt && mods.testFlag(Qt::ShiftModifier) == shift;
}

QKeySequence KeyCombo::toKeySequence() const {
  const KeyInfo *key = keyByLogicalId(logicalKey);
  // An id outside the table gives an empty sequence, which stands for no shortcut.
  if (!key) return {};
  Qt::KeyboardModifiers mods;
  mods.setFlag(Qt::MetaModifier, meta);
  mods.setFlag(Qt::ControlModifier, control);
  mods.setFlag(Qt::AltModifier, alt);
  mods.setFlag(Qt::ShiftModifier, shift);
  return QKeySequence(QKeyCombination(mods, Qt::Key(key->qtKey)));
}

std::optional<KeyCombo> comboForEvent(const QKeyEvent &event) {
  // Comes before the lookup because keyOfEvent() falls back to the scan code: a modifier mapped
  // onto a letter's position would otherwise be taken for that letter.
  if (isModifierKey(event.key())) return std::nullopt;
  const KeyInfo *key = keyOfEvent(event);
  if (!key) return std::nullopt;
  const Qt::KeyboardModifiers mods = event.modifiers();
  const int scan = static_cast<int>(event.nativeScanCode());
  // The logical id follows the layout, the physical id the position. On a French layout A has scan
  // code 24, and 24 - 8 = 16 finds Q's row, so the combination gets logical id 'a' with physical
  // id 0x70014. Without a known scan code the key's own row supplies both.
  const KeyInfo *place = scan > 8 ? lookUpKey(keyTables().byEvdev, scan - 8) : nullptr;
  return KeyCombo{key->logicalId,
                  (place ? place : key)->physicalId,
                  mods.testFlag(Qt::MetaModifier),
                  mods.testFlag(Qt::ControlModifier),
                  mods.testFlag(Qt::AltModifier),
                  mods.testFlag(Qt::ShiftModifier)};
}

}  // namespace tuvo
