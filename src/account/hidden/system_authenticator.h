#pragma once

#include <QFuture>
#include <QString>

#include <stdexcept>

namespace tuvo {

enum class DeviceAuthenticationResult { authenticated, canceled, failed, unavailable };

// A failure the platform reports while asking for authentication.
class PlatformAuthError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The operating system's own authentication. A desktop without one says it is not
// supported, which leaves a stored system credential unusable.
class SystemAuthentication {
public:
  virtual ~SystemAuthentication() = default;
  [[nodiscard]] virtual QFuture<bool> isSupported() { return QtFuture::makeReadyFuture(false); }
  // Yes when the person authenticated. The request shows no error dialogs of its own,
  // survives losing the focus, is marked sensitive and accepts the device password.
  [[nodiscard]] virtual QFuture<bool> authenticate(const QString &reason) {
    (void)reason;
    return QtFuture::makeReadyFuture(false);
  }
};

class SystemAuthenticator {
public:
  explicit SystemAuthenticator(SystemAuthentication &platform) : m_platform(platform) {}
  [[nodiscard]] QFuture<DeviceAuthenticationResult> authenticate();

private:
  SystemAuthentication &m_platform;
};

}  // namespace tuvo
