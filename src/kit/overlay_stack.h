#pragma once

#include <QList>
#include <functional>

namespace tuvo {

// The open overlays of one window, bottom to top. Escape and outside taps reach only the top
// layer, so that closing a popover does not also close the menu or dialog below it.
class OverlayStack {
public:
  struct Layer {
    int id = 0;
    bool barrierDismissible = true;
    std::function<void()> close;  // closes with nothing
  };

  int push(bool barrierDismissible, std::function<void()> close);
  // Removes the layer without running its close callback (it closed itself).
  void remove(int id);
  // Escape: closes the top layer. Returns false when nothing was open.
  bool escape();
  // A press outside the top layer: closes it when its barrier allows.
  bool tapOutside();
  // A dialog at work keeps outside presses from closing it until it is done.
  void setBarrierDismissible(int id, bool dismissible);
  [[nodiscard]] int size() const { return int(m_layers.size()); }
  [[nodiscard]] int topId() const { return m_layers.isEmpty() ? 0 : m_layers.last().id; }

private:
  bool closeTop();

  QList<Layer> m_layers;
  int m_nextId = 1;
};

}  // namespace tuvo
