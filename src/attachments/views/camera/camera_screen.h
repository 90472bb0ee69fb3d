#pragma once

// The full-screen camera page: the live picture with its controls, the problem view, and the
// review of a capture. It closes with the files to attach (possibly none).
#include "attachments/camera/camera_session.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <memory>

class QLabel;
class QTimer;

namespace tuvo {

class CameraTopButton;
class CameraSideButton;
class ShutterButton;
class RecordingTimer;
class CameraModeSwitch;
class CameraNotice;
class CameraProblemView;
class CameraScrim;
class CaptureReview;

// The live picture: a spinner while opening, the backend's preview when ready; a horizontal
// drag on it reports its velocity at the end.
class CameraPicture final : public QWidget {
  Q_OBJECT

public:
  explicit CameraPicture(QWidget *parent = nullptr);
  void set(bool opening, bool ready, QObject *previewSource, bool watchSwipes);

signals:
  void swiped(double velocity);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  bool m_opening = true;
  bool m_watchSwipes = true;
  QObject *m_source = nullptr;
  QWidget *m_preview = nullptr;
  QPointF m_pressAt;
  std::chrono::steady_clock::time_point m_pressTime;
};

class CameraScreen final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMessageMs = 4000;

  CameraScreen(CameraSessionInputs inputs, CameraBackend &backend, Scheduler &scheduler = QtScheduler::instance(),
               QWidget *parent = nullptr);
  ~CameraScreen() override;

  // Covers `window` and starts the camera.
  static CameraScreen *open(QWidget *window, CameraSessionInputs inputs, CameraBackend &backend);

  [[nodiscard]] CameraSession &session() { return *m_session; }
  [[nodiscard]] QString shownMessage() const;

signals:
  // Emitted once, with the files to attach; the screen then deletes itself.
  void finished(const QStringList &files);

protected:
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void rebuild();
  void layoutPieces();
  void showMessage(const QString &text);
  void spawn(QCoro::Task<void> &&task);

  std::unique_ptr<CameraSession> m_session;
  CameraPicture *m_picture;
  CameraScrim *m_scrim;
  CameraTopButton *m_close;
  CameraTopButton *m_flash;
  RecordingTimer *m_timer;
  CameraNotice *m_notice;
  CameraModeSwitch *m_modes;
  CameraSideButton *m_left;
  ShutterButton *m_shutter;
  CameraSideButton *m_flip;
  CameraProblemView *m_problem;
  QLabel *m_message;
  QTimer *m_messageTimer;
  QPointer<CaptureReview> m_review;
  QString m_reviewFile;
  bool m_done = false;
};

}  // namespace tuvo
