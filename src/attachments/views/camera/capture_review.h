#pragma once

// The capture under review: the photo or the video, a note when the recording stopped by
// itself or is too large, and "Retake" beside "Use photo" or "Use video".
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tuvo {

class CameraTopButton;

// The picture read from the file, fitted into the page without ever being enlarged; a
// crossed-out picture when the file cannot be decoded.
class PhotoReview final : public QWidget {
  Q_OBJECT

public:
  explicit PhotoReview(QString file, QWidget *parent = nullptr);
  [[nodiscard]] bool decoded() const { return !m_picture.isNull(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QImage m_picture;
};

// A player prepared for the file; a video-camera icon when it fails.
class VideoReview final : public QWidget {
  Q_OBJECT

public:
  explicit VideoReview(QString file, QWidget *parent = nullptr);
  ~VideoReview() override;
  [[nodiscard]] const QString &file() const { return m_file; }
  [[nodiscard]] bool failed() const { return m_failed; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_file;
  QObject *m_player = nullptr;  // from the camera module
  bool m_failed = false;
};

struct CaptureReviewInputs {
  QString file;
  bool isVideo = false;
  std::optional<QString> note;  // already the too-large sentence when the video is too large
  bool useAllowed = true;
  std::function<void()> close;
  std::function<void()> retake;
  std::function<void()> use;
};

class CaptureReview final : public QWidget {
  Q_OBJECT

public:
  explicit CaptureReview(CaptureReviewInputs inputs, QWidget *parent = nullptr);
  [[nodiscard]] QString title() const;
  [[nodiscard]] QWidget *capture() const { return m_capture; }

private:
  QLabel *m_title;
  QWidget *m_capture;
};

}  // namespace tuvo
