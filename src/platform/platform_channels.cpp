/*
 * Gives platforms without camera methods a default cameraCall, whose finished future holds a
 * missingHandler error naming the method instead of throwing directly.
 */
#include "platform/platform_channels.h"

#include <QPromise>

namespace tuvo {

QFuture<std::optional<QVariant>> PlatformChannels::cameraCall(const QString &method) {
  QPromise<std::optional<QVariant>> promise;
  promise.start();
  promise.setException(std::make_exception_ptr(
      ChannelError(ChannelFailure::missingHandler, QStringLiteral("no handler for camera method ") + method)));
  promise.finish();
  return promise.future();
}

}  // namespace tuvo
