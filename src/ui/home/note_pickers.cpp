#include "ui/home/note_pickers.h"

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

}  // namespace tuvo
