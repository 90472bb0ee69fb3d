/*
 * Records voice notes through a RecorderCapture, keeps the state the screens observe, and hands
 * finished files to the m_onFinished callback. start() opens a recording and writes a small marker
 * file beside it; level, interruption and ticker events then update m_state until finishPending()
 * or cancel() ends it. After a run that was cut off, recoverUnfinished() uses the markers left
 * behind to deliver those recordings, and only then does sweepStrayRecordings() delete old files
 * without a marker. The methods are coroutines, so the recorder can be destroyed or its recording
 * ended during a wait; they check a QPointer and m_state again before touching members.
 */
#include "voice/recorder/voice_recorder.h"

#include "core/json/json.h"
#include "core/log.h"
#include "core/time/clock.h"
#include "store/store_files.h"
#include "voice/audio_decoder.h"
#include "voice/m4a_file.h"
#include "voice/microphone_capture.h"
#include "voice/recording_stream.h"
#include "voice/voice_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qsizetype kRecorderBlockBytes = 3200;      // 1600 samples
// Exactly 100 blocks of 3200 bytes, so a full read ends on a block boundary and the levels match
// those of the file measured in one piece.
constexpr qint64 kRecorderReadBytes = 320000;        // one read of a decoded recording
// 512 MiB. recorderReadAll() treats a larger file like one that cannot be opened, which bounds the
// memory used.
constexpr qint64 kRecorderMaxFileBytes = qint64(512) << 20;

void recorderDeleteIfExists(const QString &path) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  QFile file(path);
  if (!file.remove()) logFailure(u"could not delete a discarded recording: "_s, file.errorString());
}

std::optional<QByteArray> recorderReadAll(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kRecorderMaxFileBytes) return std::nullopt;
  return file.readAll();
}

// Needs a non-null pointer; start() calls it only after an exception was caught.
QString recorderErrorText(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return u"unknown error"_s;
  }
}

// Levels of a decoded PCM file, read in pieces; runs on a worker.
QList<double> recorderLevelsOfFile(const QString &pcm) {
  QFile file(pcm);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the decoded recording");
  QList<double> levels;
  for (;;) {
    const QByteArray chunk = file.read(kRecorderReadBytes);
    // An empty read ends the loop, at the end of the file or on a read error; the levels gathered
    // so far are returned.
    if (chunk.isEmpty()) break;
    levels.append(blockLevels(chunk));
  }
  return levels;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

MicrophoneRecorderCapture::MicrophoneRecorderCapture(std::unique_ptr<MicrophoneCapture> capture, QObject *parent)
    : RecorderCapture(parent), m_capture(std::move(capture)) {
  // Signals are passed straight on, so the recorder depends only on the RecorderCapture interface.
  connect(m_capture.get(), &MicrophoneCapture::level, this, &RecorderCapture::level);
  connect(m_capture.get(), &MicrophoneCapture::interruption, this, &RecorderCapture::interruption);
}

MicrophoneRecorderCapture::~MicrophoneRecorderCapture() = default;

QCoro::Task<bool> MicrophoneRecorderCapture::findMicrophone() {
  co_return co_await m_capture->findMicrophone();
}
QCoro::Task<void> MicrophoneRecorderCapture::start(QString target) {
  co_await m_capture->start(std::move(target));
}
QCoro::Task<void> MicrophoneRecorderCapture::pause() {
  co_await m_capture->pause();
}
QCoro::Task<void> MicrophoneRecorderCapture::resume() {
  co_await m_capture->resume();
}
QCoro::Task<std::optional<QString>> MicrophoneRecorderCapture::finish() {
  co_return co_await m_capture->finish();
}
QCoro::Task<void> MicrophoneRecorderCapture::dispose() {
  co_await m_capture->dispose();
}

// ---------------------------------------------------------------------------------------------

void RecordingClock::pause() {
  // Pausing a paused clock adds nothing, so pause() may be called again when a recording is
  // stopped.
  if (!m_resumedAt) return;
  m_accumulated += std::chrono::microseconds(m_clock->now().micros() - m_resumedAt->micros());
  m_resumedAt.reset();
}

void RecordingClock::resume() {
  // A running clock keeps its start time; overwriting it would lose the time since then.
  if (!m_resumedAt) m_resumedAt = m_clock->now();
}

// Sums the closed spans and the open one. Resumed at 10 s, paused at 13 s and resumed at 20 s, the
// clock reads 5 s at 22 s.
std::chrono::microseconds RecordingClock::elapsed() const {
  if (!m_resumedAt) return m_accumulated;
  return m_accumulated + std::chrono::microseconds(m_clock->now().micros() - m_resumedAt->micros());
}

double meterValue(double dbfs) {
  // Maps -45 dBFS and below to 0, -22.5 to 0.5, and 0 and above to 1.
  return std::clamp((dbfs + 45.0) / 45.0, 0.0, 1.0);
}

// Always returns 100 bytes, one per bar of the waveform, each taken from the loudest level in its
// share of the list. No levels gives 100 zero bytes.
QByteArray recordingPeaks(const QList<double> &levels) {
  QByteArray peaks(100, '\0');
  const qsizetype n = levels.size();
  if (n == 0) return peaks;
  for (qsizetype j = 0; j < 100; ++j) {
    const qsizetype from = n * j / 100;
    // With 250 levels, bar 0 covers levels 0 and 1, and bar 1 covers 2 to 4. With fewer than 100,
    // the range is widened to one level, so 10 levels each fill ten bars.
    const qsizetype to = std::min(std::max(n * (j + 1) / 100, from + 1), n);
    if (from >= to) continue;
    const double loudest = *std::max_element(levels.begin() + from, levels.begin() + to);
    // Stored as an unsigned byte from 0 to 255: a loudest level of -22.5 dBFS gives 127.5, rounded
    // to 128.
    peaks[j] = char(static_cast<unsigned char>(std::lround(meterValue(loudest) * 255.0)));
  }
  return peaks;
}

// Gives one peak level in dBFS for each block of 16-bit little-endian samples; a shorter last
// block gets its own level. A peak of 16384 is half of full scale, about -6 dBFS.
QList<double> blockLevels(QByteArrayView pcm) {
  QList<double> levels;
  for (qsizetype at = 0; at < pcm.size(); at += kRecorderBlockBytes) {
    const qsizetype end = std::min(at + kRecorderBlockBytes, pcm.size());
    int peak = 0;
    // The i + 1 bound skips an odd last byte, which is no complete sample.
    for (qsizetype i = at; i + 1 < end; i += 2) {
      const auto sample = qint16(quint16(quint8(pcm[i])) | quint16(quint16(quint8(pcm[i + 1])) << 8));
      // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
      peak = std::max(peak, std::abs(int(sample)));
    }
    // The logarithm of 0 is minus infinity, so digital silence gets a fixed floor instead.
    levels.append(peak == 0 ? -160.0 : 20.0 * std::log10(double(peak) / 32768.0));
  }
  return levels;
}

// ---------------------------------------------------------------------------------------------

struct VoiceRecorder::Pending {
  // One finish in progress, shared by everyone who asks for it: runPending() fulfils the promise
  // and callers await copies of the future.
  QPromise<bool> promise;
  QFuture<bool> future;
};

// Without a scheduler in the options the shared Qt one is used. The decoder may be null; recovered
// recordings then get a flat waveform.
VoiceRecorder::VoiceRecorder(RecorderCapture &capture, VoiceRecorderOptions options, QObject *parent)
    : Observable(parent),
      m_capture(capture),
      m_folder(std::move(options.folder)),
      m_scheduler(options.scheduler ? options.scheduler : &QtScheduler::instance()),
      m_decoder(options.decoder) {}

VoiceRecorder::~VoiceRecorder() {
  stopTimers();
}

// Swaps the extension, so "voice-1-2.m4a" and "voice-1-2.aac" share the marker "voice-1-2.json". A
// dot counts only after the last slash, so a dot in a folder name is not taken for an extension.
QString VoiceRecorder::markerPathFor(const QString &recording) {
  const qsizetype dot = recording.lastIndexOf(u'.');
  const qsizetype slash = recording.lastIndexOf(u'/');
  return (dot > slash ? recording.left(dot) : recording) + u".json"_s;
}

QString VoiceRecorder::newRecordingPath() const {
  const qint64 micros = m_scheduler->clock().now().micros();
  const quint32 random = QRandomGenerator::global()->generate();
  // The "voice-" prefix and the extension must match the name filters used by recovery and the
  // sweep. The random part separates recordings made at the same microsecond.
  return QDir(m_folder).filePath(u"voice-%1-%2.m4a"_s.arg(micros).arg(random));
}

// Each change of m_state goes through here so that observers hear of it; after dispose() the state
// still changes, but silently.
void VoiceRecorder::setState(std::optional<RecorderState> state) {
  m_state = std::move(state);
  if (!m_disposed) notifyChanged();
}

void VoiceRecorder::stopTimers() {
  m_ticker.cancel();
  for (const auto &connection : std::as_const(m_subscriptions)) disconnect(connection);
  m_subscriptions.clear();
}

QCoro::Task<bool> VoiceRecorder::hasMicrophone() {
  try {
    co_return co_await m_capture.findMicrophone();
  } catch (const std::exception &e) {
    logFailure(u"could not look for a microphone: "_s, e);
    // A failed check counts as having a microphone, so only a clear negative answer reports that
    // there is none.
    co_return true;
  }
}

// Returns true only if the recording is running at the end of the call; false covers a refusal, a
// failed start, and a cancel or finish during the start.
QCoro::Task<bool> VoiceRecorder::start(QString noteId) {
  if (m_state || m_disposed) co_return false;
  if (m_folder.isEmpty() || !ensurePrivateFolder(m_folder)) {
    logFailure(u"could not start recording: "_s, u"no private folder for recordings"_s);
    co_return false;
  }
  QPointer<VoiceRecorder> self(this);
  const QString path = newRecordingPath();
  m_levels.clear();
  m_heard = false;
  m_userPaused = false;
  m_path = path;
  RecorderState starting;
  starting.noteId = noteId;
  starting.starting = true;
  // The state is set before the wait: it makes a second start() return false, and onLevel()
  // ignores levels while there is no state.
  setState(starting);
  // Listening before the start: the audio that ends the start's wait is metered as it
  // arrives, and its levels belong to the recording's waveform.
  m_subscriptions.append(connect(&m_capture, &RecorderCapture::level, this, &VoiceRecorder::onLevel));
  std::exception_ptr failure;
  try {
    QString target = path;
    co_await m_capture.start(std::move(target));
  } catch (...) {
    // Kept until the check below, because the handling touches members and the recorder may have
    // been destroyed during the wait.
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    logFailure(u"could not start recording: "_s, recorderErrorText(failure));
    stopTimers();
    m_path.reset();
    setState(std::nullopt);
    co_return false;
  }
  // A cancel or finish during the start already took the recording.
  if (!m_state || m_path != path) co_return false;
  RecorderState running = *m_state;
  running.starting = false;
  setState(running);
  // The clock starts after the capture has, so the time spent opening the microphone is not
  // counted.
  m_clock = std::make_unique<RecordingClock>(m_scheduler->clock());
  m_clock->resume();
  m_subscriptions.append(connect(&m_capture, &RecorderCapture::interruption, this, &VoiceRecorder::onInterruption));
  m_ticker = m_scheduler->scheduleRepeating(std::chrono::seconds(1), this, [this] { onTick(); });
  writeMarker(path, noteId);
  co_return true;
}

// Ties the audio file to its note in case the recording is cut off. A failed write is only logged
// and recording goes on, but recovery searches by marker and would not find this recording.
void VoiceRecorder::writeMarker(const QString &recording, const QString &noteId) {
  try {
    writeFileAtomically(markerPathFor(recording), json::encodeUtf8(json::Object{{u"noteId"_s, noteId}}));
  } catch (const std::exception &e) {
    logFailure(u"could not note the recording in progress: "_s, e);
  }
}

void VoiceRecorder::onLevel(double dbfs) {
  if (!m_state || m_state->paused || m_state->interrupted) return;
  m_levels.append(dbfs);
  // Stays true for the rest of the recording: one level above the threshold is enough to count as
  // heard.
  if (dbfs > kHeardDbfs) m_heard = true;
  RecorderState next = *m_state;
  // Sound clears the silence warning at once; only onTick() can raise it.
  next.silent = next.silent && !m_heard;
  next.level = meterValue(dbfs);
  // Changes with each level, so observers can tell a new reading from the last one even when both
  // have the same value.
  next.levelTick += 1;
  setState(next);
}

void VoiceRecorder::onTick() {
  if (!m_state || m_state->paused || m_state->interrupted || !m_clock) return;
  RecorderState next = *m_state;
  next.elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_clock->elapsed());
  // Warns from the third second on if levels arrived but none was loud enough. With no levels at
  // all there is nothing to judge, so no warning is shown.
  next.silent = !m_levels.isEmpty() && !m_heard && next.elapsed >= std::chrono::seconds(3);
  setState(next);
  // Finishing stops this ticker: it runs after the ticker's callback has returned.
  if (next.elapsed >= kLimit) QMetaObject::invokeMethod(this, [this] { finishPending(false); }, Qt::QueuedConnection);
}

void VoiceRecorder::onInterruption(bool stopped) {
  // While the user has paused, interruptions must not move the clock, or the end of one would
  // restart it. A repeated report of the same state is dropped too.
  if (!m_state || m_userPaused || m_state->interrupted == stopped || !m_clock) return;
  if (stopped) {
    m_clock->pause();
  } else {
    m_clock->resume();
  }
  RecorderState next = *m_state;
  next.elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_clock->elapsed());
  next.level = 0;
  next.interrupted = stopped;
  setState(next);
}

QCoro::Task<void> VoiceRecorder::pause() {
  if (!m_state || m_state->paused) co_return;
  QPointer<VoiceRecorder> self(this);
  // Set before the wait, so an interruption reported while the capture is pausing is already
  // ignored.
  m_userPaused = true;
  try {
    co_await m_capture.pause();
  } catch (const std::exception &e) {
    logFailure(u"could not pause recording: "_s, e);
  }
  // The recording may have been finished or cancelled during the wait; then there is no state left
  // to mark as paused.
  if (!self || !m_state || !m_clock) co_return;
  // Reached after a failed capture pause as well: the failure is logged and the recorder still
  // shows itself paused.
  m_clock->pause();
  RecorderState next = *m_state;
  next.elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_clock->elapsed());
  next.level = 0;
  next.paused = true;
  setState(next);
}

QCoro::Task<void> VoiceRecorder::resume() {
  // Does not ask for a paused state, because this also brings back an interrupted recording; both
  // flags are cleared below.
  if (!m_state) co_return;
  QPointer<VoiceRecorder> self(this);
  m_userPaused = false;
  try {
    co_await m_capture.resume();
  } catch (const std::exception &e) {
    logFailure(u"could not resume recording: "_s, e);
  }
  if (!self || !m_state || !m_clock) co_return;
  m_clock->resume();
  RecorderState next = *m_state;
  next.paused = false;
  next.interrupted = false;
  setState(next);
}

bool VoiceRecorder::noAudioHeard() const {
  // An empty list means nothing was measured, which is not taken as silence, so such a recording
  // is not discarded for it.
  return !m_levels.isEmpty() && !m_heard;
}

// Ends the recording and delivers it; the answer is true when it was dropped as silent. Calls made
// meanwhile join the first one and get its answer, so their own discardIfSilent has no effect.
QCoro::Task<bool> VoiceRecorder::finishPending(bool discardIfSilent) {
  // stop() clears m_state long before delivery is done, so m_pending is checked as well to let
  // late callers wait for the result.
  if (!m_state && !m_pending) co_return false;
  std::shared_ptr<Pending> pending = m_pending;
  if (!pending) {
    pending = std::make_shared<Pending>();
    pending->promise.start();
    pending->future = pending->promise.future();
    // Stored before runPending() is called, because that coroutine runs at once up to its first
    // wait and resets m_pending when it is done.
    m_pending = pending;
    QPointer<VoiceRecorder> self(this);
    // Runs on its own; every caller awaits the same future.
    runPending(this, self, pending, discardIfSilent);
  }
  const QFuture<bool> future = pending->future;
  co_return co_await future;
}

// Fulfils the promise whatever deliver() does: an exception becomes the answer false, since an
// unfinished promise would leave callers waiting forever. After the wait only the guarded pointer
// is used, as the recorder may be gone.
QCoro::Task<void> VoiceRecorder::runPending(VoiceRecorder *recorder, QPointer<VoiceRecorder> alive,
                                            std::shared_ptr<Pending> pending, bool discardIfSilent) {
  bool answer = false;
  try {
    answer = co_await recorder->deliver(discardIfSilent);
  } catch (...) {
  }
  // Cleared before the promise finishes, so a caller woken by it can already begin another finish.
  if (VoiceRecorder *owner = alive.data(); owner && owner->m_pending == pending) owner->m_pending.reset();
  pending->promise.addResult(answer);
  pending->promise.finish();
}

QCoro::Task<bool> VoiceRecorder::deliver(bool discardIfSilent) {
  if (!m_state) co_return false;
  QPointer<VoiceRecorder> self(this);
  RecorderState saving = *m_state;
  saving.saving = true;
  setState(saving);
  const QString noteId = saving.noteId;
  // Decided before stop(), because a new recording may start during its wait and clear the levels.
  const bool dropped = discardIfSilent && noAudioHeard();
  const std::optional<FinishedRecording> finished = co_await stop(discardIfSilent);
  if (!self) co_return dropped;
  if (finished && m_onFinished) {
    try {
      FinishedRecording recording = *finished;
      QString note = noteId;
      co_await m_onFinished(std::move(recording), std::move(note));
    } catch (const std::exception &e) {
      logFailure(u"could not deliver recording: "_s, e);
    }
  }
  // Runs even when nothing was delivered or the delivery failed.
  if (self && m_onFlush) {
    try {
      co_await m_onFlush();
    } catch (const std::exception &e) {
      logFailure(u"could not flush after recording: "_s, e);
    }
  }
  co_return dropped;
}

// Closes the capture and returns the file, or nothing when it is missing, silent and unwanted,
// unreadable, empty or too short. Everything needed later is copied first: once the state is
// cleared, a new start() may overwrite the members during the wait.
QCoro::Task<std::optional<FinishedRecording>> VoiceRecorder::stop(bool discardIfSilent) {
  if (!m_state) co_return std::nullopt;
  QPointer<VoiceRecorder> self(this);
  stopTimers();
  if (m_clock) m_clock->pause();
  const std::chrono::seconds elapsed = m_state->elapsed;
  const bool silent = noAudioHeard();
  const QList<double> levels = m_levels;
  const QString path = m_path.value_or(QString());
  m_path.reset();
  setState(std::nullopt);
  const QString marker = markerPathFor(path);
  std::optional<QString> file;
  try {
    file = co_await m_capture.finish();
  } catch (const std::exception &e) {
    logFailure(u"could not stop recording: "_s, e);
    recorderDeleteIfExists(marker);
    co_return std::nullopt;
  }
  // Removed only after the capture has finished, so a run cut off before this point still leaves
  // the marker for recovery.
  recorderDeleteIfExists(marker);
  if (!file || !QFileInfo::exists(*file)) co_return std::nullopt;
  if (discardIfSilent && silent) {
    recorderDeleteIfExists(*file);
    co_return std::nullopt;
  }
  const std::optional<QByteArray> bytes = recorderReadAll(*file);
  if (bytes && !bytes->isEmpty()) {
    const std::optional<qint64> ms = readM4aDuration(*bytes);
    // The length in the file header is preferred; the whole seconds last shown are the fallback.
    const std::chrono::milliseconds duration = ms ? std::chrono::milliseconds(*ms) : elapsed;
    // A recording of 999 ms is deleted below, one of 1000 ms is kept.
    if (duration >= std::chrono::seconds(1)) {
      FinishedRecording finished;
      finished.file = *file;
      finished.duration = duration;
      finished.peaks = recordingPeaks(levels);
      co_return finished;
    }
  }
  recorderDeleteIfExists(*file);
  co_return std::nullopt;
}

QCoro::Task<void> VoiceRecorder::cancel() {
  if (!m_state) co_return;
  stopTimers();
  if (m_clock) m_clock->pause();
  const QString path = m_path.value_or(QString());
  // Clearing the path and the state before the wait also tells a start() still in progress that
  // its recording was taken away.
  m_path.reset();
  setState(std::nullopt);
  try {
    co_await m_capture.finish();
  } catch (const std::exception &e) {
    logFailure(u"could not cancel recording: "_s, e);
  }
  // The files go even if the capture failed to finish: the recording, its raw stream and its
  // marker, so recovery finds nothing to deliver.
  recorderDeleteIfExists(path);
  recorderDeleteIfExists(MicrophoneCapture::streamPathFor(path));
  recorderDeleteIfExists(markerPathFor(path));
}

void VoiceRecorder::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  stopTimers();
  // The returned task is not awaited, so disposing does not block the caller.
  m_capture.dispose();
}

// ---------------------------------------------------------------------------------------------

QCoro::Task<void> VoiceRecorder::recoverUnfinished() {
  // With nobody to deliver to, m_recovered stays false, which also keeps the sweep from deleting
  // recordings that could still be delivered.
  if (!m_onFinished) co_return;
  QPointer<VoiceRecorder> self(this);
  if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
    // No folder means nothing to recover, so this counts as done.
    m_recovered = true;
    co_return;
  }
  bool delivered = false;
  const QStringList names = QDir(m_folder).entryList({u"voice-*.json"_s}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &name : names) {
    if (!self) co_return;
    const QString marker = QDir(m_folder).filePath(name);
    // A marker that fails this check is neither read nor deleted.
    if (!isOwnFile(marker)) continue;
    if (co_await recoverOne(marker)) delivered = true;
  }
  if (!self) co_return;
  // Set after the last marker was handled; from here on the sweep may run.
  m_recovered = true;
  if (delivered && m_onFlush) {
    try {
      co_await m_onFlush();
    } catch (const std::exception &e) {
      logFailure(u"could not flush after recovering: "_s, e);
    }
  }
}

// Delivers the recording behind one marker and returns true if that worked. The marker is deleted
// on each way out except three: the recording is still running, the recorder is gone, or the
// stream could not be wrapped and is still there.
QCoro::Task<bool> VoiceRecorder::recoverOne(QString marker) {
  QPointer<VoiceRecorder> self(this);
  // Cuts the five characters of ".json", so "voice-1-2.json" leads to "voice-1-2.m4a" and
  // "voice-1-2.aac".
  const QString base = marker.chopped(5);
  const QString recording = base + u".m4a"_s;
  // This marker belongs to the recording being made now, which finishes in the normal way.
  if (m_path && *m_path == recording) co_return false;
  const std::optional<QByteArray> markerBytes = recorderReadAll(marker);
  json::Value parsed;
  try {
    if (!markerBytes) throw std::runtime_error("the marker cannot be read");
    parsed = json::parseUtf8(*markerBytes);
  } catch (const std::exception &e) {
    logFailure(u"could not recover a recording: "_s, e);
    recorderDeleteIfExists(marker);
    co_return false;
  }
  const json::Value noteId = parsed.isObject() ? parsed.toObject().value(u"noteId") : json::Value();
  if (!noteId.isString()) {
    recorderDeleteIfExists(marker);
    co_return false;
  }
  try {
    const QString stream = base + u".aac"_s;
    // The frames of a recording cut off while it ran (or of an older ".aac" recording).
    if (QFileInfo::exists(stream) && isOwnFile(stream)) {
      // Wrapping runs on a worker thread so that a long recording does not hold up the event loop.
      QFuture<bool> wrapping = QtConcurrent::run(wrapAdtsFile, stream, recording);
      const bool wrapped = co_await wrapping;
      if (!self) co_return false;
      // The frames are still there when only the write failed: the next start tries again.
      if (!wrapped && QFileInfo::exists(stream)) co_return false;
      // The stream is gone without having been wrapped; an .m4a that already exists can still be
      // delivered, otherwise nothing is left.
      if (!wrapped && !QFileInfo::exists(recording)) {
        recorderDeleteIfExists(marker);
        co_return false;
      }
    }
    if (!QFileInfo::exists(recording) || !isOwnFile(recording)) {
      recorderDeleteIfExists(marker);
      co_return false;
    }
    const std::optional<QByteArray> bytes = recorderReadAll(recording);
    const std::optional<qint64> ms = bytes ? readM4aDuration(*bytes) : std::nullopt;
    if (!ms) {
      // Left for the sweep, which takes it an hour after its last change.
      recorderDeleteIfExists(marker);
      co_return false;
    }
    // The same one-second minimum as in stop().
    if (*ms < 1000) {
      recorderDeleteIfExists(recording);
      recorderDeleteIfExists(marker);
      co_return false;
    }
    QString measured = recording;
    const QByteArray peaks = co_await peaksOfRecording(std::move(measured));
    if (!self) co_return false;
    FinishedRecording finished;
    finished.file = recording;
    finished.duration = std::chrono::milliseconds(*ms);
    finished.peaks = peaks;
    QString note = noteId.toString();
    co_await m_onFinished(std::move(finished), std::move(note));
    // Deleted only after the delivery returned: if the program ends during it, the next recovery
    // finds the marker and tries again.
    recorderDeleteIfExists(marker);
    co_return true;
  } catch (const std::exception &e) {
    logFailure(u"could not recover a recording: "_s, e);
    recorderDeleteIfExists(marker);
  }
  co_return false;
}

// Decodes the recording to measure it, because the live levels were lost with the run that made
// it. A missing decoder or a failure gives 100 zero bytes, and the recording is delivered all the
// same.
QCoro::Task<QByteArray> VoiceRecorder::peaksOfRecording(QString recording) {
  if (!m_decoder) co_return QByteArray(100, '\0');
  std::optional<DecodedPcm> decoded;
  QByteArray peaks(100, '\0');
  try {
    QString input = recording;
    decoded = co_await m_decoder->decode(std::move(input));
    QFuture<QList<double>> measuring = QtConcurrent::run(recorderLevelsOfFile, decoded->file);
    const QList<double> levels = co_await measuring;
    peaks = recordingPeaks(levels);
  } catch (const std::exception &e) {
    logFailure(u"could not draw a recovered recording: "_s, e);
  }
  // Outside the try block, so the temporary PCM file is removed even when measuring it failed.
  if (decoded) decoded->deleteFile();
  co_return peaks;
}

QCoro::Task<void> VoiceRecorder::sweepStrayRecordings() {
  // A recording that recovery has not looked at may still be delivered.
  if (!m_recovered || m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) co_return;
  const Instant cutoff = m_scheduler->clock().now() - kStrayAge;
  try {
    const QStringList names = QDir(m_folder).entryList({u"voice-*.m4a"_s, u"voice-*.aac"_s},
                                                       QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
      const QString path = QDir(m_folder).filePath(name);
      if (!isOwnFile(path)) continue;
      // The running recording is skipped under both of its names, the final file and the raw
      // stream.
      if (m_path && (path == *m_path || path == MicrophoneCapture::streamPathFor(*m_path))) continue;
      // A marker means that recovery may still deliver this file.
      if (QFileInfo::exists(markerPathFor(path))) continue;
      const QDateTime modified = QFileInfo(path).lastModified();
      // A file changed after the cutoff is kept for a later sweep.
      if (modified.toMSecsSinceEpoch() > cutoff.toMillis()) continue;
      QFile file(path);
      // The first file that cannot be deleted ends this sweep; the rest wait for the next one.
      if (!file.remove()) throw std::runtime_error(file.errorString().toStdString());
    }
  } catch (const std::exception &e) {
    logFailure(u"could not sweep stray recordings: "_s, e);
  }
  co_return;
}

}  // namespace tuvo
