#pragma once

#include <array>

namespace tuvo {

// Stored by value name; the order indexes UiTheme::tagColours.
enum class TagColour { mustard, rust, olive, teal, sage, slate, plum, rose };

inline constexpr std::array<const char16_t *, 8> kTagColourNames{u"mustard", u"rust",  u"olive", u"teal",
                                                                 u"sage",    u"slate", u"plum",  u"rose"};
inline constexpr int kTagColourCount = 8;

}  // namespace tuvo
