#pragma once

#include <QString>

namespace tuvo {

// A random version-4 UUID from the OS random source: 8-4-4-4-12 lower-case hex.
[[nodiscard]] QString newUuidV4();

// True for text in exactly that form (any version nibble, lower or upper case hex).
[[nodiscard]] bool isUuidText(const QString &text);

}  // namespace tuvo
