#pragma once

#include "core/json/json_value.h"

#include <QKeySequence>
#include <QString>

#include <optional>

class QKeyEvent;

namespace tuvo {

// A key with its stored ids: the logical id (a character key: the code of its lower-case
// character; a named key: 0x1_0000_0000 plus its number) and the physical id (USB HID usage,
// page 7). Unknown ids name no key.
struct KeyInfo {
  qint64 logicalId = 0;
  qint64 physicalId = 0;
  int evdevCode = 0;   // Linux input code; the X key code is this plus 8
  int qtKey = 0;       // Qt::Key of the unshifted key
  QString name;        // printable label before upper-casing
};

[[nodiscard]] const KeyInfo *keyByLogicalId(qint64 id);
[[nodiscard]] const KeyInfo *keyByPhysicalId(qint64 id);
// The key an event was typed on: its unshifted key (Shift+1 is Digit 1), by the scan code
// when Qt reports a shifted symbol. Nothing for keys outside the table.
[[nodiscard]] const KeyInfo *keyOfEvent(const QKeyEvent &event);

struct KeyCombo {
  qint64 logicalKey = 0;
  qint64 physicalKey = 0;
  bool meta = false;
  bool control = false;
  bool alt = false;
  bool shift = false;

  friend bool operator==(const KeyCombo &, const KeyCombo &) = default;

  [[nodiscard]] static std::optional<KeyCombo> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] QString label() const;
  [[nodiscard]] QString compactLabel() const;
  // Same logical key and exactly these modifiers (either side; Num Lock and repeats do not
  // matter; the physical key plays no part).
  [[nodiscard]] bool matches(const QKeyEvent &event) const;
  [[nodiscard]] QKeySequence toKeySequence() const;
};

// The combination a key-down event makes; nothing for a lone modifier or an unknown key.
[[nodiscard]] std::optional<KeyCombo> comboForEvent(const QKeyEvent &event);

}  // namespace tuvo
