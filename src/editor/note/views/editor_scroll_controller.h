#pragma once

#include "core/observable.h"

#include <functional>
#include <optional>

namespace tuvo {

// The note editor's scroll position as the layers over and under the text follow it: they
// listen to changed() and re-place or repaint themselves, so scrolling never rebuilds the body.
// A change of the viewport's height tells them once per frame, after the frame, however often
// the window was resized within it.
class EditorScrollController final : public Observable {
public:
  using AfterFrame = std::function<void(std::function<void()>)>;

  explicit EditorScrollController(QObject *parent = nullptr) : Observable(parent) {}

  [[nodiscard]] double offset() const { return m_offset; }
  void setOffset(double offset);

  // Where the after-frame update is queued; without one the extent changes stay unheard.
  void setAfterFrame(AfterFrame afterFrame) { m_afterFrame = std::move(afterFrame); }
  void setViewportExtent(double extent);
  [[nodiscard]] bool updatePending() const { return m_updatePending; }

  // An update still queued finds the position disposed and does nothing.
  void dispose() { m_disposed = true; }
  [[nodiscard]] bool disposed() const { return m_disposed; }

private:
  double m_offset = 0;
  std::optional<double> m_extent;
  AfterFrame m_afterFrame;
  bool m_updatePending = false;
  bool m_disposed = false;
};

}  // namespace tuvo
