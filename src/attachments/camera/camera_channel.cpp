/*
 * Asks the platform three things through one injected call: free space, whether a call is under
 * way, and opening the settings. An absent channel becomes a neutral answer, while an answer of
 * the wrong type throws. Camera error codes and controller presets are worked out here too.
 */
#include "attachments/camera/camera_channel.h"

#include "attachments/camera/camera_backend.h"

using namespace Qt::StringLiterals;

namespace tuvo {

CameraErrorKind cameraErrorKind(const QString &code) {
  if (code == u"CameraAccessDenied"_s || code == u"CameraAccessDeniedWithoutPrompt"_s ||
      code == u"CameraAccessRestricted"_s) {
    return CameraErrorKind::accessOff;
  }
  // A prefix match, so any code of this family counts; the camera codes above must match exactly.
  if (code.startsWith(u"AudioAccess"_s)) return CameraErrorKind::micDenied;
  return CameraErrorKind::busy;
}

CameraControllerSettings photoControllerSettings() { return {false, false, 0, 0, 0}; }

CameraControllerSettings videoControllerSettings(bool withSound) { return {true, withSound, 30, 2'500'000, 128'000}; }

CameraChannel::CameraChannel(CameraChannelInvoke invoke) : m_invoke(std::move(invoke)) {}

namespace {

// `available` is written after the await too, so it must outlive the task. Exceptions other than
// CameraChannelUnavailable pass through.
QCoro::Task<std::optional<QVariant>> askCameraChannel(CameraChannelInvoke invoke, QString method, bool *available) {
  *available = false;
  if (!invoke) co_return std::nullopt;
  std::optional<QVariant> answer;
  bool unavailable = false;
  try {
    answer = co_await invoke(method);
  } catch (const CameraChannelUnavailable &) {
    unavailable = true;
  }
  *available = !unavailable;
  co_return answer;
}

}  // namespace

QCoro::Task<std::optional<qint64>> CameraChannel::freeBytes() const {
  bool available = false;
  const std::optional<QVariant> answer = co_await askCameraChannel(m_invoke, u"freeBytes"_s, &available);
  if (!available || !answer || !answer->isValid() || answer->isNull()) co_return std::nullopt;
  bool ok = false;
  const qint64 bytes = answer->toLongLong(&ok);
  const auto type = answer->typeId();
  // toLongLong also converts text such as "12", so the type is checked as well.
  if (!ok || (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::ULongLong &&
              type != QMetaType::UInt && type != QMetaType::Long)) {
    throw std::runtime_error("freeBytes answered with something other than an integer");
  }
  co_return bytes;
}

// No channel or an empty answer counts as not in a call.
QCoro::Task<bool> CameraChannel::inCall() const {
  bool available = false;
  const std::optional<QVariant> answer = co_await askCameraChannel(m_invoke, u"inCall"_s, &available);
  if (!available || !answer || !answer->isValid() || answer->isNull()) co_return false;
  if (answer->typeId() != QMetaType::Bool) throw std::runtime_error("inCall answered with something other than a bool");
  co_return answer->toBool();
}

QCoro::Task<void> CameraChannel::openSettings() const {
  // Required by the helper but not read: an absent channel is ignored here.
  bool available = false;
  (void)co_await askCameraChannel(m_invoke, u"openSettings"_s, &available);
}

}  // namespace tuvo
