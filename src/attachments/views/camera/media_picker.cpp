/*
 * Asks for photos and videos through the given dialog, or through Qt's own when none is given, and
 * cuts the answer to the limit. The task has no point of suspension, so the dialog blocks until it
 * closes.
 */
#include "attachments/views/camera/media_picker.h"

#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

QCoro::Task<QStringList> pickMediaFiles(QWidget *parent, OpenFilesDialog dialog) {
  const QString filter = u"Photos and videos (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.tif *.tiff *.heic *.heif "
                         u"*.mp4 *.m4v *.mov *.PNG *.JPG *.JPEG *.HEIC *.MP4 *.MOV)"_s;
  QStringList chosen = dialog ? dialog(parent, u"Choose photos and videos"_s, filter)
                              : QFileDialog::getOpenFileNames(parent, u"Choose photos and videos"_s, QString(), filter);
  // With 25 paths chosen, the first 20 stay in the dialog's order and the other 5 are dropped
  // without notice.
  if (chosen.size() > kMaxLibraryPicks) chosen = chosen.mid(0, kMaxLibraryPicks);
  co_return chosen;
}

}  // namespace tuvo
