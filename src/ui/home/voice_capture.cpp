/*
 * Runs one press of the voice button as a coroutine: it starts a recording when the recorder is
 * idle and stops the running one otherwise. The busy flag is raised before the first wait and
 * turns further presses away until the step ends. Since the owner may be destroyed during a wait,
 * a shared flag tells the coroutine whether the object is still there.
 */
#include "ui/home/voice_capture.h"

#include "voice/recorder/voice_recorder.h"

namespace tuvo {

namespace {

// A toast handle that is fine to miss: nothing shows without a toast port.
class NoProgressToast final : public ProgressToast {
public:
  void update(const QString &) override {}
  void fail(const QString &) override {}
  void dismiss() override {}
};

}  // namespace

VoiceCapture::VoiceCapture(VoiceRecorder &recorder, VoiceCaptureHost host)
    : m_recorder(recorder), m_host(std::move(host)) {}

VoiceCapture::~VoiceCapture() {
  *m_alive = false;
}

void VoiceCapture::setBusy(bool busy) {
  if (m_busy == busy) return;
  m_busy = busy;
  if (m_host.busyChanged) m_host.busyChanged();
}

QCoro::Task<void> VoiceCapture::record(QString noteId) {
  co_await run(this, m_alive, std::move(noteId));
}

// Static, with its own share of the alive flag: the flag can still be read when self is already
// gone.
QCoro::Task<void> VoiceCapture::run(VoiceCapture *self, std::shared_ptr<bool> alive, QString noteId) {
  if (self->m_busy || noteId.isEmpty()) co_return;
  const bool stopping = self->m_recorder.state().has_value();
  // A stop skips these checks, so it works from any note, even one that can't be edited.
  if (!stopping) {
    const std::optional<HomeNote> note = self->m_host.note ? self->m_host.note(noteId) : std::nullopt;
    if (!note || !self->m_host.isEditable || !self->m_host.isEditable(noteId)) co_return;
    if (note->drawing) {
      if (self->m_host.errorToast) self->m_host.errorToast(QStringLiteral("Voice notes go in a written note, not a drawing"));
      co_return;
    }
  }
  self->setBusy(true);
  const QString first = stopping ? QStringLiteral("Saving voice note\u2026") : QStringLiteral("Starting recording\u2026");
  std::unique_ptr<ProgressToast> toast = self->m_host.progressToast ? self->m_host.progressToast(first) : nullptr;
  if (!toast) toast = std::make_unique<NoProgressToast>();
  // The outcome: a plain text, or an error text.
  QString text;
  bool failed = false;
  VoiceRecorder &recorder = self->m_recorder;
  try {
    if (stopping) {
      QCoro::Task<bool> finishing = recorder.finishPending(true);
      const bool silent = co_await std::move(finishing);
      failed = silent;
      text = silent ? QStringLiteral("Nothing saved: the microphone was silent") : QStringLiteral("Recording stopped");
    } else {
      QCoro::Task<bool> looking = recorder.hasMicrophone();
      const bool microphone = co_await std::move(looking);
      // The view went away during the lookup, so no recording is started.
      if (!*alive) {
        toast->dismiss();
        co_return;
      }
      if (!microphone) {
        failed = true;
        text = QStringLiteral("No microphone found");
      } else {
        QCoro::Task<bool> starting = recorder.start(noteId);
        const bool started = co_await std::move(starting);
        failed = !started;
        text = started ? QStringLiteral("Recording started") : QStringLiteral("Could not open a microphone");
      }
    }
  } catch (...) {
    failed = true;
    text = stopping ? QStringLiteral("Could not save the voice note") : QStringLiteral("Could not start recording");
  }
  // Must come before any use of self after the waits. The toast belongs to the coroutine and can
  // still be dismissed.
  if (!*alive) {
    toast->dismiss();
    co_return;
  }
  const bool shown = !self->m_host.shown || self->m_host.shown();
  if (!shown) {
    toast->dismiss();
  } else if (failed) {
    toast->fail(text);
  } else {
    toast->update(text);
  }
  if (shown) {
    self->setBusy(false);
  } else {
    // Off screen the flag is cleared without busyChanged, so no panes are rebuilt for a hidden
    // workspace.
    self->m_busy = false;
  }
}

}  // namespace tuvo
