#pragma once

class QWidget;

namespace tuvo {

// Inside any text field, or a widget that takes text input.
[[nodiscard]] bool isTextInput(const QWidget *widget);
// The widget or a control around it, up to its window, is activated by keys of its own (a
// button, a tab, a menu entry, a list): it keeps Return and the arrows.
[[nodiscard]] bool offersActivation(const QWidget *widget);

}  // namespace tuvo
