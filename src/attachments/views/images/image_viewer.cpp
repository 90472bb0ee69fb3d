/*
 * Shows one picture on a black page laid over a window and reports its closing through a signal.
 * Construction starts a coroutine that decodes either the pending bytes or the stored blob; its
 * callback moves the state from loading to shown or failed and repaints. Mouse and touch events
 * are both reduced to pointer ids that share one set of pressed pointers and one map of start
 * positions, from which a tap beside the picture is recognised. The close button, Escape and such
 * a tap all end in finish(), which acts once and leaves the deletion to the event loop.
 */
#include "attachments/views/images/image_viewer.h"

#include "attachments/images/image_decoding.h"
#include "attachments/images/stored_image.h"
#include "kit/icon_set.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/glyph_icon.h"

#include <QFuture>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kViewerMousePointer = -1;

// What is needed after a suspension comes in by value and so lives in the coroutine's frame,
// because the viewer may be destroyed in the meantime. The pointer to it is never dereferenced
// here; the shared flag tells whether it still exists.
QCoro::Task<void> loadViewerPicture(ImageViewer *viewer, std::shared_ptr<bool> alive, Attachment image,
                                    std::shared_ptr<const StoredImageProvider> provider,
                                    std::function<void(std::optional<QImage>)> done) {
  std::optional<QImage> picture;
  const ImageAttachment *details = image.image();
  if (details && details->pendingBytes) {
    // Still preparing: the incoming bytes, read within the same bounds as stored ones.
    const QByteArray bytes = *details->pendingBytes;
    // Decoding runs on a pool thread so that the interface stays responsive.
    QFuture<std::optional<QImage>> decoding =
        QtConcurrent::run([bytes] { return decodeForDisplay(bytes, std::nullopt); });
    picture = co_await decoding;
  } else if (provider) {
    // The provider is held by this frame: it outlives a viewer closed while loading.
    const StoredImageKey key = provider->obtainKey(std::nullopt);
    picture = co_await provider->load(key);
  }
  if (!*alive) co_return;
  (void)viewer;
  // An empty picture is passed on too, so that a failed load leaves the loading state.
  done(std::move(picture));
}

}  // namespace

ImageViewer::ImageViewer(Attachment image, AttachmentStore &store, CachedBytesSource transfer, QWidget *parent)
    : QWidget(parent), m_image(std::move(image)) {
  setObjectName(u"image-viewer"_s);
  setAttribute(Qt::WA_AcceptTouchEvents);
  // paintEvent fills the whole widget, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // The own hash, never the thumbnail: the viewer shows the whole picture.
  m_provider = std::make_shared<const StoredImageProvider>(m_image.hash(), std::nullopt, store, std::move(transfer));
  AppIconButtonConfig config;
  config.icon = iconClose();
  config.tooltip = u"Close"_s;
  config.semanticLabel = u"Close"_s;
  config.colour = QColor(Qt::white);
  config.onPressed = [this] { finish(); };
  auto *close = new AppIconButton(config, this);
  close->setObjectName(u"image-viewer-close"_s);
  m_close = close;
  // The coroutine runs at once up to its first suspension, so the provider has to be in place by
  // now.
  startLoading();
}

ImageViewer::~ImageViewer() { *m_alive = false; }

ImageViewer *ImageViewer::open(QWidget *window, Attachment image, AttachmentStore &store, CachedBytesSource transfer) {
  auto *viewer = new ImageViewer(std::move(image), store, std::move(transfer), window);
  viewer->setGeometry(window->rect());
  auto *fade = new QGraphicsOpacityEffect(viewer);
  fade->setOpacity(0.0);
  viewer->setGraphicsEffect(fade);
  auto *animation = new QPropertyAnimation(fade, "opacity", viewer);
  animation->setDuration(160);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  // Removing the effect also deletes it, so this has to wait until the animation, which targets
  // it, has finished.
  QObject::connect(animation, &QPropertyAnimation::finished, viewer, [viewer] { viewer->setGraphicsEffect(nullptr); });
  viewer->show();
  viewer->raise();
  viewer->setFocus(Qt::OtherFocusReason);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  return viewer;
}

void ImageViewer::startLoading() {
  QPointer<ImageViewer> self(this);
  auto done = [self](std::optional<QImage> picture) {
    ImageViewer *viewer = self.data();
    if (!viewer) return;
    if (picture && !picture->isNull()) {
      viewer->m_picture = *picture;
      viewer->m_load = Load::shown;
    } else {
      viewer->m_load = Load::failed;
    }
    viewer->update();
  };
  // The returned task is dropped; the coroutine goes on without it and keeps its own frame until
  // it ends.
  loadViewerPicture(this, m_alive, m_image, m_provider, done);
}

// Empty until a picture is loaded, so that a tap anywhere off the button closes a viewer that is
// still loading or has failed. A 400 x 200 picture on an 800 x 600 page is scaled to 800 x 400 and
// placed at (0, 100).
QRectF ImageViewer::pictureRect() const {
  if (m_picture.isNull() || width() < 1 || height() < 1) return {};
  QSizeF size = m_picture.size();
  size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
}

void ImageViewer::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (m_load == Load::shown) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureRect(), m_picture);
  } else if (m_load == Load::failed) {
    const QRectF icon(width() / 2.0 - 24, height() / 2.0 - 24, 48, 48);
    paintGlyph(p, iconImageOff(), icon, QColor(255, 255, 255, 179));
  }
}

void ImageViewer::resizeEvent(QResizeEvent *) {
  const QSize hint = m_close->sizeHint();
  m_close->setGeometry(width() - kCloseInset - hint.width(), kCloseInset, hint.width(), hint.height());
}

void ImageViewer::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    finish();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool ImageViewer::onPictureOrButton(QPointF at) const {
  return pictureRect().contains(at) || m_close->geometry().contains(at.toPoint());
}

// Each pressed pointer counts as active, but only one that starts beside the picture and the
// button gets a start position and can become a closing tap.
void ImageViewer::pointerDown(int id, QPointF at) {
  m_activePointers.insert(id);
  if (!onPictureOrButton(at)) m_downPositions.insert(id, at);
}

// Closes if the pointer started and ended beside the picture, moved at most kTapSlop and was the
// last one down. The start position is taken out before these checks, so that a refused tap leaves
// nothing behind for the next press with the same id. From (400, 50) to (420, 50) is 20 px, so the
// viewer stays open.
void ImageViewer::pointerUp(int id, QPointF at) {
  m_activePointers.remove(id);
  const auto down = m_downPositions.find(id);
  if (down == m_downPositions.end()) return;
  const QPointF from = *down;
  m_downPositions.erase(down);
  if (!m_activePointers.isEmpty()) return;
  if (QLineF(from, at).length() > kTapSlop) return;
  if (onPictureOrButton(at)) return;
  finish();
}

void ImageViewer::pointerCancel(int id) {
  m_activePointers.remove(id);
  m_downPositions.remove(id);
}

void ImageViewer::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) pointerDown(kViewerMousePointer, event->position());
}

void ImageViewer::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) pointerUp(kViewerMousePointer, event->position());
}

bool ImageViewer::event(QEvent *event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto *touch = static_cast<QTouchEvent *>(event);
      for (const QEventPoint &point : touch->points()) {
        if (point.state() == QEventPoint::Pressed) pointerDown(point.id(), point.position());
        else if (point.state() == QEventPoint::Released) pointerUp(point.id(), point.position());
      }
      // Qt sends the updates and the end of a touch only to a widget that accepted its beginning.
      event->accept();
      return true;
    }
    case QEvent::TouchCancel:
      m_activePointers.clear();
      m_downPositions.clear();
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

// A second call can come before the deferred deletion runs, and the flag keeps closed() to one
// emission. The deletion is deferred because the call comes from inside an event handler or the
// button's callback, whose objects must survive until it returns.
void ImageViewer::finish() {
  if (m_closing) return;
  m_closing = true;
  emit closed();
  hide();
  deleteLater();
}

}  // namespace tuvo
