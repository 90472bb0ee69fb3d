/*
 * Supplies the shared mascot image and a widget that paints an image scaled to its width, while
 * MascotPeek adds only an object name to its base class.
 */
#include "ai/views/mascot_peek.h"

#include "kit/views/mascot_image.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace tuvo {

const QImage &loadCaretPeekMascot() {
  // A null image from a failed load is kept too, so later calls do not try again.
  static const QImage image = loadMascot(kCursorPeekMascotAsset);
  return image;
}

MascotImage::MascotImage(QImage image, QSize box, QWidget *parent) : QWidget(parent), m_image(std::move(image)) {
  setObjectName(u"tuvo-ai-mascot"_s);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(box);
}

void MascotImage::paintEvent(QPaintEvent *) {
  if (m_image.isNull()) return;
  const double scale = double(width()) / m_image.width();
  // Height follows the width's scale, and whatever passes the box's bottom edge is clipped.
  const QSizeF drawn(width(), m_image.height() * scale);
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setClipRect(rect());
  p.drawImage(QRectF(QPointF(0, 0), drawn), m_image);
}

MascotPeek::MascotPeek(QWidget *anchor, QWidget *parent) : AnchorAvoidingBox(anchor, parent) {
  setObjectName(u"tuvo-ai-mascot-peek"_s);
}

}  // namespace tuvo
