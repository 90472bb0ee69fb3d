#pragma once

// The mascot drawings among the application's assets, read from beside the executable.
#include <QImage>
#include <QString>
#include <QStringList>

namespace tuvo {

inline const QString kStandingMascotAsset = QStringLiteral("assets/mascot/tuvo_standing.webp");
inline const QString kCursorPeekMascotAsset = QStringLiteral("assets/mascot/tuvo_cursor_peek.webp");

// The image at `fileName` (relative to the executable's folder, else the working folder); a
// null image, with a line in the log, when it is missing or cannot be read.
[[nodiscard]] QImage loadMascot(const QString &fileName);
// The same, looking in `roots` in order.
[[nodiscard]] QImage loadMascotFrom(const QString &fileName, const QStringList &roots);

}  // namespace tuvo
