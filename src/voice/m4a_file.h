#pragma once

#include "attachments/video/mp4_boxes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tuvo {

// Wraps an ADTS stream (raw AAC) into an M4A file. Frames after the first unusable one
// are dropped; none when the input starts with no usable frame. Pure; fit for a worker.
[[nodiscard]] std::optional<QByteArray> writeM4a(QByteArrayView adts);

}  // namespace tuvo
