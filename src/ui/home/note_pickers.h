#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

namespace sharing {
struct Space;
}  // namespace sharing

enum class NotePicker { files, images, videos };

// What the system chooser is told to offer.
struct PickerTypeGroup {
  QString label;
  QStringList mimeTypes;
  QStringList typeIdentifiers;
  QStringList extensions;
  friend bool operator==(const PickerTypeGroup &, const PickerTypeGroup &) = default;
};

// None for files: no filter.
[[nodiscard]] std::optional<PickerTypeGroup> pickerTypeGroup(NotePicker picker);
// The start of the log line of a chooser that failed.
[[nodiscard]] QString pickerFailurePrefix(NotePicker picker);

// A chooser's answer: the chosen files, or why it could not open.
struct PickResult {
  QStringList files;
  std::optional<QString> error;
};

// The largest attachment when neither the account nor the note's space sets one (25 MiB).
inline constexpr qint64 kDefaultAttachmentLimit = 26'214'400;

// What a note's attachments answer to: the account's own limit (its personal space's) and
// the limit of the space the note lies in; none where unknown.
struct AttachmentLimits {
  std::optional<qint64> account;
  std::optional<qint64> space;
  bool ownSpace = true;  // the note lies in no space, or in one the person owns
};

// The account's limit for the person's own notes, the space's for other notes; the other
// one when the chosen one is unknown, else 25 MiB.
[[nodiscard]] qint64 attachmentLimitOf(const AttachmentLimits &limits);
// The limits of a note in `noteSpace` (none: a personal note) among the account's spaces.
[[nodiscard]] AttachmentLimits attachmentLimitsIn(const QList<sharing::Space> &spaces,
                                                  const std::optional<QString> &noteSpace);

// The camera page's inputs for one note.
struct CameraRequest {
  qint64 maxBytes = kDefaultAttachmentLimit;
  bool startInVideo = false;
  // Stores the photo-or-video choice and gives it back.
  std::function<bool(bool video)> setVideo;
};

}  // namespace tuvo
