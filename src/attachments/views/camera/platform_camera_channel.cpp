/*
 * Carries camera calls over to the platform channels and turns two kinds of channel failure into
 * CameraChannelUnavailable.
 */
#include "attachments/views/camera/platform_camera_channel.h"

#include "platform/platform_channels.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace tuvo {

CameraChannel platformCameraChannel(PlatformChannels &channels) {
  QPointer<PlatformChannels> guarded(&channels);
  return CameraChannel([guarded](QString method) -> QCoro::Task<std::optional<QVariant>> {
    // The guarded pointer is read before the wait only, so the suspended call does not depend on
    // the captured state of the lambda.
    PlatformChannels *platform = guarded.data();
    if (!platform) throw CameraChannelUnavailable("the platform channels are gone");
    QFuture<std::optional<QVariant>> call = platform->cameraCall(method);
    bool unavailable = false;
    std::optional<QVariant> answer;
    try {
      answer = co_await call;
    } catch (const ChannelError &e) {
      // Other kinds of failure pass through unchanged to the caller.
      if (e.kind() != ChannelFailure::platformError && e.kind() != ChannelFailure::missingHandler) throw;
      unavailable = true;
    }
    if (unavailable) throw CameraChannelUnavailable("no camera handler");
    co_return answer;
  });
}

}  // namespace tuvo
