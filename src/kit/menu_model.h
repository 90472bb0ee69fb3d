#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "kit/icon_glyph.h"

namespace tuvo {

struct MenuAction {
  QString id;
  QString label;
  IconGlyph icon;
  std::optional<QString> hint;
  bool destructive = false;
  bool enabled = true;
  std::optional<bool> checked;  // nothing: not checkable
};

struct MenuEntry {
  enum class Kind { action, separator, header };
  static constexpr double kActionHeight = 32;
  static constexpr double kSeparatorHeight = 9;
  static constexpr double kHorizontalPadding = 8;

  Kind kind = Kind::action;
  MenuAction action;  // action items only
  QString key;        // action items only
  QString headerText;
  bool enabled = true;

  [[nodiscard]] double height() const;
  [[nodiscard]] bool selectable() const { return kind == Kind::action && enabled; }
};

using MenuGroups = QList<QList<MenuAction>>;

// Drops empty groups, puts a separator between the others and the header (when given) first.
[[nodiscard]] QList<MenuEntry> groupMenuEntries(const MenuGroups &groups, const std::optional<QString> &header,
                                                const std::function<QString(const QString &)> &keyFor);

[[nodiscard]] MenuGroups folderMenuActions(bool allowNesting = true);
[[nodiscard]] QString folderMenuKey(const QString &actionId, const QString &folderId);

// Keyboard state of an open menu: the highlighted row moves over selectable rows only and
// wraps around; Enter chooses it.
class MenuNavigator {
public:
  explicit MenuNavigator(QList<MenuEntry> entries) : m_entries(std::move(entries)) {}

  [[nodiscard]] const QList<MenuEntry> &entries() const { return m_entries; }
  [[nodiscard]] int current() const { return m_current; }  // -1: nothing highlighted
  void moveNext() { step(+1); }
  void movePrevious() { step(-1); }
  void moveFirst();
  void moveLast();
  // Pointer hover: highlights a selectable row, clears the highlight elsewhere.
  void hover(int index);
  // The id the menu closes with, when the highlighted row can be chosen.
  [[nodiscard]] std::optional<QString> activate() const;
  [[nodiscard]] std::optional<QString> activateAt(int index) const;

private:
  void step(int delta);

  QList<MenuEntry> m_entries;
  int m_current = -1;
};

}  // namespace tuvo
