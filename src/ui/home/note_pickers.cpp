/*
 * Maps a picker kind to the chooser's filter and failure text, and works out how large a note's
 * attachment may be. The limit takes two steps: attachmentLimitsIn() gathers what the account's
 * spaces say, then attachmentLimitOf() settles on one number.
 */
#include "ui/home/note_pickers.h"

#include "sharing/sharing_records.h"

namespace tuvo {

std::optional<PickerTypeGroup> pickerTypeGroup(NotePicker picker) {
  switch (picker) {
    case NotePicker::files: return std::nullopt;
    case NotePicker::images:
      return PickerTypeGroup{QStringLiteral("Images"),
                             {QStringLiteral("image/*")},
                             {QStringLiteral("public.image")},
                             {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
                              QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
                              QStringLiteral("heic"), QStringLiteral("heif")}};
    case NotePicker::videos:
      return PickerTypeGroup{QStringLiteral("Videos"),
                             {QStringLiteral("video/mp4"), QStringLiteral("video/x-m4v"), QStringLiteral("video/quicktime")},
                             {QStringLiteral("public.movie")},
                             {QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov")}};
  }
  // Reached only by a value outside the enum, which then gets no filter, as files do.
  return std::nullopt;
}

QString pickerFailurePrefix(NotePicker picker) {
  switch (picker) {
    case NotePicker::files: return QStringLiteral("file picker failed: ");
    case NotePicker::images: return QStringLiteral("image picker failed: ");
    case NotePicker::videos: return QStringLiteral("video picker failed: ");
  }
  return QStringLiteral("file picker failed: ");
}

// For a note in another person's space with a space limit of 0 and an account limit of 50, the 0
// counts as unknown and the result is 50.
qint64 attachmentLimitOf(const AttachmentLimits &limits) {
  // Only a positive limit counts as known: a zero would refuse every attachment.
  const auto known = [](std::optional<qint64> v) { return v && *v > 0 ? v : std::nullopt; };
  const std::optional<qint64> chosen = known(limits.ownSpace ? limits.account : limits.space);
  const std::optional<qint64> other = known(limits.ownSpace ? limits.space : limits.account);
  return chosen.value_or(other.value_or(kDefaultAttachmentLimit));
}

AttachmentLimits attachmentLimitsIn(const QList<sharing::Space> &spaces, const std::optional<QString> &noteSpace) {
  AttachmentLimits limits;
  for (const sharing::Space &space : spaces) {
    // The first personal space to give a value wins, and later ones don't replace it.
    if (space.kind == sharing::SpaceKind::personal && !limits.account) limits.account = space.attachmentMaxBytes;
  }
  if (!noteSpace) return limits;
  // Set before the search, so a space missing from the list counts as another person's. Its limit
  // stays unknown and attachmentLimitOf() falls back to the account's.
  limits.ownSpace = false;
  for (const sharing::Space &space : spaces) {
    if (space.id != *noteSpace) continue;
    limits.space = space.attachmentMaxBytes;
    limits.ownSpace = space.role == sharing::SpaceRole::owner;
    break;
  }
  return limits;
}

}  // namespace tuvo
