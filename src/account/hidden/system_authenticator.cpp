/*
 * Asks the operating system to authenticate the person and reduces what happens to one of four
 * results. A coroutine does the asking, and authenticate wraps it in a QFuture for callers that do
 * not use coroutines.
 */
#include "account/hidden/system_authenticator.h"

#include <QCoroFuture>
#include <QCoroTask>

namespace tuvo {

namespace {

QCoro::Task<DeviceAuthenticationResult> askSystem(SystemAuthentication &platform) {
  // Awaiting a future rethrows the exception it holds, so a platform error from either call ends
  // here and becomes a plain result.
  try {
    if (!co_await platform.isSupported()) co_return DeviceAuthenticationResult::unavailable;
    const bool yes = co_await platform.authenticate(QStringLiteral("Unlock Hidden Notes"));
    co_return yes ? DeviceAuthenticationResult::authenticated : DeviceAuthenticationResult::canceled;
  } catch (const PlatformAuthError &) {
    co_return DeviceAuthenticationResult::failed;
  }
}

}  // namespace

QFuture<DeviceAuthenticationResult> SystemAuthenticator::authenticate() {
  // Shared with the callback, since this function returns while the coroutine may still be waiting
  // for the person.
  auto promise = std::make_shared<QPromise<DeviceAuthenticationResult>>();
  promise->start();
  QFuture<DeviceAuthenticationResult> future = promise->future();
  askSystem(m_platform).then([promise](DeviceAuthenticationResult result) {
    promise->addResult(result);
    promise->finish();
  });
  return future;
}

}  // namespace tuvo
