#pragma once

class QWidget;

namespace tuvo {

// The keyboard focus is in a plain text input: a line edit such as a search box or a
// dialog's field (a note's own text field is none).
[[nodiscard]] bool typingInPlainTextInput();
// A modal dialog, a popover or another page lies over the workspace, or it is not shown.
[[nodiscard]] bool workspaceCovered(QWidget *workspace);

}  // namespace tuvo
