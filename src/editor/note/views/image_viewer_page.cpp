/*
 * Lays a black page over a window as a child widget of it and shows one viewer there. open()
 * builds the page, has the caller's builder make the viewer as its child, and animates the opacity
 * effect from 0 to 1. close() runs the same animation back down and deletes the page when it ends.
 * The page filters its parent's events to follow the window's size, and its own resize then lays
 * out the viewer and the close button.
 */
#include "editor/note/views/image_viewer_page.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>

namespace tuvo {
namespace {

constexpr int kCloseSize = 36;
constexpr int kCloseMargin = 16;

// The picture scaled into the room it has, never above its own size.
class PictureView final : public QWidget {
public:
  PictureView(QImage picture, QWidget *parent) : QWidget(parent), m_picture(std::move(picture)) {
    setObjectName(QStringLiteral("image-viewer-picture"));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    if (m_picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF size = m_picture.size();
    // A 4000 by 3000 picture in a 1000 by 600 view becomes 800 by 600 and starts at x 100, y 0.
    // One of 200 by 100 fits already and keeps its size.
    if (size.width() > width() || size.height() > height()) size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_picture);
  }

private:
  QImage m_picture;
};

// A light cross on the black page.
class CloseButton final : public QToolButton {
public:
  explicit CloseButton(QWidget *parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("image-viewer-close"));
    setToolTip(QStringLiteral("Close"));
    setAccessibleName(QStringLiteral("Close"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kCloseSize, kCloseSize);
    setAutoRaise(true);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(255, 255, 255, 40));
      painter.drawEllipse(rect());
    }
    paintGlyph(painter, iconClose(), QRectF(rect()).adjusted(8, 8, -8, -8), Qt::white);
  }
};

}  // namespace

ImageViewerPage::ImageViewerPage(QWidget *window)
    : QWidget(window), m_fade(new QGraphicsOpacityEffect(this)), m_animation(new QPropertyAnimation(m_fade, "opacity", this)) {
  setObjectName(QStringLiteral("image-viewer-page"));
  // close() here hides QWidget::close() and deletes the page itself; this attribute acts only when
  // the page is closed as a plain QWidget.
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  m_fade->setOpacity(0);
  // The effect covers the page with its children, so the viewer and the button fade along with the
  // black.
  setGraphicsEffect(m_fade);
  m_animation->setDuration(int(kTransition.count()));
  auto *button = new CloseButton(this);
  connect(button, &QToolButton::clicked, this, &ImageViewerPage::close);
  m_closeButton = button;
  window->installEventFilter(this);
  // resizeEvent() uses m_closeButton unchecked, so the button has to exist before the page is
  // given a size.
  setGeometry(window->rect());
}

ImageViewerPage *ImageViewerPage::open(QWidget *context, const ViewerBuilder &viewer) {
  QWidget *window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto *page = new ImageViewerPage(window);
  if (viewer) page->m_viewer = viewer(page);
  if (page->m_viewer) page->m_viewer->setGeometry(page->rect());
  // The viewer was created after the button and so lies above it until the button is raised.
  page->m_closeButton->raise();
  page->show();
  page->raise();
  page->setFocus(Qt::OtherFocusReason);
  page->m_animation->setStartValue(0.0);
  page->m_animation->setEndValue(1.0);
  page->m_animation->start();
  return page;
}

ImageViewerPage::ViewerBuilder ImageViewerPage::pictureView(const QImage &picture) {
  // The builder holds its own QImage, so it can run after the caller's is gone.
  return [picture](QWidget *page) -> QWidget * { return new PictureView(picture, page); };
}

double ImageViewerPage::opacity() const { return m_fade->opacity(); }

void ImageViewerPage::close() {
  // A second call would connect the handler below again and emit closed() twice.
  if (m_closing) return;
  m_closing = true;
  m_animation->stop();
  // Closing during the fade in starts from the opacity reached, say 0.4, so the page doesn't jump
  // to full first.
  m_animation->setStartValue(m_fade->opacity());
  m_animation->setEndValue(0.0);
  // Connected only now, so the end of the fade in doesn't delete the page.
  connect(m_animation, &QPropertyAnimation::finished, this, [this] {
    emit closed();
    deleteLater();
  });
  m_animation->start();
}

bool ImageViewerPage::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void ImageViewerPage::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ImageViewerPage::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

void ImageViewerPage::resizeEvent(QResizeEvent *) {
  // The pointer is null when the builder gave no viewer or the viewer has been deleted.
  if (m_viewer) m_viewer->setGeometry(rect());
  m_closeButton->move(width() - kCloseSize - kCloseMargin, kCloseMargin);
}

}  // namespace tuvo
