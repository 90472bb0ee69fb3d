#include "editor/note/views/newer_version_block.h"

#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"

#include <QPainter>
#include <QTextLayout>

namespace tuvo {
namespace {

constexpr double kRadius = 8;
constexpr double kPaddingX = 10;
constexpr double kTextSize = 12;

}  // namespace

NewerVersionBlock::NewerVersionBlock(const UiTheme &theme, QWidget *parent)
    : QWidget(parent), m_fill(theme.decorationFill.toQColor()), m_border(theme.border.toQColor()),
      m_text(theme.textSecondary.toQColor()) {
  setFixedHeight(kHeight);
  setObjectName(QStringLiteral("newer-version-block"));
}

void NewerVersionBlock::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(m_border, 1));
  painter.setBrush(m_fill);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  TextStyle style;
  style.fontSize = kTextSize;
  style.family = kInterfaceFamily;
  painter.setFont(FontLibrary::fontFor(style));
  painter.setPen(m_text);
  const QRectF box = QRectF(rect()).adjusted(kPaddingX, 0, -kPaddingX, 0);
  // At most two lines, the second cut with an ellipsis.
  const QFontMetricsF metrics(painter.font());
  QString shown = metrics.elidedText(message(), Qt::ElideRight, box.width() * 2);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shown);
}

}  // namespace tuvo
