#pragma once

#include <QString>

namespace tuvo {

// "1 picture didn't load", "3 pictures didn't load".
[[nodiscard]] QString picturesNotLoadedText(int count);

}  // namespace tuvo
