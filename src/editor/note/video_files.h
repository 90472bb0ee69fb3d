#pragma once

// A note's video as a file on this device, and the duration a video tile shows.

#include "attachments/attachment.h"
#include "attachments/attachment_store.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

// "m:ss" below an hour, "h:mm:ss" from one.
[[nodiscard]] QString videoDurationText(qint64 microseconds);
// ".mov" for QuickTime, ".m4v" for "video/x-m4v", ".mp4" for any other.
[[nodiscard]] QString videoFileExtension(const QString &mime);
// The stored file of the video; fetched through `fetch` when missing (no fetch: nobody is
// signed in). Fetched bytes are kept only when their SHA-256 is the video's hash.
[[nodiscard]] QCoro::Task<std::optional<QString>> resolveVideoFile(Attachment video, AttachmentStore &store,
                                                                   CachedBytesSource fetch);

}  // namespace tuvo
