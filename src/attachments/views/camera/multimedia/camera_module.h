#pragma once

// The camera over Qt Multimedia, built as a module of its own: the application opens it when
// the camera is first used (systemCameraBackend), so Qt Multimedia stays out of the launch.
#include "attachments/camera/camera_backend.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace tuvo {

class CameraModule {
public:
  static constexpr std::uint32_t kModuleVersion = 1;
  static constexpr char kFileName[] = "libtuvo_camera.so";
  static constexpr char kEntry[] = "tuvo_camera_module";

  virtual ~CameraModule() = default;
  // The system's video inputs; captures are written into `captureFolder` (made when missing).
  [[nodiscard]] virtual std::unique_ptr<CameraBackend> backend(QString captureFolder) const = 0;
  // A child of `parent` showing the live picture of a controller's preview source, or null for
  // a source that is not one of this module's.
  [[nodiscard]] virtual QWidget *preview(QObject *source, QWidget *parent) const = 0;
  // A player prepared for `file`, a child of `receiver`, whose notices go to `receiver`:
  // `failed` runs when the file cannot be played.
  virtual QObject *player(const QString &file, QObject *receiver, std::function<void()> failed) const = 0;
};

}  // namespace tuvo
