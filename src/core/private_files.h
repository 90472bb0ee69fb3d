#pragma once

#include <QString>

namespace tuvo {

// Creates `path` (and missing parents) when missing and narrows it to 0700; false when it is
// not a folder of this user afterwards. A link in its place is never followed.
[[nodiscard]] bool ensurePrivateFolder(const QString &path);

// Whether `path` is a folder of this user, not a link, that nobody else may enter.
[[nodiscard]] bool isPrivateFolder(const QString &path);

// Narrows every folder below `root` (itself included) to 0700 and every file to 0600. Links
// are neither followed nor changed, and things of other users are left alone. False when
// something could not be narrowed.
bool narrowTree(const QString &root);

}  // namespace tuvo
