/*
 * Looks for a mascot file under a list of root folders and decodes the first one found, logging
 * each failure and returning a null image.
 */
#include "kit/views/mascot_image.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace tuvo {

namespace {

// Far above any drawing of ours; a forged header cannot make the reader allocate more.
constexpr int kMaxMascotSide = 4096;

}  // namespace

QImage loadMascot(const QString &fileName) {
  return loadMascotFrom(fileName, {QCoreApplication::applicationDirPath(), QDir::currentPath()});
}

QImage loadMascotFrom(const QString &fileName, const QStringList &roots) {
  for (const QString &root : roots) {
    const QString path = QDir(root).filePath(fileName);
    if (!QFileInfo::exists(path)) continue;
    QImageReader reader(path);
    // Asks for the size before decoding: 4096 per side passes, 4097 is refused. An unknown size is
    // invalid, with negative sides, and passes on to `read`, which reports the error.
    const QSize size = reader.size();
    if (size.width() > kMaxMascotSide || size.height() > kMaxMascotSide) {
      logFailure(QStringLiteral("could not read the mascot "), path + QStringLiteral(": too large"));
      return {};
    }
    QImage image = reader.read();
    if (image.isNull()) logFailure(QStringLiteral("could not read the mascot "), path + QStringLiteral(": ") + reader.errorString());
    // The first existing file decides; one that cannot be decoded does not send the search on to
    // the next root.
    return image;
  }
  logFailure(QStringLiteral("could not find the mascot "), fileName);
  return {};
}

}  // namespace tuvo
