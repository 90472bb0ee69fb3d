#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

enum class PaneDropZone { left, center, right };
enum class PaneDropAction { replace, swap, insert, move };

struct PaneDrop {
  PaneDropAction action = PaneDropAction::replace;
  PaneDropZone zone = PaneDropZone::center;

  friend bool operator==(const PaneDrop &, const PaneDrop &) = default;
};

[[nodiscard]] QString paneDropZoneText(PaneDropZone zone);
[[nodiscard]] QString paneDropActionText(PaneDropAction action);

inline constexpr double kDropEdgeFraction = 0.3;
inline constexpr double kDropEdgeMax = 180;

// The zone under a pointer at `x` inside a pane `width` wide; none for a pane that has not
// been laid out (no finite width above 0). Both band boundaries count as the centre.
[[nodiscard]] std::optional<PaneDropZone> dropZoneAt(double width, double x);

// The drop a pane's overlay shows while a note is dragged over it.
class DropHover {
public:
  using Ask = std::function<std::optional<PaneDrop>(PaneDropZone)>;

  // Works out the drop at the pointer; true when it differs from the one shown, which
  // is then the one to draw.
  bool update(double width, double x, const Ask &ask);
  void clear() { m_shown.reset(); }
  [[nodiscard]] const std::optional<PaneDrop> &shown() const { return m_shown; }

private:
  std::optional<PaneDrop> m_shown;
};

}  // namespace tuvo
