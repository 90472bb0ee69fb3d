#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QPropertyAnimation;
class QGraphicsOpacityEffect;

namespace tuvo {

// A page over the whole window that shows one viewer (an image's full view): it fades in over
// 160 ms, and fades out when closed by its close button or Escape, then removes itself.
class ImageViewerPage final : public QWidget {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kTransition{160};

  // The viewer is made for the page (its parent); the page covers `context`'s window and
  // follows its size.
  using ViewerBuilder = std::function<QWidget *(QWidget *page)>;
  static ImageViewerPage *open(QWidget *context, const ViewerBuilder &viewer);
  // Until the image viewer exists: the picture scaled into the page, on black.
  [[nodiscard]] static ViewerBuilder pictureView(const QImage &picture);

  [[nodiscard]] QWidget *viewer() const { return m_viewer; }
  [[nodiscard]] double opacity() const;
  [[nodiscard]] bool isClosing() const { return m_closing; }
  void close();

signals:
  void closed();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  explicit ImageViewerPage(QWidget *window);

  QPointer<QWidget> m_viewer;
  QWidget *m_closeButton = nullptr;
  QGraphicsOpacityEffect *m_fade;
  QPropertyAnimation *m_animation;
  bool m_closing = false;
};

}  // namespace tuvo
