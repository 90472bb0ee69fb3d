#pragma once

#include "core/error.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tuvo {

// The application's own channels to the platform. Every call answers through a future:
// a value, none (the platform gave no answer) or a ChannelError.
//   "veverized/window_material"  setGlass({"enabled", "amount"}) -> bool
//   "veverized/region"           region -> text
//   "veverized/linux"            isWayland -> bool, hasKeyring -> bool
//   "veverized/contrast"         increaseContrast -> bool, event "changed" (bool)
//   "veverized/camera"           freeBytes -> int64, inCall -> bool, openSettings -> none
enum class ChannelFailure { platformError, missingHandler, other };
using ChannelError = Error<ChannelFailure>;

inline constexpr char16_t kWindowMaterialChannel[] = u"veverized/window_material";
inline constexpr char16_t kRegionChannel[] = u"veverized/region";
inline constexpr char16_t kLinuxChannel[] = u"veverized/linux";
inline constexpr char16_t kContrastChannel[] = u"veverized/contrast";
inline constexpr char16_t kCameraShellChannel[] = u"veverized/camera";

class PlatformChannels : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  [[nodiscard]] virtual QFuture<std::optional<bool>> setGlass(bool enabled, double amount) = 0;
  [[nodiscard]] virtual QFuture<std::optional<QString>> region() = 0;
  [[nodiscard]] virtual QFuture<std::optional<bool>> isWayland() = 0;
  [[nodiscard]] virtual QFuture<std::optional<bool>> hasKeyring() = 0;
  [[nodiscard]] virtual QFuture<std::optional<bool>> increaseContrast() = 0;
  // One method of "veverized/camera", without arguments. A platform without a handler
  // answers missingHandler.
  [[nodiscard]] virtual QFuture<std::optional<QVariant>> cameraCall(const QString &method);

signals:
  // The "changed" event of "veverized/contrast".
  void contrastChanged(bool increased);
};

}  // namespace tuvo
