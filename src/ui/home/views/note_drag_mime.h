#pragma once

#include "ui/home/home_workspace.h"

#include <optional>

class QMimeData;

namespace tuvo {

inline const QString kNoteDragMime = QStringLiteral("application/x-tuvo-note-drag");

// Note drags travel inside the application only, but a drop may come from anywhere:
// reading is bounded and refuses anything malformed.
[[nodiscard]] QMimeData *noteDragMimeData(const NoteDragData &data);
[[nodiscard]] std::optional<NoteDragData> noteDragFromMime(const QMimeData *mime);

}  // namespace tuvo
