#pragma once

// What the camera screen needs of the platform's camera interface, and nothing more: the
// cameras, and per camera a controller for stills, video and the live preview.
#include <QList>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

class QObject;

namespace tuvo {

enum class LensDirection { front, back, external };

struct CameraDescription {
  QString name;
  LensDirection lens = LensDirection::back;
  int sensorOrientation = 0;
  // The interface's own identity of the device, where it has one.
  QString id;
  friend bool operator==(const CameraDescription &, const CameraDescription &) = default;
};

// A failure of the camera interface; only the code matters to the screen.
class CameraError : public std::runtime_error {
public:
  CameraError(QString code, QString description)
      : std::runtime_error((code + QStringLiteral(": ") + description).toStdString()), m_code(std::move(code)),
        m_description(std::move(description)) {}
  [[nodiscard]] const QString &code() const { return m_code; }
  [[nodiscard]] const QString &description() const { return m_description; }

private:
  QString m_code;
  QString m_description;
};

enum class CameraErrorKind { accessOff, micDenied, busy };
// "CameraAccessDenied", "CameraAccessDeniedWithoutPrompt" and "CameraAccessRestricted" are
// access off; a code beginning "AudioAccess" is the microphone; anything else is busy.
[[nodiscard]] CameraErrorKind cameraErrorKind(const QString &code);

enum class FlashMode { off, automatic, torch };

struct CameraControllerSettings {
  bool video = false;
  bool withSound = false;  // video only
  int framesPerSecond = 0;  // video: 30
  int videoBitRate = 0;     // video: 2 500 000 bit/s
  int audioBitRate = 0;     // video: 128 000 bit/s
  friend bool operator==(const CameraControllerSettings &, const CameraControllerSettings &) = default;
};

// One camera in use. Operations that can fail throw CameraError; a released controller is
// not used again.
class CameraController {
public:
  virtual ~CameraController() = default;

  virtual QCoro::Task<void> initialise() = 0;
  [[nodiscard]] virtual bool isInitialised() const = 0;
  [[nodiscard]] virtual bool isTakingPicture() const = 0;
  [[nodiscard]] virtual std::optional<QSize> previewSize() const = 0;

  virtual QCoro::Task<void> setFlashMode(FlashMode mode) = 0;
  // The path of the written file.
  virtual QCoro::Task<QString> takePicture() = 0;
  virtual QCoro::Task<void> startVideoRecording() = 0;
  virtual QCoro::Task<void> pauseVideoRecording() = 0;
  virtual QCoro::Task<void> resumeVideoRecording() = 0;
  virtual QCoro::Task<QString> stopVideoRecording() = 0;
  virtual QCoro::Task<void> pausePreview() = 0;
  virtual QCoro::Task<void> resumePreview() = 0;
  virtual QCoro::Task<void> release() = 0;

  // What a view shows the live picture from (the backend's own object), or none.
  [[nodiscard]] virtual QObject *previewSource() const { return nullptr; }
};

class CameraBackend {
public:
  virtual ~CameraBackend() = default;
  virtual QCoro::Task<QList<CameraDescription>> listCameras() = 0;
  [[nodiscard]] virtual std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                                          const CameraControllerSettings &settings) = 0;
};

// The settings of a photo-mode controller, and of a video-mode one with or without sound.
[[nodiscard]] CameraControllerSettings photoControllerSettings();
[[nodiscard]] CameraControllerSettings videoControllerSettings(bool withSound);

}  // namespace tuvo
