#include "kit/views/brand_header.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace tuvo {

BrandLogo::BrandLogo(int size, QWidget *parent) : QWidget(parent), m_size(size) {
  setObjectName(QStringLiteral("brand-logo"));
  setFixedSize(size, size);
}

void BrandLogo::decode() const {
  const qreal ratio = devicePixelRatioF();
  if (ratio == m_decodedRatio && !m_image.isNull()) return;
  m_decodedRatio = ratio;
  const int side = static_cast<int>(std::ceil(m_size * ratio));
  QImageReader reader(kAsset.toString());
  const QSize natural = reader.size();
  // Fit inside the square, keeping the picture's proportions.
  QSize target(side, side);
  if (natural.isValid() && !natural.isEmpty()) target = natural.scaled(side, side, Qt::KeepAspectRatio);
  reader.setScaledSize(target);
  m_image = reader.read();
  m_image.setDevicePixelRatio(ratio);
}

void BrandLogo::changeEvent(QEvent *event) {
  if (event->type() == QEvent::ScreenChangeInternal && m_decodedRatio != 0) decode();
  QWidget::changeEvent(event);
}

void BrandLogo::paintEvent(QPaintEvent *) {
  if (image().isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF drawn = m_image.deviceIndependentSize();
  const QPointF at((m_size - drawn.width()) / 2, (m_size - drawn.height()) / 2);
  p.drawImage(QRectF(at, drawn), m_image);
}

BrandHeader::BrandHeader(int logoSize, int titleSize, int gap, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("brand-header"));
  setAccessibleName(QStringLiteral("Tuvo Notes"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(gap);
  auto *logo = new BrandLogo(logoSize, this);
  logo->setAccessibleName(QString());
  row->addWidget(logo);
  auto *title = new QLabel(QStringLiteral("Tuvo Notes"), this);
  title->setObjectName(QStringLiteral("brand-title"));
  // The row speaks for its parts.
  title->setAccessibleName(QStringLiteral(" "));
  QFont font = title->font();
  font.setPixelSize(titleSize);
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
  title->setFont(font);
  title->setFixedHeight(titleSize);
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, currentUiTheme(this).text.toQColor());
  title->setPalette(palette);
  row->addWidget(title);
}

}  // namespace tuvo
