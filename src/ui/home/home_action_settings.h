#pragma once

#include <QString>

namespace tuvo {

// The app settings and key bindings that the page's menu and the note actions read.
// Every member has a default, so a host gives only what it has.
class HomeActionSettings {
public:
  virtual ~HomeActionSettings() = default;
  // "askBeforeDeleting.v1"
  [[nodiscard]] virtual bool askBeforeDeleting() const { return true; }
  virtual void setAskBeforeDeleting(bool ask) { (void)ask; }
  // "alwaysOnTop.v1"
  [[nodiscard]] virtual bool alwaysOnTop() const { return false; }
  virtual void toggleAlwaysOnTop() {}
  // "hiddenFolderVisible.v1"
  [[nodiscard]] virtual bool hiddenFolderVisible() const { return true; }
  // The display text of the key combination bound to a shortcut action ("Ctrl + Shift + T"),
  // named as the shortcut settings name it ("splitEditor"); empty when unbound.
  [[nodiscard]] virtual QString shortcutText(const QString &action) const {
    (void)action;
    return {};
  }
};

}  // namespace tuvo
