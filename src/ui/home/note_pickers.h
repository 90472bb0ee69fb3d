#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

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

// What a camera recording may be at most when the note's space sets no limit (25 MiB).
inline constexpr qint64 kDefaultAttachmentLimit = 26'214'400;

// The camera page's inputs for one note.
struct CameraRequest {
  qint64 maxBytes = kDefaultAttachmentLimit;
  bool startInVideo = false;
  // Stores the photo-or-video choice and gives it back.
  std::function<bool(bool video)> setVideo;
};

}  // namespace tuvo
