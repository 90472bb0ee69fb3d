/*
 * Holds a replaceable list of packages and their licence files, whose texts are read from disk on
 * each call of text().
 */
#include "app/licences.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A local static is built on first use, so the list exists whichever function asks first.
QList<LicenceEntry> &listing() {
  static QList<LicenceEntry> entries;
  return entries;
}

}  // namespace

QString LicenceEntry::text(const QString &assetsFolder) const {
  QString out;
  for (const QString &asset : assets) {
    QFile f(assetsFolder + u'/' + asset);
    // A file that cannot be opened is skipped, so the result has the texts that could be read and
    // is empty when there were none.
    if (!f.open(QIODevice::ReadOnly)) continue;
    // Licence texts are small; anything larger is not one.
    out += QString::fromUtf8(f.read(1 << 20));
  }
  return out;
}

void registerLicences(bool noiseRemoverAvailable) {
  QList<LicenceEntry> entries{
      {u"Geist"_s, {u"assets/fonts/Geist-OFL.txt"_s}},
      {u"Geist Mono"_s, {u"assets/fonts/GeistMono-OFL.txt"_s}},
      {u"Geist Pixel"_s, {u"assets/fonts/GeistPixel-OFL.txt"_s}},
      {u"Shantell Sans"_s, {u"assets/fonts/ShantellSans-OFL.txt"_s}},
      {u"Silero VAD"_s, {u"assets/speech/silero_vad-LICENSE.txt"_s}},
  };
  if (noiseRemoverAvailable) entries.append({u"DPDFNet"_s, {u"assets/audio/DPDFNet-LICENSE.txt"_s}});
  listing() = std::move(entries);
}

const QList<LicenceEntry> &licenceListing() { return listing(); }

}  // namespace tuvo
