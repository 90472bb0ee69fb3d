/*
 * Exposes the Qt Multimedia camera as a loadable module. The exported entry function returns a
 * version and one shared module object, through which the application gets the capture backend,
 * the live preview and the player for review.
 */
#include "attachments/views/camera/multimedia/camera_module.h"
#include "attachments/views/camera/multimedia/qt_camera_backend.h"
#include "platform/loadable_module.h"

#include <QMediaCaptureSession>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace tuvo {

namespace {

class QtCameraModule final : public CameraModule {
public:
  std::unique_ptr<CameraBackend> backend(QString captureFolder) const override {
    return std::make_unique<QtCameraBackend>(std::move(captureFolder));
  }

  QWidget *preview(QObject *source, QWidget *parent) const override {
    auto *capture = qobject_cast<QMediaCaptureSession *>(source);
    // A null source or one of another type ends here, before a widget is created.
    if (!capture) return nullptr;
    auto *video = new QVideoWidget(parent);
    // Fills the widget and crops what overflows, rather than leaving bars. Mouse events pass
    // through to the widgets beneath.
    video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    video->setAttribute(Qt::WA_TransparentForMouseEvents);
    capture->setVideoOutput(video);
    return video;
  }

  QObject *player(const QString &file, QObject *receiver, std::function<void()> failed) const override {
    auto *player = new QMediaPlayer(receiver);
    // One broken file may report both an error and invalid media, so `failed` can run more than
    // once and must allow for it. It must not be empty.
    QObject::connect(player, &QMediaPlayer::errorOccurred, receiver, [failed] { failed(); });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, receiver, [failed](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::InvalidMedia) failed();
    });
    player->setSource(QUrl::fromLocalFile(file));
    // With the source set, an error already present is reported before the player is returned.
    if (player->error() != QMediaPlayer::NoError) failed();
    return player;
  }
};

}  // namespace

}  // namespace tuvo

// C linkage keeps the symbol name equal to CameraModule::kEntry, and default visibility exports
// it; changing either name alone breaks the lookup.
extern "C" __attribute__((visibility("default"))) tuvo::ModuleEntry tuvo_camera_module() {
  // Built at the first call and shared by later ones; callers do not own it.
  static const tuvo::QtCameraModule module;
  return {tuvo::CameraModule::kModuleVersion, static_cast<const tuvo::CameraModule *>(&module)};
}
