#pragma once

#include "ui/home/home_ports.h"
#include "voice/transcription/speech_consent.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class VoiceRecorder;

// What the start-or-stop of a recording needs of the workspace around it.
struct VoiceCaptureHost {
  std::function<std::optional<HomeNote>(const QString &noteId)> note;
  std::function<bool(const QString &noteId)> isEditable;
  // The workspace is still on screen after a wait.
  std::function<bool()> shown;
  // Busy turned on or off: the panes are built again.
  std::function<void()> busyChanged;
  // A toast that stays until it is changed; none: nothing is shown.
  std::function<std::unique_ptr<ProgressToast>(const QString &text)> progressToast;
  std::function<void(const QString &text)> errorToast;
};

// Starts a voice note into a note, or stops the running one, telling each step in one toast.
// The recorder keeps the recording; this keeps only whether a start or stop is under way.
class VoiceCapture {
public:
  VoiceCapture(VoiceRecorder &recorder, VoiceCaptureHost host);
  ~VoiceCapture();
  VoiceCapture(const VoiceCapture &) = delete;
  VoiceCapture &operator=(const VoiceCapture &) = delete;

  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] VoiceRecorder &recorder() const { return m_recorder; }
  // Ends when the step is over; a call while busy, or without a note, ends at once.
  QCoro::Task<void> record(QString noteId);

private:
  static QCoro::Task<void> run(VoiceCapture *self, std::shared_ptr<bool> alive, QString noteId);
  void setBusy(bool busy);

  VoiceRecorder &m_recorder;
  VoiceCaptureHost m_host;
  bool m_busy = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
