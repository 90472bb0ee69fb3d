#pragma once

#include "attachments/video/mp4_boxes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tuvo {

// Wraps an ADTS stream (raw AAC from our encoder) into an M4A file. The encoder's first
// frame is priming: an edit list skips it and the movie's duration leaves it out. Frames after
// the first unusable one are dropped; none when the input starts with no usable frame.
// Pure; fit for a worker.
[[nodiscard]] std::optional<QByteArray> writeM4a(QByteArrayView adts);

}  // namespace tuvo
