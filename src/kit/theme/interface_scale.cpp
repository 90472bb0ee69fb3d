#include "kit/theme/interface_scale.h"

#include <algorithm>

namespace tuvo {

namespace {

InterfaceScale &current() {
  static InterfaceScale scale;
  return scale;
}

}  // namespace

void setInterfaceScale(const InterfaceScale &scale) {
  // Nonsense from a damaged settings file would make every view vanish or explode.
  const auto sane = [](double v) { return std::isfinite(v) && v > 0 ? std::clamp(v, 0.5, 3.0) : 1.0; };
  const InterfaceScale next{sane(scale.zoom), sane(scale.text)};
  if (next == current()) return;
  current() = next;
  emit interfaceScaleNotifier().changed();
}

const InterfaceScale &interfaceScale() {
  return current();
}

InterfaceScaleNotifier &interfaceScaleNotifier() {
  static InterfaceScaleNotifier notifier;
  return notifier;
}

}  // namespace tuvo
