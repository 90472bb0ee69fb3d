/*
 * Makes shortcut label getters that hold the settings by reference, so those must outlive them.
 */
#include "app/wiring/app_context.h"

namespace tuvo {

std::function<QString()> shortcutLabelOf(const ShortcutSettings &shortcuts, ShortcutAction action) {
  return [&shortcuts, action] { return shortcuts.labelFor(shortcutActionName(action)); };
}

}  // namespace tuvo
