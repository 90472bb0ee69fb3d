#pragma once

#include "platform/desktop/shortcut_settings.h"

#include <QString>

namespace tuvo {

// The action's title, also its label in menus and messages. While the assistant is on,
// `findNotes` searches or asks.
[[nodiscard]] QString shortcutActionTitle(ShortcutAction action, bool assistantEnabled = false);
// One sentence on what the action does.
[[nodiscard]] QString shortcutActionDescription(ShortcutAction action);

}  // namespace tuvo
