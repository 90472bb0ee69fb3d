#pragma once

// The media picker the camera page offers as "Photos": the system's file dialog, filtered to
// pictures and videos, at most 20 files.
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace tuvo {

inline constexpr int kMaxLibraryPicks = 20;

// The dialog itself, replaceable in tests: (parent, caption, filter) -> chosen paths.
using OpenFilesDialog = std::function<QStringList(QWidget *parent, const QString &caption, const QString &filter)>;

// The picked photos and videos, the first 20 when more are chosen; none when cancelled.
[[nodiscard]] QCoro::Task<QStringList> pickMediaFiles(QWidget *parent, OpenFilesDialog dialog = {});

}  // namespace tuvo
