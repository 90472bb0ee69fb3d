#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tuvo {

// One licence text of the application's listing, read from its assets when first asked.
struct LicenceEntry {
  QString package;
  QStringList assets;
  [[nodiscard]] QString text(const QString &assetsFolder) const;
};

// The fonts (one entry each), the voice-activity model and, when the noise remover is
// available, the noise model; registering again replaces the listing.
void registerLicences(bool noiseRemoverAvailable);
[[nodiscard]] const QList<LicenceEntry> &licenceListing();

}  // namespace tuvo
