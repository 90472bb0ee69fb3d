#pragma once

namespace tuvo {

// Gives the folder tree's painted rows accessible children: folders as buttons with their
// expanded and selected states and their counts spoken as "3 notes", notes as list items.
// Idempotent.
void installFolderTreeAccessibility();

}  // namespace tuvo
