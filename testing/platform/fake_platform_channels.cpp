/*
 * Turns scripted replies into futures that are already finished when they are returned, so a
 * caller needs no other thread to get a result. setGlass and cameraCall note their arguments
 * before answering, so a call scripted to fail is recorded too.
 */
#include "testing/platform/fake_platform_channels.h"

#include <QPromise>

namespace tuvo {

namespace {

template <typename T>
QFuture<std::optional<T>> answer(const FakePlatformChannels::Reply<T> &reply) {
  QPromise<std::optional<T>> promise;
  promise.start();
  // A failure wins when both fields are set. With neither set the future holds an empty optional,
  // which is a result and not an exception.
  if (reply.failure) {
    promise.setException(std::make_exception_ptr(ChannelError(*reply.failure, QStringLiteral("scripted failure"))));
  } else {
    promise.addResult(reply.value);
  }
  promise.finish();
  return promise.future();
}

}  // namespace

QFuture<std::optional<bool>> FakePlatformChannels::setGlass(bool enabled, double amount) {
  glassCalls.append({enabled, amount});
  return answer(glass);
}

QFuture<std::optional<QString>> FakePlatformChannels::region() {
  return answer(regionReply);
}
QFuture<std::optional<bool>> FakePlatformChannels::isWayland() {
  return answer(wayland);
}
QFuture<std::optional<bool>> FakePlatformChannels::hasKeyring() {
  return answer(keyring);
}
QFuture<std::optional<QVariant>> FakePlatformChannels::cameraCall(const QString &method) {
  cameraCalls.append(method);
  if (!camera) return answer(Reply<QVariant>::fail(ChannelFailure::missingHandler));
  return answer(camera(method));
}
QFuture<std::optional<bool>> FakePlatformChannels::increaseContrast() {
  return answer(contrast);
}

}  // namespace tuvo
