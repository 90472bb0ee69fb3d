/*
 * Connects voice capture to the workspace and starts recordings through it; buildVoiceCapture()
 * has to run first, and without a recorder the other methods do nothing or report not busy.
 */
#include "ui/home/home_workspace.h"

#include "ui/home/voice_capture.h"

namespace tuvo {

void HomeWorkspace::buildVoiceCapture() {
  VoiceRecorder *recorder = m_ports.recorder ? m_ports.recorder->voiceRecorder() : nullptr;
  if (!recorder) return;
  // The callbacks hold this, so the capture must not use them after the workspace is gone. Without
  // a toasts port progressToast gives null.
  VoiceCaptureHost host;
  host.note = [this](const QString &noteId) { return m_ports.library->note(noteId); };
  host.isEditable = [this](const QString &noteId) { return isEditable(noteId); };
  host.shown = [this] { return m_onScreen; };
  host.busyChanged = [this] { markChanged(); };
  host.progressToast = [this](const QString &text) -> std::unique_ptr<ProgressToast> {
    return m_ports.toasts ? m_ports.toasts->showProgress(text) : nullptr;
  };
  host.errorToast = [this](const QString &text) { showErrorToast(text); };
  m_voice = std::make_unique<VoiceCapture>(*recorder, std::move(host));
}

bool HomeWorkspace::voiceBusy() const {
  return m_voice && m_voice->busy();
}

void HomeWorkspace::recordVoiceNote(const QString &noteId) {
  if (!m_voice) return;
  // Runs on by itself; the capture checks on every return that the workspace is still here.
  (void)m_voice->record(noteId.isEmpty() ? m_activeNoteId : noteId);
}

void HomeWorkspace::recordInto(const QString &noteId, const std::function<void()> &before) {
  // Runs even when voice capture is absent. An empty noteId is resolved afterwards, so it means
  // the note active once before() has finished.
  if (before) before();
  recordVoiceNote(noteId);
}

}  // namespace tuvo
