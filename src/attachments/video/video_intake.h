#pragma once

// Picked, dropped, pasted or recorded videos turned into video attachments whose bytes sit in
// the attachment store, with the reason for every video that was not taken.
#include "attachments/attachment.h"
#include "attachments/file_attacher.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

class AttachmentStore;

enum class VideoRejection { tooLarge, tooMany, unsupported, unreadable, empty };

struct VideoRefusal {
  qint64 bytes = 0;  // the size found too large; 0 otherwise
  QString name;      // as shown, not sanitised
  VideoRejection reason = VideoRejection::unreadable;
  friend bool operator==(const VideoRefusal &, const VideoRefusal &) = default;
};

struct AddedVideos {
  QList<Attachment> videos;
  QList<VideoRefusal> refusals;
};

inline constexpr int kMaxVideosPerBatch = 10;

// ".mp4", ".m4v" or ".mov" for a name of the MP4 family, else nothing.
[[nodiscard]] std::optional<QString> videoExtension(QStringView name);
// Never fails as a whole: each video that cannot be added becomes its refusal.
[[nodiscard]] QCoro::Task<AddedVideos> addVideos(QList<PickedFile> files, qint64 maxBytes, AttachmentStore &store);
[[nodiscard]] QString videoRefusalMessage(VideoRejection reason, qint64 maxBytes, qint64 size, int moreRefused = 0,
                                          const QString &name = {});
// The sentence for files over the limit: "clip.mov (250 MB) is too big to add. Videos can be
// up to 200 MB. Try a shorter clip."
[[nodiscard]] QString tooBigSentence(const QString &adjective, qint64 maxBytes, qint64 size, const QString &pluralNoun,
                                     const QString &noun, int moreRefused, const QString &name);

}  // namespace tuvo
