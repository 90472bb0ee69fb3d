/*
 * Paints a rounded, bordered tile with a short fixed message, sized by the note's zoom. setScale()
 * changes the height and repaints, and paintEvent() multiplies the radius, padding and font size
 * by the same scale, so the tile keeps its proportions.
 */
#include "editor/note/views/newer_version_block.h"

#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tuvo {
namespace {

constexpr double kRadius = 8;
constexpr double kPaddingX = 10;
constexpr double kTextSize = 12;

}  // namespace

NewerVersionBlock::NewerVersionBlock(QWidget *parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setObjectName(QStringLiteral("newer-version-block"));
}

void NewerVersionBlock::setScale(double scale) {
  // Written as !(scale > 0) so that NaN is refused along with zero and negatives; infinity fails
  // the second test. An unchanged scale costs no relayout.
  if (!(scale > 0) || !std::isfinite(scale) || scale == m_scale) return;
  m_scale = scale;
  // At scale 1.25 the height is 32 * 1.25 = 40 and the hinted width 240 * 1.25 = 300.
  setFixedHeight(int(std::lround(kHeight * scale)));
  updateGeometry();
  update();
}

QSize NewerVersionBlock::sizeHint() const {
  return {int(std::lround(240 * m_scale)), height()};
}

void NewerVersionBlock::paintEvent(QPaintEvent *) {
  // The theme as it is now: a tile made once follows a change to dark.
  const UiTheme &theme = currentUiTheme(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.border.toQColor(), 1));
  painter.setBrush(theme.decorationFill.toQColor());
  const double k = m_scale;
  // Half a pixel in on each side keeps the 1-pixel border inside the widget and on whole pixels.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius * k, kRadius * k);
  TextStyle style;
  style.fontSize = kTextSize * k;
  style.family = kInterfaceFamily;
  painter.setFont(FontLibrary::fontFor(style));
  painter.setPen(theme.textSecondary.toQColor());
  const QRectF box = QRectF(rect()).adjusted(kPaddingX * k, 0, -kPaddingX * k, 0);
  // At most two lines, the second cut with an ellipsis.
  const QFontMetricsF metrics(painter.font());
  QString shown = metrics.elidedText(message(), Qt::ElideRight, box.width() * 2);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shown);
}

}  // namespace tuvo
