#pragma once

// The shell's "veverized/camera" channel: free space for recordings, whether a call holds the
// audio, and the settings page where camera and microphone access is granted.
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tuvo {

inline constexpr char16_t kCameraChannelName[] = u"veverized/camera";

// Thrown by an invoker when the shell has no handler or reports a platform error; the
// channel turns it into its fallback. Any other exception passes to the caller.
class CameraChannelUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Invokes one method with no arguments; nothing when the shell answers with nothing.
using CameraChannelInvoke = std::function<QCoro::Task<std::optional<QVariant>>(QString method)>;

class CameraChannel {
public:
  // Without an invoker every call gives its fallback, as a shell without a handler does.
  explicit CameraChannel(CameraChannelInvoke invoke = {});

  [[nodiscard]] QCoro::Task<std::optional<qint64>> freeBytes() const;
  [[nodiscard]] QCoro::Task<bool> inCall() const;
  [[nodiscard]] QCoro::Task<void> openSettings() const;

private:
  CameraChannelInvoke m_invoke;
};

}  // namespace tuvo
