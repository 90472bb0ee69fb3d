/*
 * Defines the object replacement character, U+FFFC, as one constant shared by its includers.
 */
#pragma once

inline constexpr char16_t kAttachmentChar = u'\uFFFC';
