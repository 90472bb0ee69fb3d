#pragma once

#include <QString>

namespace tuvo {

enum class FolderRefusal { emptyName, longName, nameTaken, tooDeep, intoItself, gone, full };

// The sentence a screen shows for the refusal.
[[nodiscard]] QString folderRefusalMessage(FolderRefusal refusal);
// "FolderRefusal.gone".
[[nodiscard]] QString folderRefusalText(FolderRefusal refusal);

}  // namespace tuvo
