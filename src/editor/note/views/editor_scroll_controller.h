#pragma once

#include "core/observable.h"

namespace tuvo {

// The note editor's scroll position as the layers over and under the text follow it: they
// listen to changed() and re-place or repaint themselves, so scrolling never rebuilds the body.
class EditorScrollController final : public Observable {
public:
  using Observable::Observable;

  [[nodiscard]] double offset() const { return m_offset; }
  void setOffset(double offset) {
    if (offset == m_offset) return;
    m_offset = offset;
    notifyChanged();
  }

private:
  double m_offset = 0;
};

}  // namespace tuvo
