#pragma once

// The camera interface over Qt Multimedia: the system's video inputs, JPEG stills and MP4
// recordings written to a folder of the backend's choice.
#include "attachments/camera/camera_backend.h"

#include <QString>

namespace tuvo {

class QtCameraBackend final : public CameraBackend {
public:
  // Captures are written into `captureFolder` (made when missing).
  explicit QtCameraBackend(QString captureFolder);

  QCoro::Task<QList<CameraDescription>> listCameras() override;
  std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                     const CameraControllerSettings &settings) override;

private:
  QString m_folder;
};

}  // namespace tuvo
