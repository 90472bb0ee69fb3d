#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tuvo::testing {

// The contrast ratio of two colours by their relative luminance, 1 to 21.
inline double contrastRatio(const QColor &a, const QColor &b) {
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const auto luminance = [&](const QColor &c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a) + 0.05;
  const double lb = luminance(b) + 0.05;
  return std::max(la, lb) / std::min(la, lb);
}

// The widget as it shows in its window: parents' backgrounds and children included.
inline QImage shownImage(const QWidget &widget) {
  QWidget *window = widget.window();
  const QRect area(widget.mapTo(window, QPoint(0, 0)), widget.size());
  return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour most pixels have: what the widget stands on.
inline QColor dominantColour(const QImage &image) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) ++counts[line[x] | 0xFF000000u];
  }
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      best = it.key();
    }
  }
  return QColor::fromRgb(best);
}

// How well the ink stands out: the contrast of the pixel furthest from the background.
inline double inkContrast(const QImage &image) {
  const QColor ground = dominantColour(image);
  double best = 1;
  for (int y = 0; y < image.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) best = std::max(best, contrastRatio(ground, QColor::fromRgb(line[x])));
  }
  return best;
}

}  // namespace tuvo::testing
