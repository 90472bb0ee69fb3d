#pragma once

#include "kit/theme/text_style.h"

#include <QFont>
#include <QStringList>

#include <functional>

namespace tuvo {

// The first of the family and its fallbacks that `available` knows; the generic names
// "sans-serif" and "monospace" always resolve (to the system's own). Empty when nothing
// resolves, which leaves the choice to Qt.
[[nodiscard]] QStringList resolveFamilies(const QString &family, const QStringList &fallbacks,
                                          const std::function<bool(const QString &)> &available);

// The bundled fonts: static instances per weight made at build time, registered once at
// start. Needs a QGuiApplication.
class FontLibrary {
public:
  // Next to the binary ("fonts/"), else the build tree's folder.
  [[nodiscard]] static QString defaultFolder();
  // Registers every .ttf, .otf and .woff2 of the folder and returns the families it added.
  // Without them the app runs on system fonts and says so in the log.
  static QStringList registerFolder(const QString &folder);
  [[nodiscard]] static bool hasFamily(const QString &family);
  // The QFont for a style: families resolved, the weight class picking the static
  // instance, letter spacing absolute. `pixelsPerPoint` turns logical pixels to points.
  [[nodiscard]] static QFont fontFor(const TextStyle &style, double pixelsPerPoint = 96.0 / 72.0);
};

}  // namespace tuvo
