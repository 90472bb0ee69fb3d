/*
 * Opens the camera module on demand and supplies a backend from it, or an empty one when there is
 * no module.
 */
#include "attachments/views/camera/system_camera.h"

#include "attachments/views/camera/multimedia/camera_module.h"
#include "platform/loadable_module.h"

namespace tuvo {

namespace {

// Lists no cameras and creates no controller, so callers need no separate path for a missing
// module.
class NoCameraBackend final : public CameraBackend {
public:
  QCoro::Task<QList<CameraDescription>> listCameras() override { co_return QList<CameraDescription>{}; }
  std::unique_ptr<CameraController> createController(const CameraDescription &,
                                                     const CameraControllerSettings &) override {
    return nullptr;
  }
};

}  // namespace

const CameraModule *cameraModule() {
  // The static is built at the first call, and later calls go through the same object.
  static LoadableModule module(QString::fromLatin1(CameraModule::kFileName), CameraModule::kEntry);
  return module.open<CameraModule>();
}

std::unique_ptr<CameraBackend> systemCameraBackend(QString captureFolder, const CameraModule *module) {
  if (module) return module->backend(std::move(captureFolder));
  return std::make_unique<NoCameraBackend>();
}

}  // namespace tuvo
