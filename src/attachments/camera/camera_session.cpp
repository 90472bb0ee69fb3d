/*
 * Runs the camera screen as coroutines that share one state record and one controller. Opening,
 * capturing and stopping each suspend while the platform works, so after a wait they check two
 * things before touching the session: a shared alive flag, because a coroutine can outlive the
 * object, and m_gone, because the screen may have ended. Opens also carry a generation number, and
 * a result whose number is no longer current is released instead of stored. A capture is either
 * handed to the opener or deleted, and every way of closing goes through end().
 */
#include "attachments/camera/camera_session.h"

#include "core/log.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr double kModeSwipeVelocity = 200.0;

// Takes the pointer by value so the controller lives until its release finishes, even when the
// session has dropped it. A null pointer is fine, and a failed release is swallowed because
// callers have nothing left to undo.
QCoro::Task<void> releaseQuietly(std::shared_ptr<CameraController> controller) {
  if (!controller) co_return;
  try {
    co_await controller->release();
  } catch (...) {
  }
}

// Starts a task without waiting for it; the task guards itself against a gone session.
void spawnCameraTask(QCoro::Task<void> &&task) { (void)std::move(task); }

// A missing file counts as 0 bytes, so it is not reported as too large.
qint64 capturedFileSize(const QString &path) {
  const QFileInfo info(path);
  return info.exists() ? info.size() : 0;
}

}  // namespace

// Elapsed time is cut to whole seconds, not rounded: 59.9 s reads "0:59 / 1:00". Negative times
// are raised to 0.
QString recordingTimerText(std::chrono::microseconds elapsed, bool paused) {
  auto clock = [](qint64 seconds) {
    return QString::number(seconds / 60) + u':' + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
  };
  const qint64 seconds = std::max<qint64>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 0);
  return (paused ? u"Paused "_s : QString()) + clock(seconds) + u" / "_s +
         clock(std::chrono::seconds(CameraSession::kLongestRecording).count());
}

std::optional<double> recordingProgress(const CameraState &state) {
  if (!state.recording) return std::nullopt;
  // The divisor is kLongestRecording in milliseconds, written out, so the two must change
  // together. 15 s gives 15000 / 60000 = 0.25.
  return double(std::chrono::duration_cast<std::chrono::milliseconds>(state.elapsed).count()) / 60000.0;
}

void deleteCapturedFile(const std::optional<QString> &path) {
  if (!path || path->isEmpty()) return;
  QFile::remove(*path);
}

CameraSession::CameraSession(CameraSessionInputs inputs, CameraBackend &backend, Scheduler &scheduler,
                             QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_backend(backend), m_scheduler(scheduler) {
  m_state.videoMode = m_inputs.startInVideo;
}

// end() runs while the members still exist. Only then is the alive flag cleared, which suspended
// coroutines read through their own copy of the pointer.
CameraSession::~CameraSession() {
  if (!m_gone) end();
  *m_alive = false;
}

void CameraSession::start() { spawnCameraTask(openCamera(std::nullopt)); }

// Safe to call again, as the first call sets m_gone. Raising the generation makes an open still
// under way release its own controller when it wakes.
void CameraSession::end() {
  if (m_gone) return;
  m_gone = true;
  m_ticker.cancel();
  ++m_generation;
  std::shared_ptr<CameraController> controller = std::move(m_controller);
  const bool wasRecording = m_state.recording;
  const std::optional<QString> captured = m_state.captured;
  const bool handedBack = m_state.handedBack;
  // Captures nothing and takes its values as parameters: these are copied into the coroutine
  // frame, while captures would die with the lambda at the end of end(). The partial video is
  // stopped and deleted before the controller is released.
  auto finishing = [](std::shared_ptr<CameraController> c, bool recording) -> QCoro::Task<void> {
    if (c && recording) {
      try {
        const QString partial = co_await c->stopVideoRecording();
        deleteCapturedFile(partial);
      } catch (...) {
      }
    }
    co_await releaseQuietly(c);
  };
  spawnCameraTask(finishing(controller, wasRecording));
  if (!handedBack) deleteCapturedFile(captured);
}

// Returns an initialised controller or throws. A controller that fails to initialise is released
// first, and the caller then gets the original exception.
QCoro::Task<std::shared_ptr<CameraController>> CameraSession::createController(CameraDescription camera,
                                                                                bool withSound) {
  const CameraControllerSettings settings =
      m_state.videoMode ? videoControllerSettings(withSound) : photoControllerSettings();
  std::shared_ptr<CameraController> controller = m_backend.createController(camera, settings);
  if (!controller) throw CameraError(u"CameraUnavailable"_s, u"no controller for this camera"_s);
  std::exception_ptr failure;
  try {
    co_await controller->initialise();
  } catch (...) {
    // The exception is kept for later because co_await is not allowed inside a catch handler, and
    // the release has to be awaited.
    failure = std::current_exception();
  }
  if (failure) {
    co_await releaseQuietly(controller);
    std::rethrow_exception(failure);
  }
  co_return controller;
}

void CameraSession::releaseDetached(std::shared_ptr<CameraController> controller) {
  spawnCameraTask(releaseQuietly(std::move(controller)));
}

// Replaces the current controller with one for the given camera, or for the default when none is
// given. Calls may overlap: each takes a new generation, and only the latest may store its result
// or its problem.
QCoro::Task<void> CameraSession::openCamera(std::optional<CameraDescription> camera) {
  const std::shared_ptr<bool> alive = m_alive;
  const int g = ++m_generation;
  // Moving the controller out at once makes ready() false for the whole opening. The old one is
  // released before the new one is created, so the session does not hold two cameras itself during
  // a plain switch.
  std::shared_ptr<CameraController> old = std::move(m_controller);
  if (!m_gone) {
    m_state.opening = true;
    m_state.problem.reset();
    touch();
  }
  co_await releaseQuietly(old);
  if (!*alive) co_return;

  std::exception_ptr failure;
  std::shared_ptr<CameraController> created;
  try {
    // The list is stored only after a successful open, so later opens reuse it, while a retry
    // after a failure asks the backend again.
    QList<CameraDescription> list = m_state.cameras;
    if (list.isEmpty()) list = co_await m_backend.listCameras();
    if (!*alive || m_gone || m_generation != g) co_return;
    if (list.isEmpty()) {
      m_state.cameras.clear();
      m_state.opening = false;
      m_state.problem = CameraProblem::noCamera;
      touch();
      co_return;
    }
    std::optional<CameraDescription> chosen;
    // A requested camera counts only if it is in the list. Otherwise the first one facing back is
    // taken, and failing that the first of all.
    if (camera && list.contains(*camera)) chosen = *camera;
    for (qsizetype i = 0; !chosen && i < list.size(); ++i)
      if (list[i].lens == LensDirection::back) chosen = list[i];
    if (!chosen) chosen = list.first();

    bool lowSpace = false;
    if (m_state.videoMode) {
      const std::optional<qint64> free = co_await m_inputs.channel.freeBytes();
      if (!*alive) co_return;
      // Asks for room for twice the largest usable video. With maxVideoBytes 1000 the bound is 2 *
      // (1000 - 41) = 1918: 1917 free bytes are too few, 1918 are enough. An unknown amount does
      // not block recording.
      lowSpace = free && *free < 2 * (m_inputs.maxVideoBytes - kSealOverhead);
    }
    const bool withSound = m_state.videoMode && !m_state.micDenied;
    bool retryWithoutSound = false;
    try {
      created = co_await createController(*chosen, withSound);
    } catch (const CameraError &e) {
      if (!m_state.videoMode || cameraErrorKind(e.code()) != CameraErrorKind::micDenied) throw;
      // Only a refused microphone in video mode leads to a second try, without sound. The flag
      // carries that decision out of the handler, where co_await is not allowed. In photo mode the
      // same error is an ordinary failure.
      retryWithoutSound = true;
    }
    if (!*alive) {
      releaseDetached(created);
      co_return;
    }
    if (retryWithoutSound) {
      m_state.micDenied = true;
      created = co_await createController(*chosen, false);
      if (!*alive) {
        releaseDetached(created);
        co_return;
      }
    }
    if (m_gone || m_generation != g) {
      // A newer open or a release for the background has moved on: this result is stale.
      co_await releaseQuietly(created);
      co_return;
    }
    try {
      co_await created->setFlashMode(FlashMode::off);
    } catch (...) {
    }
    if (!*alive) {
      releaseDetached(created);
      co_return;
    }
    if (m_gone || m_generation != g) {
      co_await releaseQuietly(created);
      co_return;
    }
    // The state is filled in only after the last wait and check, so views never see a
    // half-finished open. Both flash flags restart at off to match the new controller.
    m_state.cameras = list;
    m_state.selectedCamera = chosen;
    m_controller = created;
    m_state.flashAuto = false;
    m_state.lightOn = false;
    m_state.lowSpace = lowSpace;
    m_state.opening = false;
    touch();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // A stale open drops its failure too, or it would put a problem over the newer open's result.
  if (!*alive || m_gone || m_generation != g) co_return;
  m_state.opening = false;
  m_state.problem = CameraProblem::busy;
  try {
    std::rethrow_exception(failure);
  } catch (const CameraError &e) {
    if (cameraErrorKind(e.code()) == CameraErrorKind::accessOff) m_state.problem = CameraProblem::accessOff;
  } catch (...) {
  }
  touch();
}

QCoro::Task<void> CameraSession::onShutter() {
  if (!m_state.videoMode) {
    co_await takePhoto();
  } else if (m_state.recording) {
    co_await stopRecording(std::nullopt);
  } else {
    co_await startRecording();
  }
}

// The busy flag bars a second photo, a recording and a mode change until this one ends.
QCoro::Task<void> CameraSession::takePhoto() {
  const std::shared_ptr<bool> alive = m_alive;
  std::shared_ptr<CameraController> c = m_controller;
  if (!c || !c->isInitialised() || c->isTakingPicture() || m_state.busy || m_gone) co_return;
  m_state.busy = true;
  touch();
  bool failed = false;
  try {
    const QString file = co_await c->takePicture();
    if (!*alive || m_gone) {
      deleteCapturedFile(file);
    } else {
      try {
        co_await c->pausePreview();
      } catch (const CameraError &) {
      }
      // Checked again because pausing the preview also waits. end() could not have deleted this
      // file, as it was not yet in the state.
      if (!*alive || m_gone) {
        deleteCapturedFile(file);
      } else {
        m_state.captured = file;
        m_state.capturedIsVideo = false;
      }
    }
  } catch (const CameraError &) {
    failed = true;
  }
  if (!*alive || m_gone) co_return;
  if (failed) emit message(u"Could not take that photo. Try again."_s);
  m_state.busy = false;
  touch();
}

QCoro::Task<void> CameraSession::startRecording() {
  const std::shared_ptr<bool> alive = m_alive;
  std::shared_ptr<CameraController> c = m_controller;
  if (!c || !ready() || m_state.busy || m_state.lowSpace || m_gone || m_state.recording) co_return;
  m_state.busy = true;
  touch();
  bool failed = false;
  try {
    const bool call = co_await m_inputs.channel.inCall();
    if (!*alive) co_return;
    // Remembers whether a call was already on, so that only a call beginning later stops the
    // recording.
    m_state.inCallAtStart = call;
    co_await c->startVideoRecording();
    if (*alive && !m_gone) {
      m_state.ticks = 0;
      m_ticker = m_scheduler.scheduleRepeating(kTick, this, [this] { onTick(); });
      m_state.recording = true;
      m_state.recordingPaused = false;
      m_state.elapsed = std::chrono::microseconds(0);
    }
  } catch (const CameraError &) {
    failed = true;
  } catch (const std::exception &e) {
    // Not the camera's: logged, and the shutter works again.
    logFailure(u"could not start recording: "_s, e);
  }
  if (!*alive || m_gone) co_return;
  if (failed) emit message(u"Could not start recording. Try again."_s);
  m_state.busy = false;
  touch();
}

// Time is counted in ticks of 100 ms, and paused ticks add nothing. The 599th unpaused tick gives
// 59.9 s and goes on; the 600th reaches 60 s and stops the recording. The ticks counter also runs
// during a pause, so calls are still looked for every 5 ticks, or 500 ms.
void CameraSession::onTick() {
  if (!m_state.recording || m_state.stopping) return;
  if (!m_state.recordingPaused) m_state.elapsed += kTick;
  if (m_state.elapsed < kLongestRecording) {
    ++m_state.ticks;
    if (m_state.ticks % kCallCheckTicks == 0) spawnCameraTask(checkForCall());
    touch();
  } else {
    spawnCameraTask(stopRecording(std::nullopt));
  }
}

QCoro::Task<void> CameraSession::checkForCall() {
  const std::shared_ptr<bool> alive = m_alive;
  if (m_gone || !m_state.recording || m_state.stopping) co_return;
  bool call = false;
  try {
    call = co_await m_inputs.channel.inCall();
  } catch (const std::exception &e) {
    logFailure(u"could not ask for a call: "_s, e);
    co_return;
  }
  if (!*alive || m_gone || !m_state.recording || m_state.stopping) co_return;
  if (call && !m_state.inCallAtStart) {
    co_await stopRecording(kCallNote);
    co_return;
  }
  // The baseline follows the latest answer. A recording begun during a call goes on, and once that
  // call ends the baseline is false, so the next call stops it.
  m_state.inCallAtStart = call;
}

// The shutter, the time limit, a call and leaving the application all end here. The stopping flag
// is set before the first wait, so when two of them coincide the second returns at once.
QCoro::Task<void> CameraSession::stopRecording(std::optional<QString> note) {
  const std::shared_ptr<bool> alive = m_alive;
  std::shared_ptr<CameraController> c = m_controller;
  if (!c || !m_state.recording || m_state.stopping) co_return;
  m_state.stopping = true;
  m_ticker.cancel();
  touch();
  bool failed = false;
  try {
    const QString file = co_await c->stopVideoRecording();
    if (!*alive || m_gone) {
      deleteCapturedFile(file);
      if (*alive) m_state.stopping = false;
      co_return;
    }
    if (m_state.lightOn) {
      try {
        co_await c->setFlashMode(FlashMode::off);
      } catch (const CameraError &) {
      }
    }
    try {
      co_await c->pausePreview();
    } catch (const CameraError &) {
    }
    if (!*alive || m_gone) {
      deleteCapturedFile(file);
      if (*alive) m_state.stopping = false;
      co_return;
    }
    m_state.recording = false;
    m_state.recordingPaused = false;
    m_state.lightOn = false;
    m_state.captured = file;
    m_state.capturedIsVideo = true;
    m_state.reviewNote = note;
    // Exactly the allowance still passes: with maxVideoBytes 5000, 4959 bytes are fine and 4960
    // are too large. The capture is kept for review either way, but useCapture() refuses it.
    m_state.tooLarge = capturedFileSize(file) > m_inputs.maxVideoBytes - kSealOverhead;
  } catch (const CameraError &) {
    failed = true;
  }
  if (!*alive) co_return;
  if (failed && !m_gone) {
    m_state.recording = false;
    m_state.recordingPaused = false;
    emit message(u"Could not save that video. Try again."_s);
  }
  m_state.stopping = false;
  if (!m_gone) touch();
}

QCoro::Task<void> CameraSession::togglePause() {
  const std::shared_ptr<bool> alive = m_alive;
  std::shared_ptr<CameraController> c = m_controller;
  if (!c || !m_state.recording || m_state.stopping) co_return;
  try {
    if (m_state.recordingPaused) co_await c->resumeVideoRecording();
    else co_await c->pauseVideoRecording();
    if (!*alive || m_gone) co_return;
    // Flipped only after the controller has agreed, so a refused pause leaves the flag, and with
    // it the counted time, as it was.
    m_state.recordingPaused = !m_state.recordingPaused;
    touch();
  } catch (const CameraError &) {
  }
}

QCoro::Task<void> CameraSession::toggleFlash() {
  return toggleFlashFlag(&CameraState::flashAuto, FlashMode::automatic, u"Flash is not available on this camera."_s);
}

QCoro::Task<void> CameraSession::toggleLight() {
  return toggleFlashFlag(&CameraState::lightOn, FlashMode::torch, u"This camera has no light."_s);
}

// Shared by flash and light, with the flag chosen through a member pointer. It changes only after
// the controller accepts the mode.
QCoro::Task<void> CameraSession::toggleFlashFlag(bool CameraState::*flag, FlashMode on, QString refused) {
  const std::shared_ptr<bool> alive = m_alive;
  std::shared_ptr<CameraController> c = m_controller;
  if (!c || !ready()) co_return;
  const bool next = !(m_state.*flag);
  bool failed = false;
  try {
    co_await c->setFlashMode(next ? on : FlashMode::off);
  } catch (const CameraError &) {
    failed = true;
  }
  if (!*alive || m_gone) co_return;
  if (failed) {
    emit message(refused);
    co_return;
  }
  m_state.*flag = next;
  touch();
}

QCoro::Task<void> CameraSession::switchCamera() {
  if (m_state.cameras.size() < 2 || m_state.opening) co_return;
  const qsizetype at = m_state.selectedCamera ? m_state.cameras.indexOf(*m_state.selectedCamera) : -1;
  // Wraps round: with three cameras, index 2 leads to (2 + 1) % 3 = 0. A selection that is not in
  // the list starts at 0.
  const qsizetype next = at < 0 ? 0 : (at + 1) % m_state.cameras.size();
  co_await openCamera(m_state.cameras[next]);
}

// Allowed while a camera is still opening; the generation then makes the earlier open stale. It is
// refused during a recording or a review, where reopening would take the controller away.
QCoro::Task<void> CameraSession::changeMode(bool video) {
  if (video == m_state.videoMode || m_state.recording || m_state.busy || m_state.captured) co_return;
  m_state.videoMode = video;
  if (m_inputs.onModeChanged) m_inputs.onModeChanged(video);
  co_await openCamera(m_state.selectedCamera);
}

// A negative velocity selects video, a positive one photos: -250 goes to video, 250 to photos, and
// 150 is too slow to count.
void CameraSession::onSwipe(double velocity) {
  if (m_state.recording || std::abs(velocity) < kModeSwipeVelocity) return;
  spawnCameraTask(changeMode(velocity < 0));
}

QCoro::Task<void> CameraSession::pickFromLibrary() {
  const std::shared_ptr<bool> alive = m_alive;
  if (m_state.picking || m_gone) co_return;
  m_state.picking = true;
  touch();
  bool failed = false;
  QStringList files;
  try {
    if (m_inputs.pickFromLibrary) files = co_await m_inputs.pickFromLibrary();
  } catch (...) {
    failed = true;
  }
  if (!*alive || m_gone) co_return;
  if (failed) emit message(u"Could not open that photo or video. If it is stored online, check your connection and try again."_s);
  m_state.picking = false;
  touch();
  // The picking flag is cleared before this, since no field may change after the session ends. An
  // empty pick leaves the screen open.
  if (!failed && !files.isEmpty()) finishWith(files.mid(0, 20));
}

// Goes back to the live view, deleting the capture. If the preview cannot resume, or no
// initialised controller is left, the selected camera is opened afresh.
QCoro::Task<void> CameraSession::retake() {
  const std::shared_ptr<bool> alive = m_alive;
  const std::optional<QString> file = m_state.captured;
  m_state.captured.reset();
  m_state.reviewNote.reset();
  m_state.tooLarge = false;
  touch();
  deleteCapturedFile(file);
  std::shared_ptr<CameraController> c = m_controller;
  if (!c || !c->isInitialised()) {
    co_await openCamera(m_state.selectedCamera);
    co_return;
  }
  bool resumed = true;
  try {
    co_await c->resumePreview();
  } catch (...) {
    resumed = false;
  }
  if (!resumed && *alive && !m_gone) co_await openCamera(m_state.selectedCamera);
}

void CameraSession::useCapture() {
  if (!m_state.captured || m_state.tooLarge || m_gone) return;
  // Must be set before finishWith(), because end() reads it to decide whether to delete the file.
  m_state.handedBack = true;
  finishWith(QStringList{*m_state.captured});
}

void CameraSession::close() { finishWith(std::nullopt); }

void CameraSession::finishWith(std::optional<QStringList> files) {
  if (m_gone) return;
  emit closeWith(files);
  end();
}

// A capture under review makes every change of lifecycle a no-op. Otherwise a running recording is
// stopped and kept, and an idle camera is released until the application resumes.
void CameraSession::onLifecycle(AppLifecycle lifecycle) {
  if (m_gone || m_state.captured) return;
  if (lifecycle == AppLifecycle::resumed) {
    if (!m_state.closedForBackground) return;
    m_state.closedForBackground = false;
    // Lets the next video open ask for sound again, as access may have been granted in the
    // meantime.
    m_state.micDenied = false;
    spawnCameraTask(openCamera(m_state.selectedCamera));
    return;
  }
  if (lifecycle != AppLifecycle::hidden && lifecycle != AppLifecycle::paused) return;
  if (m_state.recording) {
    spawnCameraTask(stopRecording(kLeftAppNote));
    return;
  }
  // Hidden and paused may both arrive on the way out; the second finds the camera already
  // released.
  if (m_state.closedForBackground) return;
  m_state.closedForBackground = true;
  // Makes an open still under way stale, so it cannot install a camera while the application is in
  // the background.
  ++m_generation;
  releaseDetached(std::move(m_controller));
  if (!m_state.opening) m_state.opening = true;
  touch();
}

QCoro::Task<void> CameraSession::openSettings() {
  try {
    co_await m_inputs.channel.openSettings();
  } catch (const std::exception &e) {
    logFailure(u"could not open the camera settings: "_s, e);
  }
}

}  // namespace tuvo
