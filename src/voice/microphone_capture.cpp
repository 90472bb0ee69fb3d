/*
 * Records a voice note with two ffmpeg processes: one captures raw samples from PulseAudio, the
 * other encodes them to an ADTS stream on disk. Captured bytes pass through feed, which hands them
 * to the encoder and measures the level. Pausing ends only the capture; the encoder stays, so a
 * resumed recording continues the same stream. Finishing stops the capture, lets the encoder
 * drain, and wraps the stream into the target file. Exit and data handlers compare the sender with
 * the current child, so a child that was moved out beforehand no longer counts. Coroutines may
 * outlive the object, hence the QPointer checks after waiting.
 */
#include "voice/microphone_capture.h"

#include "core/log.h"
#include "core/regex/regex.h"
#include "voice/recording_stream.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <cmath>
#include <cstdio>

namespace tuvo {

namespace {

// At 16000 samples per second this is one level every 100 ms of audio.
constexpr int kSamplesPerLevel = 1600;

// Raw samples carry no header, so the format, rate and channel count before -i must match what
// captureArguments produces.
QStringList encoderArguments(const QString &stream) {
  // Without the small probe ffmpeg holds ~5 s of input before it writes anything, which a
  // power loss would take with it.
  return {QStringLiteral("-probesize"), QStringLiteral("32"), QStringLiteral("-analyzeduration"), QStringLiteral("0"),
          QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ar"), QStringLiteral("16000"),
          QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-i"), QStringLiteral("pipe:0"),
          QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("48000"),
          // Each frame reaches the disk at once, so a killed encoder loses at most one.
          QStringLiteral("-flush_packets"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("adts"),
          QStringLiteral("-y"), stream};
}

// A fragment of 3200 bytes is 1600 two-byte samples, the same span as one level.
QStringList captureArguments() {
  return {QStringLiteral("-f"),
          QStringLiteral("pulse"),
          QStringLiteral("-name"),
          QStringLiteral("Tuvo Notes"),
          QStringLiteral("-stream_name"),
          QStringLiteral("Voice note"),
          QStringLiteral("-sample_rate"),
          QStringLiteral("16000"),
          QStringLiteral("-channels"),
          QStringLiteral("1"),
          QStringLiteral("-fragment_size"),
          QStringLiteral("3200"),
          QStringLiteral("-i"),
          QStringLiteral("default"),
          QStringLiteral("-c:a"),
          QStringLiteral("copy"),
          QStringLiteral("-f"),
          QStringLiteral("s16le"),
          QStringLiteral("pipe:1")};
}

}  // namespace

MicrophoneCapture::MicrophoneCapture(FfmpegRunner &runner, Timing timing, QObject *parent)
    : QObject(parent), m_runner(runner), m_timing(timing) {}

// The capture is killed outright, while the encoder gets the end of its input.
MicrophoneCapture::~MicrophoneCapture() {
  if (m_capture) killNow(*m_capture);
  if (m_encoder) m_encoder->closeStdin();
}

// "note.m4a" becomes "note.aac"; a name without that ending just gains ".aac". Starting, finishing
// and disposing all derive the path here, so they agree on the file.
QString MicrophoneCapture::streamPathFor(const QString &target) {
  QString stream = target;
  if (stream.endsWith(QStringLiteral(".m4a"))) stream.chop(4);
  return stream + QStringLiteral(".aac");
}

// Answers false only when the listing shows there is no microphone; a listing that cannot be
// understood counts as true.
bool MicrophoneCapture::microphoneInListing(const QString &listing) {
  if (!listing.contains(QStringLiteral("Auto-detected sources for pulse:"))) return true;
  if (listing.contains(QStringLiteral("Cannot list sources"))) return false;
  // Takes the source name from lines with a star or space in front and a bracket after the name.
  static const Regex kSource(QStringView(u"^[* ] (\\S+) \\["), Regex::Multiline);
  bool any = false;
  auto it = kSource.globalMatch(listing);
  while (it.hasNext()) {
    any = true;
    // A monitor source plays back what an output is playing, so it does not count as a microphone.
    if (!it.next().captured(1).endsWith(QStringLiteral(".monitor"))) return true;
  }
  // Only monitors gives false; no recognisable line at all gives true.
  return !any;
}

QCoro::Task<bool> MicrophoneCapture::findMicrophone() {
  QByteArray out;
  const QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-sources"), QStringLiteral("pulse")};
  try {
    out = co_await m_runner.runToEnd(args);
  } catch (const ProcessStartError &) {
    // A process that did not start says nothing about microphones, so the answer stays true.
    co_return true;
  }
  co_return microphoneInListing(QString::fromUtf8(out));
}

// Deletion is deferred because the exit handlers call this while the child is still emitting its
// signal. It also keeps the pointer usable for errorText() until control returns to the event
// loop.
void MicrophoneCapture::retire(Child child) {
  if (child) child.release()->deleteLater();
}

QCoro::Task<void> MicrophoneCapture::start(QString target) {
  QPointer<MicrophoneCapture> self(this);
  m_target = target;
  const QString stream = streamPathFor(target);
  // C++ does not allow co_await inside a catch block, so the exception is kept and the cleanup
  // runs after it.
  std::exception_ptr failure;
  try {
    // The encoder comes first so that the first captured bytes already have somewhere to go.
    m_encoder = m_runner.start(encoderArguments(stream));
    FfmpegProcess *encoder = m_encoder.get();
    connect(encoder, &FfmpegProcess::exited, this, [this, encoder](int code) { onEncoderExit(encoder, code); });
    co_await startCapture();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !self) co_return;
  // Cleared before the wait below, so a resume() or finish() arriving meanwhile finds no recording
  // to act on.
  m_target.reset();
  co_await finishEncoder();
  // Removed only after the encoder has ended, as it writes this file. From here on only locals are
  // used, since the object may be gone.
  QFile::remove(stream);
  QFile::remove(target);
  std::rethrow_exception(failure);
}

// Returns once the first audio has arrived; throws if the capture exits first, is replaced, or
// stays silent past the time limit.
QCoro::Task<void> MicrophoneCapture::startCapture() {
  QPointer<MicrophoneCapture> self(this);
  m_capture = m_runner.start(captureArguments());
  FfmpegProcess *capture = m_capture.get();
  // An odd byte left from an earlier capture would shift every sample of the new one by half.
  m_carry.reset();
  m_captureHadAudio = false;
  m_captureFailure.reset();
  connect(capture, &FfmpegProcess::stdoutData, this,
          [this, capture](const QByteArray &bytes) { onCaptureData(capture, bytes); });
  connect(capture, &FfmpegProcess::exited, this, [this, capture](int code) { onCaptureExit(capture, code); });
  // Waiting for a signal that has already been emitted would last the full time limit.
  if (!m_captureHadAudio && !m_captureFailure) {
    co_await qCoro(this, &MicrophoneCapture::captureSettled, m_timing.firstAudio);
  }
  if (!self) co_return;
  if (m_captureHadAudio && m_capture.get() == capture) co_return;
  // Copied into a local before the wait, as the object may not exist afterwards.
  auto failure = m_captureFailure.value_or(
      ProcessError(QStringLiteral("ffmpeg"), {}, QStringLiteral("no audio from the microphone in time"), 0));
  co_await stopCapture();
  throw failure;
}

void MicrophoneCapture::onCaptureData(FfmpegProcess *child, const QByteArray &bytes) {
  if (child != m_capture.get()) return;
  const bool first = !m_captureHadAudio;
  m_captureHadAudio = true;
  feed(bytes);
  // Emitted after the flag is set and the bytes are fed, so whoever waits sees the finished state.
  if (first) Q_EMIT captureSettled();
}

// Pipe reads can split a sample. A chunk of 3201 bytes passes on 3200 and holds one back; the next
// chunk is then joined behind that byte.
void MicrophoneCapture::feed(const QByteArray &chunk) {
  QByteArray bytes;
  if (m_carry) {
    bytes.reserve(chunk.size() + 1);
    bytes.append(*m_carry);
    bytes.append(chunk);
    m_carry.reset();
  } else {
    bytes = chunk;
  }
  if (bytes.size() % 2 != 0) {
    m_carry = bytes.back();
    bytes.chop(1);
  }
  if (bytes.size() < 2) return;
  if (m_encoder) m_encoder->write(bytes);
  const auto *p = reinterpret_cast<const quint8 *>(bytes.constData());
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    // Joins two little-endian bytes and restores the sign: 0x00 0x80 becomes -32768, whose
    // absolute value still fits in an int.
    const int sample = qint16(quint16(p[i] | (p[i + 1] << 8)));
    m_peak = std::max(m_peak, std::abs(sample));
    // Peak and count carry over between chunks, so levels do not depend on how the data arrives.
    if (++m_count == kSamplesPerLevel) {
      // Silence gets a fixed -160, since the logarithm of zero is not finite. A peak of 16384
      // gives about -6 dB, and 32768 gives 0.
      if (!m_closed) Q_EMIT level(m_peak == 0 ? -160.0 : 20.0 * std::log10(m_peak / 32768.0));
      m_peak = 0;
      m_count = 0;
    }
  }
}

void MicrophoneCapture::onCaptureExit(FfmpegProcess *child, int code) {
  // A capture ended by stopCapture was moved out before the kill, so its exit stops here and is
  // not taken for a fault.
  if (child != m_capture.get()) return;
  m_carry.reset();
  retire(std::move(m_capture));
  const QString message =
      QStringLiteral("the microphone stopped (ffmpeg exited %1): %2").arg(code).arg(child->errorText());
  if (m_captureHadAudio) {
    logFailure(message);
    if (!m_closed) Q_EMIT interruption(true);
  } else {
    // Stored before the signal, because startCapture reads it when it wakes.
    m_captureFailure = ProcessError(QStringLiteral("ffmpeg"), {}, message, code);
    Q_EMIT captureSettled();
  }
}

void MicrophoneCapture::onEncoderExit(FfmpegProcess *child, int code) {
  // Still being the current encoder means nobody asked it to stop, so even exit code 0 interrupts
  // the recording. One already handed to finishEncoder is only logged, and only on a nonzero code.
  if (child == m_encoder.get()) {
    retire(std::move(m_encoder));
    logFailure(QStringLiteral("the voice note encoder stopped (ffmpeg exited %1): ").arg(code), child->errorText());
    // Not awaited: the kill completes on its own; exits of the capture are no longer current.
    if (m_capture) {
      killNow(*m_capture);
      m_carry.reset();
      retire(std::move(m_capture));
    }
    if (!m_closed) Q_EMIT interruption(true);
  } else if (code != 0) {
    logFailure(QStringLiteral("the voice note encoder failed (ffmpeg exited %1): ").arg(code), child->errorText());
  }
}

QCoro::Task<void> MicrophoneCapture::stopCapture() {
  // Taking ownership first makes the exit handler ignore this child and lets a second call return
  // at once.
  Child capture = std::move(m_capture);
  m_carry.reset();
  if (!capture) co_return;
  disconnect(capture.get(), &FfmpegProcess::stdoutData, this, nullptr);
  // A capture on a silent source ignores SIGTERM: only SIGKILL ends it.
  killNow(*capture);
  co_await waitForExit(capture.get());
  retire(std::move(capture));
}

QCoro::Task<void> MicrophoneCapture::finishEncoder() {
  QPointer<MicrophoneCapture> self(this);
  // The capture goes first, so the encoder has received its last samples before its input is
  // closed.
  co_await stopCapture();
  if (!self) co_return;
  Child encoder = std::move(m_encoder);
  if (!encoder) co_return;
  // End of input lets ffmpeg write out what it still holds and exit by itself; the kill below is
  // for one that overruns the grace period.
  encoder->closeStdin();
  const auto code = co_await waitForExit(encoder.get(), m_timing.encoderGrace);
  if (!code) {
    killNow(*encoder);
    co_await waitForExit(encoder.get());
    logFailure(QStringLiteral("the voice note encoder failed (ffmpeg exited -1): "), encoder->errorText());
  }
  retire(std::move(encoder));
}

QCoro::Task<void> MicrophoneCapture::pause() {
  co_await stopCapture();
}

QCoro::Task<void> MicrophoneCapture::resume() {
  if (!m_target || m_capture) co_return;
  QPointer<MicrophoneCapture> self(this);
  QString error;
  try {
    // Without an encoder there is nowhere to send audio; throwing leads to the same report as a
    // failed capture.
    if (!m_encoder) throw std::logic_error("the encoder has stopped");
    co_await startCapture();
    co_return;
  } catch (const std::exception &e) {
    error = QString::fromUtf8(e.what());
  }
  logFailure(QStringLiteral("could not resume recording: "), error);
  if (self) {
    // Emitted from the event loop, after this coroutine has returned to its caller; with this as
    // context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
      if (!m_closed) Q_EMIT interruption(true);
    });
  }
}

QCoro::Task<std::optional<QString>> MicrophoneCapture::finish() {
  QPointer<MicrophoneCapture> self(this);
  // Taken before any wait, so an overlapping finish() or dispose() finds no target and does not
  // wrap the same stream again.
  const std::optional<QString> target = std::exchange(m_target, std::nullopt);
  co_await finishEncoder();
  // A 30-minute recording is ~28000 frames: wrapped on a worker, off the interface thread.
  if (target) co_await QtConcurrent::run(wrapAdtsFile, streamPathFor(*target), *target);
  co_return target;
}

// Ends the recording as finish() does, so a note in progress is still wrapped. Setting m_closed
// afterwards silences later level and interruption signals.
QCoro::Task<void> MicrophoneCapture::dispose() {
  QPointer<MicrophoneCapture> self(this);
  const std::optional<QString> target = std::exchange(m_target, std::nullopt);
  co_await finishEncoder();
  if (target) co_await QtConcurrent::run(wrapAdtsFile, streamPathFor(*target), *target);
  if (self) m_closed = true;
}

}  // namespace tuvo
