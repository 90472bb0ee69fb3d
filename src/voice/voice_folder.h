#pragma once

#include "core/private_files.h"

#include <QString>

namespace tuvo {

// Recordings in progress, their markers and decoded PCM live in a folder only this user
// can enter, not the shared temporary folder: other users could plant or read files there.
// "<application data>/voice-work", created with mode 0700; empty when it cannot be made private.
[[nodiscard]] QString voiceWorkFolder();

// Whether `path` is a regular file (not a link) owned by this user: recovery takes up
// nothing else.
[[nodiscard]] bool isOwnFile(const QString &path);

// A unique path in `folder`: prefix, process id, microseconds since the epoch, a random
// 32-bit number, suffix.
[[nodiscard]] QString uniqueWorkPath(const QString &folder, const QString &prefix, const QString &suffix);

}  // namespace tuvo
