#pragma once

namespace tuvo {

// Makes the painted rows of MenuView visible to assistive technology: the menu is a popup
// menu whose children are its entries (menu items, separators and the header), and the
// highlighted row is reported as focused.
void installMenuAccessibility();

}  // namespace tuvo
