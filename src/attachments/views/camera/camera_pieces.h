#pragma once

// The small pieces of the camera page: round buttons, the shutter with its progress ring,
// the recording timer, the mode switch, notices, the problem view and the scrim.
#include "attachments/camera/camera_session.h"
#include "kit/icon_glyph.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace tuvo {

// A circular icon button; its tooltip and spoken label are its label. Disabled without an action.
class CameraTopButton final : public QAbstractButton {
  Q_OBJECT

public:
  CameraTopButton(QWidget *parent = nullptr);
  void set(const QString &label, const IconGlyph &icon, std::function<void()> action, bool active);
  [[nodiscard]] bool isActive() const { return m_active; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  IconGlyph m_icon;
  std::function<void()> m_action;
  bool m_active = false;
};

// A dark circle 44 across with the icon, and the label under it. Every piece's lengths are given
// at 100 % and follow the window's zoom.
class CameraSideButton final : public QAbstractButton {
  Q_OBJECT

public:
  CameraSideButton(QWidget *parent = nullptr);
  void set(const QString &label, const IconGlyph &icon, std::function<void()> action,
           std::optional<QString> spokenLabel = std::nullopt, bool spinner = false, bool redDot = false);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  IconGlyph m_icon;
  std::function<void()> m_action;
  bool m_spinner = false;
  bool m_redDot = false;
};

// 76 by 76: the ring and the shape inside it, a circle that becomes a rounded square while recording.
class ShutterButton final : public QAbstractButton {
  Q_OBJECT

public:
  ShutterButton(QWidget *parent = nullptr);
  void set(bool videoMode, bool recording, bool enabledLook, bool photoBusy, std::optional<double> progress,
           std::function<void()> action);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] std::optional<double> progress() const { return m_progress; }
  [[nodiscard]] bool enabledLook() const { return m_enabledLook; }
  [[nodiscard]] bool showsSpinner() const { return m_photoBusy; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_videoMode = false;
  bool m_recording = false;
  bool m_enabledLook = false;
  bool m_photoBusy = false;
  std::optional<double> m_progress;
  std::function<void()> m_action;
  double m_square = 0.0;  // 0 circle .. 1 square, animated over 160 ms
  QVariantAnimation *m_morph = nullptr;
};

// Paints the shutter's ring: white, or white at 30 % with a red arc over the progress.
void paintShutterRing(QPainter &painter, const QRectF &rect, std::optional<double> progress);

// A pill: a pause icon or a red dot, then the time with figures of equal width.
class RecordingTimer final : public QWidget {
  Q_OBJECT

public:
  RecordingTimer(QWidget *parent = nullptr);
  void set(std::chrono::microseconds elapsed, bool paused);
  [[nodiscard]] QString text() const { return m_text; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  bool m_paused = false;
};

// "Photo" and "Video" segments; the current one selected.
class CameraModeSwitch final : public QWidget {
  Q_OBJECT

public:
  CameraModeSwitch(std::function<void(bool video)> change, QWidget *parent = nullptr);
  void setVideoMode(bool video);

private:
  QPushButton *m_photo;
  QPushButton *m_video;
};

// A dark box across the width: icon, text and an optional underlined action.
class CameraNotice final : public QWidget {
  Q_OBJECT

public:
  CameraNotice(QWidget *parent = nullptr);
  void set(const IconGlyph &icon, const QString &text, std::optional<QString> actionLabel,
           std::function<void()> action);
  [[nodiscard]] QString text() const;

private:
  IconGlyph m_icon;
  QLabel *m_text;
  QPushButton *m_action;
  std::function<void()> m_onAction;
  QWidget *m_glyph;
};

// Why no live picture can be shown, with the way out.
class CameraProblemView final : public QWidget {
  Q_OBJECT

public:
  CameraProblemView(QWidget *parent = nullptr);
  void set(CameraProblem problem, bool picking, std::function<void()> primary, std::function<void()> choose);
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString body() const;

private:
  QLabel *m_title;
  QLabel *m_body;
  QPushButton *m_primary;
  QPushButton *m_choose;
  std::function<void()> m_onPrimary;
  std::function<void()> m_onChoose;
};

// Dark shades at the top and the foot; takes no touches.
class CameraScrim final : public QWidget {
  Q_OBJECT

public:
  CameraScrim(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

}  // namespace tuvo
