/*
 * Draws the camera page on top of a session object that holds the state and does the work. Session
 * changes lead to rebuild(), which reads that state afresh and sets visibility, texts and
 * callbacks on widgets built once in the constructor; the capture review is instead made anew for
 * a new captured file. User actions go the other way, from widget callbacks into the session.
 * layoutPieces() places everything by hand. When the session asks to close, the page emits its
 * result once and schedules its own deletion.
 */
#include "attachments/views/camera/camera_screen.h"

#include "attachments/video/video_intake.h"
#include "attachments/views/camera/camera_pieces.h"
#include "attachments/views/camera/capture_review.h"
#include "attachments/views/camera/multimedia/camera_module.h"
#include "attachments/views/camera/system_camera.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/scaled_style_sheet.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

CameraPicture::CameraPicture(QWidget *parent) : QWidget(parent) { setObjectName(u"camera-picture"_s); }

// rebuild() calls this on session changes, so the preview widget is kept while the source stays
// the same and replaced when it differs. Without ready the source counts as null, which deletes
// the preview and leaves the black background.
void CameraPicture::set(bool opening, bool ready, QObject *previewSource, bool watchSwipes) {
  m_opening = opening;
  m_watchSwipes = watchSwipes;
  QObject *source = ready ? previewSource : nullptr;
  if (source != m_source) {
    m_source = source;
    delete m_preview;
    m_preview = nullptr;
    const CameraModule *module = source ? cameraModule() : nullptr;
    if (QWidget *video = module ? module->preview(source, this) : nullptr) {
      video->setGeometry(rect());
      video->show();
      m_preview = video;
    }
  }
  update();
}

void CameraPicture::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (m_opening) {
    p.setRenderHint(QPainter::Antialiasing);
    const InterfaceScale &k = interfaceScale();
    QPen pen(Qt::white, k.length(3));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double radius = k.length(16);
    // Qt takes arc angles in sixteenths of a degree. The arc starts at twelve o'clock, and the
    // negative span of 270 degrees runs clockwise to nine o'clock, leaving the upper left quarter
    // open.
    p.drawArc(QRectF(width() / 2.0 - radius, height() / 2.0 - radius, radius * 2, radius * 2), 90 * 16, -270 * 16);
  }
}

void CameraPicture::resizeEvent(QResizeEvent *) {
  if (m_preview) m_preview->setGeometry(rect());
}

void CameraPicture::mousePressEvent(QMouseEvent *event) {
  m_pressAt = event->position();
  m_pressTime = std::chrono::steady_clock::now();
}

void CameraPicture::mouseReleaseEvent(QMouseEvent *event) {
  if (!m_watchSwipes) return;
  // The floor of one millisecond keeps the division below finite when press and release share a
  // clock reading.
  const double seconds =
      std::max(std::chrono::duration<double>(std::chrono::steady_clock::now() - m_pressTime).count(), 0.001);
  const double dx = event->position().x() - m_pressAt.x();
  if (std::abs(dx) < 8) return;
  // Average speed over the whole drag in pixels per second, with its sign: 120 px to the left in
  // 0.2 s gives -600. Horizontal moves under 8 px have already returned above.
  emit swiped(dx / seconds);
}

CameraScreen::CameraScreen(CameraSessionInputs inputs, CameraBackend &backend, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_session(std::make_unique<CameraSession>(std::move(inputs), backend, scheduler)) {
  setObjectName(u"camera-screen"_s);
  // A QWidget subclass paints its style sheet background only with this attribute. The selector
  // below writes the namespace separator as two dashes.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"tuvo--CameraScreen{background:black}"_s);
  setFocusPolicy(Qt::StrongFocus);
  m_picture = new CameraPicture(this);
  m_scrim = new CameraScrim(this);
  m_close = new CameraTopButton(this);
  m_close->setObjectName(u"camera-close"_s);
  m_flash = new CameraTopButton(this);
  m_timer = new RecordingTimer(this);
  m_notice = new CameraNotice(this);
  m_modes = new CameraModeSwitch([this](bool video) { spawn(m_session->changeMode(video)); }, this);
  m_left = new CameraSideButton(this);
  m_shutter = new ShutterButton(this);
  m_flip = new CameraSideButton(this);
  m_flip->setObjectName(u"camera-switch"_s);
  m_problem = new CameraProblemView(this);
  m_message = new QLabel(this);
  m_message->setObjectName(u"camera-message"_s);
  m_message->setWordWrap(true);
  m_message->setAlignment(Qt::AlignCenter);
  setScaledStyleSheet(*m_message,
                      u"QLabel{background:#2b2b2b;color:white;border-radius:10px;padding:10px 14px;font-size:14px}"_s);
  m_message->hide();
  m_messageTimer = new QTimer(this);
  m_messageTimer->setSingleShot(true);
  connect(m_messageTimer, &QTimer::timeout, m_message, &QWidget::hide);

  // After the pieces took their new sizes: the page places them again.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    m_picture->update();
    m_scrim->update();
    layoutPieces();
  });
  connect(m_picture, &CameraPicture::swiped, this, [this](double v) { m_session->onSwipe(v); });
  connect(m_session.get(), &CameraSession::changed, this, &CameraScreen::rebuild);
  connect(m_session.get(), &CameraSession::message, this, &CameraScreen::showMessage);
  // A missing list and an empty one both go out as an empty list. m_done is set before the emit,
  // so a second close request or a rebuild() from inside a handler does nothing. Deletion is
  // deferred because the session, which this page owns, is still inside its own emit.
  connect(m_session.get(), &CameraSession::closeWith, this, [this](const std::optional<QStringList> &files) {
    if (m_done) return;
    m_done = true;
    emit finished(files.value_or(QStringList()));
    hide();
    deleteLater();
  });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    switch (state) {
      case Qt::ApplicationActive: m_session->onLifecycle(AppLifecycle::resumed); break;
      case Qt::ApplicationHidden: m_session->onLifecycle(AppLifecycle::hidden); break;
      case Qt::ApplicationSuspended: m_session->onLifecycle(AppLifecycle::paused); break;
      case Qt::ApplicationInactive: m_session->onLifecycle(AppLifecycle::inactive); break;
    }
  });
  // Fills the widgets from the initial state. The connections above must stand before start(), or
  // changes it reports would be missed.
  rebuild();
  m_session->start();
}

CameraScreen::~CameraScreen() {
  // Whatever end() emits can then no longer reach a page that is being torn down.
  m_session->disconnect(this);
  m_session->end();
}

// The window becomes the parent, but the page deletes itself after finished(), so the returned
// pointer must not be used beyond that signal without a guard.
CameraScreen *CameraScreen::open(QWidget *window, CameraSessionInputs inputs, CameraBackend &backend) {
  auto *screen = new CameraScreen(std::move(inputs), backend, QtScheduler::instance(), window);
  screen->setGeometry(window->rect());
  screen->show();
  screen->raise();
  screen->setFocus(Qt::OtherFocusReason);
  return screen;
}

// QCoro tasks start running when they are called, and dropping the task object does not cancel the
// coroutine. The session's work carries on, and its outcome comes back through the session's
// signals.
void CameraScreen::spawn(QCoro::Task<void> &&task) { (void)std::move(task); }

QString CameraScreen::shownMessage() const { return m_message->isVisible() ? m_message->text() : QString(); }

void CameraScreen::showMessage(const QString &text) {
  m_message->setText(text);
  m_message->show();
  m_message->raise();
  // Starting a running timer again restarts it, so a message that replaces another still gets its
  // full four seconds.
  m_messageTimer->start(kMessageMs);
  layoutPieces();
}

void CameraScreen::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    m_session->close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CameraScreen::rebuild() {
  if (m_done) return;
  const CameraState &s = m_session->state();
  CameraSession *session = m_session.get();

  // The review replaces everything while a capture is set; a new capture gets a fresh one.
  const QString captured = s.captured.value_or(QString());
  // An empty m_reviewFile stands for no review. A change with the same path keeps the current
  // review, clearing the capture deletes it, and a new path gets a new one.
  if (captured != m_reviewFile) {
    delete m_review.data();
    m_reviewFile = captured;
    if (s.captured) {
      CaptureReviewInputs in;
      in.file = captured;
      in.isVideo = s.capturedIsVideo;
      // The size refusal takes the place of any other note and also bars use of the capture. A
      // file that no longer exists counts as 0 bytes in the message.
      if (s.tooLarge) {
        in.note = videoRefusalMessage(VideoRejection::tooLarge, session->maxVideoBytes(),
                                      QFileInfo(captured).exists() ? QFileInfo(captured).size() : 0);
      } else {
        in.note = s.reviewNote;
      }
      in.useAllowed = !s.tooLarge;
      in.close = [session] { session->close(); };
      in.retake = [this, session] { spawn(session->retake()); };
      in.use = [session] { session->useCapture(); };
      m_review = new CaptureReview(in, this);
      m_review->setGeometry(rect());
      m_review->show();
      m_review->raise();
    }
  }
  const bool reviewing = bool(s.captured);
  const bool problem = s.problem.has_value();
  const bool ready = m_session->ready();
  // The look and the click are separate: the shutter keeps its enabled look while the session is
  // busy or stopping, but fires only when both are over. Low space counts only in video mode, so
  // photos remain possible.
  const bool enabledLook = ready && !s.opening && !(s.videoMode && s.lowSpace);
  const bool shutterEnabled = enabledLook && !s.busy && !s.stopping;
  const bool live = !reviewing && !problem;

  m_picture->setVisible(live);
  m_scrim->setVisible(live);
  m_picture->set(s.opening, ready, ready ? m_session->controller()->previewSource() : nullptr, !s.recording);

  m_close->setVisible(!reviewing);
  m_close->set(u"Close camera"_s, iconClose(), [session] { session->close(); }, false);

  m_timer->setVisible(live && s.recording);
  if (s.recording) m_timer->set(s.elapsed, s.recordingPaused);

  m_flash->setVisible(live && ready);
  if (s.videoMode) {
    // One button serves both modes under two object names, so a lookup by name finds it only in
    // the matching mode. Its text says what a tap will do, not the present state.
    m_flash->setObjectName(u"camera-light"_s);
    m_flash->set(s.lightOn ? u"Turn off the light"_s : u"Turn on the light"_s, iconFlash(),
                 [this, session] { spawn(session->toggleLight()); }, s.lightOn);
  } else {
    m_flash->setObjectName(u"camera-flash"_s);
    m_flash->set(s.flashAuto ? u"Turn flash off"_s : u"Set flash to auto"_s, s.flashAuto ? iconFlash() : iconFlashOff(),
                 [this, session] { spawn(session->toggleFlash()); }, false);
  }

  const bool noticeShown = live && s.videoMode && !s.recording && ready && (s.lowSpace || s.micDenied);
  m_notice->setVisible(noticeShown);
  // The notice holds one message, so low space wins when the microphone is denied as well.
  if (s.lowSpace) {
    m_notice->setObjectName(u"camera-phone-full"_s);
    m_notice->set(iconWarning(),
                  u"Your phone is almost full. Free up some space to record a video. Photos still work."_s,
                  std::nullopt, {});
  } else if (s.micDenied) {
    m_notice->setObjectName(u"camera-mic-off"_s);
    m_notice->set(iconMic(),
                  u"Your video will have no sound. To record sound, allow the microphone for Tuvo Notes in Settings."_s,
                  u"Open Settings"_s, [this, session] { spawn(session->openSettings()); });
  }

  m_modes->setVisible(live && !s.recording);
  m_modes->setVideoMode(s.videoMode);

  m_left->setVisible(live);
  if (s.recording) {
    m_left->setObjectName(u"camera-pause"_s);
    m_left->set(s.recordingPaused ? u"Resume"_s : u"Pause"_s, iconPause(),
                [this, session] { spawn(session->togglePause()); }, std::nullopt, false, s.recordingPaused);
  } else {
    m_left->setObjectName(u"camera-library"_s);
    std::function<void()> pick;
    if (!s.picking) pick = [this, session] { spawn(session->pickFromLibrary()); };
    m_left->set(u"Photos"_s, iconImages(), pick, u"Choose photos and videos"_s, s.picking);
  }

  m_shutter->setVisible(live);
  std::function<void()> shoot;
  // Otherwise the shutter receives an empty function, for example while a photo is still being
  // taken and enabledLook is true.
  if (shutterEnabled) shoot = [this, session] { spawn(session->onShutter()); };
  m_shutter->set(s.videoMode, s.recording, enabledLook, s.busy && !s.videoMode, recordingProgress(s), shoot);

  m_flip->setVisible(live && !s.recording && ready && s.cameras.size() >= 2);
  m_flip->set(u"Flip"_s, iconCameraSwitch(), [this, session] { spawn(session->switchCamera()); }, u"Switch camera"_s);

  m_problem->setVisible(!reviewing && problem);
  if (problem) {
    std::function<void()> primary;
    // Only missing access leads to the settings; other problems get a new attempt to open the
    // camera.
    if (*s.problem == CameraProblem::accessOff) primary = [this, session] { spawn(session->openSettings()); };
    else primary = [this, session] { spawn(session->openCamera(std::nullopt)); };
    std::function<void()> choose = [this, session] { spawn(session->pickFromLibrary()); };
    m_problem->set(*s.problem, s.picking, primary, choose);
  }
  layoutPieces();
}

void CameraScreen::resizeEvent(QResizeEvent *) { layoutPieces(); }

void CameraScreen::layoutPieces() {
  const InterfaceScale &k = interfaceScale();
  const auto z = [&k](int px) { return k.lengthPx(px); };
  const int w = width();
  const int h = height();
  m_picture->setGeometry(rect());
  m_scrim->setGeometry(rect());
  if (m_review) m_review->setGeometry(rect());
  m_close->move(z(8), z(4));
  m_flash->move(w - z(8) - m_flash->width(), z(4));
  const QSize timer = m_timer->sizeHint();
  m_timer->setGeometry((w - timer.width()) / 2, z(10), timer.width(), timer.height());
  // With unscaled lengths and a page 800 px high the bar starts at 714, which puts the side
  // buttons at 724 and the shutter at 719.
  const int barTop = h - z(86);
  m_left->move(z(24), barTop + z(10));
  m_shutter->move((w - m_shutter->width()) / 2, barTop + z(5));
  m_flip->move(w - z(24) - m_flip->width(), barTop + z(10));
  const QSize modes = m_modes->sizeHint();
  m_modes->setGeometry((w - modes.width()) / 2, barTop - z(12) - modes.height(), modes.width(), modes.height());
  const int noticeWidth = std::min(w - z(32), z(520));
  // heightForWidth() is -1 for a widget whose height does not depend on its width; the size hint
  // then serves.
  const int noticeHeight = m_notice->heightForWidth(noticeWidth) > 0 ? m_notice->heightForWidth(noticeWidth)
                                                                      : m_notice->sizeHint().height();
  // Measured upward from the mode switch, so the switch has to be placed first.
  m_notice->setGeometry((w - noticeWidth) / 2, m_modes->y() - z(12) - noticeHeight, noticeWidth, noticeHeight);
  m_problem->setGeometry(0, z(48), w, h - z(48));
  const int messageWidth = std::min(w - z(32), z(480));
  m_message->setFixedWidth(messageWidth);
  m_message->adjustSize();
  // Stays clear of the bottom bar in the live view and drops lower over a review. At 800 px,
  // unscaled, the lower edge is at 698 without a review and at 784 with one.
  m_message->move((w - messageWidth) / 2, h - z(16) - m_message->height() - (m_review ? 0 : z(86)));
  // The order of these calls is the stacking order: the review covers the close button, and the
  // message stays above both.
  m_close->raise();
  if (m_review) m_review->raise();
  m_message->raise();
}

}  // namespace tuvo
