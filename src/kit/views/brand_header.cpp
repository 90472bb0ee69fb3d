/*
 * Draws the application's logo and sets it beside the title in one row. The picture is decoded
 * lazily: painting asks image(), which runs decode(), and that returns early while the cached
 * picture still fits the display's pixel ratio. A resize empties the cache, while a change of
 * screen renews a picture that was decoded before. The header reads its text colour from the theme
 * once, at construction.
 */
#include "kit/views/brand_header.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace tuvo {

BrandLogo::BrandLogo(int px, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("brand-logo"));
  setScaledFixedSize(*this, px, px);
}

void BrandLogo::decode() const {
  const qreal ratio = devicePixelRatioF();
  // A failed read leaves the picture null, so the next call tries again; resizeEvent() uses the
  // same null to force a decode at an unchanged ratio.
  if (ratio == m_decodedRatio && !m_image.isNull()) return;
  const int size = width();
  m_decodedRatio = ratio;
  // Rounding up avoids having fewer pixels than the square covers: 33 at a ratio of 1.25 gives
  // 41.25, hence 42.
  const int side = static_cast<int>(std::ceil(size * ratio));
  QImageReader reader(kAsset.toString());
  const QSize natural = reader.size();
  // Fit inside the square, keeping the picture's proportions.
  QSize target(side, side);
  // A 200 by 100 picture in a side of 96 is decoded at 96 by 48; if the size can't be read
  // beforehand, the full square is requested.
  if (natural.isValid() && !natural.isEmpty()) target = natural.scaled(side, side, Qt::KeepAspectRatio);
  reader.setScaledSize(target);
  m_image = reader.read();
  m_image.setDevicePixelRatio(ratio);
}

void BrandLogo::changeEvent(QEvent *event) {
  // A ratio of 0 means nothing has been decoded yet, so a logo not yet drawn stays undecoded.
  if (event->type() == QEvent::ScreenChangeInternal && m_decodedRatio != 0) decode();
  QWidget::changeEvent(event);
}

// A new zoom: decoded again at the new size when next drawn.
void BrandLogo::resizeEvent(QResizeEvent *event) {
  m_image = QImage();
  QWidget::resizeEvent(event);
}

void BrandLogo::paintEvent(QPaintEvent *) {
  if (image().isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Size in widget units: 96 pixels at a ratio of 2 count as 48, which the centring below needs.
  const QSizeF drawn = m_image.deviceIndependentSize();
  const QPointF at((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
  p.drawImage(QRectF(at, drawn), m_image);
}

BrandHeader::BrandHeader(int logoSize, int titleSize, int gap, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("brand-header"));
  setAccessibleName(QStringLiteral("Tuvo Notes"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, gap);
  auto *logo = new BrandLogo(logoSize, this);
  logo->setAccessibleName(QString());
  row->addWidget(logo);
  auto *title = new QLabel(QStringLiteral("Tuvo Notes"), this);
  title->setObjectName(QStringLiteral("brand-title"));
  // The row speaks for its parts.
  title->setAccessibleName(QStringLiteral(" "));
  QFont font = title->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
  setInterfaceFont(*title, font, titleSize);
  setScaledFixedHeight(*title, titleSize);
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, currentUiTheme(this).text.toQColor());
  title->setPalette(palette);
  row->addWidget(title);
}

}  // namespace tuvo
