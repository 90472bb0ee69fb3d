/*
 * Joins the microphone capture and the voice recorder into one object for the root and the home
 * workspace. Its asynchronous calls run in free coroutines that are started and not awaited, and
 * finishing reports back through a future or a callback. After dispose, starts and recovery are
 * ignored and finishPending answers at once.
 */
#include "app/app_voice_recorder.h"

#include "core/log.h"
#include "voice/microphone_capture.h"

#include <QPointer>
#include <QPromise>

namespace tuvo {

namespace {

QCoro::Task<void> appFinishRecording(VoiceRecorder *recorder, std::shared_ptr<QPromise<void>> done) {
  try {
    co_await recorder->finishPending(false);
  } catch (...) {
  }
  // Reached after a failure as well, so whoever waits on the future is not held up by it.
  done->finish();
}

QCoro::Task<void> appStopRecording(QPointer<VoiceRecorder> recorder, std::function<void()> done) {
  // A recorder that is already gone has nothing to finish, but the callback still runs.
  if (VoiceRecorder *r = recorder.data()) co_await r->finishPending(false);
  if (done) done();
}

QCoro::Task<void> appStartRecording(QPointer<VoiceRecorder> recorder, QString noteId) {
  VoiceRecorder *r = recorder.data();
  if (!r) co_return;
  if (!co_await r->hasMicrophone()) {
    logFailure(QStringLiteral("could not start recording: "), QStringLiteral("No microphone found"));
    co_return;
  }
  // Looked up again, since the recorder may have been destroyed while the microphone was being
  // checked.
  if (VoiceRecorder *again = recorder.data()) co_await again->start(std::move(noteId));
}

}  // namespace

AppVoiceRecorder::AppVoiceRecorder(FfmpegRunner &runner, AudioDecoder *decoder, QString folder, QObject *parent)
    : QObject(parent),
      m_capture(std::make_unique<MicrophoneRecorderCapture>(std::make_unique<MicrophoneCapture>(runner))) {
  VoiceRecorderOptions options;
  options.folder = std::move(folder);
  options.decoder = decoder;
  m_recorder = std::make_unique<VoiceRecorder>(*m_capture, options);
}

AppVoiceRecorder::~AppVoiceRecorder() {
  dispose();
}

QFuture<void> AppVoiceRecorder::finishPending() {
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> future = done->future();
  if (m_disposed) {
    done->finish();
    return future;
  }
  appFinishRecording(m_recorder.get(), done);
  return future;
}

void AppVoiceRecorder::recoverUnfinished() {
  if (!m_disposed) m_recorder->recoverUnfinished();
}

void AppVoiceRecorder::dispose() {
  if (m_disposed) return;
  // Set first, so the destructor's call after an explicit dispose does nothing.
  m_disposed = true;
  m_recorder->dispose();
}

QString AppVoiceRecorder::recordingNoteId() const {
  const auto &state = m_recorder->state();
  return state ? state->noteId : QString();
}

void AppVoiceRecorder::stopAndFinish(std::function<void()> done) {
  appStopRecording(m_recorder.get(), std::move(done));
}

void AppVoiceRecorder::startRecording(const QString &noteId) {
  if (!m_disposed) appStartRecording(m_recorder.get(), noteId);
}

}  // namespace tuvo
