#pragma once

// The camera of this installation: the camera module, opened the first time the camera is used.
#include "attachments/camera/camera_backend.h"

#include <QString>

#include <memory>

namespace tuvo {

class CameraModule;

// Null when the module cannot be opened (said once in the log).
[[nodiscard]] const CameraModule *cameraModule();

// The system's cameras through `module`; without one a backend that finds none, so the camera
// screen says that there is no camera. Captures are written into `captureFolder`.
[[nodiscard]] std::unique_ptr<CameraBackend> systemCameraBackend(QString captureFolder,
                                                                 const CameraModule *module = cameraModule());

}  // namespace tuvo
