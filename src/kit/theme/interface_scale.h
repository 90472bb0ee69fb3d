#pragma once

#include <QMargins>
#include <QObject>

#include <cmath>
#include <initializer_list>

namespace tuvo {

// How large the interface is drawn: the window's zoom scales every length, the interface text
// size scales text on top of it. Qt has no per-window scale that can change while running,
// so the views size themselves from this.
struct InterfaceScale {
  double zoom = 1;
  double text = 1;

  [[nodiscard]] double length(double px) const { return px * zoom; }
  [[nodiscard]] int lengthPx(double px) const { return int(std::lround(px * zoom)); }
  [[nodiscard]] QMargins marginsPx(const QMargins &m) const {
    return {lengthPx(m.left()), lengthPx(m.top()), lengthPx(m.right()), lengthPx(m.bottom())};
  }
  [[nodiscard]] double textSize(double px) const { return px * zoom * text; }
  [[nodiscard]] double textFactor() const { return zoom * text; }
  // Each of a view's lengths at the window's zoom, in place.
  void scaleLengths(std::initializer_list<int *> lengths) const {
    for (int *length : lengths) *length = lengthPx(*length);
  }
  friend bool operator==(const InterfaceScale &, const InterfaceScale &) = default;
};

// Tells the views that size themselves from the scale to lay themselves out again.
class InterfaceScaleNotifier final : public QObject {
  Q_OBJECT

signals:
  void changed();
};

// Set by the application view whenever it applies the settings.
void setInterfaceScale(const InterfaceScale &scale);
[[nodiscard]] const InterfaceScale &interfaceScale();
[[nodiscard]] InterfaceScaleNotifier &interfaceScaleNotifier();

}  // namespace tuvo
