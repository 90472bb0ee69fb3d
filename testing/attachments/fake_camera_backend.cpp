/*
 * Plays a camera whose failures, delays and captured files are set by the test. The backend makes
 * controllers that keep no state of their own: each writes what happened to it into a record
 * shared with the backend, which tests can read after the controller is gone. Controller
 * operations other than release first ask the backend for a scripted failure and change the record
 * only when there is none.
 */
#include "testing/attachments/fake_camera_backend.h"

#include <QFile>

#include <qcoro/qcorofuture.h>

namespace tuvo::testing {

namespace {

// Holds the backend by reference, so the backend must outlive its controllers.
class FakeCameraController final : public CameraController {
public:
  FakeCameraController(FakeCameraBackend &backend, std::shared_ptr<FakeCameraBackend::Record> record)
      : m_backend(backend), m_record(std::move(record)) {}

  QCoro::Task<void> initialise() override {
    // The wait comes before the error lookup, so a test can still script a failure while
    // initialising is held.
    co_await m_backend.waitIfHeld();
    m_backend.failIfScripted(QStringLiteral("initialise"));
    // With sound, both keys are checked, so a test can fail only the attempt with sound and let a
    // second one without it succeed.
    if (m_record->settings.withSound) m_backend.failIfScripted(QStringLiteral("initialiseWithSound"));
    m_record->initialised = true;
  }
  // Nothing clears `released`, so a released controller never counts as initialised again.
  bool isInitialised() const override { return m_record->initialised && !m_record->released; }
  bool isTakingPicture() const override { return false; }
  std::optional<QSize> previewSize() const override { return m_backend.previewSize; }

  QCoro::Task<void> setFlashMode(FlashMode mode) override {
    // Only the torch mode has its own key; the other modes share "flash". A mode that fails is not
    // added to the record.
    m_backend.failIfScripted(mode == FlashMode::torch ? QStringLiteral("torch") : QStringLiteral("flash"));
    m_record->flashModes.append(mode);
    co_return;
  }
  QCoro::Task<QString> takePicture() override {
    m_backend.failIfScripted(QStringLiteral("takePicture"));
    co_return m_backend.writeCapture(false);
  }
  QCoro::Task<void> startVideoRecording() override {
    m_backend.failIfScripted(QStringLiteral("startVideo"));
    m_record->recording = true;
    co_return;
  }
  QCoro::Task<void> pauseVideoRecording() override {
    m_backend.failIfScripted(QStringLiteral("pauseVideo"));
    co_return;
  }
  QCoro::Task<void> resumeVideoRecording() override {
    m_backend.failIfScripted(QStringLiteral("resumeVideo"));
    co_return;
  }
  QCoro::Task<QString> stopVideoRecording() override {
    m_backend.failIfScripted(QStringLiteral("stopVideo"));
    // Reached only when stopping succeeds; after a scripted failure the record still says
    // recording.
    m_record->recording = false;
    co_return m_backend.writeCapture(true);
  }
  QCoro::Task<void> pausePreview() override {
    m_backend.failIfScripted(QStringLiteral("pausePreview"));
    m_record->previewPaused = true;
    co_return;
  }
  QCoro::Task<void> resumePreview() override {
    m_backend.failIfScripted(QStringLiteral("resumePreview"));
    m_record->previewPaused = false;
    co_return;
  }
  QCoro::Task<void> release() override {
    m_record->released = true;
    co_return;
  }

private:
  FakeCameraBackend &m_backend;
  std::shared_ptr<FakeCameraBackend::Record> m_record;
};

}  // namespace

void FakeCameraBackend::releaseHeld() {
  // The list is emptied before a promise finishes, so a request held from then on waits for the
  // next call. `holdInitialise` itself stays as the test set it.
  const auto held = std::move(m_held);
  m_held.clear();
  for (const auto &promise : held) promise->finish();
}

QCoro::Task<void> FakeCameraBackend::waitIfHeld() {
  if (!holdInitialise) co_return;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  m_held.append(promise);
  QFuture<void> future = promise->future();
  co_await future;
}

// Called inside a coroutine, the exception reaches whoever awaits that coroutine.
void FakeCameraBackend::failIfScripted(const QString &operation) const {
  const auto code = errors.constFind(operation);
  if (code != errors.constEnd()) throw CameraError(*code, QStringLiteral("scripted failure of ") + operation);
}

QString FakeCameraBackend::writeCapture(bool video) {
  // Photos and videos share one count: a photo and then a video give capture-0.jpg and
  // capture-1.mp4.
  const QString path = captureFolder + QStringLiteral("/capture-%1.%2").arg(captures.size()).arg(video ? "mp4" : "jpg");
  // QFile::copy does not overwrite, so a file left at this path has to go first.
  QFile::remove(path);
  QFile::copy(video ? videoFixture : photoFixture, path);
  const qint64 size = video ? videoBytes : photoBytes;
  // Zero is a real size and gives an empty file; a negative one keeps the fixture's size. Resizing
  // can cut the copy short or lengthen it.
  if (size >= 0) {
    QFile file(path);
    file.resize(size);
  }
  captures.append(path);
  return path;
}

QCoro::Task<QList<CameraDescription>> FakeCameraBackend::listCameras() {
  // Counted before the failure check, so failed calls count too.
  ++listCalls;
  failIfScripted(QStringLiteral("list"));
  // A copy: GCC 12 moves out of a member named in co_return.
  const QList<CameraDescription> copy = cameras;
  co_return copy;
}

std::unique_ptr<CameraController> FakeCameraBackend::createController(const CameraDescription &camera,
                                                                      const CameraControllerSettings &settings) {
  auto record = std::make_shared<Record>();
  record->camera = camera;
  record->settings = settings;
  controllers.append(record);
  return std::make_unique<FakeCameraController>(*this, record);
}

}  // namespace tuvo::testing
