#pragma once

namespace tuvo {

// Gives the notes list's painted items their own accessible children: rows as list items,
// headings as headers, share headings that open their sharing and period cards as buttons
// (cards also say whether they are open). Idempotent.
void installNotesListAccessibility();

}  // namespace tuvo
