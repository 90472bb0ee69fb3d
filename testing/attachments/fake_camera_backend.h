#pragma once

// A scripted camera interface for the camera tests: cameras with lens directions, an error
// code per operation, and captures copied from fixture files at sizes the test sets.
#include "attachments/camera/camera_backend.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPromise>
#include <QString>

#include <memory>
#include <optional>

namespace tuvo::testing {

class FakeCameraBackend final : public CameraBackend {
public:
  // What happened to one controller, kept after the controller is gone.
  struct Record {
    CameraDescription camera;
    CameraControllerSettings settings;
    bool initialised = false;
    bool released = false;
    bool recording = false;
    bool previewPaused = false;
    QList<FlashMode> flashModes;
  };

  QList<CameraDescription> cameras;
  // Operation -> the error code it fails with: "list", "initialise", "initialiseWithSound",
  // "flash", "torch", "takePicture", "startVideo", "pauseVideo", "resumeVideo", "stopVideo",
  // "pausePreview", "resumePreview".
  QHash<QString, QString> errors;
  QString photoFixture;
  QString videoFixture;
  QString captureFolder;
  qint64 photoBytes = -1;  // -1: the fixture's own size
  qint64 videoBytes = -1;
  std::optional<QSize> previewSize;
  // Initialising waits until releaseHeld() while set.
  bool holdInitialise = false;

  QList<std::shared_ptr<Record>> controllers;
  QStringList captures;
  int listCalls = 0;

  void releaseHeld();

  QCoro::Task<QList<CameraDescription>> listCameras() override;
  std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                     const CameraControllerSettings &settings) override;

  // Called by the controllers.
  QCoro::Task<void> waitIfHeld();
  void failIfScripted(const QString &operation) const;
  QString writeCapture(bool video);

private:
  QList<std::shared_ptr<QPromise<void>>> m_held;
};

}  // namespace tuvo::testing
