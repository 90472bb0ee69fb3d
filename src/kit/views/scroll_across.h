#pragma once

class QAbstractScrollArea;

namespace tuvo {

// Rows that scroll sideways without a scroll bar carry this property set to true (layout checks
// read it).
inline constexpr char kScrollsAcrossProperty[] = "scrollsAcross";

// A one-line row that scrolls sideways without a bar: a mouse wheel turned over it scrolls it
// across, or its far end could be reached only from a touchpad.
void scrollAcrossWithoutBar(QAbstractScrollArea &area);

}  // namespace tuvo
