#pragma once

// The camera screen's state and every operation on it: opening a camera, photos, videos of
// at most 60 s that stop for a call or when the application leaves the foreground, the
// review of a capture, and the library pick. Views read the state and call the operations.
#include "attachments/camera/camera_backend.h"
#include "attachments/camera/camera_channel.h"
#include "core/time/scheduler.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

enum class CameraProblem { accessOff, busy, noCamera };
enum class AppLifecycle { resumed, inactive, hidden, paused, detached };

struct CameraSessionInputs {
  qint64 maxVideoBytes = 26214400;
  bool startInVideo = false;
  std::function<void(bool video)> onModeChanged;
  // The media picker: at most 20 photos and videos, or none.
  std::function<QCoro::Task<QStringList>()> pickFromLibrary;
  CameraChannel channel;
};

struct CameraState {
  QList<CameraDescription> cameras;
  std::optional<CameraDescription> selectedCamera;
  std::optional<CameraProblem> problem;
  bool opening = true;
  bool busy = false;
  bool picking = false;
  bool flashAuto = false;
  bool lightOn = false;
  bool handedBack = false;
  bool closedForBackground = false;
  bool videoMode = false;
  bool micDenied = false;
  bool lowSpace = false;
  bool recording = false;
  bool recordingPaused = false;
  bool stopping = false;
  bool inCallAtStart = false;
  std::chrono::microseconds elapsed{0};
  int ticks = 0;
  std::optional<QString> captured;
  bool capturedIsVideo = false;
  std::optional<QString> reviewNote;
  bool tooLarge = false;
};

class CameraSession final : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::seconds kLongestRecording{60};
  static constexpr std::chrono::milliseconds kTick{100};
  static constexpr int kCallCheckTicks = 5;
  static constexpr qint64 kSealOverhead = 41;

  static inline const QString kCallNote =
      QStringLiteral("Recording stopped when a call came in. You can keep what was recorded.");
  static inline const QString kLeftAppNote =
      QStringLiteral("Recording stopped when you left the app. You can keep what was recorded.");

  CameraSession(CameraSessionInputs inputs, CameraBackend &backend, Scheduler &scheduler, QObject *parent = nullptr);
  ~CameraSession() override;

  [[nodiscard]] const CameraState &state() const { return m_state; }
  [[nodiscard]] bool isShown() const { return !m_gone; }
  [[nodiscard]] int generation() const { return m_generation; }
  [[nodiscard]] CameraController *controller() const { return m_controller.get(); }
  // A controller is present and initialised.
  [[nodiscard]] bool ready() const { return m_controller && m_controller->isInitialised(); }
  [[nodiscard]] qint64 maxVideoBytes() const { return m_inputs.maxVideoBytes; }
  [[nodiscard]] const CameraChannel &channel() const { return m_inputs.channel; }

  // The screen's start: opens the camera.
  void start();
  // The screen's end (however it closed): discards a running recording and, unless it was
  // handed back, the capture. No field changes after it.
  void end();

  QCoro::Task<void> openCamera(std::optional<CameraDescription> camera);
  QCoro::Task<void> onShutter();
  QCoro::Task<void> takePhoto();
  QCoro::Task<void> startRecording();
  QCoro::Task<void> stopRecording(std::optional<QString> note);
  void onTick();
  QCoro::Task<void> checkForCall();
  QCoro::Task<void> togglePause();
  QCoro::Task<void> toggleFlash();
  QCoro::Task<void> toggleLight();
  QCoro::Task<void> switchCamera();
  QCoro::Task<void> changeMode(bool video);
  void onSwipe(double velocity);
  QCoro::Task<void> pickFromLibrary();
  QCoro::Task<void> retake();
  void useCapture();
  void close();
  void onLifecycle(AppLifecycle state);
  QCoro::Task<void> openSettings();

signals:
  // After every change of the state.
  void changed();
  // A message for the bar at the foot of the page (4 s).
  void message(const QString &text);
  // The screen closes with these files, or with nothing.
  void closeWith(const std::optional<QStringList> &files);

private:
  QCoro::Task<std::shared_ptr<CameraController>> createController(CameraDescription camera, bool withSound);
  void releaseDetached(std::shared_ptr<CameraController> controller);
  void finishWith(std::optional<QStringList> files);
  // Turns `on` into the flash mode, or off when the flag is set; a refusal shows `refused`.
  QCoro::Task<void> toggleFlashFlag(bool CameraState::*flag, FlashMode on, QString refused);
  void touch() { emit changed(); }

  CameraSessionInputs m_inputs;
  CameraBackend &m_backend;
  Scheduler &m_scheduler;
  CameraState m_state;
  // Shared: an operation awaiting the controller keeps it while a newer open releases it.
  std::shared_ptr<CameraController> m_controller;
  TimerHandle m_ticker;
  int m_generation = 0;
  bool m_gone = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// "0:07 / 1:00", or "Paused 0:07 / 1:00": whole minutes, ":", whole seconds in two digits.
[[nodiscard]] QString recordingTimerText(std::chrono::microseconds elapsed, bool paused);
// While recording, the share of the longest recording done, else nothing.
[[nodiscard]] std::optional<double> recordingProgress(const CameraState &state);

// Deletes a captured file; nothing for no path, file-system errors ignored.
void deleteCapturedFile(const std::optional<QString> &path);

}  // namespace tuvo
