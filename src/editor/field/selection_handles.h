#pragma once

#include "editor/field/field_host.h"

#include <optional>

namespace tuvo {

// What the selection overlay shows after a frame.
struct HandleVisibility {
  bool start = false;
  bool end = false;
  bool toolbarAnchor = false;
  friend bool operator==(const HandleVisibility &, const HandleVisibility &) = default;
};

// The selection's end points in content coordinates: one for a caret, two (start, end) for
// a range; each at the bottom-centre of its caret, as the handles hang below the text.
[[nodiscard]] QList<QPointF> selectionEndpoints(const FieldHost &host, const EditorSelection &selection);
// The height of the row holding an offset; 0 before layout.
[[nodiscard]] double lineHeightAt(const FieldHost &host, qsizetype offset);

// Which handles show: a handle only while its caret point lies inside the visible box
// (content coordinates, grown by 0.5), the toolbar anchor while either end does.
[[nodiscard]] HandleVisibility handleVisibility(const FieldHost &host, bool showHandles, bool contextBarVisible,
                                                QRectF visibleBox);

// A drag of one selection handle: the selection follows in whole-line steps from where
// the handle was taken, and the two ends never cross or meet.
class HandleDrag {
public:
  // pointerY in content coordinates.
  void start(const FieldHost &host, bool isStartHandle, QPointF pointer);
  // The new selection, or none when nothing changes.
  [[nodiscard]] std::optional<EditorSelection> update(const FieldHost &host, QPointF pointer);
  [[nodiscard]] bool active() const { return m_active; }
  void end() { m_active = false; }

private:
  bool m_active = false;
  bool m_isStart = true;
  double m_dragLineY = 0;
  double m_dragTarget = 0;
};

}  // namespace tuvo
