#pragma once

namespace tuvo {

// Holds the place of each attachment in a note's text (U+FFFC OBJECT REPLACEMENT CHARACTER).
inline constexpr char16_t kAttachmentChar = u'\uFFFC';

}  // namespace tuvo
