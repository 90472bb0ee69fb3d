/*
 * Drives cameras through Qt Multimedia behind the application's camera interface. The backend
 * lists the video inputs and makes a controller for the one whose id matches. A controller wires
 * camera, still capture and, for video, a recorder into one capture session, which also serves as
 * the preview source. It must be initialised before it reports itself ready; photos and recordings
 * then go to time-stamped files in the capture folder. Operations that wait do so on Qt signals,
 * and failures are thrown as CameraError with a code.
 */
#include "attachments/views/camera/multimedia/qt_camera_backend.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDateTime>
#include <QDir>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QAudioInput>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A device that reports neither face, as a plugged-in webcam may, counts as external.
LensDirection lensOf(const QCameraDevice &device) {
  switch (device.position()) {
    case QCameraDevice::FrontFace: return LensDirection::front;
    case QCameraDevice::BackFace: return LensDirection::back;
    default: return LensDirection::external;
  }
}

// Qt names no error codes; these are the interface's codes the screen tells apart.
QString qtCameraErrorCode(QCamera::Error error) {
  return error == QCamera::NoError ? QString() : u"CameraUnavailable"_s;
}

// Owns the Qt objects it creates. None has a parent and the session does not take ownership, so
// destroyAll() must delete each of them.
class QtCameraController final : public CameraController {
public:
  QtCameraController(const QCameraDevice &device, CameraControllerSettings settings, QString folder)
      : m_settings(settings), m_folder(std::move(folder)) {
    m_camera = new QCamera(device);
    m_session = new QMediaCaptureSession;
    m_session->setCamera(m_camera);
    m_still = new QImageCapture;
    m_still->setFileFormat(QImageCapture::JPEG);
    m_still->setQuality(QImageCapture::HighQuality);
    m_session->setImageCapture(m_still);
    // The recorder exists only for video settings and the audio input only when sound is wanted
    // too. The recording methods test m_recorder for null to tell a photo controller from a video
    // one.
    if (settings.video) {
      m_recorder = new QMediaRecorder;
      QMediaFormat format(QMediaFormat::MPEG4);
      format.setVideoCodec(QMediaFormat::VideoCodec::H264);
      format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
      m_recorder->setMediaFormat(format);
      m_recorder->setQuality(QMediaRecorder::HighQuality);
      m_recorder->setVideoFrameRate(settings.framesPerSecond);
      m_recorder->setVideoBitRate(settings.videoBitRate);
      m_recorder->setAudioBitRate(settings.audioBitRate);
      m_session->setRecorder(m_recorder);
      if (settings.withSound) {
        m_audio = new QAudioInput;
        m_session->setAudioInput(m_audio);
      }
    }
  }
  ~QtCameraController() override { destroyAll(); }

  QCoro::Task<void> initialise() override {
    // The camera may be deleted during the wait, so it is followed through a guarded pointer and
    // tested before any further use.
    QPointer<QCamera> camera(m_camera);
    camera->start();
    // Waits only when the start is still pending. A camera that is already active may have sent
    // its signal, and one with an error is reported below.
    if (!camera->isActive() && camera->error() == QCamera::NoError) {
      co_await qCoro(camera.data(), &QCamera::activeChanged);
    }
    if (!camera || !camera->isActive()) {
      throw CameraError(camera ? qtCameraErrorCode(camera->error()) : u"CameraUnavailable"_s,
                        camera ? camera->errorString() : u"the camera went away"_s);
    }
    m_initialised = true;
  }
  bool isInitialised() const override { return m_initialised && !m_released; }
  bool isTakingPicture() const override { return m_taking; }
  // An unset camera format has an invalid resolution, which is returned as no size.
  std::optional<QSize> previewSize() const override {
    const QSize size = m_camera ? m_camera->cameraFormat().resolution() : QSize();
    return size.isValid() ? std::optional<QSize>(size) : std::nullopt;
  }

  QCoro::Task<void> setFlashMode(FlashMode mode) override {
    if (!m_camera) throw CameraError(u"CameraUnavailable"_s, u"released"_s);
    if (mode == FlashMode::torch) {
      // Support is tested first, so an unsupported torch request throws and leaves the camera's
      // light modes as they were.
      if (!m_camera->isTorchModeSupported(QCamera::TorchOn)) throw CameraError(u"NoTorch"_s, u"no light"_s);
      m_camera->setTorchMode(QCamera::TorchOn);
    } else {
      const QCamera::FlashMode flash = mode == FlashMode::automatic ? QCamera::FlashAuto : QCamera::FlashOff;
      // Turning the flash off is accepted on a camera that has none, while asking for an
      // unsupported flash mode throws.
      if (mode != FlashMode::off && !m_camera->isFlashModeSupported(flash)) throw CameraError(u"NoFlash"_s, u"no flash"_s);
      // The torch is put out before the flash mode is set, so switching from torch to another mode
      // does not leave the light on.
      m_camera->setTorchMode(QCamera::TorchOff);
      if (m_camera->isFlashModeSupported(flash)) m_camera->setFlashMode(flash);
    }
    co_return;
  }

  QCoro::Task<QString> takePicture() override {
    if (!m_still || !m_still->isReadyForCapture()) throw CameraError(u"CaptureNotReady"_s, u"not ready"_s);
    m_taking = true;
    const QString path = nextPath(u"jpg"_s);
    QPointer<QImageCapture> still(m_still);
    const int id = still->captureToFile(path);
    QString saved;
    // A negative id means that the capture was not started, so there is no save to wait for.
    bool failed = id < 0;
    // The signal carries the id of the saved picture. One with another id is ignored and the wait
    // goes on, so the path returned belongs to this capture.
    while (!failed && saved.isEmpty() && still) {
      const auto [savedId, savedPath] = co_await qCoro(still.data(), &QImageCapture::imageSaved);
      if (savedId == id) saved = savedPath;
    }
    m_taking = false;
    if (failed || saved.isEmpty()) throw CameraError(u"CaptureFailed"_s, u"the photo was not saved"_s);
    co_return saved;
  }

  QCoro::Task<void> startVideoRecording() override {
    if (!m_recorder) throw CameraError(u"NoRecorder"_s, u"not a video controller"_s);
    // Kept as a member because stopVideoRecording() falls back on it.
    m_recording = nextPath(u"mp4"_s);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(m_recording));
    m_recorder->record();
    // Catches only errors already known when record() returns.
    if (m_recorder->error() != QMediaRecorder::NoError) throw CameraError(u"RecordFailed"_s, m_recorder->errorString());
    co_return;
  }
  QCoro::Task<void> pauseVideoRecording() override {
    if (!m_recorder) throw CameraError(u"NoRecorder"_s, u"not a video controller"_s);
    m_recorder->pause();
    co_return;
  }
  QCoro::Task<void> resumeVideoRecording() override {
    if (!m_recorder) throw CameraError(u"NoRecorder"_s, u"not a video controller"_s);
    // On a paused recorder, record() continues the same recording, so no new path is set here.
    m_recorder->record();
    co_return;
  }
  QCoro::Task<QString> stopVideoRecording() override {
    if (!m_recorder) throw CameraError(u"NoRecorder"_s, u"not a video controller"_s);
    QPointer<QMediaRecorder> recorder(m_recorder);
    recorder->stop();
    // Stopping may finish later than the call. The state is read again after each change, and the
    // path is taken once the recorder has stopped.
    while (recorder && recorder->recorderState() != QMediaRecorder::StoppedState) {
      co_await qCoro(recorder.data(), &QMediaRecorder::recorderStateChanged);
    }
    // The recorder may write to another place than the one requested, so its actual location comes
    // first; the path chosen at the start is used when that is empty.
    const QString path = recorder ? recorder->actualLocation().toLocalFile() : QString();
    co_return path.isEmpty() ? m_recording : path;
  }
  QCoro::Task<void> pausePreview() override { co_return; }
  QCoro::Task<void> resumePreview() override { co_return; }
  // Stops the camera but deletes nothing. The session remains available as preview source until
  // the controller is destroyed, while isInitialised() is false from here on.
  QCoro::Task<void> release() override {
    m_released = true;
    if (m_camera) m_camera->stop();
    co_return;
  }
  QObject *previewSource() const override { return m_session; }

private:
  // Makes the folder when needed and names the file by the milliseconds since 1970, for example
  // capture-1700000000000.jpg.
  QString nextPath(const QString &extension) const {
    QDir().mkpath(m_folder);
    return m_folder + u"/capture-"_s + QString::number(QDateTime::currentMSecsSinceEpoch()) + u'.' + extension;
  }
  void destroyAll() {
    // The session goes first, while the objects connected to it still exist. Deleting a null
    // recorder or audio input has no effect.
    delete m_session;
    delete m_recorder;
    delete m_still;
    delete m_audio;
    delete m_camera;
    m_session = nullptr;
  }

  CameraControllerSettings m_settings;
  QString m_folder;
  QCamera *m_camera = nullptr;
  QMediaCaptureSession *m_session = nullptr;
  QImageCapture *m_still = nullptr;
  QMediaRecorder *m_recorder = nullptr;
  QAudioInput *m_audio = nullptr;
  QString m_recording;
  bool m_initialised = false;
  bool m_released = false;
  bool m_taking = false;
};

}  // namespace

QtCameraBackend::QtCameraBackend(QString captureFolder) : m_folder(std::move(captureFolder)) {}

QCoro::Task<QList<CameraDescription>> QtCameraBackend::listCameras() {
  QList<CameraDescription> out;
  for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
    // The id is what createController() looks for later, so both places must convert it in the
    // same way.
    out.append({device.description(), lensOf(device), 0, QString::fromUtf8(device.id())});
  }
  co_return out;
}

std::unique_ptr<CameraController> QtCameraBackend::createController(const CameraDescription &camera,
                                                                    const CameraControllerSettings &settings) {
  // The devices are listed afresh, so a camera unplugged since listCameras() matches nothing and
  // gives null.
  for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
    if (QString::fromUtf8(device.id()) == camera.id) {
      return std::make_unique<QtCameraController>(device, settings, m_folder);
    }
  }
  return nullptr;
}

}  // namespace tuvo
