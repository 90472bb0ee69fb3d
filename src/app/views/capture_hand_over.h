#pragma once

#include <QString>

#include <optional>

namespace tuvo {

class HomeWorkspace;
class NotePaneEditors;

// What the quick capture hands on. A session that ends before the stores are ready keeps the
// typed text in a file of this user's alone; the next start reads it back (no further than a
// note could sensibly be). None when there is no such file.
void writeCaptureDraft(const QString &path, const QString &text);
[[nodiscard]] std::optional<QString> readCaptureDraft(const QString &path);

// The capture's note once the main view has taken the window's place: opened, and its editor
// given the keyboard with the caret after the text, so that what is typed next goes on where
// the capture left off. `editors` null (editors of a test's own): only opened.
void openCapturedNote(HomeWorkspace &home, NotePaneEditors *editors, const QString &noteId);

}  // namespace tuvo
