#pragma once

#include <QString>

#include <Qt>
#include <vector>

namespace tuvo {

// One key press as the keyboard router sees it.
struct TypedKey {
  int key = 0;  // Qt::Key
  Qt::KeyboardModifiers modifiers;
  QString text;  // what the press types
};

// What was typed while the focus moved to a field that is not there yet: text, Enter as a
// line break, Escape and paste, in typing order.
class TypedKeyBuffer {
public:
  struct Item {
    enum class Kind { text, escape, paste };
    Kind kind = Kind::text;
    QString text;
    friend bool operator==(const Item &, const Item &) = default;
  };
  // One step of the replay: a run of text joined, an Escape (the last step), or a paste.
  using Step = Item;

  // True when the press is kept (or dropped on purpose) and must go no further; false for a
  // Control or Super combination the application's shortcuts should see.
  bool press(const TypedKey &key);
  // Whether `press` would keep the key from the shortcuts.
  [[nodiscard]] static bool takes(const TypedKey &key);
  [[nodiscard]] const std::vector<Item> &items() const { return m_items; }
  [[nodiscard]] std::vector<Step> replaySteps() const;

private:
  void removeLastUnit();
  std::vector<Item> m_items;
};

}  // namespace tuvo
